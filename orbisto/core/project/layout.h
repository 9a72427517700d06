// Names of the files and folders of a project and of the application folder. Paths are relative,
// separated by "/", spelled as they are created; lookups go through resolveProjectPath.
#pragma once

// Content kinds of the workspace and scene lists (values as stored by the application state).
enum TContentFlag { cfScene = 0, cf3DObject = 1, cfGigaImage = 2, cfPanoVideo = 3 };

namespace layout {

// Project folder.
inline constexpr char kTourXml[] = "tour.xml";
inline constexpr char kProjectXml[] = "project.xml";
inline constexpr char kSceneFolder[] = "scene";
inline constexpr char kTourGroupsXml[] = "scene/TourGroups.xml";
inline constexpr char kGroupScenesXml[] = "GroupScenes.xml";
inline constexpr char kSceneDocument[] = "scene.xml";
inline constexpr char kSceneListXml[] = "scene/SceneList.xml";
inline constexpr char kSceneListSceneJson[] = "scene/SceneList_Scene.json";
inline constexpr char kSceneListGpsJson[] = "scene/SceneList_Gps.json";
inline constexpr char kPicMapXml[] = "include/picmap.xml";
inline constexpr char kPublicResourceXml[] = "include/PublicResource.xml";
inline constexpr char kSkinXml[] = "skin/skin.xml";
inline constexpr char kObjectFolder[] = "object";
inline constexpr char kObjectsXml[] = "object/Objects.xml";
inline constexpr char kGigaImageFolder[] = "gigaimage";
inline constexpr char kGigaImagesXml[] = "gigaimage/GigaImages.xml";
inline constexpr char kPanoVideoFolder[] = "panovideo";
inline constexpr char kPicMapFolder[] = "files/picmap";
inline constexpr char kPicMapThumbFolder[] = "files/picmap/thumb";

// Application folder.
inline constexpr char kWorkspaceFolder[] = "Projects";
inline constexpr char kProjectArchive[] = "Command/PrjFiles.orb";
inline constexpr char kTourGroupsTemplate[] = "Command/xml/tpl_tourgroups.xml";
inline constexpr char kGroupScenesTemplate[] = "Command/xml/tpl_groupscenes.xml";
inline constexpr char kSceneTemplate[] = "Command/xml/tpl_scene.xml";

}  // namespace layout
