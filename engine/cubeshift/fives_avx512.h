// Private to the AVX-512 samplers: Catmull-Rom on 16 lanes, and the layout of five pixels a register
// (AVX512-VBMI): lane 3i + c holds channel c (R, G, B) of pixel i, lane 15 is idle. Bit for bit the
// arithmetic of catmull_rom_fixed.
#pragma once

// GCC 12 warns about the deliberately undefined upper lanes inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <cstdint>

#define AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl")))
#define AVX512_INLINE AVX512_TARGET __attribute__((always_inline)) inline
#define VBMI_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))
#define VBMI_INLINE VBMI_TARGET __attribute__((always_inline)) inline

AVX512_INLINE __m512i cubic16(__m512i p0, __m512i p1, __m512i p2, __m512i p3, __m512i f)
{
    __m512i d12 = _mm512_sub_epi32(p1, p2);
    __m512i x = _mm512_sub_epi32(_mm512_add_epi32(_mm512_add_epi32(d12, _mm512_add_epi32(d12, d12)), p3), p0);
    __m512i a = _mm512_srai_epi32(_mm512_mullo_epi32(x, f), 8);
    __m512i p02 = _mm512_slli_epi32(_mm512_add_epi32(p0, _mm512_slli_epi32(p2, 1)), 1);
    __m512i y = _mm512_add_epi32(_mm512_mullo_epi32(f, a), p02);
    y = _mm512_sub_epi32(y, _mm512_add_epi32(_mm512_add_epi32(_mm512_slli_epi32(p1, 2), p1), p3));
    __m512i z = _mm512_sub_epi32(_mm512_add_epi32(_mm512_srai_epi32(y, 8), p2), p0);
    return _mm512_add_epi32(p1, _mm512_srai_epi32(_mm512_mullo_epi32(z, f), 9));
}

// One two-table byte permutation per tap picks every lane's byte out of the 4 x 16 bytes of a kernel
// row of pixels 0-3 (one register) and those of pixel 4 (a second), widened to v * 257 (the byte in
// both halves of the low word).
struct FiveTaps {
    __m512i index[4];
    __mmask64 keep;
    __m512i pixel_of_lane;
};

VBMI_INLINE FiveTaps five_taps()
{
    FiveTaps t;
    uint64_t keep = 0;
    for (int tap = 0; tap < 4; ++tap) {
        alignas(64) uint8_t idx[64] = {};
        for (int lane = 0; lane < 15; ++lane) {
            const int pixel = lane / 3, channel = 2 - lane % 3;  // B, G, R, A bytes to R, G, B
            const uint8_t at = uint8_t(pixel * 16 + tap * 4 + channel);
            idx[4 * lane] = idx[4 * lane + 1] = at;
            if (tap == 0) keep |= uint64_t(3) << (4 * lane);
        }
        t.index[tap] = _mm512_load_si512(idx);
    }
    t.keep = _cvtu64_mask64(keep);
    t.pixel_of_lane = _mm512_setr_epi32(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4);
    return t;
}

// Five pixels' rows of 4 pixels (B, G, R, A bytes each) interpolated along x with fractions fx.
VBMI_INLINE __m512i five_row(const FiveTaps& taps, __m128i a, __m128i b, __m128i c, __m128i d, __m128i e, __m512i fx)
{
    __m512i first = _mm512_castsi128_si512(a);
    first = _mm512_inserti32x4(first, b, 1);
    first = _mm512_inserti32x4(first, c, 2);
    first = _mm512_inserti32x4(first, d, 3);
    const __m512i fifth = _mm512_castsi128_si512(e);
    __m512i t[4];
#pragma GCC unroll 4
    for (int tap = 0; tap < 4; ++tap) t[tap] = _mm512_maskz_permutex2var_epi8(taps.keep, first, taps.index[tap], fifth);
    return cubic16(t[0], t[1], t[2], t[3], fx);
}

// The fractions (low 8 bits) of positions f[0..count-1] in their pixels' lanes; 0 in the lanes of
// pixels past count.
VBMI_INLINE __m512i five_fractions(const FiveTaps& taps, const int32_t* f, int count)
{
    const __mmask16 present = __mmask16((1u << count) - 1);
    return _mm512_and_si512(_mm512_permutexvar_epi32(taps.pixel_of_lane, _mm512_maskz_loadu_epi32(present, f)),
                            _mm512_set1_epi32(255));
}

// Rounds the 16-bit results of count pixels to bytes R, G, B at o; with room_for_16 the store may
// write 16 bytes (the 16th is the next pixel's, written after).
VBMI_INLINE void store_five(__m512i v, uint8_t* o, int count, bool room_for_16)
{
    v = _mm512_srai_epi32(_mm512_add_epi32(v, _mm512_set1_epi32(127)), 8);
    // Clamped to 0..255: negatives to 0 here, the rest by the saturating narrowing.
    const __m128i rgb = _mm512_cvtusepi32_epi8(_mm512_max_epi32(v, _mm512_setzero_si512()));
    if (room_for_16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), rgb);
    else
        _mm_mask_storeu_epi8(o, __mmask16((1u << (3 * count)) - 1), rgb);
}
