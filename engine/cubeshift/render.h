// Rendering faces and views row by row from the tiled panorama, with oversampling reduced by the
// Lanczos resizer. A FaceRender reads through a sample source it does not own; with a render pool
// (pinned panorama only) a helper thread renders rows ahead, and the rows come out the same.
#pragma once

#include "engine/cubeshift/geometry.h"
#include "engine/cubeshift/rowfarm.h"
#include "engine/cubeshift/sampler.h"
#include "engine/resize/resizer.h"

#include <cstdint>
#include <vector>

// One face or view being rendered.
struct FaceRender {
    TiledImage* image = nullptr;
    const SampleSource* source = nullptr;
    std::vector<uint8_t> row;  // the rendered row: RGB, 8 or 16 bits a sample as the input
    RayCamera camera;          // with the render width and height
    double fov = 90;
    int face = -1;  // 0..5, or -1 for a view (every ray exact)
    SourceGeometry geometry;
    bool cylinder = false;
    const bool* bilinear = nullptr;  // the run's sampling switch, read for every run of rows
    bool by_columns = false;         // bicubic samples taken down a run of rows at once (columns.h)
};

// What every face and view of a run shares: the panorama, how to read it, its geometry and switches.
struct RenderContext {
    TiledImage* image = nullptr;
    const SampleSource* source = nullptr;
    RenderPool* pool = nullptr;  // null: every row on the reading thread
    SourceGeometry geometry;
    bool cylinder = false;
    const bool* bilinear = nullptr;  // the run's sampling switch, read for every row
};

// A face (rx, ry, rz from the face table and fov 90) or, with face -1, a view, of width x height.
void face_render_init(FaceRender& f, const RenderContext& ctx, int face, double rx, double ry, double rz, double fov,
                      int width, int height);

// Positions of row r in 1/256 pixels (W * 256 * s - 128, He * 256 * t - 128), camera.width entries
// each. Faces interpolate (s, t) linearly over 16-pixel blocks in the outer parts of the row; views
// compute every pixel.
void face_row_positions(const FaceRender& f, int r, int32_t* xf, int32_t* yf);

// Samples rows whose positions are in xf[i], yf[i] into out[i] (count rows of camera.width pixels).
void face_sample_rows(const FaceRender& f, int count, const int32_t* const* xf, const int32_t* const* yf,
                      uint8_t* const* out);
// Renders rows r0..r0+count-1 into out[i] (camera.width RGB pixels) with the position buffers xf[i]
// and yf[i] (camera.width entries each); f is only read, so threads with their own buffers may render
// rows of one face.
void face_render_rows_into(const FaceRender& f, int r0, int count, int32_t* const* xf, int32_t* const* yf,
                           uint8_t* const* out);

// Bytes of one output pixel (3 samples of 1 or 2 bytes).
int rgb_pixel_bytes(const TiledImage* image);

// Counts rendered rows for the progress line.
struct RowCounter {
    void (*row_done)(void* user) = nullptr;
    void* user = nullptr;
};

// A face or view delivered at its output size: rendered directly, or rendered larger and reduced.
struct FaceStream {
    FaceRender render;
    ResizerPtr resizer;             // null: rendered at the output size
    std::unique_ptr<RowFarm> farm;  // rows rendered in runs, ahead with the pool's helper if there is a pool
    int out_width = 0, out_height = 0;
    int rendered = 0;          // rows rendered so far
    bool ask_resizer = false;  // the resizer gave a row: ask it again before feeding
    const RowCounter* counter = nullptr;
};

// Sets up a stream for a w x h output rendered at plan's size. False if the resizer cannot be made
// (the stream then renders at w x h).
bool face_stream_open(FaceStream& s, const RenderContext& ctx, int face, double rx, double ry, double rz, double fov,
                      int w, int h, const RenderPlan& plan, const RowCounter* counter);
// Writes the next output row (out_width RGB pixels) into out. False when there is none left.
bool face_stream_next(FaceStream& s, uint8_t* out);
