/*
 * Stores code snippets as collect elements under the root of an XML file, the name in an attribute
 * and the code as text. Each operation loads the file anew and the changing ones save it, so
 * nothing is cached between calls. Names are matched without regard to letter case.
 */
#include "orbisto/editors/codechip/snippets.h"

#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QFileInfo>

using namespace codechip;

namespace {

// Snippets sit anywhere as direct children of the document element.
std::vector<pugi::xml_node> snippetNodes(const XmlDocument& doc)
{
    return xmlChildren(doc.root(), "collect");
}

QString codeOf(pugi::xml_node collect)
{
    return QString::fromUtf8(collect.text().get());
}

void setCode(pugi::xml_node collect, const QString& code)
{
    while (collect.first_child()) collect.remove_child(collect.first_child());
    // The old children are removed first because codeOf reads only the first text child. Empty
    // code leaves the element without text, which reads back as an empty string.
    if (!code.isEmpty()) collect.append_child(pugi::node_pcdata).set_value(code.toUtf8().constData());
}

// The caller must pass a name already in lower case, or nothing matches. With duplicates the first
// in file order wins.
pugi::xml_node findSnippet(const XmlDocument& doc, const QString& lowerName)
{
    for (pugi::xml_node c : snippetNodes(doc)) {
        if (xmlAttr(c, "name").toLower() == lowerName) return c;
    }
    return {};
}

bool loadExisting(const QString& path, XmlDocument* doc, QString* error)
{
    // A missing file starts an empty collection, while an unreadable one is an error, so
    // collectSnippet does not overwrite it.
    if (!QFileInfo::exists(path)) {
        *doc = XmlDocument::create("CodeCollect");
        return true;
    }
    return doc->load(path, error);
}

}  // namespace

std::optional<TChipNode> collectionNode(const QString& path)
{
    if (!QFileInfo::exists(path)) return std::nullopt;
    XmlDocument doc;
    QString error;
    if (!doc.load(path, &error)) return std::nullopt;
    TChipNode node;
    node.data = {QString::fromUtf8(kChipCollectionCaption), QString(), ntType};
    node.expanded = true;
    for (pugi::xml_node c : snippetNodes(doc)) {
        const QString name = xmlAttr(c, "name");
        node.children << TChipNode{{name, name + QStringLiteral("();"), ntItemActionCollect}, false, {}};
    }
    return node;
}

std::optional<QString> snippetCode(const QString& path, const QString& caption)
{
    XmlDocument doc;
    QString error;
    if (!doc.load(path, &error)) return std::nullopt;
    const pugi::xml_node c = findSnippet(doc, caption.toLower());
    if (!c) return std::nullopt;
    return codeOf(c);
}

bool collectSnippet(const QString& path, const QString& name, const QString& code, QString* error)
{
    XmlDocument doc;
    if (!loadExisting(path, &doc, error)) return false;
    const QString lower = name.toLower();
    pugi::xml_node c = findSnippet(doc, lower);
    if (!c) {
        c = doc.root().append_child("collect");
        // Only a new element gets its name written; an existing one keeps its spelling and just
        // has its code replaced.
        xmlSetAttr(c, "name", lower);
    }
    setCode(c, code);
    return doc.save(path, error);
}

bool deleteSnippet(const QString& path, const QString& caption, bool* deleted, QString* error)
{
    *deleted = false;
    XmlDocument doc;
    if (!doc.load(path, error)) return false;
    const pugi::xml_node c = findSnippet(doc, caption.toLower());
    // An unknown caption counts as success, with deleted left false and the file not rewritten.
    if (!c) return true;
    doc.root().remove_child(c);
    *deleted = true;
    return doc.save(path, error);
}
