// Plane maps: the index include/picmap.xml, the thumbnails files/picmap/thumb/<file>, and a scene's
// location on a plane-map picture (scene.xml's location and the group's sceneitem). Reentrant.
#pragma once

#include <QString>
#include <QStringList>

// Writes include/picmap.xml fresh: one picmap element per picture (paths relative to the project,
// in list order) with name picmap<i>, pic and thumb in URL form. False with error on a failed write.
bool rebuildPicMapIndex(const QString& projectDir, const QStringList& pictures, QString* error);
// The same for the pictures now in files/picmap/.
bool rebuildPicMapIndex(const QString& projectDir, QString* error);

// files/picmap/thumb/<file name of picture>: the whole picture scaled to 140 x 105 (aspect not
// kept), JPEG whatever the name says. False with error when it cannot be read or written.
bool makePicMapThumbnail(const QString& projectDir, const QString& picture, QString* error);

// Sets the location of the item at itemPath ("scene/<G>/<S>", relative to the project) and of the
// sceneitem in groupPath ("scene/<G>/") whose name is the item's folder name: picmap_url only in
// mode 0, picmap_x and picmap_y in every mode. Both documents are loaded before either is saved.
bool setPlaneMapLocation(const QString& projectDir, const QString& itemPath, const QString& groupPath,
                         const QString& url, const QString& x, const QString& y, int mode, QString* error);
