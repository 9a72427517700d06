// The small pictures the lists show, made with QImage from the full-size files: the item's
// ide_SmallPano.bmp, a scene's thumbnails (ThumbImage.jpg, ide_ThumbImage.bmp) and its up and
// down face thumbnails (ide_cube_u.bmp, ide_cube_d.bmp). JPEGs are decoded at a reduced size
// straight away, so a 100-megapixel source costs little memory. Reentrant.
#pragma once

#include <QString>

// File names in an item's folder.
inline constexpr char kSmallPanoFile[] = "ide_SmallPano.bmp";
inline constexpr char kThumbJpegFile[] = "ThumbImage.jpg";
inline constexpr char kThumbBmpFile[] = "ide_ThumbImage.bmp";
inline constexpr char kUpThumbFile[] = "ide_cube_u.bmp";
inline constexpr char kDownThumbFile[] = "ide_cube_d.bmp";

// source scaled to width (height in proportion, at least 1) and written as a BMP to target.
// False with error when source cannot be read or target not written.
bool makeSmallPicture(const QString& source, const QString& target, int width, QString* error);

// From cube/cube_<face>.jpg of sceneFolder: the bottom band of the face (full width, height
// width * 105 / 140) scaled to 140 x 105 as ThumbImage.jpg, and that scaled to 107 x 80 as
// ide_ThumbImage.bmp. True without doing anything when the face file is missing; false with error
// when it cannot be read or a thumbnail not written.
bool makeSceneThumbnails(const QString& sceneFolder, QChar face, QString* error);

enum class FaceThumbnails { Up, Down, Both };
// cube/cube_u.jpg and cube/cube_d.jpg scaled to size x size as ide_cube_u.bmp and ide_cube_d.bmp;
// a missing face is skipped. False with error when a face cannot be read or a thumbnail written.
bool makeFaceThumbnails(const QString& sceneFolder, FaceThumbnails which, QString* error, int size = 80);

// Everything above for a sphere panorama that cubeshift turns into the faces of sceneFolder, made
// from one reduced decode of source before the faces exist: ide_SmallPano.bmp smallWidth wide,
// the scene thumbnails of the front face and both face thumbnails, each looking as the one made
// from the face would. False with error when source cannot be read (the faces can still give the
// thumbnails) or a picture not written.
bool makeSpherePictures(const QString& source, const QString& sceneFolder, int smallWidth, QString* error);
