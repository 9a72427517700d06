/*
 * Copies dropped files into one fixed project folder, taken from the category table or, for skin
 * images, given directly. Both public imports end in copyInto, which filters by extension, copies
 * file by file and gathers the errors. Plane maps also get a thumbnail each, and their index is
 * rebuilt once after the loop.
 */
#include "orbisto/core/import/resourceimport.h"

#include "orbisto/core/import/filecopy.h"
#include "orbisto/core/project/mediafiles.h"
#include "orbisto/core/project/planemap.h"
#include "orbisto/core/project/projectpaths.h"

#include <QFileInfo>

namespace {

// Copies the accepted files into relFolder; failures are told in one message at the end.
ResourceImportResult copyInto(const ImportContext& ctx, const QString& relFolder, const QStringList& extensions,
                              const QStringList& files, bool planeMaps)
{
    ResourceImportResult result;
    JobScope job(ctx.host);
    QStringList failures;
    QString folder;
    QString error;
    bool newPlaneMap = false;
    for (const QString& file : files) {
        if (!hasExtension(file, extensions)) continue;
        // Made at the first accepted file, so a drop with nothing usable creates no folder.
        // Without it no later file could be copied either, hence the break.
        if (folder.isEmpty() && !makeProjectFolder(ctx.projectDir, relFolder, &folder, &error)) {
            failures.append(error);
            break;
        }
        const QString name = fileNameOf(file);
        const QString rel = relFolder + QLatin1Char('/') + name;
        const QString target = withTrailingSlash(folder) + name;
        // Must be asked before the copy, since afterwards the target is there in both cases.
        const bool existed = QFileInfo::exists(target);
        if (!copyFileWithProgress(file, target, ctx.host, &error)) {
            failures.append(error);
            continue;
        }
        result.copied.append(rel);
        // If a.png was there and b.png was not, copied gets both and added only b.png.
        if (!existed) result.added.append(rel);
        if (!planeMaps) continue;
        newPlaneMap = newPlaneMap || !existed;
        // A failed thumbnail sets failed, but the file stays in copied because it is in place.
        if (!makePicMapThumbnail(ctx.projectDir, rel, &error)) failures.append(error);
    }
    // Replacing existing maps alone does not rebuild the index, as it gains no new file name.
    if (newPlaneMap && !rebuildPicMapIndex(ctx.projectDir, &error)) failures.append(error);
    if (!failures.isEmpty()) {
        result.failed = true;
        ctx.host->message(failures.join(QLatin1Char('\n')));
    }
    return result;
}

}  // namespace

const QList<ResourceCategoryInfo>& resourceCategories()
{
    const QString jpg = QStringLiteral(".jpg"), png = QStringLiteral(".png");
    // Built once on the first call; the references handed out by resourceCategory point into this
    // table and stay valid.
    static const QList<ResourceCategoryInfo> table = {
        {ResourceCategory::Picture, QStringLiteral("图片素材"), QStringLiteral("files"), pictureExtensions()},
        {ResourceCategory::PicMap, QStringLiteral("平面布局图"), QStringLiteral("files/picmap"), {jpg, png}},
        {ResourceCategory::HotSpot, QStringLiteral("场景热点素材"), QStringLiteral("files/hotspot"), {png}},
        {ResourceCategory::SpotMark, QStringLiteral("位置标注素材"), QStringLiteral("files/spotmark"), {png}},
        {ResourceCategory::Sound, QStringLiteral("声音素材"), QStringLiteral("files/sound"), soundExtensions()},
        {ResourceCategory::Video, QStringLiteral("视频素材"), QStringLiteral("files/video"), videoExtensions()},
    };
    return table;
}

const ResourceCategoryInfo& resourceCategory(ResourceCategory category)
{
    for (const ResourceCategoryInfo& info : resourceCategories())
        if (info.category == category) return info;
    // A category without a row falls back to the first one, Picture, so the order of the table
    // matters here too.
    return resourceCategories().front();
}

ResourceImportResult importResources(const ImportContext& ctx, ResourceCategory category, const QStringList& files)
{
    const ResourceCategoryInfo& info = resourceCategory(category);
    return copyInto(ctx, info.folder, info.extensions, files, category == ResourceCategory::PicMap);
}

ResourceImportResult importSkinImages(const ImportContext& ctx, const QStringList& files)
{
    return copyInto(ctx, QStringLiteral("skin"), pictureExtensions(), files, false);
}
