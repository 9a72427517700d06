/*
 * Builds the tree of chips from two sources: a library XML file and the names found in a project.
 * readChipProjectData first gathers actions, groups, scenes, hotspots and skin layers into plain
 * lists, and the node functions then build from those lists without touching the disk.
 * chipTreeRoots joins the project's branches with the library loaded separately by
 * loadChipLibrary. Project files that cannot be read are skipped without a message, while a
 * library failure is reported to the caller.
 */
#include "orbisto/editors/codechip/chiptree.h"

#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/editorchoice.h"
#include "orbisto/editors/framework/picklists.h"

#include <QSet>
#include <algorithm>

using namespace codechip;

namespace {

constexpr char kSkinXml[] = "skin/skin.xml";

TChipNode folder(const char* caption, codechip::TNodeType type, bool expanded = false)
{
    TChipNode n;
    n.data = {QString::fromUtf8(caption), QString(), type};
    n.expanded = expanded;
    return n;
}

// Also used for directory and type nodes, which get their children afterwards; an empty syntax
// marks them as having no text of their own.
TChipNode leaf(const QString& caption, const QString& syntax, codechip::TNodeType type)
{
    TChipNode n;
    n.data = {caption, syntax, type};
    return n;
}

QString captionOr(const QString& caption, const QString& name)
{
    return caption.isEmpty() ? name : caption;
}

void readSkinLayers(const QString& projectDir, TChipProjectData* out)
{
    XmlDocument skin;
    // Without a readable skin the layer list simply stays empty.
    if (!skin.load(resolveProjectPath(projectDir, QString::fromLatin1(kSkinXml)), nullptr)) return;
    std::vector<pugi::xml_node> layers = xmlChildren(skin.root(), "layer");
    // Highest zorder first, and layers with equal values keep their file order: 1, 3, 3 becomes 3,
    // 3, 1. A missing or non-numeric zorder counts as 0. Only the node handles are sorted, not the
    // document.
    std::stable_sort(layers.begin(), layers.end(), [](pugi::xml_node a, pugi::xml_node b) {
        return xmlAttr(a, "zorder").toInt() > xmlAttr(b, "zorder").toInt();
    });
    for (pugi::xml_node l : layers)
        out->skinLayers << TChipProjectData::Named{xmlAttr(l, "caption"), xmlAttr(l, "name")};
}

void readHotspots(const QString& projectDir, const QString& group, const QString& scene, QSet<QString>* seen,
                  TChipProjectData* out)
{
    XmlDocument doc;
    if (!doc.load(itemDocumentPath(projectDir, cfScene, group, scene), nullptr)) return;
    for (pugi::xml_node h : xmlFindAll(doc.root(), "hotspot")) {
        const QString name = xmlAttr(h, "name");
        // seen is shared by all scenes of the project and holds lower-case names, so "Door" in one
        // scene hides "door" in a later one. The first spelling met is the one listed.
        if (name.isEmpty() || seen->contains(name.toLower())) continue;
        seen->insert(name.toLower());
        out->hotspots << name;
    }
}

}  // namespace

bool loadChipLibrary(const QString& path, QList<TChipNode>* dirs, QString* error)
{
    // Cleared before loading, so a failure leaves an empty list and not the previous library.
    dirs->clear();
    XmlDocument doc;
    if (!doc.load(path, error)) return false;
    for (pugi::xml_node d : xmlChildren(doc.root(), "dir")) {
        TChipNode dir = leaf(xmlAttr(d, "Caption"), QString(), ntDir);
        for (pugi::xml_node t : xmlChildren(d, "type")) {
            // Nodes are appended as copies, so each level has to be filled before it is added to
            // its parent; items added to type after that would not reach the tree.
            TChipNode type = leaf(xmlAttr(t, "Caption"), QString(), ntType);
            for (pugi::xml_node i : xmlChildren(t, "item"))
                type.children << leaf(xmlAttr(i, "Caption"), xmlAttr(i, "Syntax"), ntItem);
            dir.children << type;
        }
        *dirs << dir;
    }
    return true;
}

TChipProjectData readChipProjectData(const QString& projectDir, const TPickListSource& actions)
{
    TChipProjectData out;
    out.sharedActions = actions.pickList(PickList::SharedActions);
    out.skinActions = actions.pickList(PickList::SkinActions);
    QList<GroupItem> groups;
    readGroupList(projectDir, &groups, nullptr);
    // Declared outside both loops so that a hotspot name is listed once for the whole project, not
    // once per scene.
    QSet<QString> seenHotspots;
    for (const GroupItem& g : groups) {
        TChipProjectData::Group group{{g.caption, g.name}, {}};
        QList<SceneItem> scenes;
        readGroupScenes(projectDir, g.name, &scenes, nullptr);
        for (const SceneItem& s : scenes) {
            group.scenes << TChipProjectData::Named{s.title, s.name};
            readHotspots(projectDir, g.name, s.name, &seenHotspots, &out);
        }
        out.groups << group;
    }
    readSkinLayers(projectDir, &out);
    return out;
}

QList<TChipNode> projectActionNodes(const TChipProjectData& project)
{
    TChipNode shared = folder("资源动作", ntType, true);
    // The caption is the bare action name, while the syntax comes from actionItem. The node type
    // keeps shared and skin actions apart, even when their names are equal.
    for (const QString& name : project.sharedActions) shared.children << leaf(name, actionItem(name), ntItemActionRes);
    TChipNode skin = folder("皮肤脚本", ntType, true);
    for (const QString& name : project.skinActions) skin.children << leaf(name, actionItem(name), ntItemActionSkin);
    return {shared, skin};
}

QList<TChipNode> elementNameNodes(const TChipProjectData& project)
{
    QList<TChipNode> nodes;
    TChipNode groups = folder("场景组名", ntType);
    for (const TChipProjectData::Group& g : project.groups)
        groups.children << leaf(g.group.caption, g.group.name, ntItem);
    nodes << groups;
    // Each group gets a second node of its own that holds its scenes, beside its entry in the list
    // of groups. Two groups therefore give four nodes: the group names, the scenes of each group,
    // and the skin layers.
    for (const TChipProjectData::Group& g : project.groups) {
        TChipNode scenes = leaf(g.group.caption, QString(), ntType);
        for (const TChipProjectData::Named& s : g.scenes)
            scenes.children << leaf(captionOr(s.caption, s.name), s.name, ntItem);
        nodes << scenes;
    }
    TChipNode layers = folder("皮肤图层名", ntType);
    for (const TChipProjectData::Named& l : project.skinLayers)
        layers.children << leaf(captionOr(l.caption, l.name), l.name, ntItem);
    nodes << layers;
    return nodes;
}

QList<TChipNode> chipTreeRoots(const TChipProjectData& project, const QList<TChipNode>& library)
{
    TChipNode actions = folder(kChipActionsCaption, ntDir, true);
    actions.children = projectActionNodes(project);
    TChipNode elements = folder(kChipElementsCaption, ntDir);
    elements.children = elementNameNodes(project);
    // The two project branches come first even when they hold no entries, so library directories
    // start at index 2.
    return QList<TChipNode>{actions, elements} + library;
}
