#include "engine/cubeshift/render.h"

#include "engine/cubeshift/positions.h"

#include "engine/imagefile/imagefile.h"

#include <immintrin.h>

#include <cstring>

namespace {

constexpr int lanczos_filter = 12;
constexpr int block = 16;  // pixels whose positions are interpolated between two exact rays

// Positions of a block, (s, t) linear from (s0, t0) at its first pixel to (s1, t1) just past its last.
void interpolate_block_plain(double s0, double s1, double t0, double t1, double sx, double sy, int32_t* xf, int32_t* yf)
{
    for (int i = 0; i < block; ++i) {
        xf[i] = int32_t(sx * (s0 + (s1 - s0) * i / block) - 128);
        yf[i] = int32_t(sy * (t0 + (t1 - t0) * i / block) - 128);
    }
}

// The same four pixels at a time, operation for operation (x / 16 is x * 0.0625 exactly), so the
// positions are bit for bit those of the plain loop.
__attribute__((target("avx2"))) void interpolate_block_avx2(double s0, double s1, double t0, double t1, double sx,
                                                            double sy, int32_t* xf, int32_t* yf)
{
    const __m256d step = _mm256_set1_pd(1.0 / block), half = _mm256_set1_pd(128);
    const __m256d ds = _mm256_set1_pd(s1 - s0), dt = _mm256_set1_pd(t1 - t0);
    const __m256d vs0 = _mm256_set1_pd(s0), vt0 = _mm256_set1_pd(t0);
    const __m256d vsx = _mm256_set1_pd(sx), vsy = _mm256_set1_pd(sy);
    for (int i = 0; i < block; i += 4) {
        const __m256d idx = _mm256_setr_pd(i, i + 1, i + 2, i + 3);
        __m256d s = _mm256_add_pd(vs0, _mm256_mul_pd(_mm256_mul_pd(ds, idx), step));
        __m256d t = _mm256_add_pd(vt0, _mm256_mul_pd(_mm256_mul_pd(dt, idx), step));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(xf + i),
                         _mm256_cvttpd_epi32(_mm256_sub_pd(_mm256_mul_pd(vsx, s), half)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(yf + i),
                         _mm256_cvttpd_epi32(_mm256_sub_pd(_mm256_mul_pd(vsy, t), half)));
    }
}

void interpolate_block(double s0, double s1, double t0, double t1, double sx, double sy, int32_t* xf, int32_t* yf)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        interpolate_block_avx2(s0, s1, t0, t1, sx, sy, xf, yf);
    else
        interpolate_block_plain(s0, s1, t0, t1, sx, sy, xf, yf);
}

}  // namespace

void face_render_init(FaceRender& f, const RenderContext& ctx, int face, double rx, double ry, double rz, double fov,
                      int width, int height)
{
    f.image = ctx.image;
    f.source = ctx.source;
    f.camera = make_camera(rx, ry, rz, fov, width, height);
    f.fov = fov;
    f.face = face;
    f.geometry = ctx.geometry;
    f.cylinder = ctx.cylinder;
    f.bilinear = ctx.bilinear;
    f.row.assign(size_t(width) * size_t(rgb_pixel_bytes(ctx.image)), 0);
    f.xf.assign(size_t(width), 0);
    f.yf.assign(size_t(width), 0);
}

int rgb_pixel_bytes(const TiledImage* image)
{
    return image->bytes_per_pixel == 8 ? 6 : 3;
}

void face_row_positions(const FaceRender& f, int r, int32_t* xf, int32_t* yf)
{
    const int wr = f.camera.width;
    const double sx = f.geometry.width * 256.0, sy = f.geometry.height * 256.0;
    // The middle part of up and down faces runs near the pole, where positions bend too fast for
    // interpolation; the outer parts of every face take the cheap way.
    const int q = f.face == face_up || f.face == face_down ? wr / 4 : 0;
    const int d = f.face < 0 ? 0 : (wr - q) / (2 * block);
    auto blocks = [&](int c0) {
        double s0, t0;
        ray_position(f.camera, c0, r, f.cylinder, s0, t0);
        for (int b = 0; b < d; ++b) {
            const int c = c0 + b * block;
            double s1, t1;
            ray_position(f.camera, c + block, r, f.cylinder, s1, t1);
            double e = s1;
            if (e - s0 > 0.5)
                e -= 1;  // the short way round the seam
            else if (s0 - e > 0.5)
                e += 1;
            interpolate_block(s0, e, t0, t1, sx, sy, xf + c, yf + c);
            s0 = s1;
            t0 = t1;
        }
    };
    blocks(0);
    exact_row_positions(f.camera, f.cylinder, r, d * block, wr - d * block, sx, sy, xf, yf);
    blocks(wr - d * block);
}

void face_render_row_into(const FaceRender& f, int r, int32_t* xf, int32_t* yf, uint8_t* out)
{
    face_row_positions(f, r, xf, yf);
    sample_row(*f.source, *f.bilinear, xf, yf, f.camera.width, out);
}

void face_render_row(FaceRender& f, int r, uint8_t* out)
{
    face_render_row_into(f, r, f.xf.data(), f.yf.data(), out);
}

bool face_stream_open(FaceStream& s, const RenderContext& ctx, int face, double rx, double ry, double rz, double fov,
                      int w, int h, const RenderPlan& plan, const RowCounter* counter)
{
    face_render_init(s.render, ctx, face, rx, ry, rz, fov, plan.width, plan.height);
    s.out_width = w;
    s.out_height = h;
    s.rendered = 0;
    s.ask_resizer = false;
    s.counter = counter;
    s.farm.reset();
    s.resizer.reset();
    bool ok = true;
    if (plan.width != w || plan.height != h) {
        int format = ctx.image->bytes_per_pixel == 8 ? color_rgb16 : color_rgb8;
        s.resizer.reset(resizer_create(w, h, plan.width, plan.height, format, lanczos_filter, false));
        if (!s.resizer) {
            // Without a resizer the output is rendered at its own size rather than not at all.
            face_render_init(s.render, ctx, face, rx, ry, rz, fov, w, h);
            ok = false;
        }
    }
    if (ctx.pool) s.farm = std::make_unique<RowFarm>(ctx.pool, &s.render, s.render.camera.height);
    return ok;
}

namespace {

void render_next(FaceStream& s, uint8_t* out)
{
    const int r = s.rendered++;
    if (s.farm) {
        std::memcpy(out, s.farm->take(r), s.render.row.size());
        s.farm->release(r);
    } else {
        face_render_row(s.render, r, out);
    }
    if (s.counter && s.counter->row_done) s.counter->row_done(s.counter->user);
}

}  // namespace

bool face_stream_next(FaceStream& s, uint8_t* out)
{
    if (!s.resizer) {
        if (s.rendered >= s.out_height) return false;
        render_next(s, out);
        return true;
    }
    if (s.ask_resizer) {
        if (resizer_feed(s.resizer.get(), nullptr, out)) return true;
        s.ask_resizer = false;
    }
    while (s.rendered < s.render.camera.height) {
        render_next(s, s.render.row.data());
        if (resizer_feed(s.resizer.get(), s.render.row.data(), out)) {
            s.ask_resizer = true;
            return true;
        }
    }
    return false;
}
