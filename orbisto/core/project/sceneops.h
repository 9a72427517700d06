// A group's scenes and the start scenes, kept consistent across tour.xml, TourGroups.xml and
// GroupScenes.xml. Every document is loaded before anything changes: a broken one ends the call
// with false, error set and nothing written. Reentrant; one operation per project at a time.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct NewItem {
    QString name;    // the item's folder name <S>
    QString gpsLon;  // "%.8f" text or empty
    QString gpsLat;
};

// Writes DefaultGroup and DefaultScene on the tour.xml root and saves it.
bool setTourStartScene(const QString& projectDir, const QString& group, const QString& scene, QString* error);

// Writes Group/@DefaultScene of the group's GroupScenes.xml and the groupitem's defaultscene.
bool setGroupStartScene(const QString& projectDir, const QString& group, const QString& scene, QString* error);

// After an import: appends a sceneitem per scene (in order) with the start-scene bookkeeping for
// a scene that arrives in an empty group, sets the groupitem's scenecount, sorts, saves
// GroupScenes.xml and TourGroups.xml (tour.xml first when its start scene was set) and rebuilds
// the flat scene lists. groupStartScene is set when the group got its start scene.
bool recordImportedScenes(const QString& projectDir, const QString& group, const QList<NewItem>& scenes,
                          QString* groupStartScene, QString* error);

// Deletes the scene's folder, then its sceneitem, renumbers, moves the group's and the tour's
// start scenes off it, updates the groupitem and rebuilds the flat scene lists. When the folder
// cannot be removed nothing else changes. groupStartScene receives the group's new start scene.
bool DeleteFocusedScene(const QString& projectDir, const QString& group, const QString& scene, QString* groupStartScene,
                        QString* error);

// names = every scene of the group in its new display order: orders become 1..n in that order.
bool reorderScenes(const QString& projectDir, const QString& group, const QStringList& names, QString* error);
