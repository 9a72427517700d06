// Private to engine/resize: the resizer's vector kernels, one file per instruction set beside the
// plain loops and the dispatch in resizer.cpp. Each gives exactly the plain loops' samples.
#pragma once

#include <emmintrin.h>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The horizontal pass of 8-bit colour rows: output pixels x_begin..x_end-1 of one row. padded: the
// source row (or its padded copy) that firsts index, in pixels; split and split_at: the weights as
// the resizer lays them out in groups of four taps (AVX2: 16 high halves, then 16 low halves) or
// eight (AVX-512: 32 and 32); channels 3 or 4.
void horizontal_bytes_avx2(const uint8_t* padded, const int32_t* firsts, const int16_t* split, const uint32_t* split_at,
                           int chunks, int x_begin, int x_end, int out_w, int channels, uint8_t* dst);
void horizontal_bytes_avx512(const uint8_t* padded, const int32_t* firsts, const int16_t* split,
                             const uint32_t* split_at, int chunks, int x_begin, int x_end, int out_w, int channels,
                             uint8_t* dst);

// The vertical pass: samples 0..n-1 of dst as the weighted sum of the rows, sixteen at a time.
// Returns how many it did (a multiple of 16); the plain loop does the rest.
size_t vertical_taps_avx2(const uint8_t* const* rows, const int32_t* weights, int taps, size_t n, int shift,
                          uint8_t* dst);
size_t vertical_taps_avx2(const uint16_t* const* rows, const int32_t* weights, int taps, size_t n, int shift,
                          uint16_t* dst);

// The last step of an 8-bit colour pixel of the horizontal pass: the four channel sums (weights
// scaled by 2^20) rounded, shifted, clamped to 0..255 and stored as pixel x of dst. Four bytes at
// once: for RGB the fourth is the next pixel's first, written after this one (pixels go left to
// right), so only the row's last pixel needs its three bytes alone.
__attribute__((always_inline)) inline void store_byte_pixel(__m128i sum, int x, int out_w, int channels, uint8_t* dst)
{
    sum = _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << 19)), 20);
    __m128i packed = _mm_packus_epi16(_mm_packs_epi32(sum, sum), _mm_setzero_si128());
    uint32_t pixel = uint32_t(_mm_cvtsi128_si32(packed));
    uint8_t* out = dst + size_t(x) * channels;
    if (channels == 4 || x + 1 < out_w)
        std::memcpy(out, &pixel, 4);
    else
        std::memcpy(out, &pixel, 3);
}
