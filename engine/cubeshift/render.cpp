/*
 * Renders one view of the panorama row by row: each output pixel becomes a fixed-point source
 * position, and the samplers turn positions into RGB bytes. A stream sits on top: its farm
 * supplies finished rows in order, and when the planned size differs from the output size a
 * resizer turns them into output rows. A stream must be opened before rows are drawn from it, and
 * its row counter only moves forward.
 */
#include "engine/cubeshift/render.h"

#include "engine/cubeshift/columns.h"
#include "engine/cubeshift/positions.h"
#include "engine/cubeshift/tilewindow.h"

#include "engine/imagefile/imagefile.h"

#include <cstring>

namespace {

constexpr int block = 16;  // pixels whose positions are interpolated between two exact rays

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
    // The faces around the horizon keep every pixel's panorama column from top to bottom.
    f.by_columns = face >= 0 && face < face_up && column_sampling_available(ctx.image);
}

int rgb_pixel_bytes(const TiledImage* image)
{
    // Eight bytes a pixel means four 16-bit channels, so RGB takes 6 bytes; otherwise it takes 3.
    return image->bytes_per_pixel == 8 ? 6 : 3;
}

void face_row_positions(const FaceRender& f, int r, int32_t* xf, int32_t* yf)
{
    const int wr = f.camera.width;
    // Positions are in 1/256 pixel: with a width of 4096 and s = 0.5, 524288 - 128 = 524160, which
    // is column 2047 and fraction 128.
    const double sx = f.geometry.width * 256.0, sy = f.geometry.height * 256.0;
    // The middle part of up and down faces runs near the pole, where positions bend too fast for
    // interpolation; the outer parts of every face take the cheap way.
    const int q = f.face == face_up || f.face == face_down ? wr / 4 : 0;
    // Blocks on each side: at wr = 1000 an up face has q = 250 and d = 23, so 368 columns a side
    // are interpolated and the middle 264 are exact. A side face gets d = 31, leaving 8 exact; a
    // negative face number makes the whole row exact.
    const int d = f.face < 0 ? 0 : (wr - q) / (2 * block);
    interpolated_row_blocks(f.camera, f.cylinder, r, 0, d, sx, sy, xf, yf);
    exact_row_positions(f.camera, f.cylinder, r, d * block, wr - d * block, sx, sy, xf, yf);
    interpolated_row_blocks(f.camera, f.cylinder, r, wr - d * block, d, sx, sy, xf, yf);
}

void face_sample_rows(const FaceRender& f, int count, const int32_t* const* xf, const int32_t* const* yf,
                      uint8_t* const* out)
{
    // The switch is read through its pointer on each call, so turning it on midway also ends
    // column sampling.
    if (f.by_columns && !*f.bilinear) {
        sample_rows_by_columns(*f.source, count, xf, yf, f.camera.width, out);
        return;
    }
    for (int i = 0; i < count; ++i) sample_row(*f.source, *f.bilinear, xf[i], yf[i], f.camera.width, out[i]);
}

void face_render_rows_into(const FaceRender& f, int r0, int count, int32_t* const* xf, int32_t* const* yf,
                           uint8_t* const* out)
{
    // All positions come first, because the window's footprint is worked out from the whole batch.
    for (int i = 0; i < count; ++i) face_row_positions(f, r0 + i, xf[i], yf[i]);
    TileWindow* window = f.source->window;
    if (!window) {
        face_sample_rows(f, count, xf, yf, out);
        return;
    }
    std::vector<uint32_t> tiles;
    window->footprint(count, xf, yf, f.camera.width, tiles);
    window->acquire(tiles);
    face_sample_rows(f, count, xf, yf, out);
    window->release(tiles);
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
        ColorFormat format = ctx.image->bytes_per_pixel == 8 ? color_rgb16 : color_rgb8;
        s.resizer.reset(resizer_create(w, h, plan.width, plan.height, format, filter_lanczos, false));
        if (!s.resizer) {
            // Without a resizer the output is rendered at its own size rather than not at all.
            face_render_init(s.render, ctx, face, rx, ry, rz, fov, w, h);
            // The stream stays usable after this, although the result is false.
            ok = false;
        }
    }
    // The farm keeps a pointer to s.render, so it is made only after the size is final.
    s.farm = std::make_unique<RowFarm>(ctx.pool, &s.render, s.render.camera.height);
    return ok;
}

namespace {

void render_next(FaceStream& s, uint8_t* out)
{
    const int r = s.rendered++;
    std::memcpy(out, s.farm->take(r), s.render.row.size());
    s.farm->release(r);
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
    // One fed row can complete several output rows, so the resizer is drained with null input
    // before another row is rendered.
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
