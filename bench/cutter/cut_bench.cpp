// Cuts one image into tiles with the cutter, the way a level without resize is cut.
// Usage: cut_bench input output_pattern [tile [quality]]
#include "engine/cutter/cutter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: cut_bench input output_pattern [tile [quality]]\n");
        return 2;
    }
    CutJob job;
    job.input_path = argv[1];
    job.output_pattern = argv[2];
    job.tile_width = argc > 3 ? std::atoi(argv[3]) : 512;
    job.jpeg_quality = argc > 4 ? std::atoi(argv[4]) : 85;
    job.jpeg_subsampling = 420;
    job.jpeg_optimize = true;
    job.progress.message = [](void*, const char* text) { std::fputs(text, stdout); };
    auto start = std::chrono::steady_clock::now();
    bool ok = cut_image(job);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "cut: %.3f s\n", s);
    return ok ? 0 : 1;
}
