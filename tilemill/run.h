// One run of the tiler: the command line, the settings, and the panoramas processed in order.
// Single-threaded; the run record lives for the whole program.
#pragma once

#include "tilemill/config.h"
#include "tilemill/console.h"
#include "tilemill/documents.h"
#include "tilemill/inputs.h"
#include "tilemill/levels.h"

#include <string>
#include <vector>

struct TilerRun {
    TilingSettings settings;
    std::string program_name;  // argv[0], passed on to the conversion tool
    std::string config_path;   // the configuration file that was loaded
    std::vector<std::string> inputs;
    std::vector<PanoramaInput> panoramas;
    Templates templates;
    DocumentState documents;
    ProgressLine progress;
    int result = 0;                 // exit code of a run that reaches the end
    bool restore_multires = false;  // the one-panorama multires override is pending
    std::string first_full_base;    // with frames, every panorama takes the first one's names
    std::string first_base;
    std::string first_raw_base;
};

// Names and paths of the panorama being processed.
struct PanoramaJob {
    int index = 0;
    int frame = 1;                     // index + 1
    int frames = 1;                    // number of panoramas
    std::string full_base;             // input path without extension, last component filtered
    std::string base;                  // last component of full_base
    std::string raw_base;              // base before the filter, for "[NAME]"
    std::string uid;                   // six digits naming temporary cube faces
    bool conversion_reported = false;  // the conversion printed the panorama's header line
    std::string tile_path;             // each through expand_input_placeholders
    std::string preview_path;
    std::string xml_path;
    std::string html_path;
    std::string thumb_path;
    std::string mobile_path;
    std::string tablet_path;
};

// Runs the whole program; returns the exit code.
int tilemill_main(int argc, char** argv);

// Processes panorama `index`. Returns false when the run must end at once with exit code 1
// (an image could not be read or written; the message is printed).
bool process_panorama(TilerRun& run, int index);

// The wait of the waitkey setting.
void wait_for_key(const TilingSettings& s);
