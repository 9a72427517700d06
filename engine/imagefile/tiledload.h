// Loading a whole image file into a TiledImage held in the page store (the converter's input).
// The caller owns the result (tiled_image_free).
#pragma once

#include "engine/pagestore/tiledimage.h"
#include "engine/progress.h"

#include <string>

// Reads TIFF/BigTIFF (striped or tiled), JPEG (gray, RGB, Adobe CMYK) and, through the streaming
// readers, flat PSD/PSB and trw into tiles of tile_size. Pixel types: 0 for gray 8-bit, 6 for 8-bit
// colour (bytes B, G, R, A; alpha 255, or 0 from JPEG), 7 for 16-bit colour (words R, G, B, A).
// Reports progress (rows or tiles done, total) through progress->progress. Null for a missing or
// unknown file, a layout without a converter, or corrupt data (JPEG errors only fail the load).
// With threads above 1, a sequential JPEG is decoded on two threads (entropy decoding on a second
// one, ahead of the rest); other JPEGs and striped TIFFs are read on the calling thread. Either way
// up to four more put the decoded rows into the tiles meanwhile.
TiledImage* load_tiled_image(const std::string& path, int tile_size, const ProgressHooks* progress = nullptr,
                             int threads = 1);
