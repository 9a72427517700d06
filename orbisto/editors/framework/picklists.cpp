/*
 * Collects the items of drop-down lists from the project's folders, its XML documents and the
 * installed fonts. editorItems starts with what the row itself supplies, then asks a
 * TPickListSource for each list the EditorChoice names. ProjectPickLists is such a source: it asks
 * for the project directory and reads the files again at every request, so nothing is cached and
 * changes on disk show up in the next list.
 */
#include "orbisto/editors/framework/picklists.h"

#include "orbisto/core/project/layout.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/project/resourcelists.h"
#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/propertydef.h"

#include <QFontDatabase>

namespace {

QStringList elementNames(const QString& projectDir, const char* relPath, std::string_view element)
{
    XmlDocument doc;
    // The null argument drops the reason of a failed load; the caller just sees an empty list.
    if (!doc.load(resolveProjectPath(projectDir, QString::fromLatin1(relPath)), nullptr)) return {};
    QStringList names;
    for (const pugi::xml_node n : xmlChildren(doc.root(), element)) names.append(xmlAttr(n, "name"));
    return names;
}

}  // namespace

QStringList ProjectPickLists::pickList(PickList list) const
{
    // Fonts do not depend on a project, so they are answered before the directory is checked.
    if (list == PickList::Fonts) return QFontDatabase::families();
    // The stored function may itself be empty; calling it then would throw, so that case counts as
    // no project.
    const QString projectDir = projectDir_ ? projectDir_() : QString();
    if (projectDir.isEmpty()) return {};
    switch (list) {
        case PickList::Pictures: return listResourceFiles(projectDir, ResourceList::Pictures);
        case PickList::PlaneMaps: return listResourceFiles(projectDir, ResourceList::PlaneMaps);
        case PickList::HotspotImages: return listResourceFiles(projectDir, ResourceList::HotspotImages);
        case PickList::Sounds: return listResourceFiles(projectDir, ResourceList::Sounds);
        case PickList::Videos: return listResourceFiles(projectDir, ResourceList::Videos);
        case PickList::SkinPictures: return listResourceFiles(projectDir, ResourceList::SkinImages);
        case PickList::SharedActions: return elementNames(projectDir, layout::kPublicResourceXml, "action");
        case PickList::SkinActions: return elementNames(projectDir, layout::kSkinXml, "action");
        case PickList::SharedStyles: return elementNames(projectDir, layout::kPublicResourceXml, "style");
        case PickList::SkinStyles: return elementNames(projectDir, layout::kSkinXml, "style");
        case PickList::LensFlareSets: return elementNames(projectDir, layout::kPublicResourceXml, "lensflareset");
        // Already answered above; the case keeps the switch complete over PickList.
        case PickList::Fonts: break;
    }
    return {};
}

QStringList editorItems(const EditorChoice& choice, const QString& options, const QString& currentValue,
                        const TPickListSource* source)
{
    QStringList items;
    if (choice.currentValueItem) items.append(currentValue);
    if (choice.optionItems) items += optionItems(options);
    // Without a source the row's own items still show.
    if (!source) return items;
    for (const PickList list : choice.lists) {
        const QStringList names = source->pickList(list);
        if (list == PickList::SharedActions || list == PickList::SkinActions) {
            // Action names turn into calls here: "go" is listed as "go();". The other lists go in
            // unchanged, and duplicates between lists are kept.
            for (const QString& name : names) items.append(actionItem(name));
        } else {
            items += names;
        }
    }
    return items;
}
