// The picture files an image element of a viewer document names: every tile of every level of a
// multi-resolution pyramid, the six faces or the one picture of a plain image. Pure: URLs come back
// as written in the document, still relative to it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <pugixml.hpp>

struct ImageLevel {
    int width = 0, height = 0;  // 0 for a plain picture (its size is the file's own)
    int tileSize = 0;           // 0 for a plain picture
    int number = 1;             // the %l of its tiles: 1 for the smallest level
    // Tile URL patterns by side letter ("l", "f", ...; "" for a sphere, cylinder or flat picture).
    QList<QPair<QString, QString>> patterns;
    bool tiled() const { return width > 0 && tileSize > 0; }
};

// The levels of image, largest first; plain pictures give one level that is not tiled. Levels
// without a picture are left out.
QList<ImageLevel> imageLevels(pugi::xml_node image);
// True when image is a multi-resolution pyramid (multires="true" or levels with tile sizes).
bool isTiledImage(pugi::xml_node image);
// Every file URL of the level for the frame (1 unless the pattern holds %f), row by row.
QStringList levelFiles(const ImageLevel& level, int baseIndex, int frame = 1);
// True when some pattern of the level holds a frame placeholder %f.
bool levelHasFrames(const ImageLevel& level);
// The viewer's tile URL expansion: %s side, %l level, %f frame, %v %y %r row, %h %x %u %c column
// (counted from baseIndex); each "0" between "%" and the letter adds one digit of zero padding.
// Anything else after "%" stays as written.
QString expandTileUrl(const QString& pattern, const QString& side, int level, int frame, int col, int row,
                      int baseIndex);
