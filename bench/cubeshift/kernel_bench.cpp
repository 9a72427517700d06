// Times cubeshift's two inner stages on a noisy 16384 x 8192 panorama held in memory: the positions of
// every face row (rays and interpolated blocks) and the bicubic sampling at those positions, one
// thread, face by face, in runs of rows. Usage: cubeshift_kernel_bench [width [bilinear|cached|rows|pairs]]
#include "engine/cubeshift/columns.h"
#include "engine/cubeshift/geometry.h"
#include "engine/cubeshift/render.h"
#include "engine/cubeshift/sampler.h"
#include "engine/pagestore/tiledimage.h"
#include "engine/vector.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    const int w = argc > 1 ? std::atoi(argv[1]) : 16384, h = w / 2;
    bool bilinear = argc > 2 && std::strcmp(argv[2], "bilinear") == 0;
    bool cached = argc > 2 && std::strcmp(argv[2], "cached") == 0;  // positions kept in one small area
    bool by_rows = argc > 2 && std::strcmp(argv[2], "rows") == 0;   // every row on its own
    if (argc > 2 && std::strcmp(argv[2], "pairs") == 0) vector_disable_targets(vector_avx512_vbmi);  // AVX2 columns
    TiledImage* img = tiled_image_create(w, h, pixel_rgba8, 1024);
    uint32_t seed = 42;
    for (int i = 0; i < img->tiles_across * img->tiles_down; ++i) {
        ImageTile& t = img->tiles[i];
        auto* p = static_cast<uint8_t*>(pagestore_getmem(t.handle));
        for (size_t k = 0; k < size_t(t.width) * t.height * 4; ++k)
            p[k] = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
        pagestore_release(t.handle);
    }
    RenderContext ctx;
    ctx.image = img;
    ctx.geometry = source_geometry(w, h);
    ctx.bilinear = &bilinear;
    PinnedImage pin;
    if (!pin_image(img, pin, ctx.geometry.voffset, ctx.geometry.clamp)) return 1;
    SampleSource source;
    source.pinned = &pin;
    ctx.source = &source;
    const int size = default_cube_size(w);
    // Runs of rows as the renderer takes them: positions first, then the samples of the whole run.
    constexpr int run = 16;
    std::vector<int32_t> xfs(size_t(size) * run), yfs(size_t(size) * run);
    std::vector<uint8_t> outs(size_t(size) * 3 * run);
    int32_t* xf[run];
    int32_t* yf[run];
    uint8_t* out[run];
    for (int i = 0; i < run; ++i)
        xf[i] = &xfs[size_t(size) * i], yf[i] = &yfs[size_t(size) * i], out[i] = &outs[size_t(size) * 3 * i];
    double total_pos = 0, total_sample = 0;
    unsigned long long check = 0;
    for (int face = 0; face < 6; ++face) {
        const CubeFace& cf = cube_faces[face];
        FaceRender f;
        face_render_init(f, ctx, face, cf.rx, cf.ry, cf.rz, 90, size, size);
        double pos = 0, smp = 0;
        for (int r0 = 0; r0 < size; r0 += run) {
            const int count = std::min(run, size - r0);
            auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < count; ++i) face_row_positions(f, r0 + i, xf[i], yf[i]);
            if (cached)
                for (size_t i = 0; i < xfs.size(); ++i)
                    xfs[i] = 256 * 300 + (xfs[i] & 0x3fff), yfs[i] = 256 * 300 + (yfs[i] & 0x3fff);
            auto t1 = std::chrono::steady_clock::now();
            if (by_rows)
                for (int i = 0; i < count; ++i) sample_row(source, bilinear, xf[i], yf[i], size, out[i]);
            else
                face_sample_rows(f, count, xf, yf, out);
            auto t2 = std::chrono::steady_clock::now();
            pos += std::chrono::duration<double>(t1 - t0).count();
            smp += std::chrono::duration<double>(t2 - t1).count();
            for (size_t i = 0; i < size_t(size) * 3 * size_t(count); ++i) check = check * 31 + outs[i];
        }
        std::printf("face %-5s positions %.3f s  sampling %.3f s  (%.1f ns/px)\n", cf.name, pos, smp,
                    smp * 1e9 / (double(size) * size));
        total_pos += pos;
        total_sample += smp;
    }
    std::printf("all faces %dx%d: positions %.3f s  sampling %.3f s  checksum %llx\n", size, size, total_pos,
                total_sample, check);
    unpin_image(pin);
    tiled_image_free(img);
    return 0;
}
