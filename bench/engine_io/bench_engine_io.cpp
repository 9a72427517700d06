// Benchmark driver for the engine's image I/O; timed from outside by run.sh.
//   bench_engine_io read <file.jpg>              decode row by row with the streaming reader
//   bench_engine_io write <file.ppm> <out.jpg>   encode a binary PPM at quality 85, 4:2:0, baseline
//   bench_engine_io load <file>                  load_tiled_image with 1024-pixel tiles; prints
//                                                "tiled <bytes> peak <bytes>"
//   bench_engine_io cursor <file>                loads, then samples every pixel 4 x 4 (bicubic
//                                                pattern) through a TileCursor; prints ns per fetch
#include "engine/imagefile/imagefile.h"
#include "engine/imagefile/tiledload.h"
#include "engine/pagestore/tilecursor.h"
#include "engine/pagestore/tiledimage.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int read_all(const char* path)
{
    ImageFile* f = open_image_file(path);
    if (!f) return 1;
    std::vector<uint8_t> row(f->row_bytes);
    unsigned sum = 0;
    while (read_image_line(f, row.data())) sum += row[0];
    int rows = f->rows_done;
    close_image_file(f);
    std::printf("rows %d check %u\n", rows, sum);
    return 0;
}

int write_ppm_as_jpeg(const char* ppm, const char* out)
{
    FILE* in = std::fopen(ppm, "rb");
    int w = 0, h = 0, maxval = 0;
    if (!in || std::fscanf(in, "P6 %d %d %d", &w, &h, &maxval) != 3 || maxval != 255) return 1;
    std::fgetc(in);
    ImageFileOptions o;  // what cjpeg -quality 85 does: 2x2 luma sampling, no optimizing, baseline
    o.jpeg_quality = 85;
    o.jpeg_optimize = false;
    ImageFile* f = create_image_file(out, kind_by_extension, w, h, color_rgb8, &o);
    if (!f) return 1;
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        if (std::fread(row.data(), 1, row.size(), in) != row.size()) return 1;
        write_image_line(f, row.data());
    }
    std::fclose(in);
    return close_image_file(f) ? 0 : 1;
}

int load(const char* path)
{
    TiledImage* image = load_tiled_image(path, 1024);
    if (!image) return 1;
    long long bytes = 0;
    for (int i = 0; i < image->tiles_across * image->tiles_down; ++i) bytes += image->tiles[i].handle->size;
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("tiled %lld peak %lld\n", bytes, (long long)ru.ru_maxrss * 1024);
    tiled_image_free(image);
    return 0;
}

// Rows of 4 x 4 neighbourhoods, as a bicubic sampler walks a face row; columns step by 3 so that
// the kernels overlap tile borders at every phase.
int cursor_sweep(const char* path)
{
    TiledImage* image = load_tiled_image(path, 1024);
    if (!image) return 1;
    TileCursor* c = tile_cursor_create(image);
    auto start = std::chrono::steady_clock::now();
    unsigned sum = 0;
    long long fetches = 0;
    for (int y = 0; y < image->height; y += 4) {
        for (int x = -1; x < image->width; x += 3) {
            for (int dy = -1; dy <= 2; ++dy) {
                int run = 0;
                const uint8_t* p = tile_cursor_fetch_run(c, x - 1, y + dy, &run);
                if (run >= 4) {
                    sum += p[0] + p[4] + p[8] + p[12];
                } else {
                    for (int dx = 0; dx < 4; ++dx) sum += tile_cursor_fetch(c, x - 1 + dx, y + dy)[0];
                }
                fetches += 4;
            }
        }
    }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    std::printf("fetches %lld ns_per_fetch %.2f check %u\n", fetches, ns / double(fetches), sum);
    tile_cursor_free(c);
    tiled_image_free(image);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "read" && argc > 2) return read_all(argv[2]);
    if (mode == "write" && argc > 3) return write_ppm_as_jpeg(argv[2], argv[3]);
    if (mode == "load" && argc > 2) return load(argv[2]);
    if (mode == "cursor" && argc > 2) return cursor_sweep(argv[2]);
    std::fprintf(stderr, "usage: bench_engine_io read FILE | write PPM OUT.jpg | load FILE | cursor FILE\n");
    return 2;
}
