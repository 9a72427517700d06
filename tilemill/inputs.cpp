#include "tilemill/inputs.h"

#include "tilemill/console.h"

const char* const cube_side_names[6] = {"left", "front", "right", "back", "up", "down"};

bool recognize_inputs(const std::vector<std::string>&, const TilingSettings&, std::vector<PanoramaInput>&)
{
    // Image recognition needs the image readers, which are not part of this build yet.
    say("ERROR: input images cannot be recognised by this build\n\n");
    return false;
}
