// Private to the AVX2 samplers: Catmull-Rom on 8 lanes, the four channels of two pixels a register.
// Bit for bit the arithmetic of catmull_rom_fixed.
#pragma once

#include <immintrin.h>

#include <cstdint>

#define AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

AVX2_INLINE __m256i cubic8(__m256i p0, __m256i p1, __m256i p2, __m256i p3, __m256i f)
{
    __m256i d12 = _mm256_sub_epi32(p1, p2);
    __m256i x = _mm256_sub_epi32(_mm256_add_epi32(_mm256_add_epi32(d12, _mm256_add_epi32(d12, d12)), p3), p0);
    __m256i a = _mm256_srai_epi32(_mm256_mullo_epi32(x, f), 8);
    __m256i p02 = _mm256_slli_epi32(_mm256_add_epi32(p0, _mm256_slli_epi32(p2, 1)), 1);
    __m256i y = _mm256_add_epi32(_mm256_mullo_epi32(f, a), p02);
    y = _mm256_sub_epi32(y, _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(p1, 2), p1), p3));
    __m256i z = _mm256_sub_epi32(_mm256_add_epi32(_mm256_srai_epi32(y, 8), p2), p0);
    return _mm256_add_epi32(p1, _mm256_srai_epi32(_mm256_mullo_epi32(z, f), 9));
}

// Tap j of the 4-pixel rows in both 128-bit lanes, each byte v widened to the 32-bit value v * 257.
AVX2_INLINE __m256i tap_mask(int j)
{
    const char a = char(4 * j), b = char(4 * j + 1), c = char(4 * j + 2), d = char(4 * j + 3);
    return _mm256_setr_epi8(a, a, -1, -1, b, b, -1, -1, c, c, -1, -1, d, d, -1, -1, a, a, -1, -1, b, b, -1, -1, c, c,
                            -1, -1, d, d, -1, -1);
}

// Two pixels' rows of 4 pixels (B, G, R, A bytes each, one pixel a 128-bit lane) interpolated along x.
AVX2_INLINE __m256i pair_row(__m256i v, const __m256i* masks, __m256i fx)
{
    return cubic8(_mm256_shuffle_epi8(v, masks[0]), _mm256_shuffle_epi8(v, masks[1]), _mm256_shuffle_epi8(v, masks[2]),
                  _mm256_shuffle_epi8(v, masks[3]), fx);
}

// B, G, R, A (low byte first) of a 32-bit pixel stored as R, G, B.
inline void put_rgb(uint32_t bgra, uint8_t* o)
{
    o[0] = uint8_t(bgra >> 16);
    o[1] = uint8_t(bgra >> 8);
    o[2] = uint8_t(bgra);
}
