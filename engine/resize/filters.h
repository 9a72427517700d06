// Resampling filter table and the per-axis contribution lists (integer weights) of the resizer.
// Pure functions; no state.
#pragma once

#include <cstdint>
#include <vector>

// Resampling filters by the codes the tools always used.
enum ResizeFilter {
    filter_unknown = -1,
    filter_point = 1,
    filter_linear = 2,
    filter_hanning = 4,
    filter_hamming = 5,
    filter_gauss = 7,
    filter_cubic = 9,
    filter_mitchell = 11,
    filter_lanczos = 12,
};

struct FilterEntry {
    const char* name;
    ResizeFilter code;
    double (*kernel)(double x);
    double support;  // in source pixels
};

// The entry for a code, or null when the code is unknown.
const FilterEntry* filter_by_code(ResizeFilter code);
// The filter of a name (case-insensitive), or filter_unknown.
ResizeFilter filter_code(const char* name);

// The source pixels of one output pixel along one axis and their integer weights.
struct Contribution {
    int first = 0;  // may be negative (or reach past the end) with wrap
    int end = 0;    // exclusive
    std::vector<int32_t> weights;
};

// unit is 1 << 20 for 8-bit samples and 1 << 14 for 16-bit ones.
std::vector<Contribution> make_contributions(int out_size, int src_size, const FilterEntry& f, bool wrap, int32_t unit);
