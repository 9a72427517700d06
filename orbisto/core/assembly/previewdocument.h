// The preview document <prj>pano.xml of one scene, 3D object or giga image, shown by scene.html:
// its elements in their fixed order, the load-state protocol, and the item's URLs made relative
// to the project folder. Reentrant; one writer of a project's pano.xml at a time.
#pragma once

#include "orbisto/core/assembly/panoitem.h"

#include <QString>
#include <optional>

// The view direction the preview opens with; a value given is written as it is.
struct LookAt {
    std::optional<QString> hlookat, vlookat;
};

// Builds the preview document of item from its loaded scene document. itemFolder is the item's
// folder relative to the project as URLs spell it ("object/S…"). False with error, out untouched,
// when an element that must be copied is missing. A panoramic video has no preview document:
// false with an empty error.
bool assemblePreviewDocument(const XmlDocument& scene, TContentFlag kind, const QString& itemFolder, const LookAt& look,
                             XmlDocument* out, QString* error);

// Loads the item's scene document, assembles its preview and writes <prj>pano.xml (UTF-8, no
// byte-order mark, atomically). False with error, and pano.xml as it was, when the document
// cannot be loaded or assembled or the write failed. A panoramic video writes nothing and
// succeeds.
bool writePreviewDocument(const QString& projectDir, const PanoItem& item, const LookAt& look, QString* error);
