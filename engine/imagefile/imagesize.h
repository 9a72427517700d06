// Reads the pixel size of an image file from its header, without decoding pixels.
#pragma once

#include <string>

// Returns false when the file is missing or not a readable image of a supported format.
bool read_image_size(const std::string& path, int& width, int& height);
