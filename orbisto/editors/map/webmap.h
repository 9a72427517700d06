// The web map's side of the scene editor: the page a GPS row opens (HtmlPageView/WebMap.html with
// the tour's map key and provider, the scene's longitude and latitude and the tile source
// setting), and how the position the user picked there updates both GPS rows, the scene document,
// its sceneitem and the flat scene lists. Not thread-safe.
#pragma once

#include "orbisto/editors/scene/scenedocument.h"

#include <QString>
#include <QUrl>
#include <vector>

class TPropertyNode;

struct TWebMapRequest {
    QString lon, lat;  // "0" for empty values
    QString key;       // the tour's WebMapKey
    QString provider;  // the tour's xWebMap
};
TWebMapRequest webMapRequest(const TSceneDocument& doc);

// <appDir>HtmlPageView/WebMap.html?key=...&&lon=...&&lat=...&&provider=...[&&tiles=...], each value
// percent-encoded; tiles is the tile URL template setting (left out when empty).
QUrl webMapPageUrl(const QString& appDir, const TWebMapRequest& request, const QString& tiles);

// Sets the gps_lon and gps_lat rows next to row to what the page answered, writes those that
// differ and saves once. Answers that are not both coordinates (a page that did not answer, a
// longitude outside ±180 or a latitude outside ±90) change nothing. Returns the rows changed; ok is
// false (with error) when the save failed, and the rows then keep their values.
std::vector<TPropertyNode*> applyWebMap(TSceneDocument* doc, TPropertyNode* row, const QString& lng,
                                        const QString& lat, bool* ok, QString* error);
