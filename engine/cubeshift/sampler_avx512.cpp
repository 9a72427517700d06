// The bicubic kernel for 8-bit panoramas with AVX-512: each 512-bit register holds the four channels of
// four output pixels, or (with the byte permutations of AVX512-VBMI) the three colour channels of
// five. Bit for bit the arithmetic of catmull_rom_fixed.
#include "engine/cubeshift/psampler.h"

#include "engine/cubeshift/fives_avx512.h"

namespace {

// Tap j of the 4-pixel rows in every lane, each byte v widened to the 32-bit value v * 257.
AVX512_INLINE __m512i tap_mask(int j)
{
    const char a = char(4 * j), b = char(4 * j + 1), c = char(4 * j + 2), d = char(4 * j + 3);
    return _mm512_broadcast_i32x4(_mm_setr_epi8(a, a, -1, -1, b, b, -1, -1, c, c, -1, -1, d, d, -1, -1));
}

// The 16 bytes of each of the four kernel rows around N positions: r[k][j] is row j of position k.
template <int N, class Reader>
AVX512_INLINE void kernel_rows(Reader& rd, TileView& view, const int32_t* xf, const int32_t* yf, const int* at,
                               __m128i (&r)[N][4])
{
    alignas(16) uint8_t scratch[64];
#pragma GCC unroll 5
    for (int k = 0; k < N; ++k) {
        const uint8_t* p[4];
        gather<4, 4>(rd, view, (xf[at[k]] >> 8) - 1, (yf[at[k]] >> 8) - 1, p, scratch);
        // Read now: fetching the next pixel may let go of this one's tile, or reuse the scratch.
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) r[k][j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p[j]));
    }
}

// Row j of the 4 x 4 pixels around each of four positions, one position per 128-bit lane.
template <class Reader>
AVX512_INLINE void fetch4(Reader& rd, TileView& view, const int32_t* xf, const int32_t* yf, const int* at,
                          __m512i* rows)
{
    __m128i r[4][4];
    kernel_rows(rd, view, xf, yf, at, r);
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        __m512i v = _mm512_zextsi128_si512(r[0][j]);
        v = _mm512_inserti32x4(v, r[1][j], 1);
        v = _mm512_inserti32x4(v, r[2][j], 2);
        rows[j] = _mm512_inserti32x4(v, r[3][j], 3);
    }
}

// The fractions of four positions, each repeated over its pixel's four channels.
AVX512_INLINE __m512i fractions(const int32_t* f, const int* at)
{
    const __m128i four = _mm_setr_epi32(f[at[0]] & 255, f[at[1]] & 255, f[at[2]] & 255, f[at[3]] & 255);
    const __m512i spread = _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    return _mm512_permutexvar_epi32(spread, _mm512_zextsi128_si512(four));
}

template <class Reader>
AVX512_TARGET void bicubic8_fours(Reader& rd, const int32_t* xf, const int32_t* yf, int n, uint8_t* out)
{
    const __m512i m0 = tap_mask(0), m1 = tap_mask(1), m2 = tap_mask(2), m3 = tap_mask(3);
    const __m512i round = _mm512_set1_epi32(127), zero = _mm512_setzero_si512();
    // B, G, R, A of four pixels to R, G, B of each, packed.
    const __m128i to_rgb = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    TileView view;
    for (int i = 0; i < n; i += 4) {
        int at[4];
        for (int k = 0; k < 4; ++k) at[k] = i + k < n ? i + k : n - 1;  // a short last step repeats the last
        __m512i rows[4];
        fetch4(rd, view, xf, yf, at, rows);
        const __m512i fx = fractions(xf, at), fy = fractions(yf, at);
        __m512i r[4];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
            r[k] = cubic16(_mm512_shuffle_epi8(rows[k], m0), _mm512_shuffle_epi8(rows[k], m1),
                           _mm512_shuffle_epi8(rows[k], m2), _mm512_shuffle_epi8(rows[k], m3), fx);
        __m512i v = _mm512_srai_epi32(_mm512_add_epi32(cubic16(r[0], r[1], r[2], r[3], fy), round), 8);
        // Clamped to 0..255: negatives to 0 here, the rest by the saturating narrowing.
        const __m128i bgra = _mm512_cvtusepi32_epi8(_mm512_max_epi32(v, zero));
        const __m128i rgb = _mm_shuffle_epi8(bgra, to_rgb);
        uint8_t* o = out + size_t(i) * 3;
        if (i + 4 <= n) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o), rgb);
            const uint32_t last = uint32_t(_mm_extract_epi32(rgb, 2));
            std::memcpy(o + 8, &last, 4);
        } else {
            alignas(16) uint8_t bytes[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(bytes), rgb);
            std::memcpy(o, bytes, size_t(n - i) * 3);
        }
    }
}

// Interpolates count (1..5) pixels from their kernel rows r[pixel][row] and positions xf, yf, and
// stores them at o (store_five).
VBMI_INLINE void five_pixels(const FiveTaps& taps, const __m128i (&r)[5][4], const int32_t* xf, const int32_t* yf,
                             int count, uint8_t* o, bool room_for_16)
{
    // Lanes of pixels past a short last step take fraction 0; they are not stored.
    const __m512i fx = five_fractions(taps, xf, count), fy = five_fractions(taps, yf, count);
    __m512i rows[4];
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) rows[j] = five_row(taps, r[0][j], r[1][j], r[2][j], r[3][j], r[4][j], fx);
    store_five(cubic16(rows[0], rows[1], rows[2], rows[3], fy), o, count, room_for_16);
}

template <class Reader>
VBMI_TARGET void bicubic8_fives(Reader& rd, const int32_t* xf, const int32_t* yf, int n, uint8_t* out)
{
    const FiveTaps taps = five_taps();
    TileView view;
    for (int i = 0; i < n; i += 5) {
        const int count = n - i < 5 ? n - i : 5;
        int at[5];
#pragma GCC unroll 5
        for (int k = 0; k < 5; ++k) at[k] = i + (k < count ? k : count - 1);  // a short last step repeats
        __m128i r[5][4];
        kernel_rows(rd, view, xf, yf, at, r);
        five_pixels(taps, r, xf + i, yf + i, count, out + size_t(i) * 3, i + 6 <= n);
    }
}

// With every tile pinned the kernels stay where they are found: those of a chunk of pixels are
// located first, with their rows fetched ahead into the cache, then interpolated five at a time.
// (Finding and interpolating each five in turn leaves the loads waiting on memory.)
template <class Reader>
VBMI_TARGET void bicubic8_fives_located(Reader& rd, const int32_t* xf, const int32_t* yf, int n, uint8_t* out)
{
    static_assert(Reader::views_survive_fetches);
    constexpr int chunk = 80;  // a multiple of 5
    const uint8_t* first[chunk];
    ptrdiff_t step[chunk];
    alignas(16) uint8_t scratch[chunk][64];
    const FiveTaps taps = five_taps();
    TileView view;
    for (int c0 = 0; c0 < n; c0 += chunk) {
        const int m = n - c0 < chunk ? n - c0 : chunk;
        for (int k = 0; k < m; ++k) {
            const uint8_t* p[4];
            gather<4, 4>(rd, view, (xf[c0 + k] >> 8) - 1, (yf[c0 + k] >> 8) - 1, p, scratch[k]);
            first[k] = p[0];
            step[k] = p[1] - p[0];
#pragma GCC unroll 4
            for (int j = 0; j < 4; ++j) _mm_prefetch(reinterpret_cast<const char*>(p[j]), _MM_HINT_T0);
        }
        for (int i = 0; i < m; i += 5) {
            const int count = m - i < 5 ? m - i : 5;
            __m128i r[5][4];
#pragma GCC unroll 5
            for (int k = 0; k < 5; ++k) {
                const int at = i + (k < count ? k : count - 1);  // a short last step repeats
                const uint8_t* p = first[at];
                const ptrdiff_t d = step[at];
#pragma GCC unroll 4
                for (int j = 0; j < 4; ++j) r[k][j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j * d));
            }
            five_pixels(taps, r, xf + c0 + i, yf + c0 + i, count, out + size_t(c0 + i) * 3, c0 + i + 6 <= n);
        }
    }
}

}  // namespace

void bicubic8_avx512(CursorReader& rd, const int32_t* xf, const int32_t* yf, int n, uint8_t* out)
{
    bicubic8_fours(rd, xf, yf, n, out);
}

void bicubic8_avx512(PinnedReader& rd, const int32_t* xf, const int32_t* yf, int n, uint8_t* out)
{
    bicubic8_fours(rd, xf, yf, n, out);
}

void bicubic8_vbmi(CursorReader& rd, const int32_t* xf, const int32_t* yf, int n, uint8_t* out)
{
    bicubic8_fives(rd, xf, yf, n, out);
}

void bicubic8_vbmi(PinnedReader& rd, const int32_t* xf, const int32_t* yf, int n, uint8_t* out)
{
    bicubic8_fives_located(rd, xf, yf, n, out);
}
