// The chip tree as data: the chip library CodeChip.xml, the open project's actions and element
// names, and the user's snippet collection, as nodes the window's tree shows. Building reads the
// files named; nothing here is kept open. Not thread-safe.
#pragma once

#include <QList>
#include <QString>
#include <optional>

class TPickListSource;

// The workspace tree has a TNodeType of its own; the chip tree's lives in this namespace.
namespace codechip {
enum TNodeType {
    ntDir,                // top-level folder
    ntType,               // folder below a top-level folder; also the top-level collection node
    ntItem,               // a chip or an element name
    ntItemActionRes,      // a shared action
    ntItemActionSkin,     // a skin action
    ntItemActionCollect,  // a collected snippet
};
}  // namespace codechip

struct TCodeChipViewerData {
    QString Caption;  // shown
    QString Syntax;   // the code the node inserts
    codechip::TNodeType NodeType = codechip::ntItem;
};

struct TChipNode {
    TCodeChipViewerData data;
    bool expanded = false;  // to be shown expanded when (re)built
    QList<TChipNode> children;
};

inline constexpr char kChipActionsCaption[] = "动作脚本";
inline constexpr char kChipElementsCaption[] = "元素名称";
inline constexpr char kChipCollectionCaption[] = "脚本收藏夹";
inline constexpr char kCodeChipFile[] = "CodeChip.xml";

// The top-level nodes of CodeChip.xml: each dir (ntDir) with its types (ntType) and their items
// (ntItem, Caption and Syntax as written). False with error when the file is missing or broken.
bool loadChipLibrary(const QString& path, QList<TChipNode>* dirs, QString* error);

// What the first two top-level nodes show of a project.
struct TChipProjectData {
    struct Named {
        QString caption;
        QString name;
    };
    struct Group {
        Named group;
        QList<Named> scenes;  // in the order of the scene list
    };
    QStringList sharedActions;  // include/PublicResource.xml
    QStringList skinActions;    // skin/skin.xml
    QList<Group> groups;
    QList<Named> skinLayers;  // highest zorder first, as the skin editor lists them
    QStringList hotspots;     // the hotspot names of every item, each once (completion only)
};

// Reads the project's names. Action names come from actions (the shared resources editor's lists
// when it runs, else the files); a group, scene list or skin that cannot be read adds no names.
TChipProjectData readChipProjectData(const QString& projectDir, const TPickListSource& actions);

// The children of "动作脚本": "资源动作" and "皮肤脚本", both expanded, holding the actions
// (syntax = name + "();").
QList<TChipNode> projectActionNodes(const TChipProjectData& project);
// The children of "元素名称": "场景组名" with the groups, one node per group with its scenes,
// then "皮肤图层名" with the skin layers; an element's syntax is its name.
QList<TChipNode> elementNameNodes(const TChipProjectData& project);
// The whole tree at creation: "动作脚本" (expanded) and "元素名称" with the project's nodes,
// then the library's dirs.
QList<TChipNode> chipTreeRoots(const TChipProjectData& project, const QList<TChipNode>& library);
