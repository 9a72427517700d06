// Scenes from dropped files: sphere panoramas converted to six cube faces by cubeshift, or the six
// faces of a cube set copied and joined by cubeunwrap into the picture the list shows. Each scene
// gets its folder, thumbnails, scene.xml and index entry before the next one starts. UI thread.
#pragma once

#include "orbisto/core/import/importjob.h"
#include "orbisto/core/project/sceneops.h"

#include <QList>
#include <QString>
#include <QStringList>

struct SceneImportResult {
    QList<NewItem> scenes;    // the scenes recorded, in order
    QString groupStartScene;  // the group's start scene when the import gave it one
    bool failed = false;      // an item ended with a message; the files after it were not imported
};

// Exactly the six files front.jpg, back.jpg, left.jpg, right.jpg, up.jpg and down.jpg (file
// names compared with case), each once.
bool isCubeSet(const QStringList& files);

// Imports a drop on the scene list into group: a cube set as one scene (AddSceneFromCube),
// otherwise every ".jpg"/".jpeg" file as a sphere panorama, in order; other files are skipped.
// A file whose conversion fails ends the import with a message; its folder is removed.
SceneImportResult AddSceneFromStrList(const ImportContext& ctx, const QString& group, const QStringList& files);

// The six faces of a cube set as one scene of group. Nothing is imported when cubeunwrap fails.
SceneImportResult AddSceneFromCube(const ImportContext& ctx, const QString& group, const QStringList& files);
