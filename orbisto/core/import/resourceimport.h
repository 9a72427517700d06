// Files dropped on the resource lists copied into the project's fixed folders: the resource
// categories of the shared resources, plane-map pictures (with their thumbnails and index) and
// skin images. Existing files of the same name are replaced. UI thread.
#pragma once

#include "orbisto/core/import/importjob.h"

#include <QList>
#include <QString>
#include <QStringList>

// The categories offered when files are dropped on the shared resources, in the dialog's order.
enum class ResourceCategory { Picture, PicMap, HotSpot, SpotMark, Sound, Video };

struct ResourceCategoryInfo {
    ResourceCategory category;
    QString caption;         // "图片素材", ...
    QString folder;          // relative to the project: "files", "files/picmap", ...
    QStringList extensions;  // lower case with the dot
};

const QList<ResourceCategoryInfo>& resourceCategories();
const ResourceCategoryInfo& resourceCategory(ResourceCategory category);

struct ResourceImportResult {
    QStringList copied;   // every file copied, relative to the project
    QStringList added;    // those that were not there before
    bool failed = false;  // a file could not be copied (the user was told which)
};

// Copies the files with an extension the category accepts into its folder (made when missing).
// Plane-map pictures also get their thumbnail, and include/picmap.xml is rebuilt when one is new.
ResourceImportResult importResources(const ImportContext& ctx, ResourceCategory category, const QStringList& files);

// Copies ".jpg", ".png" and ".gif" files into skin/.
ResourceImportResult importSkinImages(const ImportContext& ctx, const QStringList& files);
