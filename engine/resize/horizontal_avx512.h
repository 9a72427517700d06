// Private to engine/resize: the 8-bit colour horizontal pass, eight taps a step with AVX-512.
#pragma once

#include <cstdint>

// Output pixels x_begin..x_end-1 of one row. padded: the source row (or its padded copy) that
// firsts index, in pixels; split and split_at: the weights as laid out by the resizer, in groups
// of eight taps (32 high halves, then 32 low halves); channels 3 or 4.
void horizontal_bytes_avx512(const uint8_t* padded, const int32_t* firsts, const int16_t* split,
                             const uint32_t* split_at, int chunks, int x_begin, int x_end, int out_w, int channels,
                             uint8_t* dst);
