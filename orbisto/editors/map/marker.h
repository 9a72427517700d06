// The marker dialog's side of the scene editor: what a plane-map X or Y row opens the dialog with
// (the scene's picture as a file, its picmap_x and picmap_y) and how the confirmed point updates
// both rows, the scene document, its sceneitem and the flat scene lists. Not thread-safe.
#pragma once

#include "orbisto/editors/scene/scenedocument.h"

#include <QString>
#include <vector>

class TPropertyNode;

struct TMarkerRequest {
    QString picture;  // full path; empty when the scene has no plane-map picture
    QString x, y;     // "0" for empty values
};
TMarkerRequest markerRequest(const TSceneDocument& doc);

// Sets the picmap_x and picmap_y rows next to row to x and y, writes those that differ and saves
// once. Returns the rows changed; ok is false (with error) when the save failed, and the rows then
// keep their values.
std::vector<TPropertyNode*> applyMarker(TSceneDocument* doc, TPropertyNode* row, const QString& x, const QString& y,
                                        bool* ok, QString* error);
