// Exact positions eight pixels at a time. The arccosine and arctangent of the rays are taken from
// series with a known error bound; every step around them is the same IEEE operation, in the same
// order, as in ray_position. A position whose integer part could differ from the one the library's
// functions give (its value lies within the error bound of a whole number) is computed again the
// plain way, so the results are those of ray_position, bit for bit.
#include "engine/cubeshift/positions.h"

#include "engine/vector.h"

// GCC 12 warns about the deliberately undefined upper lanes inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int block = 16;  // pixels whose positions are interpolated between two exact rays

bool perturbed = false;  // tests: series results moved to the edge of their error bound

void plain_positions(const RayCamera& cam, bool cylinder, int r, int c0, int c1, double sx, double sy, int32_t* xf,
                     int32_t* yf)
{
    for (int c = c0; c < c1; ++c) {
        double s, t;
        ray_position(cam, c, r, cylinder, s, t);
        xf[c] = int32_t(sx * s - 128);
        yf[c] = int32_t(sy * t - 128);
    }
}

// Taylor coefficients: asin x = sum of asin_terms[k] x^(2k+1) (|x| <= 0.5, 24 terms: remainder
// below 1e-17); atan x = sum of (-1)^k x^(2k+1) / (2k+1) (|x| <= tan 15 degrees, 14 terms: below 1e-17).
constexpr int asin_count = 24, atan_count = 14;
struct Series {
    double asin_terms[asin_count];
    double atan_terms[atan_count];
    Series()
    {
        double a = 1;  // (2k)! / (4^k (k!)^2)
        for (int k = 0; k < asin_count; ++k) {
            if (k) a *= (2.0 * k - 1) / (2.0 * k);
            asin_terms[k] = a / (2 * k + 1);
        }
        for (int k = 0; k < atan_count; ++k) atan_terms[k] = (k % 2 ? -1.0 : 1.0) / (2 * k + 1);
    }
};
const Series series;

// The series in x^2 by Horner's rule, times x.
#define AVX512 __attribute__((target("avx512f,avx512dq,avx512vl")))

AVX512 inline __m512d odd_series(__m512d x, const double* terms, int count)
{
    const __m512d x2 = _mm512_mul_pd(x, x);
    __m512d sum = _mm512_set1_pd(terms[count - 1]);
    for (int k = count - 2; k >= 0; --k) sum = _mm512_fmadd_pd(sum, x2, _mm512_set1_pd(terms[k]));
    return _mm512_mul_pd(sum, x);
}

// acos q for q in [-1, 1], absolute error below 1e-14.
AVX512 inline __m512d series_acos(__m512d q)
{
    const __m512d half = _mm512_set1_pd(0.5), one = _mm512_set1_pd(1);
    const __m512d aq = _mm512_abs_pd(q);
    const __mmask8 wide = _mm512_cmp_pd_mask(aq, half, _CMP_GT_OQ);
    // acos |q| = 2 asin sqrt((1 - |q|) / 2) above 0.5; pi / 2 - asin |q| below.
    const __m512d w = _mm512_mask_sqrt_pd(aq, wide, _mm512_mul_pd(_mm512_sub_pd(one, aq), half));
    const __m512d a = odd_series(w, series.asin_terms, asin_count);
    __m512d acos_abs = _mm512_mask_mov_pd(_mm512_sub_pd(_mm512_set1_pd(pi / 2), a), wide, _mm512_add_pd(a, a));
    const __mmask8 negative = _mm512_cmp_pd_mask(q, _mm512_setzero_pd(), _CMP_LT_OQ);
    return _mm512_mask_sub_pd(acos_abs, negative, _mm512_set1_pd(pi), acos_abs);
}

// atan z for any finite z, absolute error below 1e-14.
AVX512 inline __m512d series_atan(__m512d z)
{
    const __m512d one = _mm512_set1_pd(1), sqrt3 = _mm512_set1_pd(1.7320508075688772);
    __m512d u = _mm512_abs_pd(z);
    const __mmask8 big = _mm512_cmp_pd_mask(u, one, _CMP_GT_OQ);
    u = _mm512_mask_div_pd(u, big, one, u);  // atan u = pi / 2 - atan (1 / u)
    const __mmask8 far = _mm512_cmp_pd_mask(u, _mm512_set1_pd(0.26794919243112270), _CMP_GT_OQ);
    // atan u = pi / 6 + atan ((u sqrt 3 - 1) / (u + sqrt 3)) for u above tan 15 degrees.
    const __m512d v = _mm512_mask_div_pd(u, far, _mm512_sub_pd(_mm512_mul_pd(u, sqrt3), one), _mm512_add_pd(u, sqrt3));
    __m512d a = odd_series(v, series.atan_terms, atan_count);
    a = _mm512_mask_add_pd(a, far, a, _mm512_set1_pd(pi / 6));
    a = _mm512_mask_sub_pd(a, big, _mm512_set1_pd(pi / 2), a);
    return _mm512_mask_sub_pd(a, _mm512_cmp_pd_mask(z, _mm512_setzero_pd(), _CMP_LT_OQ), _mm512_setzero_pd(), a);
}

// Lanes whose value v lies at least `margin` away from every whole number: their truncation is
// certain. Also the truncated values.
AVX512 inline __mmask8 certain(__m512d v, double margin, __m256i& truncated)
{
    const __m512d m = _mm512_set1_pd(margin);
    const __m256i lo = _mm512_cvttpd_epi32(_mm512_sub_pd(v, m)), hi = _mm512_cvttpd_epi32(_mm512_add_pd(v, m));
    truncated = _mm512_cvttpd_epi32(v);
    return _mm256_cmpeq_epi32_mask(lo, hi);
}

// The ray of one row through any columns, eight at a time: (s, t) with the series' error.
struct RowRays {
    double centre, hr, y0, y1, y2, z0, z1, z2, m00, m01, m02;
    bool cylinder;
};

RowRays row_rays(const RayCamera& cam, bool cylinder, int r)
{
    RowRays w;
    w.hr = cam.height;
    const double y = (w.hr / 2 - 0.5 - r) / w.hr, z = -cam.u;
    const auto& m = cam.rot.m;
    // The products of y and z do not change along the row; scalar or not, each is one rounding.
    w.y0 = y * m[1][0], w.y1 = y * m[1][1], w.y2 = y * m[1][2];
    w.z0 = z * m[2][0], w.z1 = z * m[2][1], w.z2 = z * m[2][2];
    w.m00 = m[0][0], w.m01 = m[0][1], w.m02 = m[0][2];
    w.centre = cam.width / 2.0 - 0.5;
    w.cylinder = cylinder;
    return w;
}

// False lanes: a ray straight up or down (no longitude), left to the plain code.
AVX512 inline __mmask8 rays8(const RowRays& w, __m512d col, __m512d& s, __m512d& t)
{
    const __m512d x = _mm512_div_pd(_mm512_sub_pd(_mm512_set1_pd(w.centre), col), _mm512_set1_pd(w.hr));
    const __m512d d0 = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(x, _mm512_set1_pd(w.m00)), _mm512_set1_pd(w.y0)),
                                     _mm512_set1_pd(w.z0));
    const __m512d d1 = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(x, _mm512_set1_pd(w.m01)), _mm512_set1_pd(w.y1)),
                                     _mm512_set1_pd(w.z1));
    const __m512d d2 = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(x, _mm512_set1_pd(w.m02)), _mm512_set1_pd(w.y2)),
                                     _mm512_set1_pd(w.z2));
    const __m512d len = _mm512_sqrt_pd(_mm512_add_pd(_mm512_mul_pd(d0, d0), _mm512_mul_pd(d1, d1)));
    const __m512d a = _mm512_div_pd(series_acos(_mm512_div_pd(d0, len)), _mm512_set1_pd(2 * pi));
    const __mmask8 down = _mm512_cmp_pd_mask(d1, _mm512_setzero_pd(), _CMP_LT_OQ);
    s = _mm512_mask_sub_pd(a, down, _mm512_set1_pd(1), a);
    const __m512d ratio = _mm512_div_pd(d2, len);
    t = _mm512_sub_pd(_mm512_set1_pd(0.5), _mm512_div_pd(w.cylinder ? ratio : series_atan(ratio), _mm512_set1_pd(pi)));
    if (perturbed) {
        const __m512d sign = _mm512_setr_pd(1, -1, -1, 1, 1, 1, -1, -1);
        s = _mm512_add_pd(s, _mm512_mul_pd(sign, _mm512_set1_pd(1e-14 / (2 * pi))));
        if (!w.cylinder) t = _mm512_sub_pd(t, _mm512_mul_pd(sign, _mm512_set1_pd(1e-14 / pi)));
    }
    return _mm512_cmp_pd_mask(len, _mm512_setzero_pd(), _CMP_NEQ_OQ);
}

// Errors of s and t from the series (1e-14 assumed, 20 times what they show), with the roundings
// of the steps after them.
constexpr double s_error = 1e-14 / (2 * pi) + 1e-15, t_error = 1e-14 / pi + 1e-15;

AVX512 void vector_positions(const RayCamera& cam, bool cylinder, int r, int c0, int c1, double sx, double sy,
                             int32_t* xf, int32_t* yf)
{
    const RowRays w = row_rays(cam, cylinder, r);
    // A position is sx * s - 128: a little over sx times the error of s, plus its own roundings.
    const double margin_x = sx * s_error + 1e-8, margin_y = sy * t_error + 1e-8;
    const __m512d lanes = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
    int c = c0;
    for (; c + 8 <= c1; c += 8) {
        __m512d s, t;
        __mmask8 sure = rays8(w, _mm512_add_pd(_mm512_set1_pd(c), lanes), s, t);
        __m256i ix, iy;
        sure &= certain(_mm512_sub_pd(_mm512_mul_pd(_mm512_set1_pd(sx), s), _mm512_set1_pd(128)), margin_x, ix);
        const __mmask8 sure_y =
            certain(_mm512_sub_pd(_mm512_mul_pd(_mm512_set1_pd(sy), t), _mm512_set1_pd(128)), margin_y, iy);
        if (!cylinder) sure &= sure_y;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(xf + c), ix);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(yf + c), iy);
        if (sure != 0xFF)
            for (int k = 0; k < 8; ++k)
                if (!(sure >> k & 1)) plain_positions(cam, cylinder, r, c + k, c + k + 1, sx, sy, xf, yf);
    }
    plain_positions(cam, cylinder, r, c, c1, sx, sy, xf, yf);
}

// Positions of a block, (s, t) linear from (s0, t0) at its first pixel to (s1, t1) just past its last.
void interpolate_block_plain(double s0, double s1, double t0, double t1, double sx, double sy, int32_t* xf, int32_t* yf)
{
    for (int i = 0; i < block; ++i) {
        xf[i] = int32_t(sx * (s0 + (s1 - s0) * i / block) - 128);
        yf[i] = int32_t(sy * (t0 + (t1 - t0) * i / block) - 128);
    }
}

// The same four pixels at a time, operation for operation (x / 16 is x * 0.0625 exactly), so the
// positions are bit for bit those of the plain loop.
__attribute__((target("avx2"))) void interpolate_block_avx2(double s0, double s1, double t0, double t1, double sx,
                                                            double sy, int32_t* xf, int32_t* yf)
{
    const __m256d step = _mm256_set1_pd(1.0 / block), half = _mm256_set1_pd(128);
    const __m256d ds = _mm256_set1_pd(s1 - s0), dt = _mm256_set1_pd(t1 - t0);
    const __m256d vs0 = _mm256_set1_pd(s0), vt0 = _mm256_set1_pd(t0);
    const __m256d vsx = _mm256_set1_pd(sx), vsy = _mm256_set1_pd(sy);
    for (int i = 0; i < block; i += 4) {
        const __m256d idx = _mm256_setr_pd(i, i + 1, i + 2, i + 3);
        __m256d s = _mm256_add_pd(vs0, _mm256_mul_pd(_mm256_mul_pd(ds, idx), step));
        __m256d t = _mm256_add_pd(vt0, _mm256_mul_pd(_mm256_mul_pd(dt, idx), step));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(xf + i),
                         _mm256_cvttpd_epi32(_mm256_sub_pd(_mm256_mul_pd(vsx, s), half)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(yf + i),
                         _mm256_cvttpd_epi32(_mm256_sub_pd(_mm256_mul_pd(vsy, t), half)));
    }
}

void interpolate_block(double s0, double s1, double t0, double t1, double sx, double sy, int32_t* xf, int32_t* yf)
{
    if (vector_enabled(vector_avx2))
        interpolate_block_avx2(s0, s1, t0, t1, sx, sy, xf, yf);
    else
        interpolate_block_plain(s0, s1, t0, t1, sx, sy, xf, yf);
}

// The far end of a block's longitude, the short way round the seam.
inline double short_way(double s0, double s1)
{
    if (s1 - s0 > 0.5) return s1 - 1;
    if (s0 - s1 > 0.5) return s1 + 1;
    return s1;
}

void plain_blocks(const RayCamera& cam, bool cylinder, int r, int c0, int count, double sx, double sy, int32_t* xf,
                  int32_t* yf)
{
    double s0, t0;
    ray_position(cam, c0, r, cylinder, s0, t0);
    for (int b = 0; b < count; ++b) {
        const int c = c0 + b * block;
        double s1, t1;
        ray_position(cam, c + block, r, cylinder, s1, t1);
        interpolate_block(s0, short_way(s0, s1), t0, t1, sx, sy, xf + c, yf + c);
        s0 = s1;
        t0 = t1;
    }
}

// One block from end rays with the series' error: the same operations as interpolate_block on
// sixteen pixels at once; false (nothing written) when any position could come out differently.
AVX512 bool checked_block(double s0, double s1, double t0, double t1, double sx, double sy, double margin_x,
                          double margin_y, int32_t* xf, int32_t* yf)
{
    // Which way round the seam must not depend on the error either.
    const double gap = std::fabs(std::fabs(s1 - s0) - 0.5);
    if (!(gap > 4 * s_error)) return false;
    const double e = short_way(s0, s1);
    const __m512d ds = _mm512_set1_pd(e - s0), dt = _mm512_set1_pd(t1 - t0);
    const __m512d vs0 = _mm512_set1_pd(s0), vt0 = _mm512_set1_pd(t0), n = _mm512_set1_pd(block);
    __m256i ix[2], iy[2];
    __mmask8 sure = 0xFF;
    for (int h = 0; h < 2; ++h) {
        const __m512d i =
            _mm512_setr_pd(8 * h, 8 * h + 1, 8 * h + 2, 8 * h + 3, 8 * h + 4, 8 * h + 5, 8 * h + 6, 8 * h + 7);
        const __m512d s = _mm512_add_pd(vs0, _mm512_div_pd(_mm512_mul_pd(ds, i), n));
        const __m512d t = _mm512_add_pd(vt0, _mm512_div_pd(_mm512_mul_pd(dt, i), n));
        sure &= certain(_mm512_sub_pd(_mm512_mul_pd(_mm512_set1_pd(sx), s), _mm512_set1_pd(128)), margin_x, ix[h]);
        sure &= certain(_mm512_sub_pd(_mm512_mul_pd(_mm512_set1_pd(sy), t), _mm512_set1_pd(128)), margin_y, iy[h]);
    }
    if (sure != 0xFF) return false;
    for (int h = 0; h < 2; ++h) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(xf + 8 * h), ix[h]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(yf + 8 * h), iy[h]);
    }
    return true;
}

AVX512 void vector_blocks(const RayCamera& cam, bool cylinder, int r, int c0, int count, double sx, double sy,
                          int32_t* xf, int32_t* yf)
{
    const RowRays w = row_rays(cam, cylinder, r);
    // The interpolated positions carry about three times the error of s and t.
    const double margin_x = sx * 3 * s_error + 1e-8, margin_y = sy * 3 * t_error + 1e-8;
    const __m512d steps = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
    // The end rays of up to `most` blocks at a time (one more ray than blocks), 16 columns apart.
    constexpr int most = 512;
    alignas(64) double s[most + 8], t[most + 8];
    uint8_t ok[most + 8];
    for (int first = 0; first < count; first += most) {
        const int blocks = std::min(most, count - first);
        const int start = c0 + first * block;
        for (int b = 0; b <= blocks; b += 8) {
            __m512d vs, vt;
            const __m512d col = _mm512_add_pd(
                _mm512_set1_pd(start), _mm512_mul_pd(_mm512_add_pd(_mm512_set1_pd(b), steps), _mm512_set1_pd(block)));
            const __mmask8 good = rays8(w, col, vs, vt);
            _mm512_store_pd(s + b, vs);
            _mm512_store_pd(t + b, vt);
            for (int k = 0; k < 8; ++k) ok[b + k] = good >> k & 1;
        }
        for (int b = 0; b < blocks; ++b) {
            const int c = start + b * block;
            if (ok[b] && ok[b + 1] &&
                checked_block(s[b], s[b + 1], t[b], t[b + 1], sx, sy, margin_x, margin_y, xf + c, yf + c))
                continue;
            plain_blocks(cam, cylinder, r, c, 1, sx, sy, xf, yf);
        }
    }
}

}  // namespace

void exact_positions_perturb(bool on)
{
    perturbed = on;
}

void interpolated_row_blocks(const RayCamera& cam, bool cylinder, int r, int c0, int count, double sx, double sy,
                             int32_t* xf, int32_t* yf)
{
    if (count <= 0) return;
    if (vector_enabled(vector_avx512))
        vector_blocks(cam, cylinder, r, c0, count, sx, sy, xf, yf);
    else
        plain_blocks(cam, cylinder, r, c0, count, sx, sy, xf, yf);
}

void exact_row_positions(const RayCamera& cam, bool cylinder, int r, int c0, int c1, double sx, double sy, int32_t* xf,
                         int32_t* yf)
{
    if (vector_enabled(vector_avx512))
        vector_positions(cam, cylinder, r, c0, c1, sx, sy, xf, yf);
    else
        plain_positions(cam, cylinder, r, c0, c1, sx, sy, xf, yf);
}
