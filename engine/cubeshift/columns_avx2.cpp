// Sampling down the columns two pixels a register (AVX2).
#include "engine/cubeshift/columns_kernels.h"

#include "engine/cubeshift/pairs_avx2.h"

#include <algorithm>
#include <climits>
#include <cstring>

// Clang (the fuzzing build) knows no GCC target pragma; its own applies the target to every function below.
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

// Kernel for columns::sample_columns holding two pixels in a 256-bit register: the first in the
// low 128-bit lane, the second in the high one, each as four 32-bit channels.
struct Pairs {
    static constexpr int width = 2;
    using V = __m256i;
    __m256i masks[4];

    V fractions(const int32_t* f, int count) const
    {
        // The low 8 bits of a position are its fraction: 4736 is 18 * 256 + 128, half way past
        // column 18. A group of one fills the second lane with 0, and store leaves that lane out.
        const int a = f[0] & 255, b = count > 1 ? f[1] & 255 : 0;
        return _mm256_setr_epi32(a, a, a, a, b, b, b, b);
    }
    V row(const __m128i* s, V fx) const
    {
        return pair_row(_mm256_inserti128_si256(_mm256_castsi128_si256(s[0]), s[1], 1), masks, fx);
    }
    V down(const int32_t* yf, int count, int top) const
    {
        // With top 10, positions 2600 and 2900 lie in rows 10 and 11, so the lanes hold 0 and 1.
        const int a = (yf[0] >> 8) - top, b = count > 1 ? (yf[1] >> 8) - top : 0;
        return _mm256_setr_epi32(a, a, a, a, b, b, b, b);
    }
    V pick(V a, V b, V down, int d) const
    {
        // The comparison sets a 32-bit lane to all ones or all zeros, so the byte blend moves
        // whole channels.
        return _mm256_blendv_epi8(a, b, _mm256_cmpeq_epi32(down, _mm256_set1_epi32(d)));
    }
    V cubic(V p0, V p1, V p2, V p3, V f) const { return cubic8(p0, p1, p2, p3, f); }
    void store(V v, uint8_t* o, int count, bool) const
    {
        // The saturating packs clamp to 0..255; pixel 0 in the low lane, pixel 1 in the high one.
        v = _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(127)), 8);
        // Packing works within each 128-bit lane, so each pixel's four channels end in the lowest
        // four bytes of its own lane.
        v = _mm256_packus_epi16(_mm256_packus_epi32(v, v), v);
        put_rgb(uint32_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(v))), o);
        if (count > 1) put_rgb(uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(v, 1))), o + 3);
    }
    template <class Reader>
    void plain(Reader& rd, const int32_t* xf, const int32_t* yf, int count, uint8_t* o) const
    {
        bicubic8_avx2(rd, xf, yf, count, o);
    }
};

}  // namespace

#include "engine/cubeshift/columns_driver.h"

// A pinned image takes precedence over the cursor. The reader is chosen once here, which gives the
// driver a fixed reader type in its loops.
void sample_columns_pairs(const SampleSource& source, int rows, const int32_t* const* xf, const int32_t* const* yf,
                          int n, uint8_t* const* out)
{
    const Pairs k{{tap_mask(0), tap_mask(1), tap_mask(2), tap_mask(3)}};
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
