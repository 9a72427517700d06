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
#include <QDateTime>
#include <QFileInfo>

namespace {

const char* const kFaceLetters = "lfrbud";

// The folder of an existing group of the project, with "/"; false with a message when there is none.
bool groupFolder(const ImportContext& ctx, const QString& group, QString* folder)
{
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
    for (const char* c = kFaceLetters; *c; ++c) {
        const QString face = QStringLiteral("cube/cube_") + QLatin1Char(*c) + QStringLiteral(".jpg");
        if (!QFileInfo(sceneFolder + face).isFile()) return face;
    }
    return {};
}

// The thumbnails of a scene's faces, each on a thread of its own as soon as its face is written:
// cubeshift writes the faces in the order up, left, front, right, back, down and names each before
// it starts it, so the up face is normally whole once the left one is named and the front one once
// the right one is. Only the down face is then left for after the tool. A face that still changed
// after its thumbnails were started (another order of writing) has them made again from the
// finished file.
class FaceThumbnailJobs {
public:
    explicit FaceThumbnailJobs(const QString& folder) : folder_(folder) {}

    // A line of the tool's output ("making left...  cube_l.jpg").
    void toolSaid(const QString& line)
    {
        const QString t = line.trimmed();
        if (t.startsWith(QStringLiteral("making left"))) start(up_);
        if (t.startsWith(QStringLiteral("making right"))) start(front_);
    }
    // A failed run: the started work ends before the folder goes.
    void abandon()
    {
        for (Job* j : {&up_, &front_})
            if (j->task) j->task->wait();
    }
    // After the tool: the rest, and the wait for all three. The first error, empty when none.
    QString finish()
    {
        start(up_);
        start(front_);
        start(down_);
        for (Job* j : {&up_, &front_, &down_}) {
            j->task->wait();
            if (stamp(*j) != j->stamp) {  // read while the tool still wrote it
                j->error.clear();
                j->task.reset();
                start(*j);
                j->task->wait();
            }
        }
        for (Job* j : {&up_, &front_, &down_})
            if (!j->error.isEmpty()) return j->error;
        return {};
    }

private:
    struct Job {
        QChar face;
        std::function<void(const QString& folder, QString* error)> make;
        std::unique_ptr<BackgroundTask> task;
        QString stamp;  // size and time of the face when the work started
        QString error;
    };

    QString stamp(const Job& j) const
    {
        const QFileInfo f(folder_ + QStringLiteral("cube/cube_") + j.face + QStringLiteral(".jpg"));
        return QString::number(f.size()) + QLatin1Char('@') +
               QString::number(f.lastModified().toMSecsSinceEpoch());
    }
    void start(Job& j)
    {
        if (j.task) return;
        j.stamp = stamp(j);
        j.task = std::make_unique<BackgroundTask>([this, &j] { j.make(folder_, &j.error); });
    }

    QString folder_;
    Job up_{QLatin1Char('u'), [](const QString& f, QString* e) { makeFaceThumbnails(f, FaceThumbnails::Up, e); }, {}, {}, {}};
    Job front_{QLatin1Char('f'), [](const QString& f, QString* e) { makeSceneThumbnails(f, QLatin1Char('f'), e); }, {}, {}, {}};
    Job down_{QLatin1Char('d'), [](const QString& f, QString* e) { makeFaceThumbnails(f, FaceThumbnails::Down, e); }, {}, {}, {}};
};

// Thumbnails, scene.xml, the status text and the index entry of a scene whose faces are in place.
// False after a message; the caller removes the folder.
bool finishScene(const ImportContext& ctx, const QString& group, const PreparedItem& item, FaceThumbnailJobs& thumbnails,
                 SceneImportResult* result)
{
    JobHost* host = ctx.host;
    QString error = thumbnails.finish();
    item.waitForSmallPicture();
    if (!error.isEmpty() || !writeSceneDocument(ctx.appDir, item.folder + QLatin1String(layout::kSceneDocument),
                                                sceneValues(item), &error)) {
        host->message(error);
        return false;
    }
    host->setStatusText(QStringLiteral("已生成 [Scene\\") + group + QLatin1Char('\\') + item.name +
                        QStringLiteral("\\scene.xml]"));
    const NewItem scene{item.name, item.exif.lon, item.exif.lat};
    QString startScene;
    if (!recordImportedScenes(ctx.projectDir, group, {scene}, &startScene, &error)) {
        host->message(error);
        return false;
    }
    result->scenes.append(scene);
    if (!startScene.isEmpty()) result->groupStartScene = startScene;
    if (ctx.itemRecorded) ctx.itemRecorded(item.name);
    return true;
}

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
    if (isCubeSet(files)) return AddSceneFromCube(ctx, group, files);
    SceneImportResult result;
    JobScope job(ctx.host);
    const QStringList panoramas = jpegFiles(files);
    QString parent;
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
        if (!prepareItem(source, parent, kSmallPanoWidth, &item, &error)) {
            failure = error;
        } else {
            ctx.host->setStatusText(QStringLiteral("正在处理>>>") + fileNameOf(source));
            const QString program = QStringLiteral("Command/cubeshift");
            FaceThumbnailJobs thumbnails(item.folder);
            ctx.runner->setLineObserver([&thumbnails](const QString& line) { thumbnails.toolSaid(line); });
            const QString ran =
                ctx.runner->run(program, {QStringLiteral("cube"), source, item.folder + QStringLiteral("cube/cube")});
            ctx.runner->setLineObserver({});
            if (ran != QLatin1String(kToolOK)) {
                failure = toolFailureText(source, QStringLiteral("cubeshift"), *ctx.runner);
                thumbnails.abandon();  // no thread may outlive the folder it reads
            } else if (const QString face = missingFace(item.folder); !face.isEmpty()) {
                failure = missingOutputText(source, QStringLiteral("cubeshift"), face);
                thumbnails.abandon();
            } else if (finishScene(ctx, group, item, thumbnails, &result)) {
                continue;
            }
        }
        discard(item);
        result.failed = true;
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
    if (!prepareItem(sphere, parent, kSmallPanoWidth, &item, &error)) {
        result.failed = true;
        ctx.host->message(error);
        return result;
    }
    for (const QString& face : files) {
        ctx.host->setStatusText(QStringLiteral("正在处理>>>") + face);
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
    FaceThumbnailJobs thumbnails(item.folder);
    if (!finishScene(ctx, group, item, thumbnails, &result)) {
        discard(item);
        result.failed = true;
    }
    return result;
}
