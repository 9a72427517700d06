// orbisto-cli: the project model of the authoring application from the command line, for
// scripts and tests. Exit code 0 on success, 1 on any error (message on standard error).
#include "orbisto/core/project/createproject.h"
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/planemap.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/project/scenelists.h"
#include "orbisto/core/publish/itemexport.h"
#include "orbisto/core/publish/publish.h"
#include "orbisto/core/shell/settings.h"

#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <filesystem>
#include <map>

namespace {

const char kUsage[] =
    "usage: orbisto-cli [--app FOLDER] COMMAND [ARGUMENTS]\n"
    "\n"
    "commands:\n"
    "  create-project NAME [--parent FOLDER] [--web-map TEXT] [--web-map-key TEXT]\n"
    "      make the project folder NAME from the template (FOLDER defaults to <app>/Projects);\n"
    "      the map settings default to the [WebMap] keys of <app>/Config.ini; prints the folder\n"
    "  create-group PROJECT CAPTION\n"
    "      add a scene group to the project; prints the group's folder name\n"
    "  groups PROJECT\n"
    "      one line per group: name, caption, scene count, start scene (tab-separated)\n"
    "  scenes PROJECT [GROUP]\n"
    "      one line per scene of the group (or of every group): group, order, name, title\n"
    "  rebuild-lists PROJECT\n"
    "      rewrite scene/SceneList.xml, the two scene/SceneList_*.json and include/picmap.xml\n"
    "  publish PROJECT TARGET_FOLDER\n"
    "      copy the tour into TARGET_FOLDER/<project folder name>/ without the authoring files\n"
    "      (project.xml, SkinView.html, SkinView.xml, scene.html, pano.xml, spheon.swf); prints the folder\n"
    "  export PROJECT ITEM TARGET_FOLDER\n"
    "      one item as a viewer folder TARGET_FOLDER/<item>/ with its own index.html; ITEM is\n"
    "      GROUP/SCENE, object/NAME or gigaimage/NAME; prints the folder\n"
    "  help\n"
    "      show this text\n";

struct Args {
    QStringList positional;
    std::map<QString, QString> options;  // --name value
};

void print(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

int fail(const QString& message)
{
    std::fprintf(stderr, "orbisto-cli: %s\n", message.toUtf8().constData());
    return 1;
}

int usageError(const QString& message)
{
    std::fprintf(stderr, "orbisto-cli: %s\n\n%s", message.toUtf8().constData(), kUsage);
    return 1;
}

QString programFolder()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? QString() : QString::fromStdString(exe.parent_path().string());
}

bool parseArgs(int argc, char** argv, Args* args, QString* error)
{
    static const QStringList valued = {"--app", "--parent", "--web-map", "--web-map-key"};
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (!a.startsWith(QStringLiteral("--"))) {
            args->positional.append(a);
            continue;
        }
        if (!valued.contains(a)) {
            *error = QStringLiteral("unknown option %1").arg(a);
            return false;
        }
        if (i + 1 >= argc) {
            *error = QStringLiteral("the option %1 needs a value").arg(a);
            return false;
        }
        args->options[a] = QString::fromLocal8Bit(argv[++i]);
    }
    return true;
}

QString option(const Args& args, const char* name, const QString& fallback = QString())
{
    auto it = args.options.find(QString::fromLatin1(name));
    return it == args.options.end() ? fallback : it->second;
}

bool requireProject(const QString& folder, QString* error)
{
    if (isProjectFolder(folder)) return true;
    *error = QStringLiteral("\"%1\" is not a project folder (it has no tour.xml)").arg(folder);
    return false;
}

int createProjectCommand(const QString& app, const Args& args)
{
    if (args.positional.size() != 2) return usageError(QStringLiteral("create-project takes one NAME"));
    const AppSettings config = readSettings(settingsPath(app));
    NewProject p;
    p.appDir = app;
    p.name = args.positional[1];
    p.parentDir = option(args, "--parent", withTrailingSlash(app) + QLatin1String(layout::kWorkspaceFolder));
    p.webMap = option(args, "--web-map", config.xWebMap);
    p.webMapKey = option(args, "--web-map-key", config.webMapKey);
    const CreateResult r = createProject(p);
    if (r.status != CreateStatus::Created) return fail(r.error);
    print(r.folder);
    return 0;
}

int createGroupCommand(const QString& app, const Args& args)
{
    if (args.positional.size() != 3) return usageError(QStringLiteral("create-group takes PROJECT and CAPTION"));
    QString error;
    if (!requireProject(args.positional[1], &error)) return fail(error);
    const CreateResult r = createGroup(app, args.positional[1], args.positional[2]);
    if (r.status != CreateStatus::Created) return fail(r.error);
    print(r.folder);
    return 0;
}

int groupsCommand(const Args& args)
{
    if (args.positional.size() != 2) return usageError(QStringLiteral("groups takes one PROJECT"));
    QString error;
    QList<GroupItem> groups;
    if (!requireProject(args.positional[1], &error) || !readGroupList(args.positional[1], &groups, &error))
        return fail(error);
    for (const GroupItem& g : groups)
        print(
            QStringList{g.name, g.caption, g.sceneCount.isEmpty() ? QStringLiteral("0") : g.sceneCount, g.defaultScene}
                .join(QLatin1Char('\t')));
    return 0;
}

int scenesCommand(const Args& args)
{
    if (args.positional.size() != 2 && args.positional.size() != 3)
        return usageError(QStringLiteral("scenes takes PROJECT and an optional GROUP"));
    const QString project = args.positional[1];
    QString error;
    QList<GroupItem> groups;
    if (!requireProject(project, &error) || !readGroupList(project, &groups, &error)) return fail(error);
    if (args.positional.size() == 3) groups = {GroupItem{args.positional[2], {}, {}, {}}};
    for (const GroupItem& g : groups) {
        QList<SceneItem> scenes;
        if (!readGroupScenes(project, g.name, &scenes, &error)) return fail(error);
        for (const SceneItem& s : scenes) print(QStringList{g.name, s.order, s.name, s.title}.join(QLatin1Char('\t')));
    }
    return 0;
}

int rebuildListsCommand(const Args& args)
{
    if (args.positional.size() != 2) return usageError(QStringLiteral("rebuild-lists takes one PROJECT"));
    const QString project = args.positional[1];
    QString error;
    if (!requireProject(project, &error) || !rebuildSceneLists(project, &error) || !rebuildPicMapIndex(project, &error))
        return fail(error);
    return 0;
}

// Progress of a copy on one line rewritten in place whenever the whole percent changes; end()
// blanks that line again.
class ProgressLine {
public:
    CopyProgressFn hook()
    {
        return [this](const CopyProgress& p) {
            const int percent = p.filesTotal > 0 ? int(qint64(p.filesDone) * 100 / p.filesTotal) : 100;
            if (percent == last_ && p.filesTotal == total_) return;
            last_ = percent;
            total_ = p.filesTotal;
            width_ = std::printf("copying %d of %d files (%d%%)\r", p.filesDone, p.filesTotal, percent);
            std::fflush(stdout);
        };
    }
    void end()
    {
        if (width_ > 0) std::printf("%*s\r", width_ - 1, "");
    }

private:
    int last_ = -1, total_ = -1, width_ = 0;
};

void reportSkipped(const QStringList& skipped)
{
    for (const QString& s : skipped) std::fprintf(stderr, "orbisto-cli: %s\n", s.toUtf8().constData());
}

int publishCommand(const Args& args)
{
    if (args.positional.size() != 3) return usageError(QStringLiteral("publish takes PROJECT and TARGET_FOLDER"));
    QString error;
    if (!requireProject(args.positional[1], &error)) return fail(error);
    ProgressLine progress;
    const PublishResult r = publishProject(withTrailingSlash(args.positional[1]), args.positional[2], progress.hook());
    progress.end();
    reportSkipped(r.skipped);
    if (r.status == PublishStatus::NoTarget) return usageError(QStringLiteral("publish needs a TARGET_FOLDER"));
    if (r.status != PublishStatus::Published) return fail(r.message);
    print(r.target);
    return 0;
}

int exportCommand(const QString& app, const Args& args)
{
    if (args.positional.size() != 4) return usageError(QStringLiteral("export takes PROJECT, ITEM and TARGET_FOLDER"));
    QString error;
    PanoItem item;
    if (!requireProject(args.positional[1], &error) || !parsePanoItem(args.positional[2], &item, &error))
        return fail(error);
    ExportResult r;
    ProgressLine progress;
    const bool ok =
        exportItem(app, withTrailingSlash(args.positional[1]), item, args.positional[3], progress.hook(), &r, &error);
    progress.end();
    reportSkipped(r.skipped);
    if (!ok) return fail(error);
    print(r.folder);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Args args;
    QString error;
    if (!parseArgs(argc, argv, &args, &error)) return usageError(error);
    if (args.positional.isEmpty()) return usageError(QStringLiteral("no command given"));
    const QString app = option(args, "--app", programFolder());
    const QString command = args.positional[0];
    if (command == QStringLiteral("help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == QStringLiteral("create-project")) return createProjectCommand(app, args);
    if (command == QStringLiteral("create-group")) return createGroupCommand(app, args);
    if (command == QStringLiteral("groups")) return groupsCommand(args);
    if (command == QStringLiteral("scenes")) return scenesCommand(args);
    if (command == QStringLiteral("rebuild-lists")) return rebuildListsCommand(args);
    if (command == QStringLiteral("publish")) return publishCommand(args);
    if (command == QStringLiteral("export")) return exportCommand(app, args);
    return usageError(QStringLiteral("unknown command \"%1\"").arg(command));
}
