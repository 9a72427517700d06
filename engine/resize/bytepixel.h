// Private to engine/resize: the last step of an 8-bit colour pixel of the horizontal pass, shared by
// its vector kernels.
#pragma once

#include <emmintrin.h>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The pixel's four channel sums (weights scaled by 2^20) rounded, shifted, clamped to 0..255 and
// stored as pixel x of dst. Four bytes at once: for RGB the fourth is the next pixel's first,
// written after this one (pixels go left to right), so only the row's last pixel needs its three
// bytes alone.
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
