/*
 * Supplies the steps that assembling a viewer document is built from: finding an item's folder,
 * loading its scene document, and filling a target element with copies, includes and load-state
 * nodes. A caller loads the scene first, then collects or copies elements out of it. The appenders
 * add at the end of the target, so the order of calls is the order of elements in the result.
 */
#include "orbisto/core/assembly/panoitem.h"

#include "orbisto/core/project/names.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/xmlnodes.h"

QString itemFolderOnDisk(const QString& projectDir, const PanoItem& item)
{
    const QString root = withTrailingSlash(projectDir);
    const QString path = resolveProjectPath(root, itemFolder(item.kind, item.group, item.name));
    // A resolved path outside root falls back to the folder built from the names. As root ends in
    // a slash, the part cut off leaves no leading slash.
    return path.startsWith(root) ? path.mid(root.size()) : itemFolder(item.kind, item.group, item.name);
}

bool loadItemDocument(const QString& projectDir, const PanoItem& item, XmlDocument* doc, QString* error)
{
    // Names are tested before a path is built from them. The group counts only for a scene.
    if (!isPlainName(item.name) || (item.kind == cfScene && !isPlainName(item.group))) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a scene, object or giga image of the project")
                         .arg(item.kind == cfScene ? item.group + QLatin1Char('/') + item.name : item.name);
        return false;
    }
    return doc->load(itemDocumentPath(projectDir, item.kind, item.group, item.name), error);
}

ItemElements itemElements(const XmlDocument& scene)
{
    // The nodes are handles into scene, which must outlive the result.
    return {xmlFindAll(scene.root(), "Plugin"), xmlFindAll(scene.root(), "hotspot"),
            xmlFindAll(scene.root(), "lensflare")};
}

bool appendCopyOfFirst(pugi::xml_node target, const XmlDocument& source, std::string_view name, QString* error)
{
    const pugi::xml_node found = xmlFind(source.root(), name);
    if (!found) {
        if (error)
            *error = QStringLiteral("Cannot assemble the viewer document: \"%1\" has no %2 element")
                         .arg(source.path(), QString::fromUtf8(name.data(), qsizetype(name.size())));
        return false;
    }
    target.append_copy(found);
    return true;
}

void appendCopies(pugi::xml_node target, const std::vector<pugi::xml_node>& elements)
{
    for (const pugi::xml_node& e : elements) target.append_copy(e);
}

void appendInclude(pugi::xml_node target, const char* url)
{
    target.append_child("include").append_attribute("url") = url;
}

void appendLoadState(pugi::xml_node target)
{
    target.append_child("ide").append_attribute("loadstate") = "";
    pugi::xml_node events = target.append_child("events");
    // The state goes from empty to Loading to OK.
    events.append_attribute("onxmlcomplete") = "set(ide.loadstate,\"Loading\");";
    events.append_attribute("onloadcomplete") = "set(ide.loadstate,'OK');";
}
