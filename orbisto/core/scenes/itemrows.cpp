/*
 * Fills the picture fields of list records from fixed file names inside an item's folder. Both
 * loaders go through picture(), and they leave the name and title to the caller.
 */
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
    // Every call assigns the field, so reloading after a file was deleted replaces the old picture
    // with a null one.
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
