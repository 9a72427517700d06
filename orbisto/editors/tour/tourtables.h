// The tour's property groups: fourteen top-level nodes, each bound to the document element (group
// 0) or to one of its child elements, with the row table of each. Static data; see propertydef.h
// for the row layout.
#pragma once

#include "orbisto/editors/framework/propertydef.h"

// The groups in tree order. The list groups are addressed by these numbers.
enum TTourGroup {
    tgRoot = 0,
    tgContextMenu = 1,
    tgDisplay,
    tgTourMusic,
    tgArea,
    tgControl,
    tgCursors,
    tgAutoRotate,
    tgEvents,
    tgProgress,
    tgNetwork,
    tgMemory,
    tgSecurity = 12,
    tgInclude = 13,
};
inline constexpr int kTourGroupCount = 14;

struct TTourGroupDef {
    const char* Element;   // the child of the document element; for group 0 the document element's name
    const char* Caption;   // the top node's caption
    TPropertyTable Table;  // the fixed rows (none for the include group)

    QString element() const { return QString::fromUtf8(Element); }
    QString caption() const { return QString::fromUtf8(Caption); }
};

// Group 0 .. 13.
const TTourGroupDef& tourGroup(int group);
