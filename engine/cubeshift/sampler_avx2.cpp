// The bicubic kernel for 8-bit panoramas with AVX2: each 256-bit register holds the four channels of
// two output pixels. Bit for bit the arithmetic of catmull_rom_fixed.
#include "engine/cubeshift/psampler.h"

#include "engine/cubeshift/pairs_avx2.h"

namespace {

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
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r) p.row[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r]));
    return p;
}

// The horizontal passes of the four rows and the vertical pass of two pixels.
AVX2_INLINE __m256i bicubic_pair(const PixelRows& a, const PixelRows& b, int32_t xa, int32_t ya, int32_t xb, int32_t yb,
                                 const __m256i* masks)
{
    const int32_t fa = xa & 255, fb = xb & 255, ga = ya & 255, gb = yb & 255;
    const __m256i fx = _mm256_setr_epi32(fa, fa, fa, fa, fb, fb, fb, fb);
    const __m256i fy = _mm256_setr_epi32(ga, ga, ga, ga, gb, gb, gb, gb);
    __m256i r[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
        r[k] = pair_row(_mm256_inserti128_si256(_mm256_castsi128_si256(a.row[k]), b.row[k], 1), masks, fx);
    return _mm256_srai_epi32(_mm256_add_epi32(cubic8(r[0], r[1], r[2], r[3], fy), _mm256_set1_epi32(127)), 8);
}

// Four pixels a step as two independent pairs: each pair is one long chain of multiplies, and two
// side by side keep the multipliers busy while either waits.
template <class Reader>
__attribute__((target("avx2"))) void bicubic8_quads(Reader& rd, const int32_t* xf, const int32_t* yf, int n,
                                                    uint8_t* out)
{
    const __m256i masks[4] = {tap_mask(0), tap_mask(1), tap_mask(2), tap_mask(3)};
    TileView view;
    alignas(16) uint8_t scratch[64];
    for (int i = 0; i < n; i += 4) {
        int at[4];
        PixelRows p[4];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            at[k] = i + k < n ? i + k : n - 1;  // a short last step repeats the last pixel, stored once
            p[k] = fetch(rd, view, xf[at[k]], yf[at[k]], scratch);
        }
        __m256i a = bicubic_pair(p[0], p[1], xf[at[0]], yf[at[0]], xf[at[1]], yf[at[1]], masks);
        __m256i b = bicubic_pair(p[2], p[3], xf[at[2]], yf[at[2]], xf[at[3]], yf[at[3]], masks);
        // The saturating packs clamp to 0..255; the low half holds pixels 0 and 2, the high 1 and 3.
        __m256i v = _mm256_packus_epi32(a, b);
        v = _mm256_packus_epi16(v, v);
        const __m128i lo = _mm256_castsi256_si128(v), hi = _mm256_extracti128_si256(v, 1);
        put_rgb(uint32_t(_mm_cvtsi128_si32(lo)), out + size_t(i) * 3);
        if (i + 1 < n) put_rgb(uint32_t(_mm_cvtsi128_si32(hi)), out + size_t(i + 1) * 3);
        if (i + 2 < n) put_rgb(uint32_t(_mm_extract_epi32(lo, 1)), out + size_t(i + 2) * 3);
        if (i + 3 < n) put_rgb(uint32_t(_mm_extract_epi32(hi, 1)), out + size_t(i + 3) * 3);
    }
}

}  // namespace

void bicubic8_avx2(CursorReader& rd, const int32_t* xf, const int32_t* yf, int n, uint8_t* out)
{
    bicubic8_quads(rd, xf, yf, n, out);
}

void bicubic8_avx2(PinnedReader& rd, const int32_t* xf, const int32_t* yf, int n, uint8_t* out)
{
    bicubic8_quads(rd, xf, yf, n, out);
}
