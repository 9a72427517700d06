/*
 * Turns a filter choice and a pair of sizes into the integer weights the resizer applies along one
 * axis. A lookup by code or name goes through one constant table that pairs each kernel with its
 * support; make_contributions then samples that kernel around each output pixel's centre,
 * normalises the results and scales them to fixed point. The kernels need no common scale, because
 * the normalisation cancels any constant factor.
 */
#include "engine/resize/filters.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

double sinc(double x)
{
    if (x == 0) return 1.0;
    x *= pi;
    return std::sin(x) / x;
}

double point_kernel(double x)
{
    // Half-open, so a centre midway between two pixels picks one: 2 pixels to 3 puts output 1 at
    // centre 1.0, where pixel 0 (x = -0.5) gets 1 and pixel 1 (x = 0.5) gets 0.
    return x >= -0.5 && x < 0.5 ? 1.0 : 0.0;
}

double linear_kernel(double x)
{
    x = std::fabs(x);
    return x < 1 ? 1 - x : 0;
}

double hanning_kernel(double x)
{
    // Periodic with no cut-off of its own: relies on the support of 1.0 to keep x within -1..1.
    return 0.5 + 0.5 * std::cos(pi * x);
}

double hamming_kernel(double x)
{
    return 0.54 + 0.46 * std::cos(pi * x);
}

double gauss_kernel(double x)
{
    return std::exp(-2.0 * x * x) * std::sqrt(2.0 / pi);
}

double cubic_kernel(double x)
{
    x = std::fabs(x);
    if (x < 1) return (3 * x * x * x - 6 * x * x + 4) / 6;
    if (x < 2) return (2 - x) * (2 - x) * (2 - x) / 6;
    return 0;
}

double mitchell_kernel(double x)
{
    x = std::fabs(x);
    if (x < 1) return (7.0 / 6.0) * x * x * x - 2 * x * x + 8.0 / 9.0;
    if (x < 2) return -(7.0 / 18.0) * x * x * x + 2 * x * x - (10.0 / 3.0) * x + 16.0 / 9.0;
    return 0;
}

double lanczos_kernel(double x)
{
    return std::fabs(x) < 3 ? sinc(x) * sinc(x / 3) : 0;
}

const FilterEntry filter_table[] = {
    {"point", filter_point, point_kernel, 0.5},          {"linear", filter_linear, linear_kernel, 1.0},
    {"hanning", filter_hanning, hanning_kernel, 1.0},    {"hamming", filter_hamming, hamming_kernel, 1.0},
    {"gauss", filter_gauss, gauss_kernel, 1.25},         {"cubic", filter_cubic, cubic_kernel, 2.0},
    {"mitchell", filter_mitchell, mitchell_kernel, 2.0}, {"lanczos", filter_lanczos, lanczos_kernel, 3.0},
};

}  // namespace

const FilterEntry* filter_by_code(ResizeFilter code)
{
    for (const FilterEntry& f : filter_table)
        if (f.code == code) return &f;
    return nullptr;
}

ResizeFilter filter_code(const char* name)
{
    if (!name) return filter_unknown;
    for (const FilterEntry& f : filter_table) {
        const char* a = f.name;
        const char* b = name;
        while (*a && std::tolower((unsigned char)*b) == *a) ++a, ++b;
        // Both strings must end together, so neither "lin" nor "linears" matches "linear".
        if (!*a && !*b) return f.code;
    }
    return filter_unknown;
}

std::vector<Contribution> make_contributions(int out_size, int src_size, const FilterEntry& f, bool wrap, int32_t unit)
{
    std::vector<Contribution> list(size_t(std::max(out_size, 0)));
    double scale = double(out_size) / src_size;
    // When shrinking, the kernel is stretched to cover all the source: 4 pixels to 2 gives blur 2,
    // and linear then reaches 2 pixels each way.
    double blur = 1.0 / scale > 1 ? 1.0 / scale : 1.0;
    double support = blur * f.support;
    if (support <= 0.5) {
        support = 0.500001;
        blur = 1.0;
    }
    std::vector<double> w;
    for (int i = 0; i < out_size; ++i) {
        double centre = (i + 0.5) / scale;
        Contribution& c = list[size_t(i)];
        if (wrap) {
            c.first = int(centre - support + 0.5);
            c.end = int(centre + support + 0.5);
        } else {
            // Without wrap the range is cut at the borders, and normalising over the remaining
            // taps keeps edge pixels from darkening.
            c.first = int(std::max(0.0, centre - support + 0.5));
            c.end = int(std::min(centre + support + 0.5, double(src_size)));
        }
        w.clear();
        double density = 0;
        for (int j = c.first; j < c.end; ++j) {
            w.push_back(f.kernel((j - centre + 0.5) / blur));
            density += w.back();
        }
        double norm = density != 0 ? 1.0 / density : 1.0;
        c.weights.resize(w.size());
        for (size_t k = 0; k < w.size(); ++k) c.weights[k] = int32_t(unit * norm * w[k] + 0.5);
    }
    return list;
}
