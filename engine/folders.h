// Folders for the files the tools write.
#pragma once

#include <string>
#include <string_view>

// Creates the missing folders of a file path: every folder before its last separator ("/", or "\"
// which paths from configurations and templates may carry). True when the file's folder exists
// afterwards (a path without a folder: always).
bool make_parent_folders(std::string_view file_path);

// The folder with a "/" at its end (added when missing, also to an empty one), ready for a name.
std::string with_trailing_slash(std::string folder);
