// The tile cutter: one input image (a file or a grid of input tiles) into one level of tiles,
// optionally scaled, in one pass over the input. Single-threaded; the job is owned by the caller.
#pragma once

#include "engine/imagefile/imagefile.h"
#include "engine/progress.h"
#include "engine/resize/filters.h"

#include <string>

struct CutJob {
    bool quiet = false;          // no console output at all
    int display_level = 0;       // not 0: the input and output description lines are not printed
    std::string input_path;      // a single image, or the name pattern of the input tiles
    std::string output_pattern;  // name pattern of the output tiles ("%v", "%h", ...)
    int tile_width = 0;
    int tile_height = 0;  // 0 means the tile width
    int first_index = 1;  // number of the first output column and row in names
    int jpeg_quality = 85;
    int jpeg_subsampling = 444;  // 444, 422, 420 or 411
    bool jpeg_optimize = false;
    bool jpeg_progressive = false;
    TiffCompression tiff_compression = tiff_compression_lzw;
    bool resize = false;
    int output_width = 0;  // with resize; -1 in one of them keeps the aspect ratio
    int output_height = 0;
    bool fit = false;   // with resize: fit inside output width x height
    bool wrap = false;  // horizontal wrap-around for the resizer (360-degree panoramas)
    bool no_alpha = false;
    bool to_8bit = false;
    int resolution = 0;  // dpi of the output files when positive
    bool tiled_input = false;
    int input_tile_width = 0;
    int input_tile_height = 0;
    int input_width = 0;
    int input_height = 0;
    int first_input_index = 1;
    ResizeFilter filter = filter_lanczos;
    int threads = 0;  // of cut_levels' first job: threads for its pass; 0 means image_thread_count()

    // Reports, each hook called with progress.user: set_weights(1, null) and next_step(1) at the
    // start, progress after every output row, message for every console line (the description
    // lines and the "ERROR:" lines, ready to print). Only the "ERROR:" lines of missing input
    // tiles are reported when quiet.
    ProgressHooks progress;
    // Called before each tile is created, with its centre's offset from the grid's centre in grid units.
    void (*tile_hook)(void* user, const char* path, double h, double v) = nullptr;
    void* tile_user = nullptr;

    // With cut_levels: report this job only when cut_report is called (the caller keeps the order).
    bool deferred_report = false;
    // Filled by a cut that reports later: the description lines it would have printed.
    std::string pending_description;
    int pending_rows = 0;
};

// Sets the job's filter by name; returns it, or filter_unknown (filter unchanged).
ResizeFilter cut_set_filter(CutJob& job, const char* name);

// Something else that wants every input row of a cut (a preview, a thumbnail): begin once with the
// input's size and colour format, then every row in order (on any one thread at a time).
struct CutObserver {
    void (*begin)(void* user, int width, int height, ColorFormat color_format) = nullptr;
    void (*row)(void* user, const unsigned char* row, int y) = nullptr;
    void* user = nullptr;
};

// Cuts one input into several levels in a single pass over the input rows: jobs[0] describes the
// input for all of them (path, tiled-input fields). Outputs are byte-identical to cutting each job
// alone; hooks of jobs after the first (and of the first too when it is deferred) report once the
// pass is done, as if cut one after another. Rows are shared out to up to image_thread_count()
// threads; every level and observer sees its rows in order.
// False as cut_image; on failure later levels may be incomplete.
bool cut_levels(CutJob* jobs, int count, const CutObserver* observers = nullptr, int observer_count = 0);

// Reports a job cut with deferred_report as if it were cut now: start hooks, description, row hooks.
void cut_report(CutJob& job);

// Cuts the input into tiles. False on bad sizes, an input that cannot be opened or has an
// unsupported colour format, an unknown filter code with resize, or an output file that cannot be
// created; the message went to the message hook unless quiet. Tiles already written stay.
bool cut_image(CutJob& job);
