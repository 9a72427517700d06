/*
 * Runs one conversion from a command line and returns its exit code. The arguments are parsed
 * first; help and the memory diagnostics are answered at once, and a normal run goes on to
 * convert. That loads and checks the panorama, chooses how its tiles are read, and passes a
 * ConvertRun to the output function of the mode. The run, the console and the tile sources are
 * locals of convert that the rendering code reaches through pointers, so they have to outlive the
 * render pool. The thread count is the one setting kept outside a run.
 */
#include "engine/cubeshift/cubeshift.h"

#include "engine/buildinfo.h"
#include "engine/cubeshift/console.h"
#include "engine/cubeshift/options.h"
#include "engine/cubeshift/outputs.h"
#include "engine/cubeshift/rowfarm.h"
#include "engine/cubeshift/sampler.h"
#include "engine/cubeshift/tilewindow.h"
#include "engine/imagefile/imagefile.h"
#include "engine/imagefile/tiledload.h"
#include "engine/pagestore/memdiag.h"
#include "engine/pagestore/pagestore.h"
#include "engine/stdoutprint.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// 0 or less means that no count was set, and cubeshift_threads goes by the hardware.
std::atomic<int> g_threads{0};

constexpr int input_tile_size = 1024;
// Beyond this many threads the panorama's decoding and the faces' coding keep the others waiting.
constexpr int max_threads = 16;

const char description[] =
    "    - transforms spherical/cylindrical pano images to cubical pano images\n"
    "    - extracts rectangular views from spherical pano images\n";

// Printed directly before image_formats_help, so its last line is the heading of that list.
const char help[] =
    "syntax: cubeshift mode inputfile outputfile [rx ry rz fov] [options]\n"
    "\n"
    "parameters:\n"
    "  mode      ... cube, hcube, vcube, view\n"
    "                cube = transform to cubical panorama images (6 images)\n"
    "                hcube / vcube  = transform to horizontal / vertical imagestrip\n"
    "                cube32 / cube23  = transform to a 3x2 / 2x3 imagestrip\n"
    "                view  = extracts a rectangular view from a spherical image\n"
    "\n"
    "  inputfile  ... spherical input image (360x180)\n"
    "  outputfile ... cubical output name (cube suffixes will be added in cube mode)\n"
    "\n"
    "  rx,ry,rz   ... rotate angles in degrees (view mode only)\n"
    "  fov        ... field of view in degrees (view mode only)\n"
    "\n"
    "options:\n"
    " -config=#   ... read the settings from an external config file\n"
    " -cylinder   ... input image is a cylindrical pano image\n"
    " -outsize=#  ... output image size (for view mode - WIDTHxHEIGHT)\n"
    " -fast       ... faster calculation (but lower quality)\n"
    "\n"
    " -jpegquality=#   ... set jpeg quality (0-100, default=85)\n"
    " -jpegsubsamp=#   ... set jpeg color subsampling (444,422,420,411, default=444)\n"
    " -jpegoptimize    ... optimize jpeg compression (recommended)\n"
    " -jpegprogressive ... use progressive jpeg compression\n"
    " -tiffcompress=#  ... set tiff compression (none,lzw,zip,jpeg, default=lzw)\n"
    " -tempdir=#       ... set directory for temporary data\n"
    " -q / -quiet      ... suppress output messages\n"
    "\n"
    "supported input and output formats:\n";

void print_banner()
{
    print_flushed("\n%s %s%s (build %s)\n", "cubeshift", TOOLS_VERSION, "", TOOLS_BUILD_DATE);
}

void loading_progress(void* user, long long done, long long total)
{
    // The loader passes its total with every call, which replaces the 1 that load_panorama began
    // the stage with. As in console_begin_stage, 0 or less becomes 1 because the percentage is
    // divided by it.
    CubeshiftConsole& c = *static_cast<CubeshiftConsole*>(user);
    c.total = total > 0 ? total : 1;
    console_progress(c, done);
}

// Loads and checks the panorama. Null (message printed) when it cannot be converted.
TiledImage* load_panorama(const CubeshiftOptions& o, CubeshiftConsole& con)
{
    // The tiler's runs go without the banner and these messages, as quiet ones do.
    bool plain = !o.quiet && !o.tiler;
    if (plain) {
        print_banner();
        console_say(con, "loading inputimage ...\n");
    }
    ProgressHooks hooks;
    hooks.progress = loading_progress;
    hooks.user = &con;
    console_begin_stage(con, "   1/7 loading... ", 1);
    last_image_error();  // a message left by an earlier run is not this file's
    TiledImage* image =
        load_tiled_image(o.input, input_tile_size, o.quiet || o.tiler_frames ? nullptr : &hooks, cubeshift_threads());
    if (!image) {
        std::string reason = last_image_error();
        // Errors go through print_flushed instead of console_say, so they appear in quiet runs
        // too.
        print_flushed("%sloading error%s%s!\n", o.tiler ? "   " : "", reason.empty() ? "" : " - ", reason.c_str());
        return nullptr;
    }
    // Both checks share one exit, so a refused image is freed in a single place. The height has to
    // be below the width minus 1: 4000x2000 passes, while 2000x2000 and 2001x2000 are refused.
    const char* refusal = nullptr;
    if (image->pixel_code != pixel_rgba8 && image->pixel_code != pixel_rgba16)
        refusal = "loading error - only 8 or 16 bit RGB or RGBA format supported!\n\n";
    else if (!(image->height < image->width - 1))
        refusal = "loading error - not a spherical or cylindrical image!\n\n";
    if (refusal) {
        tiled_image_free(image);
        print_flushed("%s", refusal);
        return nullptr;
    }
    if (plain) console_say(con, "done. (input imagesize %dx%d)\n", image->width, image->height);
    return image;
}

// The outputs of the options' mode.
void make_outputs(ConvertRun& run, const CubeshiftOptions& o, const TiledImage& image)
{
    int cube_size = o.cube_size > 0 ? o.cube_size : default_cube_size(image.width);
    // Set before any of the output functions is called, since they get the writer's settings
    // through run.
    run.writer = writer_options(o, o.mode != cube_mode_view, image.width, image.height, cube_size);
    if (o.mode == cube_mode_six) {
        make_cube_files(run, cube_size);
    } else if (o.mode == cube_mode_view) {
        int w = o.view_width, h = o.view_height;
        // One side of 0 or less is enough to send both to default_view_size.
        if (w <= 0 || h <= 0) default_view_size(image.height, w, h);
        make_view(run, w, h);
    } else {
        make_cube_strip(run, cube_size);
    }
}

void say_done(const CubeshiftOptions& o, const CubeshiftConsole& con, std::chrono::steady_clock::time_point start)
{
    // The start time is taken before the arguments are parsed, so the seconds printed for a
    // verbose run cover parsing, loading and writing. The trailing blanks in the texts below cover
    // what is left of a progress line, which ended in a carriage return.
    if (o.tiler_frames) return;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (o.tiler)
        console_say(con, "   done.                                   \n");
    else if (o.verbose)
        console_say(con, "done. (%.2f sec)    \n", double(ms.count()) / 1000.0);
    else
        console_say(con, "done.\n");
}

// Returns 1 when the panorama was refused or an output failed, else 0. An output that fails does
// not stop the others of a cube run, so the result is read from run.output_failed at the end.
int convert(const CubeshiftOptions& o, std::chrono::steady_clock::time_point start)
{
    pagestore_init(o.asyncvmem ? 1 : 0, o.tempdir.empty() ? nullptr : o.tempdir.c_str());
    CubeshiftConsole con;
    con.quiet = o.quiet;
    con.tiler = o.tiler;
    TiledImage* image = load_panorama(o, con);
    // load_panorama has printed the reason and freed the image, and nothing else needs releasing
    // yet.
    if (!image) return 1;

    ConvertRun run;
    run.options = &o;
    run.bilinear = o.fast;
    run.console = &con;
    run.render.image = image;
    run.render.geometry = source_geometry(image->width, image->height);
    run.render.cylinder = o.cylinder;
    // A pointer, not a copy: make_cube_files may switch run.bilinear on when a face's plan asks
    // for it, and rendering set up from this context then sees the change.
    run.render.bilinear = &run.bilinear;
    // One thread reads through the cursor. Several share the panorama: with every tile locked when it
    // is all in memory and its budget allows, else each run of rows locks the tiles it reaches.
    const SourceGeometry& g = run.render.geometry;
    SampleSource source;
    // The cursor is made for several threads too, although the samplers take source.pinned first
    // when it is set.
    source.cursor = tile_cursor_create(image, g.voffset, g.clamp);
    PinnedImage pin;
    std::unique_ptr<TileWindow> window;
    std::unique_ptr<RenderPool> pool;
    if (cubeshift_threads() > 1) {
        if (pin_image(image, pin, g.voffset, g.clamp)) {
            source.pinned = &pin;
        } else {
            // Takes the place of the full pin when pin_image fails. source.pinned then points into
            // the window, so the window has to live as long as source is used.
            window = std::make_unique<TileWindow>(image, g.voffset, g.clamp);
            source.window = window.get();
            source.pinned = &window->pin();
        }
        // One fewer than the thread count: 8 threads give a pool of 7.
        pool = std::make_unique<RenderPool>(cubeshift_threads() - 1);
        // Side by side, faces share the coding among threads.
        run.faces_at_once = 6;
        pool->set_streams(o.mode == cube_mode_view ? 1 : 6);
    }
    run.render.source = &source;
    // Null when the run has a single thread.
    run.render.pool = pool.get();
    make_outputs(run, o, *image);
    // The order matters: the pool goes first so that no helper is still reading tiles, then the
    // window, the pin and the cursor, which all refer to the image, and the image last.
    pool.reset();
    window.reset();
    // Also reached with a pin that was never filled, as in a run with one thread.
    unpin_image(pin);
    tile_cursor_free(source.cursor);
    tiled_image_free(image);

    say_done(o, con, start);
    // An output that could not be made is a failed run, whatever else was written.
    return run.output_failed ? 1 : 0;
}

}  // namespace

void cubeshift_set_threads(int threads)
{
    g_threads.store(threads);
}

int cubeshift_threads()
{
    int t = g_threads.load();
    // A set count is capped as well: 40 gives 16.
    if (t > 0) return std::min(t, max_threads);
    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into 1.
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(max_threads)));
}

int cubeshift(int argc, char** argv)
{
    auto start = std::chrono::steady_clock::now();
    CubeshiftOptions o;
    std::string message;
    const ParseOutcome outcome = parse_cubeshift_arguments(argc, argv, o, message);
    // The two help outcomes print the same text and differ in the exit code: 0 when help was asked
    // for, 1 when it is shown for another reason.
    switch (outcome) {
        case ParseOutcome::help:
        case ParseOutcome::asked_help:
            print_banner();
            print_flushed("%s\n%s%s\n", description, help, image_formats_help);
            return outcome == ParseOutcome::asked_help ? 0 : 1;
        case ParseOutcome::meminfo: pagestore_meminfo(); return 0;
        case ParseOutcome::memtest: pagestore_memtest(); return 0;
        // Passed as an argument, not as the format, so a percent sign in the message is printed as
        // it stands.
        case ParseOutcome::failed: print_flushed("%s", message.c_str()); return 1;
        case ParseOutcome::run: break;
    }
    return convert(o, start);
}
