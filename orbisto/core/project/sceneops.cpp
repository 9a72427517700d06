/*
 * Adds, deletes and reorders the scenes of a group and moves the start scenes along with them. The
 * group operations load their documents into memory, check the request, edit the nodes and save at
 * the end, one document after another. Import and deletion finish by rebuilding the flat lists,
 * which must come last because that step reads the saved index files. There is no rollback across
 * documents: when a later save fails, the earlier ones stay written.
 */
#include "orbisto/core/project/sceneops.h"

#include "orbisto/core/project/folders.h"
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/names.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/project/scenelists.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// The three documents a group operation touches, loaded up front.
struct GroupDocs {
    XmlDocument tour, tourGroups, groupScenes;
    // A handle into tourGroups, not a copy: it is valid only while that document lives, and edits
    // through it are written by saving tourGroups.
    pugi::xml_node groupItem;
};

bool fail(QString* error, const QString& message)
{
    if (error) *error = message;
    return false;
}

bool loadGroupDocs(const QString& projectDir, const QString& group, GroupDocs* d, QString* error, bool withTour = true)
{
    // The name becomes part of a path below, so it is checked before anything is loaded.
    if (!isPlainName(group)) return fail(error, QStringLiteral("\"%1\" is not a group folder name").arg(group));
    // With withTour false the tour document stays unloaded, so such a caller must neither read nor
    // save d->tour.
    if (!loadProjectDocument(projectDir, groupScenesRelPath(group), &d->groupScenes, error) ||
        (withTour && !loadProjectDocument(projectDir, QString::fromLatin1(layout::kTourXml), &d->tour, error)) ||
        !loadProjectDocument(projectDir, QString::fromLatin1(layout::kTourGroupsXml), &d->tourGroups, error))
        return false;
    pugi::xml_node groups = tourGroupsContainer(d->tourGroups, error);
    if (!groups) return false;
    d->groupItem = findGroupItem(groups, group);
    if (!d->groupItem)
        return fail(error, QStringLiteral("The group \"%1\" is not listed in \"%2\"").arg(group, d->tourGroups.path()));
    return true;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// An empty result means the group has no scene left; callers write it as it is to clear a start
// scene.
QString firstName(const std::vector<pugi::xml_node>& items)
{
    return items.empty() ? QString() : xmlAttr(items.front(), "name");
}

void sortScenes(XmlDocument& groupScenes)
{
    sortChildrenByOrder(groupScenesContainer(groupScenes), "sceneitem");
}

}  // namespace

bool setTourStartScene(const QString& projectDir, const QString& group, const QString& scene, QString* error)
{
    XmlDocument tour;
    if (!loadProjectDocument(projectDir, QString::fromLatin1(layout::kTourXml), &tour, error)) return false;
    xmlSetAttr(tour.root(), "DefaultGroup", group);
    xmlSetAttr(tour.root(), "DefaultScene", scene);
    return tour.save(error);
}

bool setGroupStartScene(const QString& projectDir, const QString& group, const QString& scene, QString* error)
{
    GroupDocs d;
    if (!loadGroupDocs(projectDir, group, &d, error, false)) return false;
    // The start scene is held twice, here and on the groupitem, and both copies must be changed
    // together. The scene name is not checked against the group's scenes.
    xmlSetAttr(xmlChildOrAppend(d.groupScenes.root(), "Group"), "DefaultScene", scene);
    if (!d.groupScenes.save(error)) return false;
    xmlSetAttr(d.groupItem, "defaultscene", scene);
    return d.tourGroups.save(error);
}

bool recordImportedScenes(const QString& projectDir, const QString& group, const QList<NewItem>& scenes,
                          QString* groupStartScene, QString* error)
{
    GroupDocs d;
    if (!loadGroupDocs(projectDir, group, &d, error)) return false;
    QStringList names;
    // The whole batch is checked before the first append, so one bad name rejects all of it. Names
    // must differ from the scenes in the group and, ignoring case, from each other.
    for (const NewItem& s : scenes) {
        if (!isPlainName(s.name) || findSceneItem(d.groupScenes, s.name) || names.contains(s.name, Qt::CaseInsensitive))
            return fail(error,
                        QStringLiteral("The scene \"%1\" cannot be added to the group \"%2\"").arg(s.name, group));
        names.append(s.name);
    }

    bool tourChanged = false;
    pugi::xml_node groupElement = xmlChildOrAppend(d.groupScenes.root(), "Group");
    for (const NewItem& s : scenes) {
        // Taken before the append, so it is true at most for the first scene. Importing A and B
        // into an empty group makes A the start scene; into a group that already has scenes,
        // neither becomes one.
        const bool wasEmpty = GetTourSceneNodeListFromXML(d.groupScenes).empty();
        appendSceneItem(d.groupScenes, s.name, s.gpsLon, s.gpsLat);
        if (!wasEmpty) continue;
        if (groupStartScene) *groupStartScene = s.name;
        // A start scene the tour already has is kept. Group and scene are set as a pair, because
        // the scene name alone does not say which group it is in.
        if (xmlAttr(d.tour.root(), "DefaultScene").isEmpty()) {
            xmlSetAttr(d.tour.root(), "DefaultGroup", group);
            xmlSetAttr(d.tour.root(), "DefaultScene", s.name);
            tourChanged = true;
        }
        if (xmlAttr(groupElement, "DefaultScene").isEmpty()) xmlSetAttr(groupElement, "DefaultScene", s.name);
        xmlSetAttr(d.groupItem, "defaultscene", s.name);
    }
    // Counted again from the document, so scenes that were there before the import are included.
    const size_t count = GetTourSceneNodeListFromXML(d.groupScenes).size();
    xmlSetAttr(d.groupItem, "scenecount", QString::number(count));
    sortScenes(d.groupScenes);
    // The tour is saved only if it was changed, and the && chain stops at the first failure.
    return (!tourChanged || d.tour.save(error)) && d.groupScenes.save(error) && d.tourGroups.save(error) &&
           rebuildSceneLists(projectDir, error);
}

bool DeleteFocusedScene(const QString& projectDir, const QString& group, const QString& scene, QString* groupStartScene,
                        QString* error)
{
    GroupDocs d;
    if (!loadGroupDocs(projectDir, group, &d, error)) return false;
    pugi::xml_node item = findSceneItem(d.groupScenes, scene);
    if (!isPlainName(scene) || !item)
        return fail(error, QStringLiteral("The group \"%1\" has no scene \"%2\"").arg(group, scene));
    const QString folder = resolveProjectPath(projectDir, itemFolder(cfScene, group, scene));
    // A folder that is already gone is no error, so a scene whose files are missing can still be
    // taken out of the index.
    if (QFileInfo::exists(folder) && !removeFolderTree(folder, error)) return false;

    item.parent().remove_child(item);
    // Read after the removal, so the list no longer holds the deleted node, whose handle must not
    // be used from here on.
    const std::vector<pugi::xml_node> remaining = GetTourSceneNodeListFromXML(d.groupScenes);
    renumber(remaining);
    const QString first = firstName(remaining);
    pugi::xml_node groupElement = xmlChildOrAppend(d.groupScenes.root(), "Group");
    // Only a start scene that was the deleted one moves, to the first remaining scene or to empty.
    if (same(xmlAttr(groupElement, "DefaultScene"), scene)) xmlSetAttr(groupElement, "DefaultScene", first);
    sortScenes(d.groupScenes);
    if (!d.groupScenes.save(error)) return false;

    // The scene name alone could also name a scene of another group: the tour's start group must match.
    const QString tourGroup = xmlAttr(d.tour.root(), "DefaultGroup");
    if (same(xmlAttr(d.tour.root(), "DefaultScene"), scene) && (tourGroup.isEmpty() || same(tourGroup, group))) {
        // With no scene left, first is empty too, so the tour loses both its start group and its
        // start scene.
        if (remaining.empty()) xmlSetAttr(d.tour.root(), "DefaultGroup", QString());
        xmlSetAttr(d.tour.root(), "DefaultScene", first);
        if (!d.tour.save(error)) return false;
    }

    xmlSetAttr(d.groupItem, "defaultscene", first);
    xmlSetAttr(d.groupItem, "scenecount", QString::number(remaining.size()));
    if (groupStartScene) *groupStartScene = first;
    return d.tourGroups.save(error) && rebuildSceneLists(projectDir, error);
}

bool reorderScenes(const QString& projectDir, const QString& group, const QStringList& names, QString* error)
{
    XmlDocument doc;
    if (!isPlainName(group)) return fail(error, QStringLiteral("\"%1\" is not a group folder name").arg(group));
    if (!loadProjectDocument(projectDir, groupScenesRelPath(group), &doc, error)) return false;
    const std::vector<pugi::xml_node> items = GetTourSceneNodeListFromXML(doc);
    std::vector<pugi::xml_node> ordered;
    for (const QString& name : names) {
        pugi::xml_node item = findSceneItem(doc, name);
        // Stops at an unknown or repeated name, which leaves ordered shorter than names and so
        // fails the check below.
        if (!item || std::find(ordered.begin(), ordered.end(), item) != ordered.end()) break;
        ordered.push_back(item);
    }
    // Both sizes are needed. For scenes A, B, C the order A, B misses one and fails the first
    // test; A, B, C, X stops at X with three found, passes the first test and fails the second.
    if (ordered.size() != items.size() || qsizetype(ordered.size()) != names.size())
        return fail(error,
                    QStringLiteral("The new order does not list every scene of the group \"%1\" once").arg(group));
    // The new numbers come first, because the sort arranges the sceneitem elements by them.
    renumber(ordered);
    sortScenes(doc);
    return doc.save(error);
}
