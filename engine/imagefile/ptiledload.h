// Private to engine/imagefile: the per-format parts of load_tiled_image.
#pragma once

#include "engine/imagefile/tiledload.h"

TiledImage* load_tiled_tiff(const std::string& path, int tile_size, const ProgressHooks* progress, int threads);
// Threads that put a band's rows into the tiles beside a loader's own (which decodes the next band).
int band_store_threads(int threads);
TiledImage* load_tiled_jpeg(const std::string& path, int tile_size, const ProgressHooks* progress, int threads);
// PSD/PSB and trw through open_image_file.
TiledImage* load_tiled_general(const std::string& path, int tile_size, const ProgressHooks* progress);
