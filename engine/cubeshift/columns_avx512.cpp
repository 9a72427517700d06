#include "engine/cubeshift/columns.h"

#include "engine/cubeshift/fives_avx512.h"
#include "engine/cubeshift/psampler.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int most_rows = 32;  // panorama rows one group may interpolate for a run of output rows

// Row y of the panorama (rows of the full sphere) interpolated along x at five positions.
template <class Reader>
VBMI_INLINE __m512i interpolate_row(Reader& rd, TileView& view, const FiveTaps& taps, const int32_t* xf, __m512i fx,
                                    int y)
{
    alignas(16) uint8_t scratch[16];
    __m128i r[5];
#pragma GCC unroll 5
    for (int k = 0; k < 5; ++k) {
        const uint8_t* p;
        gather<4, 4, 1>(rd, view, (xf[k] >> 8) - 1, y, &p, scratch);
        // Read now: fetching the next pixel may let go of this one's tile, or reuse the scratch.
        r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    return five_row(taps, r[0], r[1], r[2], r[3], r[4], fx);
}

// Panorama rows first..first+count-1 interpolated at the five positions into h. Rows inside one tile
// are read in place without a lookup per pixel.
template <class Reader>
VBMI_INLINE void interpolate_rows(Reader& rd, TileView& view, const FiveTaps& taps, const int32_t* xf, __m512i fx,
                                  int first, int count, __m512i* h)
{
    const int left = std::min({xf[0], xf[1], xf[2], xf[3], xf[4]}) >> 8,
              right = std::max({xf[0], xf[1], xf[2], xf[3], xf[4]}) >> 8;
    const uint8_t* rows[1];
    uint8_t scratch[16];
    gather<4, 4, 1>(rd, view, left - 1, first, rows, scratch);  // finds the tile of the first pixel
    const int ix = left - 1 - view.x0, iy = first - view.y0;
    if (view.width > 0 && ix >= 0 && right + 3 - view.x0 <= view.width && iy >= 0 && iy + count <= view.height) {
        const uint8_t* top = view.data + size_t(iy) * view.stride;
        size_t at[5];
        for (int k = 0; k < 5; ++k) at[k] = size_t((xf[k] >> 8) - 1 - view.x0) * 4;
        for (int y = 0; y < count; ++y) {
            const uint8_t* row = top + size_t(y) * view.stride;
            auto load = [&](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at[k])); };
            h[y] = five_row(taps, load(0), load(1), load(2), load(3), load(4), fx);
        }
        return;
    }
    for (int y = 0; y < count; ++y) h[y] = interpolate_row(rd, view, taps, xf, fx, first + y);
}

// Five columns at a time, down all the rows: every panorama row the run's pixels in those columns
// need is interpolated along x once, then each pixel along y. Where the columns' positions differ
// between rows, or their rows spread too far, the plain kernel takes the group.
template <class Reader>
VBMI_TARGET void sample_columns(Reader rd, int rows, const int32_t* const* xf, const int32_t* const* yf, int n,
                                uint8_t* const* out)
{
    const FiveTaps taps = five_taps();
    TileView view;
    __m512i h[most_rows + 4] = {};  // lanes may look up to 4 rows past a group's last, masked out
    int top[max_column_rows], bottom[max_column_rows];
    // Whether every row has the first one's positions (the usual case), else each group checks its own.
    bool rows_same = true;
    for (int r = 1; r < rows && rows_same; ++r) rows_same = std::memcmp(xf[r], xf[0], sizeof(int32_t) * size_t(n)) == 0;
    for (int i = 0; i < n; i += 5) {
        const int count = n - i < 5 ? n - i : 5;
        int at[5];
        for (int k = 0; k < 5; ++k) at[k] = std::min(k, count - 1);  // a short group repeats its last pixel
        int32_t x[5];
        for (int k = 0; k < 5; ++k) x[k] = xf[0][i + at[k]];
        bool same = true;
        for (int r = 1; r < rows && !rows_same; ++r)
            for (int k = 0; k < count; ++k) same = same && xf[r][i + k] == x[k];
        int first = INT32_MAX, last = INT32_MIN, spread = 0;
        for (int r = 0; r < rows; ++r) {
            const int32_t* y = yf[r] + i;
            int lo = y[0] >> 8, hi = lo;
#pragma GCC unroll 4
            for (int k = 1; k < 5; ++k) lo = std::min(lo, y[at[k]] >> 8), hi = std::max(hi, y[at[k]] >> 8);
            top[r] = lo;
            bottom[r] = hi;
            first = std::min(first, lo - 1);
            last = std::max(last, hi + 2);
            spread = std::max(spread, hi - lo);
        }
        if (!same || last - first >= most_rows || spread > 3) {
            for (int r = 0; r < rows; ++r) bicubic8_avx512(rd, xf[r] + i, yf[r] + i, count, out[r] + size_t(i) * 3);
            view = TileView{};  // the kernel's fetches may have moved the cursor's tiles
            continue;
        }
        const __m512i fx = five_fractions(taps, xf[0] + i, count);
        interpolate_rows(rd, view, taps, x, fx, first, last - first + 1, h);
        for (int r = 0; r < rows; ++r) {
            // Row j of the kernel: the lanes of a pixel d rows further down take the row d further on.
            const int base = top[r] - 1 - first;
            const __m512i down = _mm512_sub_epi32(
                _mm512_srai_epi32(
                    _mm512_permutexvar_epi32(taps.pixel_of_lane, _mm512_maskz_loadu_epi32(__mmask16((1u << count) - 1), yf[r] + i)),
                    8),
                _mm512_set1_epi32(top[r]));
            const __mmask16 one = _mm512_cmpeq_epi32_mask(down, _mm512_set1_epi32(1));
            __m512i kernel[4];
#pragma GCC unroll 4
            for (int j = 0; j < 4; ++j) kernel[j] = _mm512_mask_mov_epi32(h[base + j], one, h[base + j + 1]);
            if (bottom[r] - top[r] > 1) {
                for (int d = 2; d <= bottom[r] - top[r]; ++d) {
                    const __mmask16 m = _mm512_cmpeq_epi32_mask(down, _mm512_set1_epi32(d));
                    for (int j = 0; j < 4; ++j) kernel[j] = _mm512_mask_mov_epi32(kernel[j], m, h[base + j + d]);
                }
            }
            const __m512i fy = five_fractions(taps, yf[r] + i, count);
            // The 16th byte of a full store is the next group's, written after.
            store_five(cubic16(kernel[0], kernel[1], kernel[2], kernel[3], fy), out[r] + size_t(i) * 3, count,
                       i + 6 <= n);
        }
    }
}

}  // namespace

bool column_sampling_available(const TiledImage* image)
{
    static const bool vbmi = avx512_available() && __builtin_cpu_supports("avx512vbmi");
    return vbmi && image->bytes_per_pixel == 4;
}

void sample_rows_by_columns(const SampleSource& source, int rows, const int32_t* const* xf, const int32_t* const* yf,
                            int n, uint8_t* const* out)
{
    for (int r = 0; r < rows; r += max_column_rows) {
        const int count = std::min(max_column_rows, rows - r);
        if (source.pinned)
            sample_columns(PinnedReader{source.pinned}, count, xf + r, yf + r, n, out + r);
        else
            sample_columns(CursorReader{source.cursor}, count, xf + r, yf + r, n, out + r);
    }
}
