// The import commands of orbisto-cli: the window's import jobs, reporting on the console.
#include "cli.h"
#include "consolehost.h"
#include "orbisto/core/import/contentimport.h"
#include "orbisto/core/import/multires.h"
#include "orbisto/core/import/resourceimport.h"
#include "orbisto/core/import/sceneimport.h"
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/mediafiles.h"

#include <QFileInfo>

namespace {

// The files as absolute paths (the tools run in another folder).
QStringList absoluteFiles(const QStringList& files)
{
    // A relative name is resolved against the folder the command was started in. Nothing checks
    // that the file exists, and the order of the arguments is kept.
    QStringList out;
    for (const QString& f : files) out.append(QFileInfo(f).absoluteFilePath());
    return out;
}

// Everything one import needs, wired together. The host stands before the runner because members
// are built in declaration order and the runner receives the host's address. The context points at
// the job's own members, so a Job stays where it was built: a copy's context would still point
// into the first one.
struct Job {
    ConsoleHost host;
    ToolRunner runner;
    ImportContext context;

    Job(const QString& app, const QString& project) : runner(app, &host)
    {
        context.appDir = app;
        context.projectDir = project;
        context.runner = &runner;
        context.host = &host;
    }

    // 0 when the job went through without a message, else 1.
    int exitCode(bool failed)
    {
        // A progress line may still be open; ending it here puts whatever is printed next on a
        // line of its own.
        host.closeLine();
        return failed || host.messages() > 0 ? 1 : 0;
    }
};

}  // namespace

// positional[0] is the command word, so four entries mean PROJECT, GROUP and at least one FILE.
int importCommand(const Args& args)
{
    if (args.positional.size() < 4) return usageError(QStringLiteral("import takes PROJECT, GROUP and FILEs"));
    QString project, group, error;
    // The order matters: findGroup reads the project folder that findProject has just filled in,
    // and || stops at the first failure, so error holds that one's reason.
    if (!findProject(args, args.positional[1], &project, &error) ||
        !findGroup(project, args.positional[2], &group, &error))
        return fail(error);
    const QStringList files = absoluteFiles(args.positional.mid(3));
    // A cube set passes as a whole; otherwise one JPEG among the files is enough to start.
    if (!isCubeSet(files) && jpegFiles(files).isEmpty())
        return fail(QStringLiteral("none of the files is a .jpg or .jpeg panorama"));
    Job job(args.app, project);
    const SceneImportResult r = AddSceneFromStrList(job.context, group, files);
    // A run that made no scene counts as failed even when the job itself reports no failure.
    return job.exitCode(r.failed || r.scenes.isEmpty());
}

// Both content imports share this path; giga picks the content kind and the command name shown in
// the usage message.
int importContentCommand(const Args& args, bool giga)
{
    const QString command = giga ? QStringLiteral("import-giga") : QStringLiteral("import-object");
    if (args.positional.size() < 3) return usageError(command + QStringLiteral(" takes PROJECT and FILEs"));
    QString project, error;
    if (!findProject(args, args.positional[1], &project, &error)) return fail(error);
    const QStringList files = absoluteFiles(args.positional.mid(2));
    if (jpegFiles(files).isEmpty()) return fail(QStringLiteral("none of the files is a .jpg or .jpeg photo"));
    Job job(args.app, project);
    const ContentImportResult r = importContent(job.context, giga ? cfGigaImage : cf3DObject, files);
    return job.exitCode(r.failed || r.items.isEmpty());
}

int importResourceCommand(const Args& args)
{
    if (args.positional.size() < 4)
        return usageError(QStringLiteral("import-resource takes PROJECT, CATEGORY and FILEs"));
    // The position of a keyword is used as an index into resourceCategories(), so both lists must
    // keep the same order: "sound" gives 4 and selects resourceCategories()[4].
    static const QStringList keywords = {QStringLiteral("picture"), QStringLiteral("picmap"),
                                         QStringLiteral("hotspot"), QStringLiteral("spotmark"),
                                         QStringLiteral("sound"),   QStringLiteral("video")};
    const QString category = args.positional[2];
    // Keywords match in any letter case. If none does, index is -1 and the loop tries the
    // captions, which must match exactly.
    qsizetype index = keywords.indexOf(category.toLower());
    for (qsizetype i = 0; index < 0 && i < resourceCategories().size(); ++i)
        if (resourceCategories()[i].caption == category) index = i;
    const bool skin = category.toLower() == QStringLiteral("skin");
    // Past this line either index is valid or skin is true. The choices below test skin first, so
    // an index of -1 is not used as a subscript.
    if (index < 0 && !skin) return usageError(QStringLiteral("unknown resource category \"%1\"").arg(category));
    QString project, error;
    if (!findProject(args, args.positional[1], &project, &error)) return fail(error);
    const QStringList files = absoluteFiles(args.positional.mid(3));
    const QStringList accepted = skin ? pictureExtensions() : resourceCategories()[index].extensions;
    bool any = false;
    for (const QString& f : files) any = any || hasExtension(f, accepted);
    if (!any)
        return fail(QStringLiteral("none of the files is of the kind the category takes (%1)")
                        .arg(accepted.join(QLatin1Char(' '))));
    Job job(args.app, project);
    const ResourceImportResult r = skin ? importSkinImages(job.context, files)
                                        : importResources(job.context, resourceCategories()[index].category, files);
    for (const QString& copied : r.copied) job.host.setStatusText(copied);
    // Unlike the scene and content imports, an empty result list alone does not make the exit code
    // 1 here.
    return job.exitCode(r.failed);
}

int multiresCommand(const Args& args)
{
    if (args.positional.size() < 3)
        return usageError(QStringLiteral("multires takes PROJECT, GROUP and optional SCENEs"));
    QString project, group, error;
    if (!findProject(args, args.positional[1], &project, &error) ||
        !findGroup(project, args.positional[2], &group, &error))
        return fail(error);
    // With no SCENE arguments mid(3) is an empty list, which stands for all scenes of the group.
    QStringList scenes = args.positional.mid(3);
    QList<SceneItem> items;
    if (!readGroupScenes(project, group, &items, &error)) return fail(error);
    if (scenes.isEmpty())
        for (const SceneItem& s : items) scenes.append(s.name);
    // All names are checked before the job starts, so a misspelt last scene stops the command
    // before any tiles are cut.
    for (const QString& s : scenes) {
        bool listed = false;
        for (const SceneItem& item : items) listed = listed || item.name.compare(s, Qt::CaseInsensitive) == 0;
        if (!listed) return fail(QStringLiteral("The group \"%1\" has no scene \"%2\"").arg(group, s));
    }
    if (scenes.isEmpty()) return fail(QStringLiteral("The group \"%1\" has no scenes").arg(group));
    Job job(args.app, project);
    const MultiresResult r = makeMultiresolution(job.context, group, scenes, hasOption(args, "--force"));
    // Skipped scenes count as success, but the sum must reach the number asked for: of 5 scenes, 3
    // done and 1 unchanged give 4, hence exit code 1.
    return job.exitCode(r.failed || r.done.size() + r.unchanged.size() != scenes.size());
}
