// Private to the sampler: how kernels find their pixels, for the cursor and for a pinned image.
#pragma once

#include "engine/cubeshift/sampler.h"

#include <cstring>

// A tile as the kernels see it; y0 counts rows of the full sphere (image rows plus the offset).
struct TileView {
    const uint8_t* data = nullptr;
    int x0 = 0, y0 = 0;
    int width = 0, height = 0;  // 0: no tile
    size_t stride = 0;
};

// The run's cursor. A view is only good until the next fetch: the fetch may reuse its slot.
struct CursorReader {
    TileCursor* cursor;
    static constexpr bool views_survive_fetches = false;

    // The tile holding (x, y) when that pixel lies inside the image (no wrap, no clamp).
    bool find(int x, int y, TileView& v)
    {
        const TiledImage* img = cursor->image;
        int iy = y - cursor->voffset;
        if (x < 0 || x >= img->width || iy < 0 || iy >= img->height) return false;
        tile_cursor_fetch(cursor, x, y);
        const TileCursorSlot& s = cursor->slots[cursor->current];
        v.data = s.data;
        v.x0 = s.x0;
        v.y0 = s.y0 + cursor->voffset;
        v.width = s.width;
        v.height = s.height;
        v.stride = size_t(s.width) * size_t(cursor->bytes_per_pixel);
        return true;
    }
    const uint8_t* pixel(int x, int y) { return tile_cursor_fetch(cursor, x, y); }
};

// Every tile locked: lookups without the page store, the cursor's rules for wrap, offset and clamp.
struct PinnedReader {
    const PinnedImage* pin;
    static constexpr bool views_survive_fetches = true;

    bool find(int x, int y, TileView& v)
    {
        const TiledImage* img = pin->image;
        int iy = y - pin->voffset;
        if (x < 0 || x >= img->width || iy < 0 || iy >= img->height) return false;
        const int ts = img->tile_size, cx = x / ts, cy = iy / ts;
        const size_t index = size_t(cy) * size_t(img->tiles_across) + size_t(cx);
        const ImageTile& t = img->tiles[index];
        v.data = pin->tiles[index];
        v.x0 = cx * ts;
        v.y0 = cy * ts + pin->voffset;
        v.width = t.width;
        v.height = t.height;
        v.stride = size_t(t.width) * size_t(img->bytes_per_pixel);
        return true;
    }
    const uint8_t* pixel(int x, int y)
    {
        static const uint8_t zero[16] = {};
        const TiledImage* img = pin->image;
        const int w = img->width, h = img->height;
        if (x < 0)
            x += w;
        else if (x >= w)
            x -= w;
        if (x < 0 || x >= w) x = ((x % w) + w) % w;
        y -= pin->voffset;
        if (y < 0 || y >= h) {
            if (!pin->clamp) return zero;
            y = y < 0 ? 0 : h - 1;
        }
        TileView v;
        find(x, y + pin->voffset, v);
        return v.data + size_t(y - (v.y0 - pin->voffset)) * v.stride + size_t(x - v.x0) * size_t(img->bytes_per_pixel);
    }
};

// Points rows[0..Rows-1] at N contiguous pixels each: x0..x0+N-1 of rows y0..y0+Rows-1. Inside one tile
// they are read in place; kernels across tile edges, around the wrap or beyond the top or bottom are
// copied pixel by pixel into scratch (Rows * N * Bpp bytes) through the reader's full fetch.
template <int Bpp, int N, int Rows = N, class Reader>
__attribute__((always_inline)) inline void gather(Reader& rd, TileView& v, int x0, int y0, const uint8_t** rows,
                                                  uint8_t* scratch)
{
    int ix = x0 - v.x0, iy = y0 - v.y0;
    bool inside = ix >= 0 && ix <= v.width - N && iy >= 0 && iy <= v.height - Rows;
    if (!inside && rd.find(x0, y0, v)) {
        ix = x0 - v.x0;
        iy = y0 - v.y0;
        inside = ix <= v.width - N && iy <= v.height - Rows;
    }
    if (inside) {
        const uint8_t* p = v.data + size_t(iy) * v.stride + size_t(ix) * Bpp;
#pragma GCC unroll 4
        for (int r = 0; r < Rows; ++r) rows[r] = p + size_t(r) * v.stride;
        return;
    }
    for (int r = 0; r < Rows; ++r) {
        uint8_t* dst = scratch + r * N * Bpp;
        for (int i = 0; i < N; ++i) std::memcpy(dst + i * Bpp, rd.pixel(x0 + i, y0 + r), Bpp);
        rows[r] = dst;
    }
    if (!Reader::views_survive_fetches) v.width = 0;
}

// The bicubic kernel for 8-bit images, each with the instruction set its name gives (vector.h says
// whether it may run): AVX2 two pixels a step, AVX-512 four pixels a register, AVX512-VBMI five.
void bicubic8_avx2(CursorReader& rd, const int32_t* xf, const int32_t* yf, int n, uint8_t* out);
void bicubic8_avx2(PinnedReader& rd, const int32_t* xf, const int32_t* yf, int n, uint8_t* out);
void bicubic8_avx512(CursorReader& rd, const int32_t* xf, const int32_t* yf, int n, uint8_t* out);
void bicubic8_avx512(PinnedReader& rd, const int32_t* xf, const int32_t* yf, int n, uint8_t* out);
void bicubic8_vbmi(CursorReader& rd, const int32_t* xf, const int32_t* yf, int n, uint8_t* out);
void bicubic8_vbmi(PinnedReader& rd, const int32_t* xf, const int32_t* yf, int n, uint8_t* out);
