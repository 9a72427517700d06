// Item preparation, the first step of every import: the photo's EXIF values, a new item folder
// S<stamp> and its small picture ide_SmallPano.bmp. Reentrant.
#pragma once

#include "orbisto/core/import/background.h"
#include "orbisto/core/import/photoexif.h"
#include "orbisto/core/project/scenetemplate.h"

#include <QString>
#include <memory>

struct PreparedItem {
    QString name;    // the folder name S<stamp>
    QString folder;  // the folder, absolute, with a trailing "/"
    PhotoExif exif;
    // The small picture, made on a thread of its own while the item's tool runs.
    std::shared_ptr<BackgroundTask> smallPicture;
    // For a sphere panorama: set by that thread when it also made the face thumbnails.
    std::shared_ptr<bool> faceThumbnailsMade = std::make_shared<bool>(false);

    // Returns when the small picture is written (the event loop turning meanwhile).
    void waitForSmallPicture() const
    {
        if (smallPicture) smallPicture->wait();
    }
};

// The width of ide_SmallPano.bmp.
inline constexpr int kSmallPanoWidth = 160;

// What the item's thread makes from source: the small picture, or for a sphere panorama that
// cubeshift turns into faces also the scene and face thumbnails (makeSpherePictures).
enum class ItemPictures { SmallPicture, SpherePictures };

// Reads source's EXIF values, makes parentDir/S<stamp>/ (parentDir is made when missing) and
// starts making the pictures of source in it, the small one smallWidth wide. False with error
// when the folder cannot be made; a source that cannot be read only leaves it without pictures.
bool prepareItem(const QString& source, const QString& parentDir, int smallWidth, PreparedItem* item, QString* error,
                 ItemPictures pictures = ItemPictures::SmallPicture);

// The values of a scene document made for item now (#PANOTIME# = the current time).
SceneTemplateValues sceneValues(const PreparedItem& item);
