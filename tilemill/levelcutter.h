// The level cutter: plans the levels of one panorama, reports the plan, and cuts the preview, the
// tiles of every level and the small images from the source in as few passes as it can, then
// writes the panorama's documents.
#pragma once

#include "tilemill/run.h"

// The level plan and its report, the images and the documents of one panorama.
// Returns false when the run must end at once (the message is printed).
bool make_panorama_outputs(TilerRun& run, PanoramaInput& pano, PanoramaJob& job);
