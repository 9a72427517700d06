// The conversion tool's command line and its "[Convert SPHERE to CUBE]" configuration section.
// Pure parsing except for reading the configuration file; single-threaded.
#pragma once

#include "engine/imagefile/imagefile.h"

#include <string>

enum CubeMode {
    cube_mode_none = -1,
    cube_mode_six = 0,  // "cube", "cube6": six files
    cube_mode_hstrip,   // "hcube"
    cube_mode_vstrip,   // "vcube"
    cube_mode_3x2,      // "cube32", "cube3x2"
    cube_mode_2x3,      // "cube23", "cube2x3"
    cube_mode_view,     // "view"
};

// The mode of a mode word (compared in lower case), or cube_mode_none.
CubeMode cube_mode_of(const std::string& word);

// The configuration section's record, with the values a fresh record has.
struct ConvertSettings {
    std::string cubeformat = "CUBE";
    int cubesize = -1;
    std::string outputformat = "tif";
    TiffCompression tiffcompress = tiff_compression_lzw;
    int jpegquality = 92;
    int jpegsubsamp = 444;
    bool jpegoptimize = true;
    bool jpegprogressive = false;
    bool fast = false;
};

// Reads the section after the first "[Convert SPHERE to CUBE]" of text into s, up to the next line
// that starts with "["; unknown keys and values that cannot be taken are ignored. False when the
// text has no such section.
bool parse_convert_section(const std::string& text, ConvertSettings& s);

// Everything one run needs to know, from the command line and the configuration file.
struct CubeshiftOptions {
    CubeMode mode = cube_mode_six;
    std::string input, output;  // empty: not given
    double rx = 0, ry = 0, rz = 0, fov = 90;
    std::string output_ext;  // set by a configuration file; empty: the output path's own extension
    int jpeg_quality = 85;
    int jpeg_subsamp = 444;
    TiffCompression tiff_compression = tiff_compression_lzw;
    bool jpeg_optimize = false;
    bool jpeg_progressive = false;
    int cube_size = 0;                    // face edge; 0: round(input width / pi)
    int view_width = 0, view_height = 0;  // 0: the default view size
    bool cylinder = false;
    bool fast = false;
    bool quiet = false;
    bool tiler = false;         // "makemultirescall": console output for the tiler
    bool tiler_frames = false;  // "makemultirescallframes": also no loading and final messages
    bool asyncvmem = false;
    bool verbose = false;
    std::string tempdir;
};

enum class ParseOutcome {
    run,         // options are complete
    help,        // no arguments: banner and help, exit code 1
    asked_help,  // -h, -help or --help anywhere: banner and help, exit code 0
    meminfo,     // the memory diagnostics, exit code 0
    memtest,
    failed,  // message holds what to print; exit code 1
};

// Parses argv[1..argc-1]. On failure `message` is the complete text to print.
ParseOutcome parse_cubeshift_arguments(int argc, char** argv, CubeshiftOptions& o, std::string& message);

// Applies a loaded record over the options given so far (every field replaces them).
void apply_convert_settings(const ConvertSettings& s, CubeshiftOptions& o);
