/*
 * Maintains the plane map pictures of a project: their index, their thumbnails and the position of
 * a scene on a map. The index and the thumbnail writer both derive the thumbnail path from
 * thumbRelPath, so the path listed and the file written agree. They are separate steps: rebuilding
 * the index creates no thumbnails, and making a thumbnail does not touch the index. A position is
 * stored twice, in the scene's own document and in its group's list.
 */
#include "orbisto/core/project/planemap.h"

#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/layout.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/project/resourcelists.h"
#include "orbisto/core/xml/atomicfile.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace {

bool fail(QString* error, const QString& message)
{
    if (error) *error = message;
    return false;
}

QString lastComponent(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.endsWith(QLatin1Char('/'))) p.chop(1);
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole text. "files\picmap\a.jpg"
    // and "files/picmap/a.jpg/" both give a.jpg.
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

QString thumbRelPath(const QString& picture)
{
    return QLatin1String(layout::kPicMapThumbFolder) + QLatin1Char('/') + lastComponent(picture);
}

}  // namespace

bool rebuildPicMapIndex(const QString& projectDir, const QStringList& pictures, QString* error)
{
    // Starts from a new document, so nothing in an existing index is carried over.
    XmlDocument doc = XmlDocument::create("spheon");
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        pugi::xml_node e = doc.root().append_child("picmap");
        // Names are positions in the list: when the first picture goes, picmap2 becomes picmap1.
        xmlSetAttr(e, "name", QStringLiteral("picmap%1").arg(i + 1));
        xmlSetAttr(e, "pic", pathToUrl(pictures[i]));
        xmlSetAttr(e, "thumb", pathToUrl(thumbRelPath(pictures[i])));
    }
    return makeProjectFolder(projectDir, QStringLiteral("include"), nullptr, error) &&
           doc.save(resolveProjectPath(projectDir, QString::fromLatin1(layout::kPicMapXml)), error);
}

bool rebuildPicMapIndex(const QString& projectDir, QString* error)
{
    // The list comes from the project's own plane map files, for callers that have none at hand.
    return rebuildPicMapIndex(projectDir, listResourceFiles(projectDir, ResourceList::PlaneMaps), error);
}

bool makePicMapThumbnail(const QString& projectDir, const QString& picture, QString* error)
{
    const QString source = resolveProjectPath(projectDir, picture);
    QImageReader reader(source);
    // Applies the orientation stored in the picture during read(); without it, photos taken with a
    // turned camera would give a sideways thumbnail.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return fail(error, QStringLiteral("Cannot read the picture \"%1\": %2").arg(source, reader.errorString()));
    // RGB32 drops transparency, which JPEG cannot hold. The size is fixed and the proportions are
    // not kept: 1400 x 700 is scaled to a tenth in width but to 105 rather than 70 in height.
    image =
        image.convertToFormat(QImage::Format_RGB32).scaled(140, 105, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encoding into memory first means a failed encoding leaves an existing thumbnail alone.
    if (!image.save(&buffer, "JPEG", 90)) return fail(error, QStringLiteral("Cannot encode a JPEG thumbnail"));
    return makeProjectFolder(projectDir, QString::fromLatin1(layout::kPicMapThumbFolder), nullptr, error) &&
           writeFileAtomically(resolveProjectPath(projectDir, thumbRelPath(picture)), jpeg, error);
}

bool setPlaneMapLocation(const QString& projectDir, const QString& itemPath, const QString& groupPath,
                         const QString& url, const QString& x, const QString& y, int mode, QString* error)
{
    XmlDocument scene, groupScenes;
    // Both documents are loaded before either is changed, so a broken group list does not leave
    // the scene updated alone.
    if (!loadProjectDocument(projectDir, itemPath + QLatin1Char('/') + QLatin1String(layout::kSceneDocument), &scene,
                             error) ||
        !loadProjectDocument(projectDir, groupPath + QLatin1Char('/') + QLatin1String(layout::kGroupScenesXml),
                             &groupScenes, error))
        return false;
    auto write = [&](pugi::xml_node e) {
        // Any mode other than 0 moves the point only and keeps the map already set.
        if (mode == 0) xmlSetAttr(e, "picmap_url", url);
        xmlSetAttr(e, "picmap_x", x);
        xmlSetAttr(e, "picmap_y", y);
    };
    pugi::xml_node location = xmlFind(scene.root(), "location");
    // A location element is reused wherever it sits in the scene, and added below the document
    // element when there is none.
    write(location ? location : scene.root().append_child("location"));
    if (!scene.save(error)) return false;
    // The item is matched by its whole folder name: a name that merely occurs inside the path
    // could be another scene's.
    const QString name = lastComponent(itemPath);
    for (pugi::xml_node item : xmlChildren(xmlPath(groupScenes.root(), {"Group", "Scenes"}), "sceneitem")) {
        if (xmlAttr(item, "name").compare(name, Qt::CaseInsensitive) != 0) continue;
        write(item);
        return groupScenes.save(error);
    }
    // A scene that its group does not list is no error; its own document has been saved by then.
    return true;
}
