// Reads the pixel size of an image file from its header, without decoding pixels.
#pragma once

#include <string>

// TIFF/BigTIFF from the first directory's ImageWidth and ImageLength tags, JPEG from its frame
// header, PSD/PSB and trw from their readers' headers. Returns false (width and height 0) when the
// file is missing or not a readable image of a supported format; a layered PSD leaves
// last_image_error set.
bool read_image_size(const std::string& path, int& width, int& height);
