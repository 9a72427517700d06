/*
 * Sets an item up in two halves: the EXIF values and the folder are ready on return, while the
 * pictures follow on a background thread. Callers wait for that task before they read
 * faceThumbnailsMade or remove the folder.
 */
#include "orbisto/core/import/itemprep.h"

#include "orbisto/core/import/smallpictures.h"
#include "orbisto/core/project/names.h"
#include "orbisto/core/project/projectpaths.h"

#include <QDateTime>
#include <QDir>

bool prepareItem(const QString& source, const QString& parentDir, int smallWidth, PreparedItem* item, QString* error,
                 ItemPictures pictures)
{
    item->exif = readPhotoExif(source);
    if (!QDir().mkpath(parentDir)) {
        if (error) *error = QStringLiteral("Cannot create the folder \"%1\"").arg(parentDir);
        return false;
    }
    if (!makeGeneratedFolder(parentDir, QLatin1Char('S'), &item->name, error)) return false;
    item->folder = withTrailingSlash(parentDir) + item->name + QLatin1Char('/');
    // The task keeps its own copies and a share of the flag rather than a pointer to item, so item
    // can be copied or moved while it runs.
    const QString folder = item->folder;
    item->smallPicture = std::make_shared<BackgroundTask>([source, folder, smallWidth, pictures,
                                                           made = item->faceThumbnailsMade] {
        QString ignored;
        // If makeSpherePictures fails, the else branch still tries the plain small picture, and
        // the flag stays false so that the thumbnails are made later from the faces.
        if (pictures == ItemPictures::SpherePictures && makeSpherePictures(source, folder, smallWidth, &ignored))
            *made = true;
        else
            makeSmallPicture(source, folder + QLatin1String(kSmallPanoFile), smallWidth, &ignored);
    });
    return true;
}

SceneTemplateValues sceneValues(const PreparedItem& item)
{
    SceneTemplateValues v;
    v.sceneName = item.name;
    v.panoTime = systemDateTimeText(QDateTime::currentDateTime());
    v.camerTime = item.exif.camerTime;
    v.shutter = item.exif.shutter;
    v.aperture = item.exif.aperture;
    v.iso = item.exif.iso;
    v.lon = item.exif.lon;
    v.lat = item.exif.lat;
    return v;
}
