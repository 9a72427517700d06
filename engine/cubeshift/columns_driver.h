// Private to the column samplers: sampling a run of rows down the columns, for any kernel K that holds
// K::width pixels a register. Included by each kernel's file inside its own target region, so that
// the code is built for that instruction set only.
//
// K provides: V (the register type); fractions(f, count); row(strips, fx) (the width pixels' 16-byte
// strips of one panorama row interpolated along x); down(yf, count, top) (each lane's rows below top,
// read straight from the positions: anything stored just before a wide load would stall it);
// pick(a, b, down, d) (lanes with down == d take b); cubic(p0, p1, p2, p3, f); store(v, out, count,
// room) (room: bytes past the group may be written, the next group writes them after); and
// plain(rd, xf, yf, count, out), the row-by-row kernel.
#pragma once

#include "engine/cubeshift/columns.h"
#include "engine/cubeshift/psampler.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace columns {

constexpr int most_rows = 32;  // panorama rows one group may interpolate for a run of output rows

// Panorama rows first..first+count-1 (rows of the full sphere) interpolated along x at the group's
// positions into h. Rows inside one tile are read in place without a lookup per pixel.
template <class K, class Reader>
__attribute__((always_inline)) inline void interpolate_rows(const K& k, Reader& rd, TileView& view, const int32_t* xf,
                                                            typename K::V fx, int first, int count,
                                                            typename K::V* h)
{
    constexpr int w = K::width;
    const int left = *std::min_element(xf, xf + w) >> 8, right = *std::max_element(xf, xf + w) >> 8;
    const uint8_t* found[1];
    uint8_t scratch[16];
    gather<4, 4, 1>(rd, view, left - 1, first, found, scratch);  // finds the tile of the first pixel
    const int ix = left - 1 - view.x0, iy = first - view.y0;
    __m128i strips[w];
    if (view.width > 0 && ix >= 0 && right + 3 - view.x0 <= view.width && iy >= 0 && iy + count <= view.height) {
        const uint8_t* top = view.data + size_t(iy) * view.stride;
        size_t at[w];
#pragma GCC unroll 8
        for (int j = 0; j < w; ++j) at[j] = size_t((xf[j] >> 8) - 1 - view.x0) * 4;
        for (int y = 0; y < count; ++y) {
            const uint8_t* row = top + size_t(y) * view.stride;
#pragma GCC unroll 8
            for (int j = 0; j < w; ++j) strips[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at[j]));
            h[y] = k.row(strips, fx);
        }
        return;
    }
    for (int y = 0; y < count; ++y) {
#pragma GCC unroll 8
        for (int j = 0; j < w; ++j) {
            const uint8_t* p;
            gather<4, 4, 1>(rd, view, (xf[j] >> 8) - 1, first + y, &p, scratch);
            // Read now: fetching the next pixel may let go of this one's tile, or reuse the scratch.
            strips[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        }
        h[y] = k.row(strips, fx);
    }
}

// K::width columns at a time, down all the rows (at most max_column_rows): every panorama row the
// run's pixels in those columns need is interpolated along x once, then each pixel along y. Where the
// columns' positions differ between rows, or their rows spread too far, the plain kernel takes the
// group.
template <class K, class Reader>
__attribute__((always_inline)) inline void sample_columns(const K& k, Reader rd, int rows, const int32_t* const* xf,
                                                          const int32_t* const* yf, int n, uint8_t* const* out)
{
    using V = typename K::V;
    constexpr int w = K::width;
    TileView view;
    V h[most_rows + 4] = {};  // lanes may look up to 4 rows past a group's last, masked out
    int top[max_column_rows], bottom[max_column_rows];
    // Whether every row has the first one's positions (the usual case), else each group checks its own.
    bool rows_same = true;
    for (int r = 1; r < rows && rows_same; ++r) rows_same = std::memcmp(xf[r], xf[0], sizeof(int32_t) * size_t(n)) == 0;
    for (int i = 0; i < n; i += w) {
        const int count = std::min(w, n - i);
        int at[w];
#pragma GCC unroll 8
        for (int j = 0; j < w; ++j) at[j] = std::min(j, count - 1);  // a short group repeats its last pixel
        int32_t x[w];
#pragma GCC unroll 8
        for (int j = 0; j < w; ++j) x[j] = xf[0][i + at[j]];
        bool same = true;
        for (int r = 1; r < rows && !rows_same; ++r)
            for (int j = 0; j < count; ++j) same = same && xf[r][i + j] == x[j];
        int first = INT_MAX, last = INT_MIN, spread = 0;
        for (int r = 0; r < rows; ++r) {
            const int32_t* y = yf[r] + i;
            int lo = y[0] >> 8, hi = lo;
#pragma GCC unroll 8
            for (int j = 1; j < w; ++j) lo = std::min(lo, y[at[j]] >> 8), hi = std::max(hi, y[at[j]] >> 8);
            top[r] = lo;
            bottom[r] = hi;
            first = std::min(first, lo - 1);
            last = std::max(last, hi + 2);
            spread = std::max(spread, hi - lo);
        }
        if (!same || last - first >= most_rows || spread > 3) {
            for (int r = 0; r < rows; ++r) k.plain(rd, xf[r] + i, yf[r] + i, count, out[r] + size_t(i) * 3);
            view = TileView{};  // the kernel's fetches may have moved the cursor's tiles
            continue;
        }
        const V fx = k.fractions(xf[0] + i, count);
        interpolate_rows(k, rd, view, x, fx, first, last - first + 1, h);
        for (int r = 0; r < rows; ++r) {
            // Row j of the kernel: the lanes of a pixel d rows further down take the row d further on.
            const int base = top[r] - 1 - first;
            const V down = k.down(yf[r] + i, count, top[r]);
            V kernel[4];
#pragma GCC unroll 4
            for (int j = 0; j < 4; ++j) kernel[j] = k.pick(h[base + j], h[base + j + 1], down, 1);
            for (int d = 2; d <= bottom[r] - top[r]; ++d)
#pragma GCC unroll 4
                for (int j = 0; j < 4; ++j) kernel[j] = k.pick(kernel[j], h[base + j + d], down, d);
            const V fy = k.fractions(yf[r] + i, count);
            k.store(k.cubic(kernel[0], kernel[1], kernel[2], kernel[3], fy), out[r] + size_t(i) * 3, count,
                    i + w + 1 <= n);
        }
    }
}

}  // namespace columns
