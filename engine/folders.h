// Paths of the files the tools read and write: their folders, names and extensions. Both "/" and
// "\" separate folders (paths from configurations and templates may carry either). Pure functions
// but make_parent_folders.
#pragma once

#include <string>
#include <string_view>

// Creates the missing folders of a file path: every folder before its last separator. True when
// the file's folder exists afterwards (a path without a folder: always).
bool make_parent_folders(std::string_view file_path);

// The folder with a "/" at its end (added when missing, also to an empty one), ready for a name.
std::string with_trailing_slash(std::string folder);

// The part after the last separator.
std::string file_name_part(std::string_view p);
// p without the extension of its last component (from that component's last ".").
std::string strip_extension(std::string_view p);
// The extension of the last component including its ".", or empty.
std::string extension_of(std::string_view p);
