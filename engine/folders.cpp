/*
 * Splits paths at their last separator and last dot, and creates the folders a file needs. The
 * name functions work on the text alone; only make_parent_folders touches the disk.
 */
#include "engine/folders.h"

#include <sys/stat.h>
#include <cerrno>
#include <string>

namespace {

size_t last_separator(std::string_view p)
{
    return p.find_last_of("/\\");
}

size_t extension_pos(std::string_view p)
{
    size_t sep = last_separator(p);
    size_t dot = p.rfind('.');
    if (dot == std::string_view::npos) return std::string_view::npos;
    // A dot before the last separator belongs to a folder: "a.b/c" has no extension.
    if (sep != std::string_view::npos && dot < sep) return std::string_view::npos;
    return dot;
}

}  // namespace

bool make_parent_folders(std::string_view file_path)
{
    const size_t end = last_separator(file_path);
    if (end == std::string_view::npos) return true;
    std::string dir(file_path.substr(0, end));
    for (char& c : dir)
        if (c == '\\') c = '/';
    if (dir.empty()) return true;  // a file in the root folder
    // Creates one level at a time, since mkdir makes only the last one: "a/b/c.tif" gives "a",
    // then "a/b". Starting at 1 skips a leading slash, which would yield an empty name.
    for (size_t pos = dir.find('/', 1);; pos = dir.find('/', pos + 1)) {
        const std::string part = dir.substr(0, pos);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        if (pos == std::string::npos) break;
    }
    // EEXIST is also reported for a plain file, so the result needs this check.
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string with_trailing_slash(std::string folder)
{
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string file_name_part(std::string_view p)
{
    size_t pos = last_separator(p);
    return std::string(pos == std::string_view::npos ? p : p.substr(pos + 1));
}

std::string strip_extension(std::string_view p)
{
    size_t dot = extension_pos(p);
    return std::string(dot == std::string_view::npos ? p : p.substr(0, dot));
}

std::string extension_of(std::string_view p)
{
    size_t dot = extension_pos(p);
    return dot == std::string_view::npos ? std::string() : std::string(p.substr(dot));
}
