// The viewer XML and the HTML page, generated from template files.
#pragma once

#include "tilemill/config.h"

#include <string>

struct Templates {
    std::string xml;
    std::string scene;
    std::string view;
    std::string hotspot;
    std::string html;
};

// Reads the templates the settings ask for, relative to the configuration file's folder.
// Returns false after printing the error line when a required template is missing or empty.
bool load_templates(const TilingSettings& s, const std::string& config_path, Templates& out);
