// A raster split into square tiles, each tile one page-store handle that gets memory when first
// locked. The image owns its tiles; free it with tiled_image_free. Not thread-safe.
#pragma once

#include "engine/pagestore/pagestore.h"

#include <cstddef>
#include <cstdint>

// Pixel type codes. Only gray 8, RGBA 8 (bytes B, G, R, A) and RGBA 16 (words R, G, B, A) are
// produced and processed; the others exist for their size and name only.
enum PixelTypeCode {
    pixel_gray8 = 0,
    pixel_gray16 = 1,
    pixel_type2 = 2,
    pixel_gray32 = 3,
    pixel_type4 = 4,
    pixel_gray32f = 5,
    pixel_rgba8 = 6,
    pixel_rgba16 = 7,
    pixel_type8 = 8,
    pixel_rgba32 = 9,
    pixel_type10 = 10,
    pixel_rgba32f = 11,
};

// Descriptor of a pixel type: codes 0, 6 and 7 have their own; all others share "Unknown" (code -1).
struct PixelType {
    int code;
    const char* name;
};

// The descriptor of a code (the "Unknown" one for codes without their own).
const PixelType* pixel_type_of(PixelTypeCode code);
// Bytes per pixel of a code 0..11; 0 for anything else.
int pixel_type_bytes(PixelTypeCode code);

struct TiledImage;

struct ImageTile {
    int width = 0, height = 0;  // tile size, less in the last column and row
    int column = 0, row = 0;
    PageHandle* handle = nullptr;  // width * height * bytes per pixel, rows top to bottom, no padding
    TiledImage* image = nullptr;
};

struct TiledImage {
    int id = 0;  // 1, 2, ... per process
    int width = 0, height = 0;
    int tiles_across = 0, tiles_down = 0;
    int tile_size = 0;
    ImageTile* tiles = nullptr;  // tiles_across * tiles_down, row-major from the top
    const PixelType* pixel_type = nullptr;
    PixelTypeCode pixel_code = pixel_gray8;  // the code asked for (the descriptor of "Unknown" types reads -1)
    int bytes_per_pixel = 0;
};

// Allocates every tile handle (no memory yet). Null for sizes below 1, an unknown pixel code, or a
// tile too large for one handle.
TiledImage* tiled_image_create(int width, int height, PixelTypeCode pixel_code, int tile_size);
// Frees every tile handle, the tiles and the record. Null is ignored.
void tiled_image_free(TiledImage* image);
// The tile at tile column cx, tile row cy.
inline ImageTile* tiled_image_tile(TiledImage* image, int cx, int cy)
{
    return &image->tiles[size_t(cy) * size_t(image->tiles_across) + size_t(cx)];
}

// Writes `rows` successive rows (top to bottom) into band, each `stride` bytes apart.
// Returns false to abort the fill.
using RowProducer = bool (*)(int rows, uint8_t* band, size_t stride, void* user);

// Fills the image top to bottom in bands of at most 4 MiB (at least one row) from producer.
// Returns false when the producer aborted (rows already filled stay).
bool tiled_image_fill_bands(TiledImage* image, RowProducer producer, void* user);

// Turns n pixels of a producer's row into the image's pixel layout.
using PixelConverter = void (*)(const uint8_t* in, uint8_t* out, size_t n);

// The same with rows as the producer has them (raw_bytes_per_pixel each), which convert puts into
// the tiles. With two_threads other threads convert each band into the tiles while the producer
// fills the next one (a decoder then does nothing else): store_threads of them, each taking tiles
// of the band in turn (locking a tile may mean swapping others out, which then runs side by side).
struct BandFill {
    RowProducer producer = nullptr;
    void* user = nullptr;
    PixelConverter convert = nullptr;  // null: the rows are in the image's layout already
    int raw_bytes_per_pixel = 0;
    bool two_threads = false;
    int store_threads = 1;
};
bool tiled_image_fill_bands(TiledImage* image, const BandFill& fill);

// Copies the width x height rectangle at the top-left of src to (dx, dy) in dst, clipped to both.
// Only equal pixel types 0, 6 or 7 can be transferred; any other pair is a fatal error.
void tiled_image_transfer_rect(TiledImage* dst, TiledImage* src, int width, int height, int dx, int dy);
