// The project's resource file lists (pictures, plane maps, markers, hotspot images, sounds,
// videos, plugins, skin images), read from their fixed folders. Reentrant; reads the disk only.
#pragma once

#include <QString>
#include <QStringList>

enum class ResourceList { Pictures, PlaneMaps, MapMarkers, HotspotImages, Sounds, Videos, Plugins, SkinImages };

// Files of the list's folder (top level only) whose extension is one of the list's (any case),
// as paths relative to the project with "/" separators, sorted by name. Plugins: file names
// without extension, sorted, duplicates dropped. Empty when the folder does not exist.
QStringList listResourceFiles(const QString& projectDir, ResourceList list);
