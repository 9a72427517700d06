/*
 * Adds and deletes items in a content index, working on an XmlDocument in memory that reaches the
 * disk only in the final save. Both operations load the index through loadIndex, look names up
 * with findItem, change the nodes and sort them before saving. An early return therefore leaves
 * the index file as it was.
 */
#include "orbisto/core/project/contentops.h"

#include "orbisto/core/project/folders.h"
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/names.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QFileInfo>

namespace {

bool fail(QString* error, const QString& message)
{
    if (error) *error = message;
    return false;
}

bool loadIndex(const QString& projectDir, TContentFlag kind, XmlDocument* doc, QString* error)
{
    if (kind != cf3DObject && kind != cfGigaImage)
        return fail(error, QStringLiteral("Only 3D objects and giga images have a content index"));
    return loadProjectDocument(projectDir, QString::fromLatin1(contentIndexRelPath(kind)), doc, error);
}

pugi::xml_node findItem(const XmlDocument& doc, TContentFlag kind, const QString& name)
{
    // Names match in any letter case; the empty node returned when none matches tests as false.
    for (pugi::xml_node item : contentItemNodes(doc, kind))
        if (xmlAttr(item, "name").compare(name, Qt::CaseInsensitive) == 0) return item;
    return {};
}

const char* itemElement(TContentFlag kind)
{
    return kind == cfGigaImage ? "gigaitem" : "objectitem";
}

}  // namespace

bool recordImportedContent(const QString& projectDir, TContentFlag kind, const QList<NewItem>& items, QString* error)
{
    XmlDocument doc;
    if (!loadIndex(projectDir, kind, &doc, error)) return false;
    QStringList names;
    for (const NewItem& item : items) {
        // The whole batch is checked before the first append. The names list catches duplicates
        // within the batch, such as "Vase" and "vase", which the document cannot show yet.
        if (!isPlainName(item.name) || findItem(doc, kind, item.name) || names.contains(item.name, Qt::CaseInsensitive))
            return fail(error, QStringLiteral("The item \"%1\" cannot be added to \"%2\"").arg(item.name, doc.path()));
        names.append(item.name);
    }
    for (const NewItem& item : items) appendContentItem(doc, kind, item.name, item.gpsLon, item.gpsLat);
    sortChildrenByOrder(contentContainer(doc, kind), itemElement(kind));
    return doc.save(error);
}

bool DeleteFocusedContent(const QString& projectDir, TContentFlag kind, const QString& name, QString* error)
{
    XmlDocument doc;
    if (!loadIndex(projectDir, kind, &doc, error)) return false;
    pugi::xml_node item = findItem(doc, kind, name);
    // The name becomes part of a path that is removed as a tree, so it must be a plain name as
    // well as a listed one.
    if (!isPlainName(name) || !item)
        return fail(error, QStringLiteral("\"%1\" lists no item \"%2\"").arg(doc.path(), name));
    const QString folder = resolveProjectPath(projectDir, itemFolder(kind, QString(), name));
    // A folder that is already gone is no error: its item can still be taken out of the index.
    if (QFileInfo::exists(folder) && !removeFolderTree(folder, error)) return false;
    item.parent().remove_child(item);
    renumber(contentItemNodes(doc, kind));
    sortChildrenByOrder(contentContainer(doc, kind), itemElement(kind));
    return doc.save(error);
}
