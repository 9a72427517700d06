/*
 * Supplies a scene picker in two steps: sceneSelectTree gives the tree rows, and sceneSelectItems
 * turns one such row into its items. The row carries what the second step needs: kind and group
 * choose the index to read, and Name is the prefix of each picture path. Nothing is kept between
 * calls.
 */
#include "orbisto/editors/dialogs/sceneselect.h"

#include "orbisto/core/import/smallpictures.h"
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QFileInfo>

namespace {

TSceneListData listRow(const QString& projectDir, const QString& prefix, const QString& name, const QString& title)
{
    // Prefix "Scene/G1/" and name "S1" give "Scene/G1/S1/" plus kSmallPanoFile, resolved against
    // the project folder.
    const QString picture =
        resolveProjectPath(projectDir, prefix + name + QLatin1Char('/') + QLatin1String(kSmallPanoFile));
    return {name, title, !picture.isEmpty() && QFileInfo(picture).isFile() ? picture : QString()};
}

}  // namespace

bool sceneSelectTree(const QString& projectDir, bool scenesOnly, QList<TSceneGroupData>* roots, QString* error)
{
    QList<GroupItem> groups;
    // Returns before *roots is touched, so a failed read leaves the caller's old tree in place.
    if (!readGroupList(projectDir, &groups, error)) return false;
    TSceneGroupData scenes{QStringLiteral("Scene/"), QStringLiteral("场景"), cfScene, QString(), {}};
    for (const GroupItem& g : groups)
        scenes.children.append({QStringLiteral("Scene/") + g.name + QLatin1Char('/'), g.caption, cfScene, g.name, {}});
    roots->clear();
    roots->append(scenes);
    if (!scenesOnly) {
        roots->append({QStringLiteral("Object/"), QStringLiteral("3D物件"), cf3DObject, QString(), {}});
        roots->append({QStringLiteral("GigaImage/"), QStringLiteral("层分图像"), cfGigaImage, QString(), {}});
    }
    return true;
}

bool sceneSelectItems(const QString& projectDir, const TSceneGroupData& row, QList<TSceneListData>* items,
                      QString* error)
{
    // Cleared before any reading, so after a failure the list is empty, not stale.
    items->clear();
    if (row.kind == cfScene) {
        // The root row shares cfScene with its groups; only the empty group tells it apart, and it
        // has no index file to load.
        if (row.group.isEmpty()) return true;
        XmlDocument doc;
        if (!loadProjectDocument(projectDir, groupScenesRelPath(row.group), &doc, error)) return false;
        for (pugi::xml_node item : xmlChildren(xmlPath(doc.root(), {"Group", "Scenes"}), "sceneitem"))
            items->append(listRow(projectDir, row.Name, xmlAttr(item, "name"), xmlAttr(item, "title")));
        return true;
    }
    QList<ContentItem> content;
    if (!readContentItems(projectDir, row.kind, &content, error)) return false;
    for (const ContentItem& c : content) items->append(listRow(projectDir, row.Name, c.name, c.title));
    return true;
}
