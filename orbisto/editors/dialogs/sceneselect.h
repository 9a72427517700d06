// What the scene selection dialog lists: the group tree (scenes, and where offered 3D objects and
// giga images) and the items under a path prefix, with the paths it returns ("Scene/<G>/<S>",
// "Object/<S>", "GigaImage/<S>"). Reads the project's index files; reentrant.
#pragma once

#include "orbisto/core/project/layout.h"

#include <QList>
#include <QString>

// A row of the group tree. Name: the path prefix of the row ("Scene/", "Scene/<G>/", "Object/",
// "GigaImage/"); kind and group tell what its items are (a root "场景" has no group and no items).
struct TSceneGroupData {
    QString Name;
    QString Caption;
    TContentFlag kind = cfScene;
    QString group;
    QList<TSceneGroupData> children;
};

// A row of the item list. SmallImage: the full path of the item's ide_SmallPano.bmp, empty when
// the file is missing.
struct TSceneListData {
    QString Name;
    QString Title;
    QString SmallImage;
};

// The roots in order: "场景" with one child per group of the tour (in the order of the group
// list), then, unless scenesOnly, "3D物件" and "层分图像". False with error when the group list
// cannot be read.
bool sceneSelectTree(const QString& projectDir, bool scenesOnly, QList<TSceneGroupData>* roots, QString* error);

// The items of a row: a group's sceneitems in document order, or the project's objects or giga
// images in their order; none for the root "场景". False with error when the index file of the
// row cannot be read.
bool sceneSelectItems(const QString& projectDir, const TSceneGroupData& row, QList<TSceneListData>* items,
                      QString* error);
