/*
 * Finds the scenes shown on a plane-map picture, works out where their spots, boxes and markers
 * are drawn, and writes changed locations back. Reading goes group by group through the project's
 * XML and compares pictures in one normalised form. The three writes share writeLocation, which
 * sets the attributes first and then rebuilds the flat scene lists from them. The geometry
 * functions are pure and touch no files.
 */
#include "orbisto/editors/map/locations.h"

#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/planemap.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/project/scenelists.h"
#include "orbisto/core/xml/xmlnodes.h"

namespace {

QString backslashed(QString path)
{
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return path;
}

QString withoutTrailingSeparator(QString path)
{
    while (path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

bool writeLocation(const QString& projectDir, const TMapSpot& spot, const QString& url, const QString& x,
                   const QString& y, int mode, QString* error)
{
    // The rebuild is skipped when the location could not be written. If the rebuild itself fails,
    // the result is false although the location has already been set.
    return setPlaneMapLocation(projectDir, withoutTrailingSeparator(spot.Name), spot.Group, url, x, y, mode, error) &&
           rebuildSceneLists(projectDir, error);
}

}  // namespace

QString normalisedPicMapUrl(const QString& url)
{
    // Lower case and backslashes come first because the removal looks for exactly that spelling:
    // "%FIRSTXML%/files/picmap/Plan.jpg" ends as "files\picmap\plan.jpg".
    return backslashed(url.toLower()).remove(QStringLiteral("%firstxml%\\"));
}

int locationCoordinate(const QString& value)
{
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    // " 12 " gives 12, while "12.5", an empty text and a number too large for int give 0.
    return ok ? v : 0;
}

bool mapSpotsOf(const QString& projectDir, const QString& picture, QList<TMapSpot>* spots, QString* error)
{
    spots->clear();
    const QString wanted = normalisedPicMapUrl(picture);
    QList<GroupItem> groups;
    if (!readGroupList(projectDir, &groups, error)) return false;
    for (const GroupItem& group : groups) {
        XmlDocument doc;
        if (!loadProjectDocument(projectDir, groupScenesRelPath(group.name), &doc, error)) return false;
        for (pugi::xml_node item : xmlChildren(xmlPath(doc.root(), {"Group", "Scenes"}), "sceneitem")) {
            const QString url = xmlAttr(item, "picmap_url");
            // Scenes without a picture are skipped before the comparison, so an empty picture
            // argument does not collect them.
            if (url.isEmpty() || normalisedPicMapUrl(url) != wanted) continue;
            const QString groupPath = QStringLiteral("scene\\%1\\").arg(group.name);
            spots->append(
                {groupPath, groupPath + xmlAttr(item, "name") + QLatin1Char('\\'),
                 QPoint(locationCoordinate(xmlAttr(item, "picmap_x")), locationCoordinate(xmlAttr(item, "picmap_y")))});
        }
    }
    return true;
}

QRect spotRect(QPoint point)
{
    // The point (100,50) gives left 95, top 45 and size 10 x 10.
    return QRect(point - QPoint(kSpotSize / 2, kSpotSize / 2), QSize(kSpotSize, kSpotSize));
}

QPoint spotCentre(const QRect& spot)
{
    // QRect::center() would give 99 for left 95 and width 10, because Qt's right edge is 104; this
    // sum gives 100 again, so a spot does not creep when it is read back.
    return QPoint(spot.left() + spot.width() / 2, spot.top() + spot.height() / 2);
}

QPoint thumbnailBoxPosition(int w, int h, QSize visible, const std::function<int(int)>& random)
{
    auto place = [&](int offset, int extent, int box) {
        // With extent 800, offset 100 and box 160 the range is 540, so the result is 100 to 639
        // and the box ends at 799 at most. The test keeps random from being called with zero or
        // less.
        if (extent - offset - box > 0) return offset + random(extent - offset - box);
        // A small canvas: anywhere the whole box still shows.
        return extent - box > 0 ? random(extent - box) : 0;
    };
    return QPoint(place(w, visible.width(), kThumbnailBoxSize.width()),
                  place(h, visible.height(), kThumbnailBoxSize.height()));
}

QPoint markerTopLeft(QPoint point)
{
    return point - QPoint(kMarkerSize / 2, kMarkerSize / 2);
}

QString markerLabel(const QString& x, const QString& y)
{
    return QStringLiteral("{%1,%2}").arg(x, y);
}

TMapSpot spotOfSelection(const QString& groupPath, const QString& itemPath, QPoint point)
{
    return {backslashed(groupPath), backslashed(itemPath) + QLatin1Char('\\'), point};
}

bool addMapLocation(const QString& projectDir, const TMapSpot& spot, const QString& picture, QString* error)
{
    // The picture path takes backslashes before pathToUrl turns it into the stored URL form.
    return writeLocation(projectDir, spot, pathToUrl(backslashed(picture)), QString::number(spot.point.x()),
                         QString::number(spot.point.y()), 0, error);
}

bool moveMapLocation(const QString& projectDir, const TMapSpot& spot, QString* error)
{
    // Mode 1 goes with an empty URL here because a move changes the coordinates and leaves the
    // picture as it is; adding and removing pass 0.
    return writeLocation(projectDir, spot, QString(), QString::number(spot.point.x()), QString::number(spot.point.y()),
                         1, error);
}

bool removeMapLocation(const QString& projectDir, const TMapSpot& spot, QString* error)
{
    return writeLocation(projectDir, spot, QString(), QString(), QString(), 0, error);
}
