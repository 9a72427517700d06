/*
 * Maps a path to a content type by taking the text after its last dot, lower-casing it and
 * searching a fixed table from the top. The views returned point at string literals, so they stay
 * valid after the path is gone.
 */
#include "orbisto/core/preview/contenttypes.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

struct TypeByExtension {
    std::string_view extension;
    std::string_view type;
};

// Pages and scripts are written in UTF-8; XML documents carry their own encoding (byte-order mark
// or declaration), so no charset is claimed for them.
constexpr TypeByExtension kTypes[] = {
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"xml", "application/xml"},
    {"js", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"txt", "text/plain; charset=utf-8"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"png", "image/png"},
    {"gif", "image/gif"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"mp4", "video/mp4"},
    {"webm", "video/webm"},
};

}  // namespace

std::string_view contentTypeFor(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/v1.2/readme" has its dot at 3 and its
    // slash at 5, so it gets the fallback type.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "application/octet-stream";
    std::string ext(path.substr(dot + 1));
    // tolower needs an unsigned char value, since a negative char could be undefined behaviour.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const TypeByExtension& t : kTypes)
        if (t.extension == ext) return t.type;
    return "application/octet-stream";
}
