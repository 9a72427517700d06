// 3D objects and giga images from dropped photos, tiled by the tiler with a configuration made
// from tpl_Object.config or tpl_GigaImage.config; each item gets its folder, small picture,
// scene.xml and index entry. UI thread.
#pragma once

#include "orbisto/core/import/importjob.h"
#include "orbisto/core/project/layout.h"
#include "orbisto/core/project/sceneops.h"

#include <QList>
#include <QStringList>

struct ContentImportResult {
    QList<NewItem> items;  // the items recorded, in order
    bool failed = false;   // an item ended with a message; later files were not imported
};

// Every ".jpg"/".jpeg" file of the drop, in order, as the frames of one 3D object.
ContentImportResult importObject(const ImportContext& ctx, const QStringList& files);
// One giga image per ".jpg"/".jpeg" file of the drop, in order.
ContentImportResult importGigaImages(const ImportContext& ctx, const QStringList& files);
// By content kind: cf3DObject or cfGigaImage (other kinds import nothing).
ContentImportResult importContent(const ImportContext& ctx, TContentFlag kind, const QStringList& files);
