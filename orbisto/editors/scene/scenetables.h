// The property groups of a scene document: the top-level nodes of the scene tree for a panorama
// scene (eight) and for a 3D object or giga image (five), each bound to a child element of the
// document element, with its row table, node flag and initial state. Static data; see
// propertydef.h for the row layout.
#pragma once

#include "orbisto/core/project/layout.h"
#include "orbisto/editors/framework/noderecords.h"
#include "orbisto/editors/framework/propertydef.h"

#include <span>

// What a top-level node holds: a table of rows, or one node per element of a list.
enum class TSceneGroupKind { Table, Lensflares, Plugins, Hotspots };

struct TSceneGroupDef {
    const char* Element;  // the child of the document element that holds the group's values
    const char* Caption;  // the top node's caption; list groups add "-(<count>)"
    TVstNodeFlag Flag;
    TSceneGroupKind Kind;
    TPropertyTable Table;  // the rows of a table group (empty for list groups)
    bool Expanded;         // shown expanded when the tree is built

    QString element() const { return QString::fromUtf8(Element); }
    QString caption() const { return QString::fromUtf8(Caption); }
};

// The groups of an item of that kind in tree order (a panorama video is treated like a 3D object).
std::span<const TSceneGroupDef> sceneGroups(TContentFlag kind);
// The position of the group of that kind among the item's groups; -1 when it has none.
int sceneGroupIndex(TContentFlag kind, TSceneGroupKind groupKind);

// The flag of a table row: the title and the rows that are mirrored into the scene's index entry
// carry their own flag, every other row flag_None.
TVstNodeFlag sceneGroupRowFlag(TORBValueType kind);
