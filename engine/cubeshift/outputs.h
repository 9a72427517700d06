// The conversion tool's outputs: file names, writer settings and the layouts (six faces, four strip
// shapes, a view). The run owns the panorama and its cursor; the layouts only read through them.
#pragma once

#include "engine/cubeshift/console.h"
#include "engine/cubeshift/geometry.h"
#include "engine/cubeshift/options.h"
#include "engine/cubeshift/render.h"
#include "engine/imagefile/imagefile.h"

#include <memory>
#include <string>

// The file name of one output: the output path (or the input path) up to the extension of its last
// component, the suffix (always, or when that name is a prefix of the input path), then "." and ext,
// else the path's own extension, else "jpg".
std::string output_name(const std::string& input, const std::string& output, const char* suffix, const std::string& ext,
                        bool always_suffix);

// Writer settings from the options; cube layouts carry the description marker with the sizes.
ImageFileOptions writer_options(const CubeshiftOptions& o, bool cube_layout, int input_width, int input_height,
                                int cube_size);

class RowWriter;

struct ConvertRun {
    const CubeshiftOptions* options = nullptr;
    RenderContext render;  // its bilinear switch points at `bilinear`
    ImageFileOptions writer;
    bool bilinear = false;  // switched on by "fast" or by an oversampling factor above 2, for good
    CubeshiftConsole* console = nullptr;
    int faces_at_once = 1;       // face files rendered side by side (each codes on its own thread)
    bool output_failed = false;  // an output could not be created or written (message printed)
};

// An output file of the run's pixel format: null when it cannot be created (no message). An output
// that would replace the panorama counts as one that cannot be created.
std::unique_ptr<RowWriter> create_output(const ConvertRun& run, const std::string& name, int width, int height);
// Writes what is left and closes; false (the file deleted) when any row or the close failed.
bool complete_output(std::unique_ptr<RowWriter> w);
// The messages of those two failures; both mark the run as failed.
void say_not_created(ConvertRun& run, const std::string& name);
void say_not_written(ConvertRun& run, const std::string& name);

// The six face files, in the order up, left, front, right, back, down, several rendered at a time;
// the console says what a face-by-face run says, in its order.
void make_cube_files(ConvertRun& run, int size);
// One strip of the six faces (left, front, right, back, up, down in reading order) for the strip modes.
void make_cube_strip(ConvertRun& run, int size);
// One perspective view of width x height with the options' angles and field of view.
void make_view(ConvertRun& run, int width, int height);
