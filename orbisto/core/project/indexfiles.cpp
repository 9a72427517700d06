/*
 * Reads and edits the XML lists of groups, scenes, objects and giga images. Loading goes through
 * loadProjectDocument; lookups then return pugi nodes, which are light handles into that document,
 * so writing through them changes it and they are valid only while it lives. The read functions
 * turn nodes into plain string records that no longer depend on the document. Nothing here saves:
 * after an append, sort or renumbering the caller must save the document.
 */
#include "orbisto/core/project/indexfiles.h"

#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <algorithm>

namespace {

// The kind is not checked: everything except cfGigaImage gets the object names, here and in
// itemName.
const char* containerName(TContentFlag kind)
{
    return kind == cfGigaImage ? "gigaimages" : "objects";
}

const char* itemName(TContentFlag kind)
{
    return kind == cfGigaImage ? "gigaitem" : "objectitem";
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool loadProjectDocument(const QString& projectDir, const QString& relPath, XmlDocument* doc, QString* error)
{
    const QString path = resolveProjectPath(projectDir, relPath);
    // An empty result means the path was refused; stopping here lets the message name relPath, as
    // there is no resolved path to show.
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("\"%1\" is not a path inside the project").arg(relPath);
        return false;
    }
    return doc->load(path, error);
}

QString groupScenesRelPath(const QString& group)
{
    return QStringLiteral("%1/%2/%3")
        .arg(QLatin1String(layout::kSceneFolder), group, QLatin1String(layout::kGroupScenesXml));
}

pugi::xml_node tourGroupsContainer(const XmlDocument& tourGroups, QString* error)
{
    pugi::xml_node groups = xmlPath(tourGroups.root(), {"Tour", "Groups"});
    if (!groups && error)
        *error = QStringLiteral("\"%1\" is damaged: it has no Tour/Groups element").arg(tourGroups.path());
    return groups;
}

std::vector<pugi::xml_node> groupItemNodes(pugi::xml_node container)
{
    return xmlChildren(container, "groupitem");
}

pugi::xml_node findGroupItem(pugi::xml_node container, const QString& group)
{
    // With duplicate names the first item in document order wins.
    for (pugi::xml_node item : groupItemNodes(container))
        if (sameName(xmlAttr(item, "name"), group)) return item;
    return {};
}

GroupItem readGroupItem(pugi::xml_node groupItem)
{
    // The values are matched to the fields of GroupItem by position. All are strings, so
    // reordering the struct would mix them up without a compile error.
    return {xmlAttr(groupItem, "name"), xmlAttr(groupItem, "caption"), xmlAttr(groupItem, "defaultscene"),
            xmlAttr(groupItem, "scenecount")};
}

bool readGroupList(const QString& projectDir, QList<GroupItem>* groups, QString* error)
{
    XmlDocument doc;
    if (!loadProjectDocument(projectDir, QString::fromLatin1(layout::kTourGroupsXml), &doc, error)) return false;
    pugi::xml_node container = tourGroupsContainer(doc, error);
    if (!container) return false;
    // Cleared only after loading has succeeded, so a failure leaves the caller's list as it was.
    groups->clear();
    for (pugi::xml_node item : groupItemNodes(container)) groups->append(readGroupItem(item));
    return true;
}

pugi::xml_node groupScenesContainer(XmlDocument& groupScenes)
{
    // This can add elements to the document, which is why the lookups that take a const document
    // use xmlPath instead.
    return xmlChildOrAppend(xmlChildOrAppend(groupScenes.root(), "Group"), "Scenes");
}

std::vector<pugi::xml_node> GetTourSceneNodeListFromXML(const XmlDocument& groupScenes)
{
    std::vector<pugi::xml_node> items = xmlChildren(xmlPath(groupScenes.root(), {"Group", "Scenes"}), "sceneitem");
    sortByOrder(items);
    return items;
}

pugi::xml_node findSceneItem(const XmlDocument& groupScenes, const QString& scene)
{
    for (pugi::xml_node item : xmlChildren(xmlPath(groupScenes.root(), {"Group", "Scenes"}), "sceneitem"))
        if (sameName(xmlAttr(item, "name"), scene)) return item;
    return {};
}

SceneItem readSceneItem(pugi::xml_node n)
{
    // Positional as in readGroupItem: the sequence must match the field order of SceneItem.
    return {xmlAttr(n, "order"),   xmlAttr(n, "name"),       xmlAttr(n, "title"),    xmlAttr(n, "gps_lon"),
            xmlAttr(n, "gps_lat"), xmlAttr(n, "picmap_url"), xmlAttr(n, "picmap_x"), xmlAttr(n, "picmap_y")};
}

pugi::xml_node appendSceneItem(XmlDocument& groupScenes, const QString& name, const QString& gpsLon,
                               const QString& gpsLat)
{
    pugi::xml_node scenes = groupScenesContainer(groupScenes);
    // Counted before the new element is added. The result follows the last item only while the
    // orders run 1 to n: items 1, 2, 3 give 4, but 1, 2, 5 also give 4, which sorts before 5. Use
    // renumber to close gaps.
    const qsizetype count = xmlChildren(scenes, "sceneitem").size();
    pugi::xml_node item = scenes.append_child("sceneitem");
    xmlSetAttr(item, "order", QString::number(count + 1));
    xmlSetAttr(item, "name", name);
    xmlSetAttr(item, "title", QString());
    xmlSetAttr(item, "gps_lon", gpsLon);
    xmlSetAttr(item, "gps_lat", gpsLat);
    xmlSetAttr(item, "picmap_url", QString());
    xmlSetAttr(item, "picmap_x", QString());
    xmlSetAttr(item, "picmap_y", QString());
    return item;
}

bool readGroupScenes(const QString& projectDir, const QString& group, QList<SceneItem>* scenes, QString* error)
{
    XmlDocument doc;
    if (!loadProjectDocument(projectDir, groupScenesRelPath(group), &doc, error)) return false;
    scenes->clear();
    for (pugi::xml_node item : GetTourSceneNodeListFromXML(doc)) scenes->append(readSceneItem(item));
    return true;
}

const char* contentIndexRelPath(TContentFlag kind)
{
    return kind == cfGigaImage ? layout::kGigaImagesXml : layout::kObjectsXml;
}

pugi::xml_node contentContainer(XmlDocument& index, TContentFlag kind)
{
    // An existing container is used wherever it sits; a new one goes directly below the document
    // element.
    pugi::xml_node c = xmlFind(index.root(), containerName(kind));
    return c ? c : index.root().append_child(containerName(kind));
}

std::vector<pugi::xml_node> contentItemNodes(const XmlDocument& index, TContentFlag kind)
{
    // Searches the whole document rather than the container, so items placed elsewhere are listed
    // too.
    std::vector<pugi::xml_node> items = xmlFindAll(index.root(), itemName(kind));
    sortByOrder(items);
    return items;
}

ContentItem readContentItem(pugi::xml_node n)
{
    return {xmlAttr(n, "order"), xmlAttr(n, "name"), xmlAttr(n, "title"), xmlAttr(n, "gps_lon"), xmlAttr(n, "gps_lat")};
}

pugi::xml_node appendContentItem(XmlDocument& index, TContentFlag kind, const QString& name, const QString& gpsLon,
                                 const QString& gpsLat)
{
    // Counts over the whole document, matching contentItemNodes, so items outside the container
    // also raise the new order.
    const qsizetype count = xmlFindAll(index.root(), itemName(kind)).size();
    pugi::xml_node item = contentContainer(index, kind).append_child(itemName(kind));
    xmlSetAttr(item, "order", QString::number(count + 1));
    xmlSetAttr(item, "name", name);
    xmlSetAttr(item, "title", QString());
    xmlSetAttr(item, "gps_lon", gpsLon);
    xmlSetAttr(item, "gps_lat", gpsLat);
    return item;
}

bool readContentItems(const QString& projectDir, TContentFlag kind, QList<ContentItem>* items, QString* error)
{
    XmlDocument doc;
    if (!loadProjectDocument(projectDir, QString::fromLatin1(contentIndexRelPath(kind)), &doc, error)) return false;
    items->clear();
    for (pugi::xml_node item : contentItemNodes(doc, kind)) items->append(readContentItem(item));
    return true;
}

int itemOrder(pugi::xml_node item)
{
    bool ok = false;
    // " 7 " gives 7, while an empty text or "2.5" gives 0 and so sorts ahead of an item numbered
    // 1. Comparing numbers rather than text puts 10 after 9.
    const int order = xmlAttr(item, "order").trimmed().toInt(&ok);
    return ok ? order : 0;
}

void sortByOrder(std::vector<pugi::xml_node>& items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](pugi::xml_node a, pugi::xml_node b) { return itemOrder(a) < itemOrder(b); });
}

void sortChildrenByOrder(pugi::xml_node container, std::string_view itemName)
{
    std::vector<pugi::xml_node> items = xmlChildren(container, itemName);
    sortByOrder(items);
    // append_move puts each node at the end, so moving them in ascending order leaves them sorted
    // there. Children note, item 3, item 1 become item 3, note, item 1 only if moved singly; after
    // the full loop they read note, item 1, item 3.
    for (pugi::xml_node item : items) container.append_move(item);
}

void renumber(const std::vector<pugi::xml_node>& items)
{
    int order = 0;
    // Numbers follow positions in the vector and old values are ignored, so sort first to keep the
    // present sequence: sorted orders 0, 4, 4 become 1, 2, 3.
    for (pugi::xml_node item : items) xmlSetAttr(item, "order", QString::number(++order));
}
