// Times the resizer's reduction of a large RGB image fed from memory, the way the cutter feeds it.
// Usage: resize_bench [width height factor filter]
#include "engine/resize/filters.h"
#include "engine/resize/resizer.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    int w = argc > 2 ? std::atoi(argv[1]) : 16384;
    int h = argc > 2 ? std::atoi(argv[2]) : 8192;
    int factor = argc > 3 ? std::atoi(argv[3]) : 2;
    ResizeFilter code = filter_code(argc > 4 ? argv[4] : "lanczos");
    // A few distinct noisy rows, cycled: the arithmetic does not depend on the values.
    std::vector<std::vector<uint8_t>> rows(17, std::vector<uint8_t>(size_t(w) * 3));
    uint32_t seed = 42;
    for (auto& row : rows)
        for (uint8_t& v : row) v = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    int ow = w / factor, oh = h / factor;
    auto start = std::chrono::steady_clock::now();
    ResizerPtr r(resizer_create(ow, oh, w, h, color_rgb8, code, true));
    std::vector<uint8_t> out(size_t(ow) * 3);
    long long produced = 0, checksum = 0;
    for (int y = 0; y < h; ++y) {
        if (resizer_feed(r.get(), rows[size_t(y) % rows.size()].data(), out.data())) {
            do {
                ++produced;
                checksum += out[size_t(produced) % out.size()];
            } while (resizer_feed(r.get(), nullptr, out.data()));
        }
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("resizer %dx%d -> %dx%d filter %d: %.3f s (%lld rows, checksum %lld)\n", w, h, ow, oh, code, s,
                produced, checksum);
    return produced == oh ? 0 : 1;
}
