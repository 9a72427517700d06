#include "engine/resize/resizer.h"

#include "engine/resize/filters.h"
#include "engine/resize/kernels.h"
#include "engine/vector.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace {

// One axis of contributions flattened to a fixed tap count (zero weights pad the short ones), so
// the inner loops have no branches. Firsts are offsets into a padded source row.
struct Taps {
    int count = 0;
    std::vector<int32_t> first;
    std::vector<int32_t> end;      // exclusive, unpadded source index
    std::vector<int32_t> weights;  // count per output index
    int pad_left = 0;
    int pad_right = 0;
};

Taps flatten(const std::vector<Contribution>& list, int src_size)
{
    Taps t;
    for (const Contribution& c : list) {
        t.count = std::max(t.count, c.end - c.first);
        t.pad_left = std::max(t.pad_left, -c.first);
    }
    for (const Contribution& c : list) t.pad_right = std::max(t.pad_right, c.first + t.count - src_size);
    t.pad_left = std::max(t.pad_left, 0);
    t.pad_right = std::max(t.pad_right, 0);
    for (const Contribution& c : list) {
        t.first.push_back(c.first);
        t.end.push_back(c.end);
        for (int k = 0; k < t.count; ++k) t.weights.push_back(k < int(c.weights.size()) ? c.weights[size_t(k)] : 0);
    }
    return t;
}

// Four 32-bit lanes: one pixel of up to four channels.
typedef int32_t lanes4 __attribute__((vector_size(16)));
typedef int32_t lanes8 __attribute__((vector_size(32)));

// The ring never holds more rows than this (2 x support + 3 for the widest reduction we allow).
constexpr int max_vertical_taps = 4096;

}  // namespace

struct Resizer {
    int out_w = 0, out_h = 0, src_w = 0, src_h = 0;
    int channels = 0;
    int bytes = 1;  // per sample
    int shift = 20;
    int32_t max_value = 255;
    bool wrap = false;
    Taps h, v;
    std::vector<uint8_t> ring;  // capacity rows of out_w pixels in the output format
    int capacity = 0;
    int ring_first = 0;  // source index of the oldest row in the ring
    int ring_count = 0;
    int consumed = 0;
    int next_out = 0;
    std::vector<lanes4> padded;  // one source row widened to four 32-bit lanes a pixel, padded
    // The 8-bit colour path: weights split into 16-bit high and low parts for multiply-add pairs.
    bool byte_path = false;
    int group = 4;                         // taps a step of the kernel: 4 (AVX2) or 8 (AVX-512)
    int chunks = 0;                        // groups of taps per output pixel
    std::vector<int16_t> split;            // per distinct weight set and chunk: 16 high then 16 low weights
    std::vector<uint32_t> split_at;        // per output pixel: where its weight set starts in split
    std::vector<uint8_t> bytes_row;        // the source row with wrap or zero padding (and slack)
    int direct_begin = 0, direct_end = 0;  // output pixels that read the source row directly
    long left_bytes = 0, right_from = 0;   // source bytes the edge pixels read from the padded copy

    size_t row_bytes() const { return size_t(out_w) * channels * bytes; }
    uint8_t* ring_row(int src_index) { return &ring[size_t(src_index % capacity) * row_bytes()]; }
};

namespace {

// Widens one source row into four lanes a pixel; pads with wrapped pixels or zeros.
template <typename T, int C>
void widen_row(const T* src, int width, int pad_left, int pad_right, bool wrap, lanes4* p)
{
    auto pixel = [&](int s) {
        lanes4 v = {0, 0, 0, 0};
        if (wrap) s = ((s % width) + width) % width;
        if (s < 0 || s >= width) return v;
        for (int c = 0; c < C; ++c) v[c] = src[size_t(s) * C + c];
        return v;
    };
    for (int x = 0; x < pad_left; ++x) p[x] = pixel(x - pad_left);
    lanes4* body = p + pad_left;
    for (int x = 0; x < width; ++x) {
        const T* s = src + size_t(x) * C;
        lanes4 v = {0, 0, 0, 0};
        v[0] = s[0];
        if (C > 1) v[1] = s[1], v[2] = s[2];
        if (C > 3) v[3] = s[3];
        body[x] = v;
    }
    for (int x = 0; x < pad_right; ++x) body[width + x] = pixel(width + x);
}

template <typename T, int C>
inline void store_pixel(lanes4 acc, int shift, int32_t max, T* d)
{
    acc >>= shift;
    for (int c = 0; c < C; ++c) d[c] = T(acc[c] < 0 ? 0 : acc[c] > max ? max : acc[c]);
}

// Two output pixels at a time in eight lanes: half the instructions of one pixel at a time.
template <typename T, int C>
void horizontal_taps(const lanes4* p, const int32_t* firsts, const int32_t* weights, int taps, int out_w, int shift,
                     int32_t max, T* dst)
{
    const int32_t half = 1 << (shift - 1);
    const lanes4 round = {half, half, half, half};
    int x = 0;
    for (; x + 1 < out_w; x += 2) {
        const lanes4* sa = p + firsts[x];
        const lanes4* sb = p + firsts[x + 1];
        const int32_t* wa = weights + size_t(x) * taps;
        const int32_t* wb = wa + taps;
        lanes8 acc = {half, half, half, half, half, half, half, half};
        for (int k = 0; k < taps; ++k) {
            lanes8 px = __builtin_shufflevector(sa[k], sb[k], 0, 1, 2, 3, 4, 5, 6, 7);
            lanes8 w = {wa[k], wa[k], wa[k], wa[k], wb[k], wb[k], wb[k], wb[k]};
            acc += w * px;
        }
        store_pixel<T, C>(__builtin_shufflevector(acc, acc, 0, 1, 2, 3), shift, max, dst + size_t(x) * C);
        store_pixel<T, C>(__builtin_shufflevector(acc, acc, 4, 5, 6, 7), shift, max, dst + size_t(x + 1) * C);
    }
    for (; x < out_w; ++x) {
        const lanes4* s = p + firsts[x];
        const int32_t* w = weights + size_t(x) * taps;
        lanes4 acc = round;
        for (int k = 0; k < taps; ++k) acc += w[k] * s[k];
        acc >>= shift;
        T* d = dst + size_t(x) * C;
        for (int c = 0; c < C; ++c) d[c] = T(acc[c] < 0 ? 0 : acc[c] > max ? max : acc[c]);
    }
}

template <typename T, int C>
void horizontal(Resizer& r, const T* src, T* dst)
{
    const Taps& h = r.h;
    widen_row<T, C>(src, r.src_w, h.pad_left, h.pad_right, r.wrap, r.padded.data());
    horizontal_taps<T, C>(r.padded.data() + h.pad_left, h.first.data(), h.weights.data(), h.count, r.out_w, r.shift,
                          r.max_value, dst);
}

template <typename T>
inline T clamp_sample(int32_t v, int32_t max)
{
    return T(v < 0 ? 0 : v > max ? max : v);
}

template <typename T>
void vertical_taps_plain(const T* const* rows, const int32_t* weights, int taps, size_t from, size_t n, int shift,
                         int32_t max, T* dst)
{
    const int32_t half = 1 << (shift - 1);
    for (size_t i = from; i < n; ++i) {
        int32_t acc = half;
        for (int k = 0; k < taps; ++k) acc += weights[k] * int32_t(rows[k][i]);
        dst[i] = clamp_sample<T>(acc >> shift, max);
    }
}

template <typename T>
void vertical_taps(const T* const* rows, const int32_t* weights, int taps, size_t n, int shift, int32_t max, T* dst)
{
    size_t done = vector_enabled(vector_avx2) ? vertical_taps_avx2(rows, weights, taps, n, shift, dst) : 0;
    vertical_taps_plain(rows, weights, taps, done, n, shift, max, dst);
}

template <typename T>
void vertical(Resizer& r, int out_row, T* dst)
{
    const Taps& v = r.v;
    int first = v.first[size_t(out_row)];
    int end = v.end[size_t(out_row)];
    const int32_t* w = &v.weights[size_t(out_row) * v.count];
    const T* rows[max_vertical_taps];
    int32_t weights[max_vertical_taps];
    int taps = 0;
    for (int j = first; j < end && taps < max_vertical_taps; ++j) {
        if (j < r.ring_first || j >= r.ring_first + r.ring_count) continue;  // dropped by an overflow
        if (w[j - first] == 0) continue;
        rows[taps] = reinterpret_cast<const T*>(r.ring_row(j));
        weights[taps++] = w[j - first];
    }
    vertical_taps(rows, weights, taps, size_t(r.out_w) * r.channels, r.shift, r.max_value, dst);
}

constexpr unsigned avx512_bytes = vector_avx512 | vector_avx512_vbmi | vector_avx512_vnni;

// Lays out the split weights of the byte path: per group of taps, the lanes of the high halves
// (pairs of taps, repeated per channel, zero in the unused fourth lane of RGB), then the low.
// Output pixels with the same weights share one copy: at the usual whole-number reductions nearly
// all pixels of a row have the same weights, and one copy each would stream megabytes per row.
void prepare_byte_path(Resizer& r)
{
    const Taps& h = r.h;
    r.group = vector_enabled(avx512_bytes) ? 8 : 4;
    r.chunks = (h.count + r.group - 1) / r.group;
    const int pairs = r.group / 2;
    const size_t set = size_t(r.chunks) * r.group * 8;
    r.split.clear();
    r.split_at.assign(size_t(r.out_w), 0);
    std::map<std::vector<int32_t>, uint32_t> seen;
    std::vector<int32_t> key(size_t(h.count));
    for (int x = 0; x < r.out_w; ++x) {
        std::copy_n(h.weights.begin() + ptrdiff_t(size_t(x) * h.count), h.count, key.begin());
        auto [it, fresh] = seen.emplace(key, uint32_t(r.split.size()));
        r.split_at[size_t(x)] = it->second;
        if (!fresh) continue;
        r.split.resize(r.split.size() + set, 0);
        for (int c = 0; c < r.chunks; ++c) {
            int16_t* out = &r.split[it->second + size_t(c) * r.group * 8];
            for (int pair = 0; pair < pairs; ++pair) {
                for (int t = 0; t < 2; ++t) {
                    int k = c * r.group + pair * 2 + t;
                    int32_t w = k < h.count ? h.weights[size_t(x) * h.count + k] : 0;
                    for (int ch = 0; ch < r.channels; ++ch) {
                        out[pair * 8 + ch * 2 + t] = int16_t(w >> 12);
                        out[pairs * 8 + pair * 8 + ch * 2 + t] = int16_t(w & 4095);
                    }
                }
            }
        }
    }
    // Groups may read past the last tap used, and a load of 16 or 32 bytes past that.
    r.bytes_row.assign(size_t(h.pad_left + r.src_w + h.pad_right + r.group * r.chunks + 8) * r.channels + 32, 0);
    // Output pixels whose reads stay inside the source row take it as it is; only the ones at the
    // edges need the padded copy, and only the source bytes they read are copied into it.
    const long row_bytes = long(r.src_w) * r.channels;
    const long load_bytes = r.group == 8 ? 32 : 16;
    auto reach = [&](int x) {
        return (long(h.first[size_t(x)]) + long(r.group) * (r.chunks - 1)) * r.channels + load_bytes;
    };
    r.direct_begin = r.direct_end = r.out_w;
    for (int x = 0; x < r.out_w; ++x) {
        if (h.first[size_t(x)] < 0 || reach(x) > row_bytes) continue;
        if (r.direct_begin == r.out_w) r.direct_begin = x;
        r.direct_end = x + 1;
    }
    r.left_bytes = 0;
    for (int x = 0; x < r.direct_begin; ++x) r.left_bytes = std::max(r.left_bytes, reach(x));
    r.right_from = row_bytes;
    for (int x = r.direct_end; x < r.out_w; ++x)
        r.right_from = std::min(r.right_from, long(h.first[size_t(x)]) * r.channels);
    // An edge pixel reading past the other end too (rows shorter than the kernel) needs it all.
    if (r.left_bytes > row_bytes || r.right_from < 0) r.direct_begin = r.direct_end = 0;
    r.left_bytes = std::clamp(r.left_bytes, 0L, row_bytes);
    r.right_from = std::clamp(r.right_from, 0L, row_bytes);
    r.byte_path = true;
}

void horizontal_bytes(Resizer& r, const uint8_t* src, uint8_t* dst)
{
    const Taps& h = r.h;
    int c = r.channels, w = r.src_w;
    uint8_t* p = r.bytes_row.data();
    uint8_t* body = p + size_t(h.pad_left) * c;
    // With no pixel reading directly (tiny rows), the whole row goes into the copy.
    bool all = r.direct_begin == r.direct_end;
    if (r.direct_begin > 0 || all) {
        std::memcpy(body, src, all ? size_t(w) * c : size_t(r.left_bytes));
        for (int x = 0; x < h.pad_left; ++x) {
            int s = x - h.pad_left;
            if (r.wrap) std::memcpy(p + size_t(x) * c, src + size_t(((s % w) + w) % w) * c, size_t(c));
        }
    }
    if (r.direct_end < r.out_w || all) {
        if (!all) std::memcpy(body + r.right_from, src + r.right_from, size_t(long(w) * c - r.right_from));
        for (int x = 0; x < h.pad_right; ++x) {
            if (r.wrap) std::memcpy(body + size_t(w + x) * c, src + size_t((w + x) % w) * c, size_t(c));
        }
    }
    const int32_t* firsts = h.first.data();
    const int16_t* split = r.split.data();
    const uint32_t* at = r.split_at.data();
    auto kernel = r.group == 8 ? horizontal_bytes_avx512 : horizontal_bytes_avx2;
    kernel(body, firsts, split, at, r.chunks, 0, r.direct_begin, r.out_w, c, dst);
    kernel(src, firsts, split, at, r.chunks, r.direct_begin, r.direct_end, r.out_w, c, dst);
    kernel(body, firsts, split, at, r.chunks, r.direct_end, r.out_w, r.out_w, c, dst);
}

void filter_row(Resizer& r, const void* src, void* dst)
{
    if (r.src_w == r.out_w) {
        std::memcpy(dst, src, r.row_bytes());
        return;
    }
    if (r.byte_path) {
        horizontal_bytes(r, static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst));
        return;
    }
    if (r.bytes == 1) {
        auto s = static_cast<const uint8_t*>(src);
        auto d = static_cast<uint8_t*>(dst);
        if (r.channels == 1)
            horizontal<uint8_t, 1>(r, s, d);
        else if (r.channels == 3)
            horizontal<uint8_t, 3>(r, s, d);
        else
            horizontal<uint8_t, 4>(r, s, d);
    } else {
        auto s = static_cast<const uint16_t*>(src);
        auto d = static_cast<uint16_t*>(dst);
        if (r.channels == 3)
            horizontal<uint16_t, 3>(r, s, d);
        else
            horizontal<uint16_t, 4>(r, s, d);
    }
}

void push_row(Resizer& r, const void* src)
{
    if (r.ring_count == 0) r.ring_first = r.consumed;
    if (r.ring_count == r.capacity) {
        ++r.ring_first;
        --r.ring_count;
    }
    int index = r.ring_first + r.ring_count;
    filter_row(r, src, r.ring_row(index));
    ++r.ring_count;
}

void produce(Resizer& r, void* out)
{
    if (r.bytes == 1)
        vertical<uint8_t>(r, r.next_out, static_cast<uint8_t*>(out));
    else
        vertical<uint16_t>(r, r.next_out, static_cast<uint16_t*>(out));
    ++r.next_out;
    if (r.next_out < r.out_h) {
        int keep_from = r.v.first[size_t(r.next_out)];
        while (r.ring_count > 0 && r.ring_first < keep_from) {
            ++r.ring_first;
            --r.ring_count;
        }
    }
}

}  // namespace

Resizer* resizer_create(int out_width, int out_height, int src_width, int src_height, ColorFormat color_format,
                        ResizeFilter filter, bool wrap)
{
    const FilterEntry* f = filter_by_code(filter);
    if (!f || out_width < 1 || out_height < 1 || src_width < 1 || src_height < 1) return nullptr;
    int channels, bits;
    if (!color_format_layout(color_format, channels, bits)) return nullptr;
    const int bytes = bits / 8;
    auto r = std::make_unique<Resizer>();
    r->out_w = out_width;
    r->out_h = out_height;
    r->src_w = src_width;
    r->src_h = src_height;
    r->channels = channels;
    r->bytes = bytes;
    r->shift = bytes == 1 ? 20 : 14;
    r->max_value = bytes == 1 ? 255 : 65535;
    r->wrap = wrap;
    int32_t unit = int32_t(1) << r->shift;
    r->h = flatten(make_contributions(out_width, src_width, *f, wrap, unit), src_width);
    r->v = flatten(make_contributions(out_height, src_height, *f, false, unit), src_height);
    double scale = double(out_height) / src_height;
    double blur = 1.0 / scale > 1 ? 1.0 / scale : 1.0;
    double support = blur * f->support;
    if (support <= 0.5) support = 0.500001;
    r->capacity = std::max(int(2 * support + 3), 1);
    r->ring.resize(size_t(r->capacity) * r->row_bytes());
    // The byte path's kernels need AVX2 at least; without it the rows are widened for the plain loops.
    if (bytes == 1 && channels >= 3 && vector_enabled(vector_avx2) && src_width != out_width)
        prepare_byte_path(*r);
    else
        r->padded.resize(size_t(r->h.pad_left + src_width + r->h.pad_right));

    return r.release();
}

int resizer_feed(Resizer* r, const void* src_row, void* out_row)
{
    if (r->next_out >= r->out_h) {
        if (src_row) ++r->consumed;
        return 0;
    }
    int need = r->v.end[size_t(r->next_out)];
    if (r->consumed < need) {
        if (!src_row) return 0;
        push_row(*r, src_row);
        ++r->consumed;
        if (r->consumed < need && r->consumed < r->src_h) return 0;
    }
    produce(*r, out_row);
    return 1;
}

void resizer_reset(Resizer* r)
{
    r->ring_first = r->ring_count = r->consumed = r->next_out = 0;
}

void resizer_free(Resizer* r)
{
    delete r;
}
