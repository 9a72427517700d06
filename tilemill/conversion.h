// What the tiler hands the in-process conversion to cube faces: the temporary cube's name and the
// conversion tool's command line. Pure functions, so the words of the command line can be tested.
#pragma once

#include "tilemill/config.h"
#include "tilemill/inputs.h"

#include <string>
#include <vector>

struct PanoramaJob;

// The temporary cube's name without extension for a multi-resolution run: the tempcubename
// template with its markers replaced, or "<input without extension>_tempcube<uid>".
std::string temp_cube_name(const TilingSettings& s, const PanoramaInput& pano, const PanoramaJob& job);

// The conversion tool's arguments, the program name first, for converting `pano` to six faces
// named after `output`.
std::vector<std::string> conversion_arguments(const std::string& program, const TilingSettings& s,
                                              const PanoramaInput& pano, const std::string& output);
