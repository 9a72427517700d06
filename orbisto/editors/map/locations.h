// Scenes' locations on plane-map pictures, as the "平面图" tab and the marker dialog use them: which
// scenes a picture shows and where, where a spot, its thumbnail box and the dialog's marker go, and
// the add, move and remove writes (each followed by the flat scene lists). Reads and writes the
// project's files; reentrant.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

// A spot is 10 x 10, its box 160 x 80 (the size of a scene's small picture); the marker 16 x 16.
inline constexpr int kSpotSize = 10;
inline constexpr QSize kThumbnailBoxSize{160, 80};
inline constexpr int kMarkerSize = 16;

// A scene marked on a picture: its group path "scene\<G>\" and item path "scene\<G>\<S>\" (relative
// to the project, trailing "\"), and its pixel position on the picture.
struct TMapSpot {
    QString Group;
    QString Name;
    QPoint point;
};

// picmap_url as the tab compares it: lower case, "\" separators, every "%firstxml%\" removed. A
// picture path of the list ("files/picmap/Plan.jpg") normalises to the same text as its URL.
QString normalisedPicMapUrl(const QString& url);
// A picmap_x or picmap_y value: a decimal integer (blanks around it allowed), anything else 0.
int locationCoordinate(const QString& value);

// The scenes of every group (group list order, sceneitems in document order) whose picmap_url
// names picture (a path relative to the project). False with error when the group list or a
// group's GroupScenes.xml cannot be read; spots holds what was read before.
bool mapSpotsOf(const QString& projectDir, const QString& picture, QList<TMapSpot>* spots, QString* error);

// The spot of a point: its rectangle centred on the point (so that the centre rule gives the point
// back), and the point a spot's rectangle stands for: left + width div 2, top + height div 2.
QRect spotRect(QPoint point);
QPoint spotCentre(const QRect& spot);

// Where a thumbnail box of a spot goes: left = w + random[0, width - w - 160), top likewise with
// h and 80, inside the visible canvas of size visible. random(n) answers an integer in [0, n).
// When the canvas is too small for that range the box still stays inside it where it fits,
// else at the canvas's edge (0).
QPoint thumbnailBoxPosition(int w, int h, QSize visible, const std::function<int(int)>& random);

// The marker dialog: the marker's top-left corner for a point and the label "{x,y}".
QPoint markerTopLeft(QPoint point);
QString markerLabel(const QString& x, const QString& y);

// Scene selection paths ("Scene/<G>/", "Scene/<G>/<S>") as a spot's Group and Name.
TMapSpot spotOfSelection(const QString& groupPath, const QString& itemPath, QPoint point);

// The writes, each followed by the rebuilt flat scene lists. Add: picture (path relative to the
// project) in URL form with x and y; move: x and y only; remove: the three attributes emptied.
// False with error when a document could not be read or written.
bool addMapLocation(const QString& projectDir, const TMapSpot& spot, const QString& picture, QString* error);
bool moveMapLocation(const QString& projectDir, const TMapSpot& spot, QString* error);
bool removeMapLocation(const QString& projectDir, const TMapSpot& spot, QString* error);
