/*
 * Finds, walks and edits pugixml nodes by name. Element and attribute lookups share one comparison
 * that folds only A to Z, so other bytes must match exactly. A missing result is a null handle,
 * which pugixml accepts in further calls, so lookups can be chained and tested once at the end.
 * The functions that create something look for an existing match first.
 */
#include "orbisto/core/xml/xmlnodes.h"

#include <string>

namespace {

bool sameAscii(const char* a, std::string_view b)
{
    size_t i = 0;
    for (; i < b.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // The end of a is tested before moving on, so a shorter name is not read past its
        // terminator. The check after the loop rejects a longer one, such as "layers" against
        // "layer".
        if (x == 0) return false;
        if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
        if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
        if (x != y) return false;
    }
    return a[i] == 0;
}

std::string utf8(std::string_view s)
{
    // A string_view need not end in a zero byte, which pugixml's append calls require.
    return std::string(s);
}

}  // namespace

bool xmlNameIs(pugi::xml_node node, std::string_view name)
{
    return node.type() == pugi::node_element && sameAscii(node.name(), name);
}

pugi::xml_node xmlChild(pugi::xml_node parent, std::string_view name)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (xmlNameIs(c, name)) return c;
    return {};
}

std::vector<pugi::xml_node> xmlChildren(pugi::xml_node parent, std::string_view name)
{
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (xmlNameIs(c, name)) found.push_back(c);
    return found;
}

pugi::xml_node xmlChildOrAppend(pugi::xml_node parent, std::string_view name)
{
    pugi::xml_node c = xmlChild(parent, name);
    return c ? c : parent.append_child(utf8(name).c_str());
}

pugi::xml_node xmlPath(pugi::xml_node from, std::initializer_list<std::string_view> names)
{
    pugi::xml_node n = from;
    for (std::string_view name : names) {
        if (!n) break;
        n = xmlChild(n, name);
    }
    return n;
}

pugi::xml_node xmlFind(pugi::xml_node root, std::string_view name)
{
    // Iterative preorder walk: documents may nest deeper than a recursion should go.
    pugi::xml_node n = root.first_child();
    while (n) {
        if (xmlNameIs(n, name)) return n;
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != root && !n.next_sibling()) n = n.parent();
        // Having climbed back to root means its subtree is done; going on would search root's own
        // siblings. For a root holding a (with child b) and c, the order is a, b, then up to a and
        // across to c.
        if (!n || n == root) break;
        n = n.next_sibling();
    }
    return {};
}

std::vector<pugi::xml_node> xmlFindAll(pugi::xml_node root, std::string_view name)
{
    std::vector<pugi::xml_node> found;
    pugi::xml_node n = root.first_child();
    while (n) {
        // The walk goes on into a match's children, so matches nested in one another are all
        // collected.
        if (xmlNameIs(n, name)) found.push_back(n);
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != root && !n.next_sibling()) n = n.parent();
        if (!n || n == root) break;
        n = n.next_sibling();
    }
    return found;
}

pugi::xml_attribute xmlAttribute(pugi::xml_node node, std::string_view name)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (sameAscii(a.name(), name)) return a;
    return {};
}

bool xmlHasAttr(pugi::xml_node node, std::string_view name)
{
    return bool(xmlAttribute(node, name));
}

QString xmlAttr(pugi::xml_node node, std::string_view name)
{
    pugi::xml_attribute a = xmlAttribute(node, name);
    // A missing attribute gives a null QString and a present but blank one a non-null empty
    // string; isEmpty() is true for both, so use xmlHasAttr to tell them apart.
    return a ? QString::fromUtf8(a.value()) : QString();
}

void xmlSetAttr(pugi::xml_node node, std::string_view name, const QString& value)
{
    pugi::xml_attribute a = xmlAttribute(node, name);
    // An existing attribute keeps its spelling and position; only its value changes.
    if (!a) a = node.append_attribute(utf8(name).c_str());
    a.set_value(value.toUtf8().constData());
}
