/*
 * Turns dropped files into scenes of an existing group by two routes. A panorama gets its folder
 * first and cubeshift then writes the faces into it; a cube set is first joined by cubeunwrap, and
 * its faces are copied once the folder exists. Both routes meet in finishScene, which needs all
 * faces in place and records the scene as its last step. When a step fails after the folder was
 * made, discard removes it; scenes recorded earlier stay.
 */
#include "orbisto/core/import/sceneimport.h"

#include "orbisto/core/import/background.h"
#include "orbisto/core/import/filecopy.h"
#include "orbisto/core/import/itemprep.h"
#include "orbisto/core/import/smallpictures.h"
#include "orbisto/core/project/folders.h"
#include "orbisto/core/project/layout.h"
#include "orbisto/core/project/names.h"
#include "orbisto/core/project/projectpaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

const char* const kFaceLetters = "lfrbud";

// The folder of an existing group of the project, with "/"; false with a message when there is none.
bool groupFolder(const ImportContext& ctx, const QString& group, QString* folder)
{
    // A name that is not plain gives an empty path and is refused with the same message as a group
    // that does not exist.
    const QString path =
        isPlainName(group)
            ? resolveProjectPath(ctx.projectDir, QLatin1String(layout::kSceneFolder) + QLatin1Char('/') + group)
            : QString();
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        ctx.host->message(QStringLiteral("The project has no group \"%1\"").arg(group));
        return false;
    }
    *folder = withTrailingSlash(path);
    return true;
}

// The first face of the scene folder that is missing, empty when all six are there.
QString missingFace(const QString& sceneFolder)
{
    // Returns the path relative to the scene folder, for example "cube/cube_l.jpg", for use in the
    // failure message.
    for (const char* c = kFaceLetters; *c; ++c) {
        const QString face = QStringLiteral("cube/cube_") + QLatin1Char(*c) + QStringLiteral(".jpg");
        if (!QFileInfo(sceneFolder + face).isFile()) return face;
    }
    return {};
}

// The thumbnails of a scene from its faces on disk (up, down, front), on three threads. The first
// error, empty when none.
QString makeThumbnailsFromFaces(const QString& folder)
{
    // Each job writes a slot of its own, so the threads share no string. The slots are read in the
    // order up, down, front, which decides the error returned when several fail.
    QString errors[3];
    runInParallel({[&] { makeFaceThumbnails(folder, FaceThumbnails::Up, &errors[0]); },
                   [&] { makeFaceThumbnails(folder, FaceThumbnails::Down, &errors[1]); },
                   [&] { makeSceneThumbnails(folder, QLatin1Char('f'), &errors[2]); }});
    for (const QString& e : errors)
        if (!e.isEmpty()) return e;
    return {};
}

// Thumbnails, scene.xml, the status text and the index entry of a scene whose faces are in place.
// False after a message; the caller removes the folder.
bool finishScene(const ImportContext& ctx, const QString& group, const PreparedItem& item, SceneImportResult* result)
{
    JobHost* host = ctx.host;
    // The picture thread sets faceThumbnailsMade, so the flag may be read only after this wait.
    item.waitForSmallPicture();
    // A sphere panorama's thread normally made them while the tool ran.
    QString error = *item.faceThumbnailsMade ? QString() : makeThumbnailsFromFaces(item.folder);
    // A thumbnail error skips writing scene.xml, and both kinds of failure share the message
    // below.
    if (!error.isEmpty() || !writeSceneDocument(ctx.appDir, item.folder + QLatin1String(layout::kSceneDocument),
                                                sceneValues(item), &error)) {
        host->message(error);
        return false;
    }
    host->setStatusText(QStringLiteral("已生成 [Scene\\") + group + QLatin1Char('\\') + item.name +
                        QStringLiteral("\\scene.xml]"));
    const NewItem scene{item.name, item.exif.lon, item.exif.lat};
    QString startScene;
    // The index entry comes last, so a scene is listed only once its thumbnails and scene.xml
    // exist.
    if (!recordImportedScenes(ctx.projectDir, group, {scene}, &startScene, &error)) {
        host->message(error);
        return false;
    }
    result->scenes.append(scene);
    // Overwritten only by a name that is not empty, so later scenes of the same drop do not erase
    // the start scene an earlier one was given.
    if (!startScene.isEmpty()) result->groupStartScene = startScene;
    if (ctx.itemRecorded) ctx.itemRecorded(item.name);
    return true;
}

// Waits first because the picture thread writes into the folder about to be removed. An item whose
// preparation failed has neither task nor folder, and both steps then do nothing.
void discard(const PreparedItem& item)
{
    item.waitForSmallPicture();
    if (!item.folder.isEmpty()) removeFolderTree(item.folder, nullptr);
}

}  // namespace

bool isCubeSet(const QStringList& files)
{
    static const QStringList names = {QStringLiteral("front.jpg"), QStringLiteral("back.jpg"),
                                      QStringLiteral("left.jpg"),  QStringLiteral("right.jpg"),
                                      QStringLiteral("up.jpg"),    QStringLiteral("down.jpg")};
    // Six files, each with a listed name and none seen twice, must be the whole set. With
    // front.jpg twice the count still fits, but the second one is refused below.
    if (files.size() != names.size()) return false;
    QStringList seen;
    for (const QString& f : files) {
        const QString name = fileNameOf(f);
        if (!names.contains(name) || seen.contains(name)) return false;
        seen.append(name);
    }
    return true;
}

SceneImportResult AddSceneFromStrList(const ImportContext& ctx, const QString& group, const QStringList& files)
{
    // Handed on before a JobScope is made here, as AddSceneFromCube opens its own.
    if (isCubeSet(files)) return AddSceneFromCube(ctx, group, files);
    SceneImportResult result;
    JobScope job(ctx.host);
    const QStringList panoramas = jpegFiles(files);
    QString parent;
    // A drop without any JPEG file is an empty result, not a failure, and the group is not even
    // looked up.
    if (panoramas.isEmpty()) return result;
    if (!groupFolder(ctx, group, &parent)) {
        result.failed = true;
        return result;
    }
    for (qsizetype i = 0; i < panoramas.size(); ++i) {
        const QString& source = panoramas[i];
        job.showProgress();
        PreparedItem item;
        QString error;
        QString failure;
        if (!prepareItem(source, parent, kSmallPanoWidth, &item, &error, ItemPictures::SpherePictures)) {
            failure = error;
        } else {
            ctx.host->setStatusText(QStringLiteral("正在处理>>>") + fileNameOf(source));
            const QString program = QStringLiteral("Command/cubeshift");
            // The last argument is a path prefix, not a file: the faces are expected as
            // cube/cube_l.jpg and so on. The picture thread reads the same source meanwhile.
            const QString ran =
                ctx.runner->run(program, {QStringLiteral("cube"), source, item.folder + QStringLiteral("cube/cube")});
            if (ran != QLatin1String(kToolOK)) {
                failure = toolFailureText(source, QStringLiteral("cubeshift"), *ctx.runner);
            } else if (const QString face = missingFace(item.folder); !face.isEmpty()) {
                failure = missingOutputText(source, QStringLiteral("cubeshift"), face);
            } else if (finishScene(ctx, group, item, &result)) {
                // Success leaves here; whatever falls through is a failure. After a failed
                // finishScene the text in failure is still empty, because the user was already
                // told.
                continue;
            }
        }
        discard(item);
        result.failed = true;
        // The number is how many panoramas are left undone: with five files and a failure at i = 1
        // it is 5 - 1 - 1 = 3.
        const QString message = failureMessage(failure, int(panoramas.size() - i - 1));
        if (!message.isEmpty()) ctx.host->message(message);
        break;
    }
    return result;
}

SceneImportResult AddSceneFromCube(const ImportContext& ctx, const QString& group, const QStringList& files)
{
    SceneImportResult result;
    JobScope job(ctx.host);
    QString parent;
    if (!groupFolder(ctx, group, &parent)) {
        result.failed = true;
        return result;
    }
    job.showProgress();
    // The joined panorama is written beside the first face and then serves as the source of the
    // EXIF values and the small picture.
    const QString sphere = QFileInfo(files.value(0)).absolutePath() + QStringLiteral("/sphere.jpg");
    QStringList arguments = files;
    arguments.append(QStringLiteral("-o=") + sphere);
    if (ctx.runner->run(QStringLiteral("Command/cubeunwrap"), arguments) != QLatin1String(kToolOK)) {
        result.failed = true;
        const QString failure = toolFailureText(fileNameOf(files.value(0)), QStringLiteral("cubeunwrap"), *ctx.runner);
        if (!failure.isEmpty()) ctx.host->message(failure);
        return result;
    }
    if (!QFileInfo(sphere).isFile()) {
        result.failed = true;
        ctx.host->message(missingOutputText(fileNameOf(files.value(0)), QStringLiteral("cubeunwrap"), sphere));
        return result;
    }
    PreparedItem item;
    QString error;
    // Asks for the small picture only, so faceThumbnailsMade stays false and finishScene makes the
    // thumbnails from the copied faces.
    if (!prepareItem(sphere, parent, kSmallPanoWidth, &item, &error)) {
        result.failed = true;
        ctx.host->message(error);
        return result;
    }
    for (const QString& face : files) {
        ctx.host->setStatusText(QStringLiteral("正在处理>>>") + face);
        // front.jpg becomes cube/cube_f.jpg. The six names of a cube set start with six different
        // letters, so no face overwrites another; files must therefore be such a set.
        const QString target =
            item.folder + QStringLiteral("cube/cube_") + fileNameOf(face).left(1) + QStringLiteral(".jpg");
        if (!QDir().mkpath(item.folder + QStringLiteral("cube")) ||
            !copyFileWithProgress(face, target, ctx.host, &error)) {
            ctx.host->message(QStringLiteral("无法导入 %1：%2").arg(face, error));
            discard(item);
            result.failed = true;
            return result;
        }
    }
    // Called only after the loop has copied every face, since the thumbnails are read from those
    // copies.
    if (!finishScene(ctx, group, item, &result)) {
        discard(item);
        result.failed = true;
    }
    return result;
}
