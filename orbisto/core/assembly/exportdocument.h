// The export document <X>/pano.xml of one scene, 3D object or giga image, and the resource files
// it needs in <X>/res/. Assembly reads only: the caller copies the files and writes the document,
// so a document that cannot be assembled leaves nothing behind. Reentrant.
#pragma once

#include "orbisto/core/assembly/panoitem.h"

#include <QList>
#include <QString>

struct ResourceCopy {
    QString source;    // absolute path in the project (may be missing: then nothing is copied)
    QString fileName;  // name in <X>/res/, lower case
};

struct ExportDocument {
    XmlDocument doc;
    QList<ResourceCopy> resources;  // in the order they are copied; later names replace earlier ones
};

// Builds the export document of an item of kind from its loaded scene document. Plugin and
// hotspot URLs of the form %FIRSTXML%/… that name an existing project file are rewritten to
// res/<file name>; others stay. A scene with lens flares gets the first lensflareset of
// include/PublicResource.xml pointing to res/default_flares.jpg. False with error, out untouched,
// when an element to copy is missing, PublicResource.xml cannot be read or has no lensflareset,
// or kind is a panoramic video.
bool assembleExportDocument(const QString& projectDir, const XmlDocument& scene, TContentFlag kind, ExportDocument* out,
                            QString* error);
