// Multi-resolution processing of existing scenes ("层分处理"): the tiler cuts tile pyramids from
// a scene's six cube faces with tpl_multires.config, and its multires.xml replaces the scene's
// image (and gives it a preview when it has none). UI thread.
#pragma once

#include "orbisto/core/import/importjob.h"
#include "orbisto/core/xml/xmldocument.h"

#include <QStringList>

struct MultiresResult {
    QStringList done;       // the scenes whose scene.xml now shows tiles
    QStringList unchanged;  // skipped: tiles and inputs as at their last processing
    bool failed = false;    // a scene was left as it was, with a message
};

// Processes the scenes of group, in the order given. Unless force, a scene whose faces and
// configuration are unchanged since its last processing and whose tiles are all there is skipped
// ("未变化，跳过" + name). A scene whose old multires.xml cannot be removed is skipped; one whose
// tiler run fails keeps its scene.xml, and the next one goes on.
MultiresResult makeMultiresolution(const ImportContext& ctx, const QString& group, const QStringList& scenes,
                                   bool force = false);

// Step 4 and 5 on the documents: a copy of multires's first preview appended when scene has no
// preview, scene's first image removed and a copy of multires's first image appended. False with
// error when multires has no image.
bool mergeMultiresDocument(XmlDocument& scene, const XmlDocument& multires, QString* error);
