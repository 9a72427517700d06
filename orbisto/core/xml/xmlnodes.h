// Element and attribute access on pugixml nodes with names matched without regard to ASCII case;
// names of new elements and attributes are created exactly as given. Values are UTF-8 <-> QString.
#pragma once

#include <QString>
#include <initializer_list>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

bool xmlNameIs(pugi::xml_node node, std::string_view name);

// First direct child element of that name; a null node when there is none.
pugi::xml_node xmlChild(pugi::xml_node parent, std::string_view name);
// Every direct child element of that name, in document order.
std::vector<pugi::xml_node> xmlChildren(pugi::xml_node parent, std::string_view name);
// The first direct child of that name, appended when missing.
pugi::xml_node xmlChildOrAppend(pugi::xml_node parent, std::string_view name);
// Walks down direct children by name; null as soon as one step is missing.
pugi::xml_node xmlPath(pugi::xml_node from, std::initializer_list<std::string_view> names);

// First element of that name anywhere below root, in document order (root itself excluded).
pugi::xml_node xmlFind(pugi::xml_node root, std::string_view name);
// Every element of that name below root, in document order.
std::vector<pugi::xml_node> xmlFindAll(pugi::xml_node root, std::string_view name);

pugi::xml_attribute xmlAttribute(pugi::xml_node node, std::string_view name);
bool xmlHasAttr(pugi::xml_node node, std::string_view name);
// The attribute's value; empty when the attribute is missing.
QString xmlAttr(pugi::xml_node node, std::string_view name);
// Updates the attribute, or appends it (named as given) when the element has none of that name.
void xmlSetAttr(pugi::xml_node node, std::string_view name, const QString& value);
