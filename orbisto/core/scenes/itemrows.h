// The records behind the rows of the scene list and the content list: an item's name, title and
// the small pictures of its folder, and opening an item's scene document with the element lists
// the scene editor works on. Reentrant; reads the disk.
#pragma once

#include "orbisto/core/project/layout.h"
#include "orbisto/core/xml/xmldocument.h"

#include <QImage>
#include <QString>
#include <vector>

struct TSceneData {
    TContentFlag SceneType = cfScene;
    QString Name;  // the scene folder <S>
    QString Title;
    QImage SmallImage;      // ide_SmallPano.bmp
    QImage UpImage;         // ide_cube_u.bmp
    QImage DownImage;       // ide_cube_d.bmp
    QImage ThumbImage;      // ide_ThumbImage.bmp
    QImage PreviewImage;    // not loaded by the list
    bool Multires = false;  // the folder holds multires.xml
};

struct TContentData {
    TContentFlag SceneType = cf3DObject;
    QString Name;
    QString Title;
    QImage SmallImage;  // ide_SmallPano.bmp
};

// The pictures of a scene folder (with "/" or without) and whether it has multi-resolution tiles.
// A picture that is missing or cannot be read stays null.
void loadScenePictures(const QString& sceneFolder, TSceneData* data);
// The small picture of an object or giga image folder.
void loadContentPicture(const QString& itemFolder, TContentData* data);
