// The placement page of the scene editor: the viewer document it opens with (the scene's cube, a
// centred crosshair, the view at the current angles, and for shapes an editable copy "ide" of the
// hotspot), the names it reads back from the page through ORB_GetValue, and how the answers update
// the rows of the group the clicked row belongs to. Not thread-safe.
#pragma once

#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/editors/scene/scenerows.h"

#include <QStringList>
#include <functional>

// What the page is opened with: the clicked row's kind, and for lens-flare rows and the angle and
// shape rows of hotspots the element's angles (and the hotspot's picture as a file and type). The
// shape rows also carry the hotspot's turn, scale and points, so that the copy on the page starts
// as the hotspot is and confirming an untouched page changes nothing.
struct TPlacementRequest {
    TORBValueType kind = vtNone;
    QString url;  // a file path
    QString ath;
    QString atv;
    QString hotspotType;  // as stored
    QString rx, ry, rz, scale;
    TPointList points;
};
TPlacementRequest placementRequest(const TSceneDocument& doc, const TPropertyNode& row);

// The viewer document <app>HtmlPageView/tmp.xml for the scene of doc.
XmlDocument placementDocument(const TSceneDocument& doc, const TPlacementRequest& request);
// Writes it to path (atomically). False with error when it could not be written.
bool writePlacementDocument(const QString& path, const TSceneDocument& doc, const TPlacementRequest& request,
                            QString* error);

// What the page answered; a failed call is an empty value.
struct TPlacementResult {
    QString ath, atv, fov;
    QString rx, ry, rz, scale;
    bool hasPoints = false;  // the shape kind: points is the new point list
    TPointList points;
};
// Reads the answers for kind through getValue (the page's ORB_GetValue).
TPlacementResult readPlacementResult(TORBValueType kind, const std::function<QString(const QString&)>& getValue);

// Updates every row next to row (in its group or element) whose kind is row's kind and whose value
// differs from its answer, marks it Changed and writes it with its flag; for the shape kind the
// hotspot's children become the new points. Saves once when anything changed, then pushes the
// changed element values into the small preview (bridge may be null). Returns the rows changed;
// ok is false (with error) when the save failed.
// Writes answers to the rows of `kind` under `parent` (a null or unchanged answer leaves the row
// alone) and saves once, also with no row changed when `saveAnyway`. When the save fails the rows
// get their old values back, *ok turns false and nothing is returned.
std::vector<TPropertyNode*> applyRowAnswers(TSceneDocument* doc, TPropertyNode* parent, TORBValueType kind,
                                            const std::function<const QString*(const QString& name)>& answerOf,
                                            bool saveAnyway, ScriptBridge* bridge, bool* ok, QString* error);

std::vector<TPropertyNode*> applyPlacement(TSceneDocument* doc, TPropertyNode* row, const TPlacementResult& result,
                                           ScriptBridge* bridge, bool* ok, QString* error);
