// Texts the shell shows: sizes, the scene count of a project, the idle status text and the
// progress text of unpacking the project template. Pure functions.
#pragma once

#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/templatearchive.h"
#include "orbisto/core/shell/appstate.h"

#include <QList>
#include <QString>

// The size text: "512 Byte", "1.5 KB", "2 MB", "1 GB", "2.25 GB" (two decimals at most, shortest form).
QString sizeText(qint64 bytes);

// value with two decimals and thousands separators: "1,234.50".
QString groupedNumberText(double value);
// A file's size in the workspace tree: "%n KB" of bytes / 1024.
QString kilobyteText(qint64 bytes);
// A project's size on its page: "%n MB" of bytes / 1024².
QString megabyteText(qint64 bytes);

// "5 = 大堂 x 3 + 客房 x 2": the total of the groups' scenecount values (a missing or invalid
// value counts 0), then the groups that have scenes as caption x count.
QString sceneCountText(const QList<GroupItem>& groups);

// The status text while nothing runs: open group, "@", open project path.
QString idleStatusText(const AppState& state);

// "archive: 1.5 MB of 3 MB, file: 20 KB of 40 KB skin/buttons.png".
QString unpackProgressText(const UnpackProgress& p);

// Whole percent of done in total; 0 when total is 0.
int percentOf(qint64 done, qint64 total);
