/*
 * Flattens the group index files into one XML list and two JSON lists of scenes. collect walks the
 * groups and hands each sceneitem to addScene, which appends it to all three lists in memory, so
 * they hold the same scenes in the same order. rebuildSceneLists writes only after the whole walk
 * has succeeded. It reads the index files from disk, so callers must save their changes to them
 * first.
 */
#include "orbisto/core/project/scenelists.h"

#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/atomicfile.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QFileInfo>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& s)
{
    return s.toStdString();
}

// UTF-8 with a byte-order mark, one compact line, CR LF; non-ASCII written as it is.
QByteArray jsonListBytes(const Json& list)
{
    // The replace handler turns invalid UTF-8 into the replacement character; the default handler
    // would throw an exception.
    const std::string text = list.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray("\xEF\xBB\xBF") + QByteArray::fromStdString(text) + QByteArray("\r\n");
}

// The JSON type keeps keys in insertion order, so the fields appear in the files in the order
// addScene lists them.
struct Lists {
    XmlDocument xml = XmlDocument::create("spheon");
    Json scenes = Json::array();
    Json gps = Json::array();
};

void addScene(Lists& lists, const QString& group, const SceneItem& s)
{
    pugi::xml_node e = lists.xml.root().append_child("scenelist");
    const std::pair<const char*, QString> attributes[] = {
        {"group", group},        {"name", s.name},        {"title", s.title},
        {"gps_lon", s.gpsLon},   {"gps_lat", s.gpsLat},   {"picmap_url", s.picmapUrl},
        {"picmap_x", s.picmapX}, {"picmap_y", s.picmapY},
    };
    for (const auto& [name, value] : attributes) xmlSetAttr(e, name, value);
    // A braced list made up of string-keyed pairs becomes a JSON object, so each push adds one
    // object to the array.
    lists.scenes.push_back({{"group", utf8(group)}, {"name", utf8(s.name)}, {"title", utf8(s.title)}});
    lists.gps.push_back({{"group", utf8(group)},
                         {"name", utf8(s.name)},
                         {"title", utf8(s.title)},
                         {"gps_lon", utf8(s.gpsLon)},
                         {"gps_lat", utf8(s.gpsLat)}});
}

bool collect(const QString& projectDir, Lists* lists, QString* error)
{
    XmlDocument tourGroups;
    if (!loadProjectDocument(projectDir, QString::fromLatin1(layout::kTourGroupsXml), &tourGroups, error)) return false;
    pugi::xml_node container = tourGroupsContainer(tourGroups, error);
    if (!container) return false;
    for (pugi::xml_node groupItem : groupItemNodes(container)) {
        const QString group = xmlAttr(groupItem, "name");
        const QString path = resolveProjectPath(projectDir, groupScenesRelPath(group));
        // A group with no name, an unresolvable path or no index file adds no scenes, and the walk
        // goes on. A file that exists but fails to load ends it instead.
        if (group.isEmpty() || path.isEmpty() || !QFileInfo(path).isFile()) continue;
        XmlDocument groupScenes;
        if (!groupScenes.load(path, error)) return false;
        for (pugi::xml_node item : xmlChildren(xmlPath(groupScenes.root(), {"Group", "Scenes"}), "sceneitem"))
            addScene(*lists, group, readSceneItem(item));
    }
    return true;
}

}  // namespace

bool rebuildSceneLists(const QString& projectDir, QString* error)
{
    Lists lists;
    if (!collect(projectDir, &lists, error)) return false;
    // The folder must exist before the saves. Resolving the three paths afterwards lets them pick
    // up its spelling on disk.
    if (!makeProjectFolder(projectDir, QString::fromLatin1(layout::kSceneFolder), nullptr, error)) return false;
    // The saves run in this order and stop at the first failure, so lists written before it stay
    // replaced.
    return lists.xml.save(resolveProjectPath(projectDir, QString::fromLatin1(layout::kSceneListXml)), error) &&
           writeFileAtomically(resolveProjectPath(projectDir, QString::fromLatin1(layout::kSceneListSceneJson)),
                               jsonListBytes(lists.scenes), error) &&
           writeFileAtomically(resolveProjectPath(projectDir, QString::fromLatin1(layout::kSceneListGpsJson)),
                               jsonListBytes(lists.gps), error);
}
