// Private to the column samplers: one entry per instruction set, each for at most max_column_rows
// rows. The standard headers come in here, before the kernels' target regions.
#pragma once

#include "engine/cubeshift/columns.h"
#include "engine/cubeshift/psampler.h"

#include <algorithm>
#include <climits>
#include <cstring>

// Five pixels a register (AVX512-VBMI).
void sample_columns_fives(const SampleSource& source, int rows, const int32_t* const* xf, const int32_t* const* yf,
                          int n, uint8_t* const* out);
// Two pixels a register (AVX2).
void sample_columns_pairs(const SampleSource& source, int rows, const int32_t* const* xf, const int32_t* const* yf,
                          int n, uint8_t* const* out);
