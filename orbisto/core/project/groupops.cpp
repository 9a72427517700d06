/*
 * Edits scene groups by changing scene/TourGroups.xml and, for a deletion, the group folder and
 * tour.xml as well. Renaming and deleting both start from loadGroupItem, which hands back the open
 * document together with the item inside it, so that document must outlive the item. Each step
 * returns at its first failure, and what was saved or deleted before then stays that way.
 */
#include "orbisto/core/project/groupops.h"

#include "orbisto/core/project/folders.h"
#include "orbisto/core/project/names.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/project/scenelists.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QFileInfo>

namespace {

bool fail(QString* error, const QString& message)
{
    if (error) *error = message;
    return false;
}

// scene/TourGroups.xml and the groupitem of group in it.
bool loadGroupItem(const QString& projectDir, const QString& group, XmlDocument* doc, pugi::xml_node* item,
                   QString* error)
{
    // The name becomes part of a path that deleteGroup removes recursively, so ".." or "a/b" must
    // be stopped before a path is built.
    if (!isPlainName(group)) return fail(error, QStringLiteral("\"%1\" is not a group folder name").arg(group));
    if (!loadProjectDocument(projectDir, QString::fromLatin1(layout::kTourGroupsXml), doc, error)) return false;
    pugi::xml_node groups = tourGroupsContainer(*doc, error);
    if (!groups) return false;
    *item = findGroupItem(groups, group);
    if (!*item) return fail(error, QStringLiteral("The group \"%1\" is not listed in \"%2\"").arg(group, doc->path()));
    return true;
}

}  // namespace

bool renameGroup(const QString& projectDir, const QString& group, const QString& caption, QString* error)
{
    XmlDocument doc;
    pugi::xml_node item;
    if (!loadGroupItem(projectDir, group, &doc, &item, error)) return false;
    xmlSetAttr(item, "caption", caption);
    return doc.save(error);
}

bool deleteGroup(const QString& projectDir, const QString& group, QString* error)
{
    XmlDocument tourGroups, tour;
    pugi::xml_node item;
    // Loading both documents first means an unreadable tour.xml stops the deletion while the
    // folder is still there.
    if (!loadGroupItem(projectDir, group, &tourGroups, &item, error) ||
        !loadProjectDocument(projectDir, QString::fromLatin1(layout::kTourXml), &tour, error))
        return false;
    const QString folder =
        resolveProjectPath(projectDir, QStringLiteral("%1/%2").arg(QLatin1String(layout::kSceneFolder), group));
    // A folder that is already gone is no error, so a stale groupitem can still be removed. When
    // removal fails, the group stays listed.
    if (QFileInfo::exists(folder) && !removeFolderTree(folder, error)) return false;
    item.parent().remove_child(item);
    if (!tourGroups.save(error)) return false;
    if (xmlAttr(tour.root(), "DefaultGroup").compare(group, Qt::CaseInsensitive) == 0) {
        xmlSetAttr(tour.root(), "DefaultGroup", QString());
        xmlSetAttr(tour.root(), "DefaultScene", QString());
        if (!tour.save(error)) return false;
    }
    // Comes after the saves because it is given only the project folder, not the documents changed
    // here.
    return rebuildSceneLists(projectDir, error);
}

bool pruneMissingGroups(const QString& projectDir, QList<GroupItem>* groups, QString* error)
{
    XmlDocument doc;
    if (!loadProjectDocument(projectDir, QString::fromLatin1(layout::kTourGroupsXml), &doc, error)) return false;
    pugi::xml_node container = tourGroupsContainer(doc, error);
    if (!container) return false;
    bool removed = false;
    groups->clear();
    // The loop runs over a separate vector of nodes, so removing the current item from container
    // does not disturb it.
    for (pugi::xml_node item : groupItemNodes(container)) {
        const GroupItem g = readGroupItem(item);
        // The name is checked before it goes into a path; an item with an unusable name is dropped
        // like one whose file is missing.
        if (isPlainName(g.name) && QFileInfo(resolveProjectPath(projectDir, groupScenesRelPath(g.name))).isFile()) {
            groups->append(g);
        } else {
            container.remove_child(item);
            removed = true;
        }
    }
    // groups is already filled here, even when the save then fails.
    return !removed || doc.save(error);
}
