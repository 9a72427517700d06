/*
 * Resolves a pixel that lies outside the current tile: maps it into the image, searches the four
 * locked tiles, and locks the wanted one only on a miss. The inline fetch serves repeated hits in
 * the current slot; a new cursor's slots have zero width, so its first fetch lands here.
 */
#include "engine/pagestore/tilecursor.h"

namespace {

const uint8_t zero_pixel[16] = {};

}  // namespace

TileCursor* tile_cursor_create(TiledImage* image, int voffset, bool clamp)
{
    if (!image) return nullptr;
    TileCursor* c = new TileCursor;
    c->image = image;
    c->bytes_per_pixel = image->bytes_per_pixel;
    c->voffset = voffset;
    c->clamp = clamp;
    return c;
}

void tile_cursor_free(TileCursor* cursor)
{
    if (!cursor) return;
    for (TileCursorSlot& s : cursor->slots)
        if (s.tile) pagestore_release(s.tile->handle);
    delete cursor;
}

const uint8_t* tile_cursor_fetch_slow(TileCursor* c, int x, int y, int* run)
{
    TiledImage* image = c->image;
    const int w = image->width, h = image->height;
    if (x < 0)
        x += w;
    else if (x >= w)
        x -= w;
    if (x < 0 || x >= w) x = ((x % w) + w) % w;  // further than one turn: wrap fully
    y -= c->voffset;
    if (y < 0 || y >= h) {
        // The shared zero block holds a single pixel, so the run must be 1.
        if (!c->clamp) {
            *run = 1;
            return zero_pixel;
        }
        y = y < 0 ? 0 : h - 1;
    }
    const int ts = image->tile_size;
    ImageTile* tile = tiled_image_tile(image, x / ts, y / ts);
    int found = -1;
    const int probe[4] = {0, 1, -2, -1};
    for (int p : probe) {
        int i = (c->current + p + 4) & 3;
        if (c->slots[i].tile == tile) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        // The slot before the current one is replaced: misses starting from slot 0 fill 3, 2, 1,
        // then 0 again.
        found = (c->current + 3) & 3;
        TileCursorSlot& s = c->slots[found];
        if (s.tile) pagestore_release(s.tile->handle);
        s.tile = tile;
        s.data = static_cast<const uint8_t*>(pagestore_getmem_for_reading(tile->handle));
        if (!s.data) pagestore_fatal("pagestore_getmem() failed");
        s.x0 = tile->column * ts;
        s.y0 = tile->row * ts;
        s.width = tile->width;
        s.height = tile->height;
    }
    c->current = found;
    const TileCursorSlot& s = c->slots[found];
    // With 256-pixel tiles, x = 300 lies in column 1 at ix = 44.
    int ix = x - s.x0, iy = y - s.y0;
    *run = s.width - ix;
    return s.data + (size_t(iy) * size_t(s.width) + size_t(ix)) * size_t(c->bytes_per_pixel);
}
