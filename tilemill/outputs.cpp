#include "tilemill/run.h"

bool make_panorama_outputs(TilerRun&, PanoramaInput&, PanoramaJob&)
{
    // Level plans, tiles and documents are not part of this build yet.
    say("ERROR: tile pyramids cannot be made by this build\n");
    return false;
}
