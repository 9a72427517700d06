// Adapters from the engine's progress hooks and the cutter's hooks to the tiler's progress line.
#pragma once

#include "engine/cutter/cutter.h"
#include "engine/progress.h"
#include "tilemill/console.h"

// Hooks that report into `line`; valid while `line` lives.
ProgressHooks progress_hooks_for(ProgressLine& line);
void attach_cut_hooks(CutJob& job, ProgressLine& line);
