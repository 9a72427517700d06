#include "orbisto/core/scenes/itemrows.h"

#include "orbisto/core/import/smallpictures.h"
#include "orbisto/core/project/names.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QFileInfo>

namespace {

QImage picture(const QString& folder, const char* name)
{
    const QString path = withTrailingSlash(folder) + QLatin1String(name);
    return QFileInfo(path).isFile() ? QImage(path) : QImage();
}

}  // namespace

void loadScenePictures(const QString& sceneFolder, TSceneData* data)
{
    data->SmallImage = picture(sceneFolder, kSmallPanoFile);
    data->UpImage = picture(sceneFolder, kUpThumbFile);
    data->DownImage = picture(sceneFolder, kDownThumbFile);
    data->ThumbImage = picture(sceneFolder, kThumbBmpFile);
    data->Multires = QFileInfo(withTrailingSlash(sceneFolder) + QStringLiteral("multires.xml")).isFile();
}

void loadContentPicture(const QString& itemFolder, TContentData* data)
{
    data->SmallImage = picture(itemFolder, kSmallPanoFile);
}

bool openItemDocument(const QString& projectDir, TContentFlag kind, const QString& group, const QString& name,
                      OpenItemDocument* item, QString* error)
{
    item->kind = kind;
    item->name = name;
    item->hotspots.clear();
    item->plugins.clear();
    item->lensflares.clear();
    if (!isPlainName(name) || (kind == cfScene && !isPlainName(group))) {
        if (error) *error = QStringLiteral("\"%1\" is not an item of the project").arg(name);
        return false;
    }
    if (!item->document.load(itemDocumentPath(projectDir, kind, group, name), error)) return false;
    const pugi::xml_node root = item->document.root();
    item->hotspots = xmlFindAll(root, "hotspot");
    item->plugins = xmlFindAll(root, "Plugin");
    item->lensflares = xmlFindAll(root, "lensflare");
    return true;
}
