#include "engine/folders.h"

#include <sys/stat.h>
#include <cerrno>
#include <string>

bool make_parent_folders(std::string_view file_path)
{
    const size_t end = file_path.find_last_of("/\\");
    if (end == std::string_view::npos) return true;
    std::string dir(file_path.substr(0, end));
    for (char& c : dir)
        if (c == '\\') c = '/';
    if (dir.empty()) return true;  // a file in the root folder
    for (size_t pos = dir.find('/', 1);; pos = dir.find('/', pos + 1)) {
        const std::string part = dir.substr(0, pos);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        if (pos == std::string::npos) break;
    }
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string with_trailing_slash(std::string folder)
{
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}
