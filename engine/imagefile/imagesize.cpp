#include "engine/imagefile/imagesize.h"

bool read_image_size(const std::string&, int& width, int& height)
{
    // No image readers are part of this build yet.
    width = height = 0;
    return false;
}
