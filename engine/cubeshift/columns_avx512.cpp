// Sampling down the columns five pixels a register (AVX512-VBMI).
#include "engine/cubeshift/columns_kernels.h"

#include "engine/cubeshift/fives_avx512.h"

namespace {

// The driver's kernel K for five pixels. The methods made of intrinsics name their own target
// because the struct stands ahead of the target region below.
struct Fives {
    static constexpr int width = 5;
    using V = __m512i;
    FiveTaps taps;

    VBMI_INLINE V fractions(const int32_t* f, int count) const { return five_fractions(taps, f, count); }
    VBMI_INLINE V row(const __m128i* s, V fx) const { return five_row(taps, s[0], s[1], s[2], s[3], s[4], fx); }
    // The masked load reads only count positions: with count 2 the mask is binary 11, so nothing
    // past the end of a row's positions is touched.
    VBMI_INLINE V down(const int32_t* yf, int count, int top) const
    {
        // Lanes of pixels past count get no row below: they take row 0 and are not stored.
        const V y = _mm512_maskz_loadu_epi32(__mmask16((1u << count) - 1), yf);
        return _mm512_sub_epi32(_mm512_srai_epi32(_mm512_permutexvar_epi32(taps.pixel_of_lane, y), 8),
                                _mm512_set1_epi32(top));
    }
    VBMI_INLINE V pick(V a, V b, V down, int d) const
    {
        // Lanes whose row offset equals d take b, the others keep a.
        return _mm512_mask_mov_epi32(a, _mm512_cmpeq_epi32_mask(down, _mm512_set1_epi32(d)), b);
    }
    VBMI_INLINE V cubic(V p0, V p1, V p2, V p3, V f) const { return cubic16(p0, p1, p2, p3, f); }
    // Five pixels are 15 bytes but a full store writes 16, so the driver grants room only when
    // another pixel follows the group.
    VBMI_INLINE void store(V v, uint8_t* o, int count, bool room) const { store_five(v, o, count, room); }
    template <class Reader>
    void plain(Reader& rd, const int32_t* xf, const int32_t* yf, int count, uint8_t* o) const
    {
        bicubic8_avx512(rd, xf, yf, count, o);
    }
};

}  // namespace

// Clang (the fuzzing build) knows no GCC target pragma; its own applies the target to every function below.
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512vbmi")
#endif
#include "engine/cubeshift/columns_driver.h"

void sample_columns_fives(const SampleSource& source, int rows, const int32_t* const* xf, const int32_t* const* yf,
                          int n, uint8_t* const* out)
{
    const Fives k{five_taps()};
    if (source.pinned)
        columns::sample_columns(k, PinnedReader{source.pinned}, rows, xf, yf, n, out);
    else
        columns::sample_columns(k, CursorReader{source.cursor}, rows, xf, yf, n, out);
}
#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
