// Item preparation, the first step of every import: the photo's EXIF values, a new item folder
// S<stamp> and its small picture ide_SmallPano.bmp. Reentrant.
#pragma once

#include "orbisto/core/import/photoexif.h"
#include "orbisto/core/project/scenetemplate.h"

#include <QString>

struct PreparedItem {
    QString name;    // the folder name S<stamp>
    QString folder;  // the folder, absolute, with a trailing "/"
    PhotoExif exif;
};

// The width of ide_SmallPano.bmp.
inline constexpr int kSmallPanoWidth = 160;

// Reads source's EXIF values, makes parentDir/S<stamp>/ (parentDir is made when missing) and in
// it the small picture of source, smallWidth wide. False with error when the folder cannot be
// made; a source that cannot be read only leaves the folder without its small picture.
bool prepareItem(const QString& source, const QString& parentDir, int smallWidth, PreparedItem* item, QString* error);

// The values of a scene document made for item now (#PANOTIME# = the current time).
SceneTemplateValues sceneValues(const PreparedItem& item);
