/*
 * Assembles the XML of one exported scene from copies of its elements and lists the files that
 * must go with it. Plugins and hotspots whose files lie in the project get a new URL under res/,
 * and each such file is noted as a source path and a new name. The files are not copied here; that
 * is left to whoever receives the list.
 */
#include "orbisto/core/assembly/exportdocument.h"

#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QFileInfo>

namespace {

constexpr char kFlareImage[] = "default_flares.jpg";

// Moves the element's project file into res/ when its URL names one that exists.
void relocateResource(const QString& projectDir, pugi::xml_node element, QList<ResourceCopy>* copies)
{
    // For example, "%FIRSTXML%/Plugins/Logo.PNG" is looked up as "%firstxml%\plugins\logo.png"; if
    // that leads to a project file, the URL becomes "res/logo.png". A URL without the placeholder
    // stays unchanged.
    QString url = xmlAttr(element, "url").toLower();
    url.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (!url.contains(QStringLiteral("%firstxml%"))) return;
    const QString path = urlToPath(projectDir, url);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    // A link that leads out of the project does not take an outside file into the export.
    const QString real = QFileInfo(path).canonicalFilePath();
    // Both sides have their links resolved, so a project folder that is itself a link still
    // matches. The slash matters: without it "/work/tour2/a.png" would count as inside
    // "/work/tour".
    if (!real.startsWith(withTrailingSlash(QFileInfo(projectDir).canonicalFilePath()))) return;
    const QString name = QFileInfo(path).fileName().toLower();
    copies->append({path, name});
    xmlSetAttr(element, "url", QStringLiteral("res/") + name);
}

void appendRelocated(const QString& projectDir, pugi::xml_node root, const std::vector<pugi::xml_node>& elements,
                     QList<ResourceCopy>* copies)
{
    // A pugixml node is a handle, so a change to e would change the scene itself. The handle of
    // the new copy is passed on instead.
    for (const pugi::xml_node& e : elements) relocateResource(projectDir, root.append_copy(e), copies);
}

bool appendFlareSet(const QString& projectDir, pugi::xml_node root, QList<ResourceCopy>* copies, QString* error)
{
    XmlDocument shared;
    if (!loadProjectDocument(projectDir, QString::fromLatin1(layout::kPublicResourceXml), &shared, error)) return false;
    if (!appendCopyOfFirst(root, shared, "lensflareset", error)) return false;
    // last_child() is the set just copied, because the copy goes to the end of root; nothing may
    // be appended in between.
    xmlSetAttr(root.last_child(), "url", QStringLiteral("res/") + QLatin1String(kFlareImage));
    copies->append({resolveProjectPath(projectDir, QStringLiteral("files/res/") + QLatin1String(kFlareImage)),
                    QLatin1String(kFlareImage)});
    return true;
}

}  // namespace

bool assembleExportDocument(const QString& projectDir, const XmlDocument& scene, TContentFlag kind, ExportDocument* out,
                            QString* error)
{
    // Everything is built in e and moved to out only at the end, so a failure leaves out as it
    // was.
    ExportDocument e{XmlDocument::create("spheon"), {}};
    pugi::xml_node root = e.doc.root();
    const ItemElements elements = itemElements(scene);
    switch (kind) {
        case cfScene:
            if (!appendCopyOfFirst(root, scene, "view", error)) return false;
            // An exported scene uses its tiles once it has been processed to multi-resolution.
            if (xmlFind(scene.root(), "preview") && !appendCopyOfFirst(root, scene, "preview", error)) return false;
            if (!appendCopyOfFirst(root, scene, "image", error)) return false;
            appendRelocated(projectDir, root, elements.plugins, &e.resources);
            appendRelocated(projectDir, root, elements.hotspots, &e.resources);
            if (!elements.lensflares.empty()) {
                // The set goes in before the flares, and the shared document is loaded only for a
                // scene that has some.
                if (!appendFlareSet(projectDir, root, &e.resources, error)) return false;
                appendCopies(root, elements.lensflares);
            }
            appendInclude(root, "skin/SkinPano.xml");
            break;
        case cf3DObject:
            // For this kind no view is copied, and hotspots are not carried over.
            if (!appendCopyOfFirst(root, scene, "image", error)) return false;
            appendRelocated(projectDir, root, elements.plugins, &e.resources);
            appendInclude(root, "skin/SkinPano.xml");
            appendInclude(root, "object.xml");
            break;
        case cfGigaImage:
            // Unlike in cfScene, a missing preview is a failure here.
            if (!appendCopyOfFirst(root, scene, "view", error) || !appendCopyOfFirst(root, scene, "image", error) ||
                !appendCopyOfFirst(root, scene, "preview", error))
                return false;
            appendRelocated(projectDir, root, elements.plugins, &e.resources);
            appendInclude(root, "skin/SkinPano.xml");
            break;
        case cfPanoVideo:
            if (error) *error = QStringLiteral("A panoramic video cannot be exported");
            return false;
    }
    *out = std::move(e);
    return true;
}
