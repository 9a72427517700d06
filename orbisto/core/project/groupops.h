// Scene groups as a whole: caption change, deletion, and dropping groups whose GroupScenes.xml
// is gone. Documents are loaded before anything changes; false with error on failure. Reentrant.
#pragma once

#include "orbisto/core/project/indexfiles.h"

#include <QList>
#include <QString>

// Sets the caption of the group's groupitem and saves scene/TourGroups.xml; the folder keeps its name.
bool renameGroup(const QString& projectDir, const QString& group, const QString& caption, QString* error);

// Deletes scene/<G>/; on success removes its groupitem, empties the tour's DefaultGroup and
// DefaultScene when they pointed into it, and rebuilds the flat scene lists.
bool deleteGroup(const QString& projectDir, const QString& group, QString* error);

// The groups whose GroupScenes.xml exists, in order; groupitems without one are removed from
// scene/TourGroups.xml, which is then saved (only when something was removed).
bool pruneMissingGroups(const QString& projectDir, QList<GroupItem>* groups, QString* error);
