// The streaming resizer: a separable two-pass filter fed one source row at a time, yielding one
// output row at a time, with a small ring of horizontally filtered rows. One owner, one thread.
#pragma once

#include "engine/imagefile/imagefile.h"
#include "engine/resize/filters.h"

#include <memory>

struct Resizer;

// 16-bit formats take host-order samples. Returns null for an unknown filter or color format or a
// size below 1.
Resizer* resizer_create(int out_width, int out_height, int src_width, int src_height, ColorFormat color_format,
                        ResizeFilter filter, bool wrap);
// Feeds one source row (or none) and may write one output row. Returns 1 when out_row was written.
// Calling order: pass rows from the top; after a 1, call again without a row until it returns 0.
// out_row may be the same memory as src_row.
int resizer_feed(Resizer* r, const void* src_row, void* out_row);
// Empties the ring and the counters, keeping the weights, for another image of the same geometry.
void resizer_reset(Resizer* r);
void resizer_free(Resizer* r);

struct ResizerDeleter {
    void operator()(Resizer* r) const { resizer_free(r); }
};
using ResizerPtr = std::unique_ptr<Resizer, ResizerDeleter>;
