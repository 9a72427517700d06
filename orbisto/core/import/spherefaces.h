// The cube faces cubeshift makes from a sphere panorama, rendered small from a copy of the
// panorama in memory, so that a scene's face thumbnails need not wait for the faces on disk.
// Pure functions, reentrant.
#pragma once

#include <QImage>
#include <QSize>

enum class SphereFace { Front, Up, Down };

// The face of the panorama of fullSize (width x height in pixels) seen through panorama, that
// panorama or a copy of it reduced to any size, as a size x size picture. The faces follow the
// tool's convention: longitude 0 in the middle column, up's top row toward the back, down's toward
// the front. A panorama whose height is not half its width (rounded as the tool does) sits centred
// on the sphere with black above and below it. Bilinear: render larger than needed and shrink.
QImage renderSphereFace(const QImage& panorama, QSize fullSize, SphereFace face, int size);
