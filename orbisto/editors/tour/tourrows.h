// The rows of the tour property tree over a TTourDocument: building the fourteen groups, telling
// where a row sits (table row, custom context-menu item, security entry, include), writing a
// committed value to the right place, and the rules of the add and delete commands. The nodes
// read the document when built; rebuild a group after its list changed. Not thread-safe.
#pragma once

#include "orbisto/editors/framework/propertynodes.h"
#include "orbisto/editors/tour/tourdocument.h"

#include <memory>

inline constexpr char kCustomItemHint[] = "自定义菜单";
inline constexpr char kCrossDomainCaption[] = "跨域配置文件";
inline constexpr char kAllowDomainCaption[] = "allowdomain";

// The whole tree: one top node per group (Caption the group's caption, Name its element, group 0
// "spheon"), each with its rows.
std::unique_ptr<TPropertyNodes> buildTourTree(const TTourDocument& doc);
// Appends the rows of group to its top node: the custom items before the five fixed rows of the
// context menu, the cors row before the cross-domain and allowed-domain rows, one row per include.
void appendTourGroupRows(TPropertyNode* top, int group, const TTourDocument& doc);

struct TTourRowPlace {
    enum Kind { None, Group, Table, ContextItem, CrossDomain, AllowDomain, Include } kind = None;
    int group = -1;
    int index = -1;  // table row, or position in its list
};
// Where node sits; None for the root or a node of another tree.
TTourRowPlace tourRowPlace(const TPropertyNode& node, const TTourDocument& doc);

// The writer of the tour tree: table rows set their attribute on the group's element (a crop on
// the cursors element), custom items their onclick, security rows their entry's url or domain.
bool writeTourRow(TTourDocument* doc, const TPropertyNode& row, const QString& value, QString* error);

// The commands "添加" and "删除": adding on the top nodes of the context menu, security and
// include groups; deleting on their list rows. The menu is offered on exactly those nodes.
bool tourCanAdd(const TTourRowPlace& place);
bool tourCanDelete(const TTourRowPlace& place);
bool tourOffersMenu(const TTourRowPlace& place);

// "确实要删除 <name or value> 吗？": a custom item by its caption, the others by their value.
QString tourDeleteQuestion(const TPropertyNode& row, const TTourRowPlace& place);
// Removes the row's element and saves the file (also when nothing was removed).
bool deleteTourRow(TTourDocument* doc, const TTourRowPlace& place, QString* error);

// Custom items can be dragged onto each other; a drop exchanges their contents and their items.
bool tourRowsExchangeable(const TTourRowPlace& dragged, const TTourRowPlace& target);
// Exchanges the two items in the file and the two rows' Name, Value and Changed.
bool exchangeTourRows(TTourDocument* doc, TPropertyNode* a, TPropertyNode* b, QString* error);
