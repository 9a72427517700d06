#include "tilemill/conversion.h"

#include "tilemill/nametemplates.h"
#include "tilemill/paths.h"
#include "tilemill/run.h"

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

enum class Marker { full_base, base, uid };

// The markers of tempcubename after the input placeholders, replaced in this order: the bracketed
// and control-character spellings of the input's name, its base name and the run's number.
const struct {
    const char* text;
    Marker value;
} temp_cube_markers[] = {
    {"\x02"
     "FULLBASENAME"
     "\x03",
     Marker::full_base},
    {"[FULLBASENAME]", Marker::full_base},
    {"\x02"
     "BASENAME"
     "\x03",
     Marker::base},
    {"[BASENAME]", Marker::base},
    {"\x02"
     "UID"
     "\x03",
     Marker::uid},
    {"[UID]", Marker::uid},
    {"%UID%", Marker::uid},
};

}  // namespace

std::string temp_cube_name(const TilingSettings& s, const PanoramaInput& pano, const PanoramaJob& job)
{
    const std::string input_no_ext = strip_extension(pano.file);
    if (s.tempcubename.empty()) return input_no_ext + "_tempcube" + job.uid;
    std::string name = expand_input_placeholders(s.tempcubename, job.full_base, job.base);
    for (const auto& m : temp_cube_markers) {
        const std::string& value = m.value == Marker::full_base ? input_no_ext
                                   : m.value == Marker::base    ? job.base
                                                                : job.uid;
        name = replace_all(name, m.text, value);
    }
    return name;
}

std::vector<std::string> conversion_arguments(const std::string& program, const TilingSettings& s,
                                              const PanoramaInput& pano, const std::string& output)
{
    std::vector<std::string> args = {program, "cube6", pano.file, output};
    if (pano.type == pano_cylinder) args.push_back("-cylinder");
    if (!s.multires) {
        args.push_back("-jpegquality=" + std::to_string(s.jpegquality));
        // 0 stands for the writer's default, which the conversion tool does not take as a value:
        // leaving the option out gives its own default.
        if (s.jpegsubsamp != 0) args.push_back("-jpegsubsamp=" + std::to_string(s.jpegsubsamp));
        if (s.jpegoptimize) args.push_back("-jpegoptimize");
        if (s.jpegprogressive) args.push_back("-jpegprogressive");
    }
    args.push_back(s.frames ? "-makemultirescallframes" : "-makemultirescall");
    long cube_limit = std::lround(pano.width / pi);
    if (s.maxcubesize > 0 && s.maxcubesize < cube_limit)
        args.push_back("-outsize=" + std::to_string(s.maxcubesize) + "x" + std::to_string(s.maxcubesize));
    if (s.quiet) args.push_back("-q");
    if (!s.tempdir.empty()) args.push_back("-tempdir=" + s.tempdir);
    return args;
}
