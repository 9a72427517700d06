// Exporting one scene, 3D object or giga image as a stand-alone viewer folder <chosen>/<S>/: its
// tiles (or cube faces), the export document and its resources, the page, the viewer scripts and
// the small skin. Reentrant; the progress hook runs on the caller's thread before each file.
#pragma once

#include "orbisto/core/assembly/panoitem.h"
#include "orbisto/core/project/foldercopy.h"

#include <QString>
#include <QStringList>

struct ExportResult {
    QString folder;       // <chosen>/<S>/
    QStringList skipped;  // links and special files left out, one text each
};

// Parses the item argument of the command line: "G…/S…" (a scene), "object/S…" or
// "gigaimage/S…" (any letter case). False with error when it is none of these.
bool parsePanoItem(const QString& text, PanoItem* item, QString* error);

// Exports item of projectDir into <chosenFolder>/<S>/ (an existing folder is added to: files in
// its tiles or cube folder stay, the other files are replaced). The export document is assembled
// before anything is written, so an item whose document cannot be assembled leaves no folder.
// Missing optional sources (preview.jpg, pano.swf, …) are skipped. False with error naming the
// file at the first copy or write that failed.
bool exportItem(const QString& appDir, const QString& projectDir, const PanoItem& item, const QString& chosenFolder,
                const CopyProgressFn& progress, ExportResult* result, QString* error);
