#include "engine/resize/kernels.h"

#include <immintrin.h>
#include <cstring>

// GCC 12 warns about the deliberately undefined upper lanes inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Eight taps a step with the same arithmetic: one 32-byte load, one byte permutation spreads the
// taps into the (tap pair, channel) 16-bit lanes of a 512-bit register, and two dot-product
// instructions add the high and low weight halves in.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vnni"))) void horizontal_bytes_avx512(
    const uint8_t* padded, const int32_t* firsts, const int16_t* split, const uint32_t* split_at, int chunks,
    int x_begin, int x_end, int out_w, int channels, uint8_t* dst)
{
    // Word w of 128-bit lane j: channel w / 2 of tap 2j + w % 2; RGB leaves the fourth channel zero.
    alignas(64) uint8_t spread[64] = {};
    uint64_t keep_bits = 0;
    for (int j = 0; j < 4; ++j)
        for (int w = 0; w < 8; ++w) {
            int ch = w / 2, tap = 2 * j + w % 2, b = j * 16 + w * 2;
            if (ch >= channels) continue;
            spread[b] = uint8_t(tap * channels + ch);
            keep_bits |= uint64_t(1) << b;
        }
    const __m512i index = _mm512_load_si512(spread);
    const __mmask64 keep = _cvtu64_mask64(keep_bits);
    const int step = 8 * channels;
    for (int x = x_begin; x < x_end; ++x) {
        const uint8_t* s = padded + ptrdiff_t(firsts[x]) * channels;
        const int16_t* w = split + split_at[x];
        __m512i high = _mm512_setzero_si512(), low = _mm512_setzero_si512();
        for (int c = 0; c < chunks; ++c, s += step, w += 64) {
            __m512i raw = _mm512_zextsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
            __m512i px = _mm512_maskz_permutexvar_epi8(keep, index, raw);
            high = _mm512_dpwssd_epi32(high, px, _mm512_loadu_si512(w));
            low = _mm512_dpwssd_epi32(low, px, _mm512_loadu_si512(w + 32));
        }
        // (high << 12) + low per lane, then the four lanes (tap pairs) summed: modulo 2^32 the same
        // as summing first.
        __m512i acc = _mm512_add_epi32(_mm512_slli_epi32(high, 12), low);
        __m256i a = _mm256_add_epi32(_mm512_castsi512_si256(acc), _mm512_extracti64x4_epi64(acc, 1));
        __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
        store_byte_pixel(sum, x, out_w, channels, dst);
    }
}
