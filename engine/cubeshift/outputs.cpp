/*
 * Names, creates and completes output pictures, and renders the ones that fit in a single file:
 * cube strips and views. make_cube_strip and make_view choose a name, open a RowWriter, and then
 * let face streams fill the writer's row buffer directly, committing each row before asking for
 * the next. Neither returns a result: a failure is printed and kept in run.output_failed. The
 * streams are handed a RowCounter through which count_row advances the console's progress.
 */
#include "engine/cubeshift/outputs.h"

#include "engine/cubeshift/rowwriter.h"
#include "engine/folders.h"
#include "engine/imagefile/imagefile.h"
#include "engine/stdoutprint.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Compares device and inode, so links and different spellings of one path count as equal. If
// either file does not exist the answer is false, the usual case for a new output.
bool same_file(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Eight bytes per pixel means a source with 16 bits per channel, which keeps that depth; other
// sources are written with 8.
ColorFormat output_format(const TiledImage* image)
{
    return image->bytes_per_pixel == 8 ? color_rgb16 : color_rgb8;
}

// The name of a strip or view: with its suffix also when the plain name would still reach the panorama
// by another spelling of its path ("./pano.jpg" for "pano.jpg").
std::string strip_or_view_name(const CubeshiftOptions& o, const char* suffix)
{
    std::string name = output_name(o.input, o.output, suffix, o.output_ext, false);
    if (same_file(name, o.input)) name = output_name(o.input, o.output, suffix, o.output_ext, true);
    return name;
}

// Opens one output of width x height. Null (message printed) when the file cannot be created.
std::unique_ptr<RowWriter> open_output(ConvertRun& run, const std::string& name, int width, int height)
{
    std::unique_ptr<RowWriter> w = create_output(run, name, width, height);
    if (!w) say_not_created(run, name);
    return w;
}

// The name is copied first because the writer is given away by the move and can't be asked
// afterwards.
void finish_output(ConvertRun& run, std::unique_ptr<RowWriter> w)
{
    std::string name = w->path();
    if (!complete_output(std::move(w))) say_not_written(run, name);
}

// The user pointer must be the CubeshiftConsole that was put in the RowCounter.
void count_row(void* user)
{
    CubeshiftConsole& c = *static_cast<CubeshiftConsole*>(user);
    console_progress(c, c.done + 1);
}

void open_stream(ConvertRun& run, FaceStream& s, int face, double rx, double ry, double rz, double fov, int w, int h,
                 const RenderPlan& plan, const RowCounter* counter)
{
    face_stream_open(s, run.render, face, rx, ry, rz, fov, w, h, plan, counter);
}

// The message takes two integers, the strip's width and height in pixels.
struct StripShape {
    int columns, rows;
    const char* message;
};

// Columns times rows is 6 in each case; the face indexing in make_cube_strip depends on it.
StripShape strip_shape(CubeMode mode)
{
    switch (mode) {
        case cube_mode_vstrip: return {1, 6, "making vertical cubestrip... %dx%d\n"};
        case cube_mode_3x2: return {3, 2, "making 3x2 cubestrip... %dx%d\n"};
        case cube_mode_2x3: return {2, 3, "making 2x3 cubestrip... %dx%d\n"};
        default: return {6, 1, "making horizontal cubestrip... %dx%d\n"};
    }
}

}  // namespace

// Null means not created, and nothing is printed here; the caller reports it with say_not_created.
std::unique_ptr<RowWriter> create_output(const ConvertRun& run, const std::string& name, int width, int height)
{
    // An output that would replace the panorama itself counts as one that cannot be created.
    if (same_file(name, run.options->input)) return nullptr;
    make_parent_folders(name);
    return RowWriter::create(name, width, height, output_format(run.render.image), run.writer);
}

bool complete_output(std::unique_ptr<RowWriter> w)
{
    std::string name = w->path();
    if (RowWriter::finish(std::move(w))) return true;
    std::remove(name.c_str());  // an incomplete picture must not pass for a finished one
    return false;
}

void say_not_created(ConvertRun& run, const std::string& name)
{
    print_flushed("error creating file \"%s\"!\n\n", name.c_str());
    run.output_failed = true;
}

void say_not_written(ConvertRun& run, const std::string& name)
{
    print_flushed("error writing file \"%s\"!\n\n", name.c_str());
    run.output_failed = true;
}

// For input "pano.jpg" and no output, the suffix "_view" gives "pano_view.jpg"; an output of
// "out.tif" stays "out.tif".
std::string output_name(const std::string& input, const std::string& output, const char* suffix, const std::string& ext,
                        bool always_suffix)
{
    const std::string& path = output.empty() ? input : output;
    std::string name = strip_extension(path), own_ext = extension_of(path);
    if (!own_ext.empty()) own_ext.erase(0, 1);  // the dot
    // This is a prefix test, so the suffix is also added when the name is just the beginning of
    // the input's path: output "pan.jpg" for "pano.jpg" becomes "pan_view.jpg".
    if (always_suffix || input.compare(0, name.size(), name) == 0) name += suffix;
    // The configured extension comes first, then the path's own, then "jpg".
    return name + "." + (!ext.empty() ? ext : !own_ext.empty() ? own_ext : "jpg");
}

ImageFileOptions writer_options(const CubeshiftOptions& o, bool cube_layout, int input_width, int input_height,
                                int cube_size)
{
    ImageFileOptions w;
    w.jpeg_optimize = o.jpeg_optimize;
    w.tiff_compression = o.tiff_compression;
    w.jpeg_quality = o.jpeg_quality;
    w.jpeg_progressive = o.jpeg_progressive;
    jpeg_sampling_factors(o.jpeg_subsamp, w.jpeg_sampling_h, w.jpeg_sampling_v);
    if (cube_layout) {
        char text[128];
        // The fixed text is 43 characters and three ints need at most 33 more, so 128 bytes can't
        // truncate it.
        std::snprintf(text, sizeof text, "spheon;spheretocube;spheresize=%dx%d;cubesize=%d;", input_width, input_height,
                      cube_size);
        w.description = text;
    }
    return w;
}

void make_cube_strip(ConvertRun& run, int size)
{
    const CubeshiftOptions& o = *run.options;
    CubeshiftConsole& con = *run.console;
    StripShape shape = strip_shape(o.mode);
    int width = shape.columns * size, height = shape.rows * size;
    console_say(con, shape.message, width, height);
    std::string name = strip_or_view_name(o, "_cubestrip");
    std::unique_ptr<RowWriter> out = open_output(run, name, width, height);
    // Stops before any stream is opened, so an output that can't be created costs no rendering.
    if (!out) return;
    // Declared before the streams that receive its address, so it is destroyed after them.
    RowCounter counter{count_row, &con};
    FaceStream faces[6];
    long long total = 0;
    for (int f = 0; f < 6; ++f) {
        RenderPlan plan = plan_strip_face(run.render.geometry.width, size, size, o.fast);
        open_stream(run, faces[f], f, cube_faces[f].rx, cube_faces[f].ry, cube_faces[f].rz, 90, size, size, plan,
                    &counter);
        // Counts rows at the render size, not the strip's. For a panorama 4000 wide and faces of
        // 1000 without fast, each face renders 1273 rows, a total of 7638.
        total += plan.height;
    }
    console_begin_stage(con, "", total);
    // Needs rows without padding, so that the faces share them evenly. Three faces of 1000 pixels
    // at 3 bytes make a row of 9000 bytes, and column 2 starts at byte 6000.
    const size_t face_bytes = out->row_bytes() / size_t(shape.columns);
    for (int band = 0; band < shape.rows; ++band) {
        for (int y = 0; y < size; ++y) {
            uint8_t* row = out->row();
            for (int col = 0; col < shape.columns; ++col) {
                uint8_t* part = row + size_t(col) * face_bytes;
                // Faces run left to right, then down: in a 3x2 strip band 1, column 0 is face 3,
                // the back. When a stream has no row, its part is blacked out so that no old
                // buffer contents are written and the picture keeps its full height.
                if (!face_stream_next(faces[band * shape.columns + col], part)) std::memset(part, 0, face_bytes);
            }
            out->commit();
        }
    }
    finish_output(run, std::move(out));
}

void make_view(ConvertRun& run, int width, int height)
{
    const CubeshiftOptions& o = *run.options;
    CubeshiftConsole& con = *run.console;
    console_say(con, "making view... %dx%d\n", width, height);
    std::string name = strip_or_view_name(o, "_view");
    RenderPlan plan = plan_oversampling(run.render.geometry.width, width, height, o.fov, o.fast);
    // Only ever switched on here; a plan that doesn't ask for it leaves the run's setting alone.
    if (plan.switch_to_bilinear) run.bilinear = true;
    std::unique_ptr<RowWriter> out = open_output(run, name, width, height);
    if (!out) return;
    RowCounter counter{count_row, &con};
    console_begin_stage(con, "", plan.height);
    FaceStream s;
    // A view is not one of the six faces, so it passes -1 and takes its angles from the options.
    open_stream(run, s, -1, o.rx, o.ry, o.rz, o.fov, width, height, plan, &counter);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out->row();
        if (!face_stream_next(s, row)) std::memset(row, 0, out->row_bytes());
        out->commit();
    }
    finish_output(run, std::move(out));
}
