/*
 * Reads and replaces the code held in action elements, both in a document the caller has in memory
 * and in the skin file. Each change finds the action by name, swaps its content and saves, and
 * replaceCode restores the old content if saving fails. SkinActionFile loads the file anew for
 * each call and keeps no document between calls, so a change made elsewhere is seen by the next
 * call.
 */
#include "orbisto/editors/resources/actioncode.h"

#include "orbisto/core/project/layout.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/xmlnodes.h"

namespace {

bool named(pugi::xml_node element, const QString& name)
{
    return xmlAttr(element, "name").compare(name, Qt::CaseInsensitive) == 0;
}

// The skin keeps its actions directly below the document element.
pugi::xml_node findSkinAction(pugi::xml_node root, const QString& name)
{
    // Direct children are searched, unlike in findAction, so an action nested deeper in the skin
    // is not found.
    for (const pugi::xml_node a : xmlChildren(root, "action"))
        if (named(a, name)) return a;
    return {};
}

QString missingAction(const QString& name)
{
    return QStringLiteral("There is no action \"%1\"").arg(name);
}

bool replaceCode(XmlDocument* doc, pugi::xml_node action, const QString& code, QString* error)
{
    // The old content stays aside until the file is written, so a failed save changes nothing.
    pugi::xml_document old;
    // The nodes are copied as they are, not as text, so that comments and CDATA come back as such
    // after a failed save.
    for (pugi::xml_node n = action.first_child(); n; n = n.next_sibling()) old.append_copy(n);
    setElementText(action, code);
    if (doc->save(error)) return true;
    while (action.first_child()) action.remove_child(action.first_child());
    for (pugi::xml_node n = old.first_child(); n; n = n.next_sibling()) action.append_copy(n);
    return false;
}

}  // namespace

pugi::xml_node findAction(pugi::xml_node root, const QString& name)
{
    for (const pugi::xml_node a : xmlFindAll(root, "action"))
        if (named(a, name)) return a;
    return {};
}

QString elementText(pugi::xml_node element)
{
    QString text;
    for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling()) {
        switch (n.type()) {
            case pugi::node_pcdata:
            case pugi::node_cdata: text += QString::fromUtf8(n.value()); break;
            case pugi::node_comment:
                text += QStringLiteral("<!--") + QString::fromUtf8(n.value()) + QStringLiteral("-->");
                break;
            // Child elements and other node types add nothing to the code, so replacing the
            // content drops them.
            default: break;
        }
    }
    return text;
}

void setElementText(pugi::xml_node element, const QString& text)
{
    while (element.first_child()) element.remove_child(element.first_child());
    // Comment marks in text become part of the plain text, no longer a comment node; elementText
    // returns the same string for both forms.
    if (!text.isEmpty()) element.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
}

bool setActionCodeIn(XmlDocument* doc, const QString& name, const QString& code, QString* error)
{
    const pugi::xml_node action = findAction(doc->root(), name);
    if (!action) {
        if (error) *error = missingAction(name);
        return false;
    }
    return replaceCode(doc, action, code, error);
}

std::optional<QString> SkinActionFile::actionCode(ActionOwner owner, const QString& name) const
{
    // A shared action, an unreadable skin file and an unknown name all give nullopt, without a
    // message to tell them apart.
    if (owner != ActionOwner::Skin) return std::nullopt;
    XmlDocument doc;
    if (!doc.load(resolveProjectPath(projectDir_, QString::fromLatin1(layout::kSkinXml)), nullptr)) return std::nullopt;
    const pugi::xml_node action = findSkinAction(doc.root(), name);
    if (!action) return std::nullopt;
    return elementText(action);
}

bool SkinActionFile::setActionCode(ActionOwner owner, const QString& name, const QString& code, QString* error)
{
    XmlDocument doc;
    if (owner != ActionOwner::Skin) {
        if (error) *error = missingAction(name);
        return false;
    }
    if (!doc.load(resolveProjectPath(projectDir_, QString::fromLatin1(layout::kSkinXml)), error)) return false;
    const pugi::xml_node action = findSkinAction(doc.root(), name);
    if (!action) {
        if (error) *error = missingAction(name);
        return false;
    }
    // The action handle belongs to the local document, so the change must be saved before this
    // method returns.
    return replaceCode(&doc, action, code, error);
}
