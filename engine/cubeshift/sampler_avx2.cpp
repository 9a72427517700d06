// The bicubic kernel for 8-bit panoramas with AVX2: two output pixels per step, each 256-bit register
// holding the four channels of both. Bit for bit the arithmetic of catmull_rom_fixed.
#include "engine/cubeshift/psampler.h"

#include <immintrin.h>

#define AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace {

AVX2_INLINE __m256i cubic(__m256i p0, __m256i p1, __m256i p2, __m256i p3, __m256i f)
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

// Tap j of the 4-pixel rows in both lanes, each byte v widened to the 32-bit value v * 257.
AVX2_INLINE __m256i tap_mask(int j)
{
    const char a = char(4 * j), b = char(4 * j + 1), c = char(4 * j + 2), d = char(4 * j + 3);
    return _mm256_setr_epi8(a, a, -1, -1, b, b, -1, -1, c, c, -1, -1, d, d, -1, -1, a, a, -1, -1, b, b, -1, -1, c, c,
                            -1, -1, d, d, -1, -1);
}

struct PixelRows {
    __m128i row[4];
};

template <class Reader>
AVX2_INLINE PixelRows fetch(Reader& rd, TileView& view, int32_t xf, int32_t yf, uint8_t* scratch)
{
    const uint8_t* rows[4];
    gather<4, 4>(rd, view, (xf >> 8) - 1, (yf >> 8) - 1, rows, scratch);
    PixelRows p;
    // Read now: fetching the next pixel may let go of this one's tile.
    for (int r = 0; r < 4; ++r) p.row[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r]));
    return p;
}

AVX2_INLINE void put_rgb(uint32_t bgra, uint8_t* o)
{
    o[0] = uint8_t(bgra >> 16);
    o[1] = uint8_t(bgra >> 8);
    o[2] = uint8_t(bgra);
}

template <class Reader>
__attribute__((target("avx2"))) void bicubic8_pairs(Reader& rd, const int32_t* xf, const int32_t* yf, int n,
                                                    uint8_t* out)
{
    const __m256i m0 = tap_mask(0), m1 = tap_mask(1), m2 = tap_mask(2), m3 = tap_mask(3);
    const __m256i round = _mm256_set1_epi32(127);
    TileView view;
    alignas(16) uint8_t scratch_a[64], scratch_b[64];
    for (int i = 0; i < n; i += 2) {
        const int j = i + 1 < n ? i + 1 : i;  // an odd last pixel is computed twice, stored once
        PixelRows a, b;
        if constexpr (Reader::views_survive_fetches) {
            // Both pixels' rows stay where they are: find both, then read them straight into registers.
            const uint8_t *ra[4], *rb[4];
            gather<4, 4>(rd, view, (xf[i] >> 8) - 1, (yf[i] >> 8) - 1, ra, scratch_a);
            gather<4, 4>(rd, view, (xf[j] >> 8) - 1, (yf[j] >> 8) - 1, rb, scratch_b);
            for (int r = 0; r < 4; ++r) {
                a.row[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ra[r]));
                b.row[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rb[r]));
            }
        } else {
            a = fetch(rd, view, xf[i], yf[i], scratch_a);
            b = fetch(rd, view, xf[j], yf[j], scratch_b);
        }
        const int32_t fa = xf[i] & 255, fb = xf[j] & 255, ga = yf[i] & 255, gb = yf[j] & 255;
        const __m256i fx = _mm256_setr_epi32(fa, fa, fa, fa, fb, fb, fb, fb);
        const __m256i fy = _mm256_setr_epi32(ga, ga, ga, ga, gb, gb, gb, gb);
        __m256i r[4];
        for (int k = 0; k < 4; ++k) {
            __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(a.row[k]), b.row[k], 1);
            r[k] = cubic(_mm256_shuffle_epi8(v, m0), _mm256_shuffle_epi8(v, m1), _mm256_shuffle_epi8(v, m2),
                         _mm256_shuffle_epi8(v, m3), fx);
        }
        __m256i v = _mm256_srai_epi32(_mm256_add_epi32(cubic(r[0], r[1], r[2], r[3], fy), round), 8);
        v = _mm256_packus_epi32(v, v);  // the saturating packs clamp to 0..255
        v = _mm256_packus_epi16(v, v);
        put_rgb(uint32_t(_mm256_cvtsi256_si32(v)), out + size_t(i) * 3);
        if (j != i) put_rgb(uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(v, 1))), out + size_t(j) * 3);
    }
}

}  // namespace

bool avx2_available()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

void bicubic8_avx2(CursorReader& rd, const int32_t* xf, const int32_t* yf, int n, uint8_t* out)
{
    bicubic8_pairs(rd, xf, yf, n, out);
}

void bicubic8_avx2(PinnedReader& rd, const int32_t* xf, const int32_t* yf, int n, uint8_t* out)
{
    bicubic8_pairs(rd, xf, yf, n, out);
}
