// Fast single-pixel access to a TiledImage for samplers: up to four tiles stay locked so kernels
// spanning a tile border do not thrash locks. One cursor per sampler and thread; a tile can be held
// by one cursor at a time (the synchronous page store refuses a second lock). Free before the image.
#pragma once

#include "engine/pagestore/tiledimage.h"

#include <cstdint>

struct TileCursorSlot {
    ImageTile* tile = nullptr;
    const uint8_t* data = nullptr;  // the locked tile data
    int x0 = 0, y0 = 0;             // the tile's top-left pixel in the image
    int width = 0, height = 0;
};

struct TileCursor {
    TiledImage* image = nullptr;
    TileCursorSlot slots[4];
    int current = 0;
    int bytes_per_pixel = 0;
    // Where the image lies in the space the cursor is asked about (a partial panorama in its full
    // sphere): row y is fetched at y - voffset; rows outside the image repeat its nearest edge row
    // when clamp is set, else they read as a zeroed pixel.
    int voffset = 0;
    bool clamp = false;
};

TileCursor* tile_cursor_create(TiledImage* image, int voffset = 0, bool clamp = false);
// Releases the cursor's locked tiles and frees it. Null is ignored.
void tile_cursor_free(TileCursor* cursor);

// The slow path of tile_cursor_fetch: wraps, offsets, clamps, finds or locks the tile.
// *run receives how many pixels from the result on are contiguous in the same tile row.
const uint8_t* tile_cursor_fetch_slow(TileCursor* c, int x, int y, int* run);

// Address of pixel (x, y); x wraps once around the width. Valid until the slot is reused, i.e.
// until four other tiles have been fetched.
inline const uint8_t* tile_cursor_fetch_run(TileCursor* c, int x, int y, int* run)
{
    const TileCursorSlot& s = c->slots[c->current];
    int ix = x - s.x0, iy = y - c->voffset - s.y0;
    if (unsigned(ix) < unsigned(s.width) && unsigned(iy) < unsigned(s.height)) {
        *run = s.width - ix;
        return s.data + (size_t(iy) * size_t(s.width) + size_t(ix)) * size_t(c->bytes_per_pixel);
    }
    return tile_cursor_fetch_slow(c, x, y, run);
}

inline const uint8_t* tile_cursor_fetch(TileCursor* c, int x, int y)
{
    int run;
    return tile_cursor_fetch_run(c, x, y, &run);
}
