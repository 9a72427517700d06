// Private to cubeshift: the source positions of the pixels of one rendered row.
#pragma once

#include "engine/cubeshift/geometry.h"

#include <cstdint>

// Xf = integer part of sx * s - 128 and Yf likewise with sy and t, for columns c0..c1-1 of row r,
// each exactly as ray_position and that formula give them.
void exact_row_positions(const RayCamera& cam, bool cylinder, int r, int c0, int c1, double sx, double sy, int32_t* xf,
                         int32_t* yf);

// Columns c0 .. c0 + 16 count - 1 of row r in blocks of 16 pixels whose (s, t) are linear between
// the exact rays at the block's first pixel and just past its last (a jump in s of more than 0.5
// taken the short way round), each position then as above.
void interpolated_row_blocks(const RayCamera& cam, bool cylinder, int r, int c0, int count, double sx, double sy,
                             int32_t* xf, int32_t* yf);

// Tests only: whether the vector paths' series results are moved by as much as the error bound
// allows (the checks must still hold).
void exact_positions_perturb(bool on);
