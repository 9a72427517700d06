// The index files of a project (scene/TourGroups.xml, scene/<G>/GroupScenes.xml,
// object/Objects.xml, gigaimage/GigaImages.xml): loading with clear errors, their item records,
// lookups, appends and the numeric "order" invariant. Nodes belong to the document passed in.
#pragma once

#include "orbisto/core/project/layout.h"
#include "orbisto/core/xml/xmldocument.h"

#include <QList>
#include <QString>
#include <vector>

struct GroupItem {
    QString name;          // group folder <G>
    QString caption;       // display name
    QString defaultScene;  // start scene of the group, empty when none
    QString sceneCount;    // decimal text; empty until the first scene arrives
};

struct SceneItem {
    QString order, name, title, gpsLon, gpsLat, picmapUrl, picmapX, picmapY;
};

struct ContentItem {
    QString order, name, title, gpsLon, gpsLat;
};

// Loads relPath of the project (any letter case). False with error when it is missing or broken.
bool loadProjectDocument(const QString& projectDir, const QString& relPath, XmlDocument* doc, QString* error);
// "scene/<group>/GroupScenes.xml".
QString groupScenesRelPath(const QString& group);

// scene/TourGroups.xml: the Tour/Groups element; null with error when the document lacks it.
pugi::xml_node tourGroupsContainer(const XmlDocument& tourGroups, QString* error);
std::vector<pugi::xml_node> groupItemNodes(pugi::xml_node container);
// The groupitem whose name is group (letter case ignored); null when there is none.
pugi::xml_node findGroupItem(pugi::xml_node container, const QString& group);
GroupItem readGroupItem(pugi::xml_node groupItem);
// "read group list": the groupitem records of the project in document order.
bool readGroupList(const QString& projectDir, QList<GroupItem>* groups, QString* error);

// GroupScenes.xml: Group/Scenes, created when missing.
pugi::xml_node groupScenesContainer(XmlDocument& groupScenes);
// The sceneitem elements of Group/Scenes sorted by numeric order (the document is not changed).
std::vector<pugi::xml_node> GetTourSceneNodeListFromXML(const XmlDocument& groupScenes);
pugi::xml_node findSceneItem(const XmlDocument& groupScenes, const QString& scene);
SceneItem readSceneItem(pugi::xml_node sceneItem);
// "append scene item": order = count + 1, then name, title, gps_lon, gps_lat and empty picmap_*.
pugi::xml_node appendSceneItem(XmlDocument& groupScenes, const QString& name, const QString& gpsLon,
                               const QString& gpsLat);
// The scene records of a group, sorted by order. False with error when GroupScenes.xml is missing
// or broken.
bool readGroupScenes(const QString& projectDir, const QString& group, QList<SceneItem>* scenes, QString* error);

// object/Objects.xml and gigaimage/GigaImages.xml (kinds cf3DObject and cfGigaImage only).
const char* contentIndexRelPath(TContentFlag kind);
// The objects / gigaimages container, found anywhere below the document element or appended.
pugi::xml_node contentContainer(XmlDocument& index, TContentFlag kind);
// The objectitem / gigaitem elements anywhere in the document, sorted by numeric order.
std::vector<pugi::xml_node> contentItemNodes(const XmlDocument& index, TContentFlag kind);
ContentItem readContentItem(pugi::xml_node item);
// "append content item": order = count + 1, name, empty title, gps_lon, gps_lat.
pugi::xml_node appendContentItem(XmlDocument& index, TContentFlag kind, const QString& name, const QString& gpsLon,
                                 const QString& gpsLat);
bool readContentItems(const QString& projectDir, TContentFlag kind, QList<ContentItem>* items, QString* error);

// The numeric "order" of an item; 0 when it is not an integer.
int itemOrder(pugi::xml_node item);
// Stable sort by numeric order, smaller first (equal orders keep their document order).
void sortByOrder(std::vector<pugi::xml_node>& items);
// Moves the children of container named itemName into numeric order; other children stay first.
void sortChildrenByOrder(pugi::xml_node container, std::string_view itemName);
// order = 1, 2, 3, … in the order given.
void renumber(const std::vector<pugi::xml_node>& items);
