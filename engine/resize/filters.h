// Resampling filter table and the per-axis contribution lists (integer weights) of the resizer.
// Pure functions; no state.
#pragma once

#include <cstdint>
#include <vector>

struct FilterEntry {
    const char* name;
    int code;
    double (*kernel)(double x);
    double support;  // in source pixels
};

// The entry for a code, or null when the code is unknown.
const FilterEntry* filter_by_code(int code);
// The code of a filter name (case-insensitive), or -1 when unknown.
int filter_code(const char* name);

// The source pixels of one output pixel along one axis and their integer weights.
struct Contribution {
    int first = 0;  // may be negative (or reach past the end) with wrap
    int end = 0;    // exclusive
    std::vector<int32_t> weights;
};

// unit is 1 << 20 for 8-bit samples and 1 << 14 for 16-bit ones.
std::vector<Contribution> make_contributions(int out_size, int src_size, const FilterEntry& f, bool wrap, int32_t unit);
