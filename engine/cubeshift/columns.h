// Bicubic sampling for images whose pixels keep their panorama column all the way down (the four
// faces around the horizon, level views): each panorama row is interpolated along x once per output
// column and kept in a short ring per group of five columns, so a pixel costs one interpolation along
// y and its share of the rows instead of five interpolations. The results are those of sample_row, bit
// for bit, whatever the positions: a group whose columns moved, or whose rows jumped, refills its ring.
#pragma once

#include "engine/cubeshift/sampler.h"

#include <cstdint>

// Whether the image can be sampled this way (8-bit pixels; AVX512-VBMI or AVX2 switched on).
bool column_sampling_available(const TiledImage* image);
// Bicubic samples of rows of n positions each (row r: xf[r], yf[r] into out[r]), as sample_row gives
// them; best neighbours in increasing order, up to max_column_rows at a time.
constexpr int max_column_rows = 32;
void sample_rows_by_columns(const SampleSource& source, int rows, const int32_t* const* xf, const int32_t* const* yf,
                            int n, uint8_t* const* out);
