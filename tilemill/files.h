// Whole-file reads, atomic writes and copies for the tiler's outputs.
#pragma once

#include <string>

bool read_text_file(const std::string& path, std::string& out);
// Writes through a temporary file beside the target and a rename, so a reader never sees half a
// file. Creates missing folders. Returns false when the file cannot be written.
bool write_text_file(const std::string& path, const std::string& text);
// Copies a file, creating the target's folders. Returns false on any failure.
bool copy_file(const std::string& from, const std::string& to);
bool can_open_for_reading(const std::string& path);
