// The adapter from the engine's progress hooks to the tiler's progress line.
#pragma once

#include "engine/progress.h"
#include "tilemill/console.h"

// Hooks that report into `line`; valid while `line` lives.
ProgressHooks progress_hooks_for(ProgressLine& line);
