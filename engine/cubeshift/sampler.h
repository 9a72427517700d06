// Fixed-point sampling of a tiled panorama (pixel types 6 and 7) at 1/256-pixel positions: Catmull-Rom
// bicubic on 4 x 4 pixels or bilinear on 2 x 2. Pixels come through the run's TileCursor (one thread) or
// from a pinned image whose tiles all stay locked (any number of threads, read only).
#pragma once

#include "engine/pagestore/tilecursor.h"

#include <cstdint>
#include <vector>

// One Catmull-Rom step in fixed point: p1..p2 at fraction f/256, rounded by arithmetic shifts.
inline int32_t catmull_rom_fixed(int32_t p0, int32_t p1, int32_t p2, int32_t p3, int32_t f)
{
    int32_t a = ((3 * (p1 - p2) + p3 - p0) * f) >> 8;
    int32_t b = (f * a + 2 * (p0 + 2 * p2) - 5 * p1 - p3) >> 8;
    return p1 + (((b + p2 - p0) * f) >> 9);
}

// Every tile of an image locked for the time of the rendering, so that several threads can read it
// without the page store. The image must outlive the pin.
struct PinnedImage {
    TiledImage* image = nullptr;
    std::vector<const uint8_t*> tiles;  // row-major like image->tiles
    int voffset = 0;                    // read as a TileCursor with these settings reads
    bool clamp = false;
};

// Locks every tile when the part of the image not already in memory fits in the store's budget, and
// no tile is locked by anyone else. False (nothing locked) otherwise.
bool pin_image(TiledImage* image, PinnedImage& pin, int voffset = 0, bool clamp = false);
// Releases the tiles. Safe to call twice.
void unpin_image(PinnedImage& pin);

class TileWindow;

// Where a sampler reads: a pinned image if set, else the cursor. With a window, pinned is the
// window's pin, and a run of rows locks what it reads through the window first (render.h).
struct SampleSource {
    TileCursor* cursor = nullptr;
    const PinnedImage* pinned = nullptr;
    TileWindow* window = nullptr;
};

// Samples n positions into RGB: bytes R, G, B for 8-bit images (type 6, stored B, G, R, A), host-order
// words R, G, B for 16-bit ones (type 7). xf and yf are W * 256 * s - 128 and He * 256 * t - 128 (pixel
// centres at half-integers, truncated): the whole pixel is the value shifted right by 8, the fraction
// its low 8 bits. x wraps once around the width; rows outside the panorama are clamped or black as the
// source's cursor or pin says (voffset, clamp).
void sample_row(const SampleSource& source, bool bilinear, const int32_t* xf, const int32_t* yf, int n, void* out);
