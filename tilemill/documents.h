// The viewer XML and the HTML page of a run, generated from template files.
// One DocumentState per run; the texts are byte strings, written as they are built.
#pragma once

#include "tilemill/config.h"
#include "tilemill/levels.h"
#include "tilemill/nametemplates.h"

#include <string>
#include <string_view>

struct PanoramaInput;
struct PanoramaJob;
struct ProgressLine;

struct Templates {
    std::string xml;
    std::string scene;
    std::string view;
    std::string hotspot;
    std::string html;
};

// What the documents of a run accumulate across panoramas.
struct DocumentState {
    int panoramas_seen = 0;
    int non_cubes = 0;
    bool any_gps = false;
    std::string scenes;     // scene texts with makescenes
    bool js_added = false;  // swfspheon.js already joined the HTML additional files
};

// Reads the templates the settings ask for, relative to the configuration file's folder.
// Returns false after printing the error line when a required template is missing or empty.
bool load_templates(const TilingSettings& s, const std::string& config_path, Templates& out);

std::string xml_escape(std::string_view text);
// target relative to the folder of reference; the absolute target when they are on different drives.
std::string relative_path(const std::string& reference_file, const std::string& target_file);
// Replaces "[PATH]" of a template setting whose name ends in "xml" by a URL relative to the XML.
std::string xml_url(const std::string& url_template, const std::string& xml_path, const std::string& target);

// The tile template of level k (largest first) for one side; row and column placeholders are left
// for the cutter, the frame placeholder too when keep_frame.
std::string level_template(const TilingSettings& s, const PanoramaJob& job, const LevelPlan& plan, int k, char side,
                           bool keep_frame);
// The XML pattern (URL template) of one level: frame placeholders kept, side letter or side_any.
std::string level_xml_pattern(const TilingSettings& s, const PanoramaJob& job, const LevelPlan& plan, int k, char side);
// The image element with its levels; device_fragments (phone, tablet, custom) go before its end.
std::string build_image_element(const TilingSettings& s, const PanoramaInput& pano, const PanoramaJob& job,
                                const LevelPlan& plan, const std::string& device_fragments);

struct PanoramaDocumentParts {
    std::string image;    // build_image_element
    std::string preview;  // "<preview ... />" or empty
    std::string thumb;    // thumbnail path when one was made, else empty
};

// The documents of one panorama (or, with makescenes, its scene and after the last panorama the
// document), the HTML page and the viewer files. Write failures are reported and the run goes on.
void write_documents(const TilingSettings& s, const std::string& config_path, const Templates& t, DocumentState& state,
                     ProgressLine& progress, const PanoramaInput& pano, const PanoramaJob& job,
                     const PanoramaDocumentParts& parts);
