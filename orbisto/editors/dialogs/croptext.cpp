/*
 * Converts between a dragged pair of corners and the crop text. The text drops the drag's
 * direction: corners (30, 40) and (10, 20) give "10|20|20|20", which parses back as (10, 20) and
 * (30, 40).
 */
#include "orbisto/editors/dialogs/croptext.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>

QString cropText(const CropCorners& c)
{
    // 64-bit differences: the number fields take any int, so a width can exceed int.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(std::min(c.X1, c.X2))
        .arg(std::min(c.Y1, c.Y2))
        .arg(std::abs(qint64(c.X1) - c.X2))
        .arg(std::abs(qint64(c.Y1) - c.Y2));
}

bool parseCropText(const QString& text, CropCorners* corners, QString* error)
{
    const QStringList parts = text.split(QLatin1Char('|'));
    int v[4] = {};
    bool ok = parts.size() == 4;
    for (int i = 0; ok && i < 4; ++i) v[i] = parts[i].trimmed().toInt(&ok);
    // Added in 64 bits and compared with the int cast below, so "2147483647|0|1|0" is refused
    // instead of wrapping round.
    const qint64 x2 = qint64(v[0]) + v[2], y2 = qint64(v[1]) + v[3];
    if (!ok || x2 != int(x2) || y2 != int(y2)) {
        if (error) *error = QStringLiteral("\"%1\" is not a crop text of the form x|y|width|height").arg(text);
        return false;
    }
    *corners = CropCorners{v[0], v[1], int(x2), int(y2)};
    return true;
}

CropCorners wholePicture(const QSize& picture)
{
    return CropCorners{0, 0, picture.width(), picture.height()};
}
