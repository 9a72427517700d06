// The tour check: looks at a project folder, or a published copy of it, as a static web server on
// a case-sensitive file system and a phone will see it, and lists what would break (missing or
// miswritten files, pyramids cut short, dead scene links, undefined actions, pictures too large
// for a phone) and what is missing for a good tour. Reads the disk only; reentrant.
#pragma once

#include "orbisto/core/check/finding.h"

#include <QString>

// Largest side of a picture a phone draws as one texture, and what the start scene may load
// before its first view.
inline constexpr int kPhoneTextureLimit = 4096;
inline constexpr qint64 kStartSceneBudget = 20LL * 1024 * 1024;

// Checks folder (it holds tour.xml). A folder without tour.xml gives one error.
CheckReport checkTour(const QString& folder);
