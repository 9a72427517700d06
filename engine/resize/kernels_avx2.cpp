#include "engine/resize/kernels.h"

#include <immintrin.h>

namespace {

// Eight samples of a row widened to 32 bits.
template <typename T>
__attribute__((target("avx2"))) inline __m256i load8(const T* p)
{
    if constexpr (sizeof(T) == 1)
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    else
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Shifts, clamps and narrows 16 sums into 16 samples.
template <typename T>
__attribute__((target("avx2"))) inline void store16(__m256i a, __m256i b, int shift, T* dst)
{
    __m128i count = _mm_cvtsi32_si128(shift);
    a = _mm256_sra_epi32(a, count);
    b = _mm256_sra_epi32(b, count);
    if constexpr (sizeof(T) == 1) {
        __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);  // signed saturation
        __m128i lo = _mm256_castsi256_si128(words), hi = _mm256_extracti128_si256(words, 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(lo, hi));  // 0..255
    } else {
        __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);  // 0..65535
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), words);
    }
}

// Sums the weighted rows sixteen samples at a time in registers: every ring row is read once.
template <typename T>
__attribute__((target("avx2"))) size_t vertical_taps(const T* const* rows, const int32_t* weights, int taps, size_t n,
                                                     int shift, T* dst)
{
    const __m256i half = _mm256_set1_epi32(1 << (shift - 1));
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i a = half, b = half;
        for (int k = 0; k < taps; ++k) {
            __m256i w = _mm256_set1_epi32(weights[k]);
            a = _mm256_add_epi32(a, _mm256_mullo_epi32(w, load8(rows[k] + i)));
            b = _mm256_add_epi32(b, _mm256_mullo_epi32(w, load8(rows[k] + i + 8)));
        }
        store16(a, b, shift, dst + i);
    }
    return i;
}

}  // namespace

size_t vertical_taps_avx2(const uint8_t* const* rows, const int32_t* weights, int taps, size_t n, int shift,
                          uint8_t* dst)
{
    return vertical_taps(rows, weights, taps, n, shift, dst);
}

size_t vertical_taps_avx2(const uint16_t* const* rows, const int32_t* weights, int taps, size_t n, int shift,
                          uint16_t* dst)
{
    return vertical_taps(rows, weights, taps, n, shift, dst);
}

// 8-bit RGB or RGBA rows straight from bytes: four taps at a time, the pixels of the taps spread
// into 16-bit pairs (tap k, tap k+1) per channel so that one multiply-add handles two taps. Each
// weight w is split as (w >> 12) * 4096 + (w & 4095): both halves fit 16 bits, and the two sums
// recombine to exactly the 32-bit sum of w * sample.
__attribute__((target("avx2"))) void horizontal_bytes_avx2(const uint8_t* padded, const int32_t* firsts,
                                                           const int16_t* split, const uint32_t* split_at, int chunks,
                                                           int x_begin, int x_end, int out_w, int channels,
                                                           uint8_t* dst)
{
    const __m128i spread = channels == 3 ? _mm_setr_epi8(0, 3, 1, 4, 2, 5, -1, -1, 6, 9, 7, 10, 8, 11, -1, -1)
                                         : _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const int step = 4 * channels;
    for (int x = x_begin; x < x_end; ++x) {
        const uint8_t* s = padded + ptrdiff_t(firsts[x]) * channels;
        const int16_t* w = split + split_at[x];
        __m256i high = _mm256_setzero_si256(), low = _mm256_setzero_si256();
        for (int c = 0; c < chunks; ++c, s += step, w += 32) {
            __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            __m256i px = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(raw, spread));
            high =
                _mm256_add_epi32(high, _mm256_madd_epi16(px, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w))));
            low = _mm256_add_epi32(low,
                                   _mm256_madd_epi16(px, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 16))));
        }
        __m128i h = _mm_add_epi32(_mm256_castsi256_si128(high), _mm256_extracti128_si256(high, 1));
        __m128i l = _mm_add_epi32(_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1));
        store_byte_pixel(_mm_add_epi32(_mm_slli_epi32(h, 12), l), x, out_w, channels, dst);
    }
}
