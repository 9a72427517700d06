// Private to cubeshift: the exact source positions of a run of pixels in one rendered row.
#pragma once

#include "engine/cubeshift/geometry.h"

#include <cstdint>

// Xf = integer part of sx * s - 128 and Yf likewise with sy and t, for columns c0..c1-1 of row r,
// each exactly as ray_position and that formula give them.
void exact_row_positions(const RayCamera& cam, bool cylinder, int r, int c0, int c1, double sx, double sy, int32_t* xf,
                         int32_t* yf);

// Tests only: whether the vector path may be used where the processor has it.
void exact_positions_allow_simd(bool allowed);
