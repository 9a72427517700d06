/*
 * Turns dropped JPEG photos into project content: one 3D object from all of them, or one giga
 * image from each. The import functions filter the drop, hold a JobScope and hand their photos to
 * importItem, which makes the item folder, runs the tiler with a scratch configuration, fills
 * scene.xml and records the index entry last. The small picture is made on another thread
 * meanwhile and must be finished before the folder is recorded or removed. A failed item loses its
 * folder, and its text goes back to the caller, which shows it.
 */
#include "orbisto/core/import/contentimport.h"

#include "orbisto/core/import/itemprep.h"
#include "orbisto/core/import/scratchconfig.h"
#include "orbisto/core/project/contentops.h"
#include "orbisto/core/project/folders.h"
#include "orbisto/core/project/projectpaths.h"

#include <QFileInfo>

namespace {

struct KindText {
    const char* folder;  // in the status text: "Object", "GigaImage"
    const char* templateName;
};

KindText kindText(TContentFlag kind)
{
    return kind == cfGigaImage ? KindText{"GigaImage", "tpl_GigaImage.config"}
                               : KindText{"Object", "tpl_Object.config"};
}

// One item from sources (all frames of an object, or one giga image), named after the last of
// them. False with failure set (empty when the runner told the user already); its folder is gone.
bool importItem(const ImportContext& ctx, TContentFlag kind, const QStringList& sources, ContentImportResult* result,
                QString* failure)
{
    JobHost* host = ctx.host;
    const KindText text = kindText(kind);
    // sources must not be empty: importObject returns early on an empty list and importGigaImages
    // passes exactly one photo.
    const QString source = sources.back();
    QString parent;
    QString error;
    PreparedItem item;
    if (!makeProjectFolder(ctx.projectDir,
                           QLatin1String(kind == cfGigaImage ? layout::kGigaImageFolder : layout::kObjectFolder),
                           &parent, &error) ||
        !prepareItem(source, parent, kSmallPanoWidth, &item, &error)) {
        *failure = error;
        return false;
    }
    host->setStatusText(QStringLiteral("正在处理>>>") + fileNameOf(source));

    ScratchConfig config(ctx.appDir);
    const QString documentPath = item.folder + QStringLiteral("scene.xml");
    bool made = false;
    switch (config.write(QLatin1String(text.templateName), withTrailingSlash(parent) + item.name, &error)) {
        case ScratchConfig::Status::NotDeleted: *failure = scratchNotDeletedText(); break;
        case ScratchConfig::Status::Failed: *failure = error; break;
        case ScratchConfig::Status::Written:
            // The configuration comes first, then the photos in drop order. Success needs three
            // things in turn: kToolOK from the run, a scene.xml on disk and its values filled in;
            // otherwise made stays false.
            if (ctx.runner->run(QStringLiteral("Command/tilemill"), QStringList{config.argument()} + sources) !=
                QLatin1String(kToolOK))
                *failure = toolFailureText(fileNameOf(source), QStringLiteral("tilemill"), *ctx.runner);
            else if (!QFileInfo(documentPath).isFile())
                *failure = missingOutputText(fileNameOf(source), QStringLiteral("tilemill"), documentPath);
            else if (!fillSceneDocument(documentPath, sceneValues(item), &error))
                *failure = error;
            else
                made = true;
            break;
    }
    // The worker writes into item.folder, so it must also end on the failed path, before the
    // folder is removed.
    item.waitForSmallPicture();
    if (made) {
        host->setStatusText(QStringLiteral("已生成 [") + QLatin1String(text.folder) + QLatin1Char('\\') + item.name +
                            QStringLiteral("\\scene.xml]"));
        const NewItem added{item.name, item.exif.lon, item.exif.lat};
        if (recordImportedContent(ctx.projectDir, kind, {added}, &error)) {
            result->items.append(added);
            if (ctx.itemRecorded) ctx.itemRecorded(item.name);
            return true;
        }
        *failure = error;
    }
    // Reached from each failure after the folder was made, a failed index entry included.
    removeFolderTree(item.folder, nullptr);
    return false;
}

}  // namespace

ContentImportResult importObject(const ImportContext& ctx, const QStringList& files)
{
    ContentImportResult result;
    JobScope job(ctx.host);
    const QStringList frames = jpegFiles(files);
    if (frames.isEmpty()) return result;
    job.showProgress();
    QString failure;
    if (!importItem(ctx, cf3DObject, frames, &result, &failure)) {
        // Set even when failure is empty: the runner has told the user, but the caller still needs
        // to know.
        result.failed = true;
        if (!failure.isEmpty()) ctx.host->message(failure);
    }
    return result;
}

ContentImportResult importGigaImages(const ImportContext& ctx, const QStringList& files)
{
    ContentImportResult result;
    JobScope job(ctx.host);
    const QStringList photos = jpegFiles(files);
    for (qsizetype i = 0; i < photos.size(); ++i) {
        job.showProgress();
        QString failure;
        if (importItem(ctx, cfGigaImage, {photos[i]}, &result, &failure)) continue;
        result.failed = true;
        // Of 5 photos with the second failing, i is 1 and 5 - 1 - 1 = 3 are reported as not
        // imported, even when failure itself is empty.
        const QString message = failureMessage(failure, int(photos.size() - i - 1));
        if (!message.isEmpty()) ctx.host->message(message);
        break;
    }
    return result;
}

ContentImportResult importContent(const ImportContext& ctx, TContentFlag kind, const QStringList& files)
{
    if (kind == cf3DObject) return importObject(ctx, files);
    if (kind == cfGigaImage) return importGigaImages(ctx, files);
    return {};
}
