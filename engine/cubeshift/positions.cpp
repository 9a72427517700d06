// Exact positions eight pixels at a time. The arccosine and arctangent of the rays are taken from
// series with a known error bound; every step around them is the same IEEE operation, in the same
// order, as in ray_position. A position whose integer part could differ from the one the library's
// functions give (its value lies within the error bound of a whole number) is computed again the
// plain way, so the results are those of ray_position, bit for bit.
#include "engine/cubeshift/positions.h"

// GCC 12 warns about the deliberately undefined upper lanes inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

bool simd_allowed = true;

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

AVX512 void vector_positions(const RayCamera& cam, bool cylinder, int r, int c0, int c1, double sx, double sy,
                             int32_t* xf, int32_t* yf)
{
    const double hr = cam.height;
    const double y = (hr / 2 - 0.5 - r) / hr, z = -cam.u;
    const auto& m = cam.rot.m;
    // The products of y and z do not change along the row; scalar or not, each is one rounding.
    const double y0 = y * m[1][0], y1 = y * m[1][1], y2 = y * m[1][2];
    const double z0 = z * m[2][0], z1 = z * m[2][1], z2 = z * m[2][2];
    // Errors of the series, carried through the steps to a position: a little over sx times the
    // error of s (acos error / 2 pi, plus the roundings of s) plus a few roundings of sx * s.
    const double error = 1e-14;
    const double margin_x = sx * (error / (2 * pi) + 1e-15) + 1e-8;
    const double margin_y = sy * (error / pi + 1e-15) + 1e-8;
    const __m512d lanes = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
    const double centre = cam.width / 2.0 - 0.5;
    int c = c0;
    for (; c + 8 <= c1; c += 8) {
        const __m512d col = _mm512_add_pd(_mm512_set1_pd(c), lanes);
        const __m512d x = _mm512_div_pd(_mm512_sub_pd(_mm512_set1_pd(centre), col), _mm512_set1_pd(hr));
        const __m512d d0 = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(x, _mm512_set1_pd(m[0][0])), _mm512_set1_pd(y0)),
                                         _mm512_set1_pd(z0));
        const __m512d d1 = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(x, _mm512_set1_pd(m[0][1])), _mm512_set1_pd(y1)),
                                         _mm512_set1_pd(z1));
        const __m512d d2 = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(x, _mm512_set1_pd(m[0][2])), _mm512_set1_pd(y2)),
                                         _mm512_set1_pd(z2));
        const __m512d len = _mm512_sqrt_pd(_mm512_add_pd(_mm512_mul_pd(d0, d0), _mm512_mul_pd(d1, d1)));
        const __mmask8 zero_len = _mm512_cmp_pd_mask(len, _mm512_setzero_pd(), _CMP_EQ_OQ);
        const __m512d a = _mm512_div_pd(series_acos(_mm512_div_pd(d0, len)), _mm512_set1_pd(2 * pi));
        const __mmask8 down = _mm512_cmp_pd_mask(d1, _mm512_setzero_pd(), _CMP_LT_OQ);
        const __m512d s = _mm512_mask_sub_pd(a, down, _mm512_set1_pd(1), a);
        const __m512d ratio = _mm512_div_pd(d2, len);
        const __m512d t = _mm512_sub_pd(_mm512_set1_pd(0.5),
                                        _mm512_div_pd(cylinder ? ratio : series_atan(ratio), _mm512_set1_pd(pi)));
        __m256i ix, iy;
        __mmask8 sure = certain(_mm512_sub_pd(_mm512_mul_pd(_mm512_set1_pd(sx), s), _mm512_set1_pd(128)), margin_x, ix);
        const __mmask8 sure_y =
            certain(_mm512_sub_pd(_mm512_mul_pd(_mm512_set1_pd(sy), t), _mm512_set1_pd(128)), margin_y, iy);
        if (!cylinder) sure &= sure_y;
        sure &= __mmask8(~zero_len);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(xf + c), ix);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(yf + c), iy);
        if (sure != 0xFF)
            for (int k = 0; k < 8; ++k)
                if (!(sure >> k & 1)) plain_positions(cam, cylinder, r, c + k, c + k + 1, sx, sy, xf, yf);
    }
    plain_positions(cam, cylinder, r, c, c1, sx, sy, xf, yf);
}

const bool has_avx512 =
    __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");

}  // namespace

void exact_positions_allow_simd(bool allowed)
{
    simd_allowed = allowed;
}

void exact_row_positions(const RayCamera& cam, bool cylinder, int r, int c0, int c1, double sx, double sy, int32_t* xf,
                         int32_t* yf)
{
    if (has_avx512 && simd_allowed)
        vector_positions(cam, cylinder, r, c0, c1, sx, sy, xf, yf);
    else
        plain_positions(cam, cylinder, r, c0, c1, sx, sy, xf, yf);
}
