// The flat scene lists the page scripts read: scene/SceneList.xml, scene/SceneList_Scene.json and
// scene/SceneList_Gps.json, made fresh from the group index files. Reentrant.
#pragma once

#include <QByteArray>
#include <QString>

// Rewrites the three lists: groups in TourGroups.xml order (a group without GroupScenes.xml is
// skipped), scenes in document order. False with error, and none of the three written, when
// TourGroups.xml or a GroupScenes.xml is broken; false with error when a write failed.
bool rebuildSceneLists(const QString& projectDir, QString* error);
