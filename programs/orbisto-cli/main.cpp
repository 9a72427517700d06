// orbisto-cli: the project model of the authoring application from the command line, for
// scripts and tests. Exit code 0 on success, 1 on any error (message on standard error).
#include "cli.h"
#include "orbisto/core/project/createproject.h"
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/layout.h"
#include "orbisto/core/project/planemap.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/project/scenelists.h"
#include "orbisto/core/project/sceneops.h"
#include "orbisto/core/publish/itemexport.h"
#include "orbisto/core/publish/publish.h"
#include "orbisto/core/shell/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <filesystem>

namespace {

// Help prints this text on standard output, usageError on standard error. The option names live
// again in parseArgs and the command names in main, so a new one has to be added in both places.
const char kUsage[] =
    "usage: orbisto-cli [--app FOLDER] COMMAND [ARGUMENTS]\n"
    "\n"
    "PROJECT is a project folder or the name of a project in <app>/Projects; GROUP is a group's\n"
    "folder name (G...) or its caption.\n"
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
    "  reorder PROJECT GROUP SCENE...\n"
    "      give the group's scenes the order listed (every scene of the group once, by folder name)\n"
    "  locate PROJECT GROUP SCENE PICTURE X Y\n"
    "      mark the scene on the plane-map PICTURE (a path in the project, such as\n"
    "      files/picmap/plan.jpg) at pixel X, Y, and rewrite the scene lists\n"
    "  rebuild-lists PROJECT\n"
    "      rewrite scene/SceneList.xml, the two scene/SceneList_*.json and include/picmap.xml\n"
    "  publish PROJECT TARGET_FOLDER\n"
    "      copy the tour into TARGET_FOLDER/<project folder name>/ without the authoring files\n"
    "      (project.xml, SkinView.html, SkinView.xml, scene.html, pano.xml, spheon.swf); prints the folder\n"
    "  export PROJECT ITEM TARGET_FOLDER\n"
    "      one item as a viewer folder TARGET_FOLDER/<item>/ with its own index.html; ITEM is\n"
    "      GROUP/SCENE (the scene's folder name), object/NAME or gigaimage/NAME; prints the folder\n"
    "  import PROJECT GROUP FILE...\n"
    "      each .jpg/.jpeg FILE as a sphere panorama scene of the group, converted to cube faces by\n"
    "      cubeshift; the six files front.jpg back.jpg left.jpg right.jpg up.jpg down.jpg make\n"
    "      one cube scene; other files are skipped\n"
    "  import-object PROJECT FILE...\n"
    "      the .jpg/.jpeg FILEs as the frames of one 3D object, tiled by tilemill\n"
    "  import-giga PROJECT FILE...\n"
    "      each .jpg/.jpeg FILE as a giga image, tiled by tilemill\n"
    "  import-resource PROJECT CATEGORY FILE...\n"
    "      copy the FILEs into the category's folder: picture (.jpg .png .gif), picmap (.jpg\n"
    "      .png), hotspot (.png), spotmark (.png), sound (.mp3 .wav), video (.webm .mp4 .mov\n"
    "      .flv) or skin (.jpg .png .gif); other files are skipped\n"
    "  multires PROJECT GROUP [SCENE...] [--force]\n"
    "      cut multi-resolution tiles of the scenes (all of the group's by default) with tilemill\n"
    "      and put them into each scene.xml; a scene whose faces and tpl_multires.config are\n"
    "      unchanged since its last run and whose tiles are all there is skipped (\"未变化，跳过\"),\n"
    "      unless --force\n"
    "  check PROJECT [--json]\n"
    "      check a project or a published tour folder as a web server and a phone see it: files\n"
    "      named in other letter case or missing, tiles, scene links and lists, names, actions,\n"
    "      pictures too large for phones; prints the findings as a table (or as JSON); exit code\n"
    "      1 when there is an error, 0 with warnings only\n"
    "  skins\n"
    "      one line per skin of the library <app>/Skins: identifier, name (tab-separated)\n"
    "  use-skin PROJECT SKIN\n"
    "      replace the project's skin folder with the skin SKIN (a .skin file, or a library skin\n"
    "      by its identifier or name), as \"使用该皮肤\" does; an archive that cannot be unpacked\n"
    "      safely leaves the old skin\n"
    "  serve PROJECT [--port N]\n"
    "      serve the project over HTTP on every local address until Ctrl+C or SIGTERM, for\n"
    "      phones and tablets on the network; N defaults to [WebServer] Port of <app>/Config.ini\n"
    "      (81), 0 picks a free port; prints the addresses (and a QR code on a terminal)\n"
    "  help (also --help, -help, -h)\n"
    "      show this text\n";

// Asks the Linux kernel for the running binary, so a start through a symbolic link or the search
// path still leads to the folder of the real file. The error_code form reports a failure without
// throwing, and the result is then an empty string.
QString programFolder()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? QString() : QString::fromStdString(exe.parent_path().string());
}

// Sorts the arguments into positionals and options, which may be mixed in any order:
// "create-project Demo --parent /tmp" gives the positionals create-project and Demo and the option
// --parent with /tmp. Whether an option suits the command is not checked here. A repeated option
// keeps its last value.
bool parseArgs(int argc, char** argv, Args* args, QString* error)
{
    // Options in this list consume the argument after them; those in flags stand alone. A name in
    // neither list is refused as unknown.
    static const QStringList valued = {"--app", "--parent", "--web-map", "--web-map-key", "--port"};
    static const QStringList flags = {"--force", "--json"};
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QStringLiteral("--help") || a == QStringLiteral("-help") || a == QStringLiteral("-h")) {
            // Parsing goes on after a help option, so args may be filled further and a later
            // mistake can still make the result false. main looks at help first for that reason.
            args->help = true;
            continue;
        }
        // Two dashes make an option; a single dash does not. This lets locate take a negative
        // pixel such as -5 as a plain argument.
        if (!a.startsWith(QStringLiteral("--"))) {
            args->positional.append(a);
            continue;
        }
        if (flags.contains(a)) {
            // The entry's presence is the whole information; hasOption looks for the key and
            // ignores the empty value.
            args->options[a] = QString();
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
        // The increment steps over the value so that the loop does not read it again. The value is
        // taken whatever it looks like, even when it begins with dashes.
        args->options[a] = QString::fromLocal8Bit(argv[++i]);
    }
    return true;
}

// The reason a create command did not make its folder.
QString notCreatedMessage(const CreateResult& r, const QString& folder, const QString& name)
{
    // A refused name gets its own text. With Ok the name was accepted and something later went
    // wrong, so the function falls through to the error the create call recorded.
    switch (r.refusal) {
        case NewNameCheck::Ok: break;
        case NewNameCheck::Empty: return QStringLiteral("the name is empty");
        case NewNameCheck::NotAllowed:
            return QStringLiteral("\"%1\" cannot be a folder name (no \"/\" or \"\\\", not \".\" or \"..\")").arg(name);
        case NewNameCheck::Taken: return QStringLiteral("\"%1%2\" exists already").arg(withTrailingSlash(folder), name);
    }
    return r.error;
}

int createProjectCommand(const Args& args)
{
    if (args.positional.size() != 2) return usageError(QStringLiteral("create-project takes one NAME"));
    const AppSettings config = readSettings(settingsPath(args.app));
    NewProject p;
    p.appDir = args.app;
    p.name = args.positional[1];
    const QString workspace = args.app + QLatin1String(layout::kWorkspaceFolder);
    // Without --parent the two strings are equal, and the workspace is then made if needed; mkpath
    // also succeeds when the folder is already there. A different parent folder is not created
    // here.
    p.parentDir = option(args, "--parent", workspace);
    // The window makes the workspace at its first start; a fresh application folder has none yet.
    if (p.parentDir == workspace && !QDir().mkpath(workspace))
        return fail(QStringLiteral("Cannot create the folder \"%1\"").arg(workspace));
    // The command line wins over Config.ini. An option given with an empty value still counts as
    // given, so it replaces the configured setting with an empty one.
    p.webMap = option(args, "--web-map", config.xWebMap);
    p.webMapKey = option(args, "--web-map-key", config.webMapKey);
    const CreateResult r = createProject(p);
    if (r.status != CreateStatus::Created) return fail(notCreatedMessage(r, p.parentDir, p.name));
    // Standard output carries nothing but the folder, so a script can capture it directly.
    print(r.folder);
    return 0;
}

int createGroupCommand(const Args& args)
{
    if (args.positional.size() != 3) return usageError(QStringLiteral("create-group takes PROJECT and CAPTION"));
    QString project, error;
    if (!findProject(args, args.positional[1], &project, &error)) return fail(error);
    const CreateResult r = createGroup(args.app, project, args.positional[2]);
    // The one refusal reported for a group is about its caption, so it has a fixed text; other
    // failures bring their own in r.error.
    if (r.status == CreateStatus::Refused) return fail(QStringLiteral("the group caption is empty"));
    if (r.status != CreateStatus::Created) return fail(r.error);
    print(r.folder);
    return 0;
}

int groupsCommand(const Args& args)
{
    if (args.positional.size() != 2) return usageError(QStringLiteral("groups takes one PROJECT"));
    QString project, error;
    QList<GroupItem> groups;
    if (!findProject(args, args.positional[1], &project, &error) || !readGroupList(project, &groups, &error))
        return fail(error);
    // Tab-separated columns must keep their places, so a group without a recorded scene count
    // shows 0 instead of an empty field.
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
    QString project, error;
    QList<GroupItem> groups;
    if (!findProject(args, args.positional[1], &project, &error) || !readGroupList(project, &groups, &error))
        return fail(error);
    if (args.positional.size() == 3) {
        QString group;
        if (!findGroup(project, args.positional[2], &group, &error)) return fail(error);
        // The full list is replaced by a single entry with nothing but the folder name filled in.
        // That suffices because the loop below reads no other field of the group.
        groups = {GroupItem{group, {}, {}, {}}};
    }
    for (const GroupItem& g : groups) {
        QList<SceneItem> scenes;
        // Lines of earlier groups may already be printed when a later group cannot be read; the
        // exit code 1 tells a script that the list is incomplete.
        if (!readGroupScenes(project, g.name, &scenes, &error)) return fail(error);
        for (const SceneItem& s : scenes) print(QStringList{g.name, s.order, s.name, s.title}.join(QLatin1Char('\t')));
    }
    return 0;
}

// The three steps run as one chain: each uses what the one before resolved, and the first failure
// leaves its reason in error. The scene names are passed on as typed, without the first three
// positionals.
int reorderCommand(const Args& args)
{
    if (args.positional.size() < 4) return usageError(QStringLiteral("reorder takes PROJECT, GROUP and the SCENEs"));
    QString project, group, error;
    if (!findProject(args, args.positional[1], &project, &error) ||
        !findGroup(project, args.positional[2], &group, &error) ||
        !reorderScenes(project, group, args.positional.mid(3), &error))
        return fail(error);
    return 0;
}

int locateCommand(const Args& args)
{
    if (args.positional.size() != 7)
        return usageError(QStringLiteral("locate takes PROJECT, GROUP, SCENE, PICTURE, X and Y"));
    // Both coordinates are tested before the project is looked at. The parsed numbers are dropped,
    // since setPlaneMapLocation takes the strings; the test merely makes sure they are whole
    // numbers, so 12.5 is refused and -5 is accepted.
    for (int i : {5, 6}) {
        bool ok = false;
        args.positional[i].toInt(&ok);
        if (!ok) return usageError(QStringLiteral("X and Y are whole pixels, not \"%1\"").arg(args.positional[i]));
    }
    QString project, group, error;
    if (!findProject(args, args.positional[1], &project, &error) ||
        !findGroup(project, args.positional[2], &group, &error))
        return fail(error);
    const QString picture = args.positional[4];
    // isFile also turns away a folder, so a mark cannot be set on a path that exists but is no
    // picture file.
    if (!QFileInfo(resolveProjectPath(project, picture)).isFile())
        return fail(QStringLiteral("no picture \"%1\" in the project").arg(picture));
    const QString scene = args.positional[3];
    // For group G1 and scene S1 the calls get "scene/G1/S1" and the group's prefix "scene/G1/".
    // The lists are rebuilt after the mark is stored, and not at all if storing it failed, so that
    // they are made from the new position.
    if (!setPlaneMapLocation(project, QStringLiteral("scene/%1/%2").arg(group, scene),
                             QStringLiteral("scene/%1/").arg(group), pathToUrl(picture), args.positional[5],
                             args.positional[6], 0, &error) ||
        !rebuildSceneLists(project, &error))
        return fail(error);
    return 0;
}

int rebuildListsCommand(const Args& args)
{
    if (args.positional.size() != 2) return usageError(QStringLiteral("rebuild-lists takes one PROJECT"));
    QString project, error;
    // The steps depend on their order: the project folder first, then the scene lists, then the
    // plane-map index. If the scene lists fail, the index is left untouched.
    if (!findProject(args, args.positional[1], &project, &error) || !rebuildSceneLists(project, &error) ||
        !rebuildPicMapIndex(project, &error))
        return fail(error);
    return 0;
}

// Progress of a copy on one line of the error stream, rewritten in place whenever the whole percent
// changes; end() blanks that line again. The standard output keeps only the result (the folder), so
// that scripts can take it as it is.
class ProgressLine {
public:
    // The returned function keeps a pointer to this object, so the ProgressLine must outlive the
    // copy that calls it. Both users hold it as a local variable across the call.
    CopyProgressFn hook()
    {
        return [this](const CopyProgress& p) {
            // The product is computed in 64 bits, because a hundred times a file count passes the
            // int range above about 21 million files. Division rounds down: 3 of 7 files show 42%.
            // With no files at all the line shows 100% and no division by zero takes place.
            const int percent = p.filesTotal > 0 ? int(qint64(p.filesDone) * 100 / p.filesTotal) : 100;
            // With 1000 files this lets about one call in ten through. A changed total redraws the
            // line even at the same percentage.
            if (percent == last_ && p.filesTotal == total_) return;
            last_ = percent;
            total_ = p.filesTotal;
            // fprintf returns the number of characters written, the carriage return included;
            // end() needs it to know how much to blank.
            width_ = std::fprintf(stderr, "copying %d of %d files (%d%%)\r", p.filesDone, p.filesTotal, percent);
            std::fflush(stderr);
        };
    }
    void end()
    {
        // One less than the width, as the carriage return takes no column: "copying 5 of 10 files
        // (50%)" plus the return counts 28, so 27 spaces are written and the cursor goes back to
        // the start. If no progress was shown the width is 0 and nothing is printed.
        if (width_ > 0) std::fprintf(stderr, "%*s\r", width_ - 1, "");
    }

private:
    // -1 cannot equal a real percentage or total, so the first call always draws.
    int last_ = -1, total_ = -1, width_ = 0;
};

// Skipped entries are notes on standard error; they do not change the exit code.
void reportSkipped(const QStringList& skipped)
{
    for (const QString& s : skipped) std::fprintf(stderr, "orbisto-cli: %s\n", s.toUtf8().constData());
}

int publishCommand(const Args& args)
{
    if (args.positional.size() != 3) return usageError(QStringLiteral("publish takes PROJECT and TARGET_FOLDER"));
    QString project, error;
    if (!findProject(args, args.positional[1], &project, &error)) return fail(error);
    ProgressLine progress;
    const PublishResult r = publishProject(project, args.positional[2], progress.hook());
    // The progress line is blanked before any message or the result is printed; otherwise their
    // text would land on top of its remains.
    progress.end();
    reportSkipped(r.skipped);
    if (r.status == PublishStatus::NoTarget) return usageError(QStringLiteral("publish needs a TARGET_FOLDER"));
    if (r.status != PublishStatus::Published) return fail(r.message);
    print(r.target);
    return 0;
}

int exportCommand(const Args& args)
{
    if (args.positional.size() != 4) return usageError(QStringLiteral("export takes PROJECT, ITEM and TARGET_FOLDER"));
    QString project, error;
    PanoItem item;
    // The steps run left to right, and the group is looked up for scene items alone. item.group is
    // passed both as the name to find and as the place for the answer. This works because
    // findGroup writes its result just before it returns true and does not read the searched name
    // afterwards.
    if (!findProject(args, args.positional[1], &project, &error) || !parsePanoItem(args.positional[2], &item, &error) ||
        (item.kind == cfScene && !findGroup(project, item.group, &item.group, &error)))
        return fail(error);
    ExportResult r;
    ProgressLine progress;
    const bool ok = exportItem(args.app, project, item, args.positional[3], progress.hook(), &r, &error);
    progress.end();
    // The skipped entries are listed before the outcome is tested, so they also appear when the
    // export fails.
    reportSkipped(r.skipped);
    if (!ok) return fail(error);
    print(r.folder);
    return 0;
}

}  // namespace

// The bytes are UTF-8 whatever the locale is. The line may stay in the output buffer for now,
// which is why fail flushes before it writes.
void print(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

int fail(const QString& message)
{
    // Standard output is buffered and standard error is not. Flushing first keeps earlier result
    // lines ahead of the message when both streams go to the same terminal or file.
    std::fflush(stdout);
    std::fprintf(stderr, "orbisto-cli: %s\n", message.toUtf8().constData());
    return 1;
}

int usageError(const QString& message)
{
    std::fprintf(stderr, "orbisto-cli: %s\n\n%s", message.toUtf8().constData(), kUsage);
    return 1;
}

bool hasOption(const Args& args, const char* name)
{
    return args.options.count(QString::fromLatin1(name)) > 0;
}

QString option(const Args& args, const char* name, const QString& fallback)
{
    // The fallback applies when the option is absent, not when its value is empty.
    auto it = args.options.find(QString::fromLatin1(name));
    return it == args.options.end() ? fallback : it->second;
}

bool findProject(const Args& args, const QString& project, QString* folder, QString* error)
{
    // args.app must already end with "/", which main sees to. With /srv/o/ as the application
    // folder, Projects as the workspace and the argument demo, this gives /srv/o/Projects/demo.
    const QString inWorkspace = args.app + QLatin1String(layout::kWorkspaceFolder) + QLatin1Char('/') + project;
    // The argument as given comes first, so a project folder reachable from the current directory
    // hides one of the same name in the workspace.
    for (const QString& candidate : {project, inWorkspace}) {
        // The result is absolute and ends with "/", whichever candidate matched and however it was
        // typed.
        if (candidate.isEmpty() || !isProjectFolder(candidate)) continue;
        *folder = withTrailingSlash(QFileInfo(candidate).absoluteFilePath());
        return true;
    }
    *error = QStringLiteral("\"%1\" is not a project folder (it has no tour.xml)").arg(project);
    return false;
}

bool findGroup(const QString& projectDir, const QString& group, QString* name, QString* error)
{
    QList<GroupItem> groups;
    if (!readGroupList(projectDir, &groups, error)) return false;
    QStringList byCaption;
    for (const GroupItem& g : groups) {
        // A folder name matches in any letter case and ends the search at once, so it wins over
        // captions already collected. The caller gets the spelling from the project's list, not
        // the one typed.
        if (g.name.compare(group, Qt::CaseInsensitive) == 0) {
            *name = g.name;
            return true;
        }
        // Captions need not be unique, so all matches are gathered, with exact letter case, and
        // judged after the loop. With two matches the error lists both folder names for the user
        // to choose from.
        if (g.caption == group) byCaption.append(g.name);
    }
    if (byCaption.size() == 1) {
        *name = byCaption.front();
        return true;
    }
    *error = byCaption.isEmpty() ? QStringLiteral("The project has no group \"%1\"").arg(group)
                                 : QStringLiteral("Several groups are captioned \"%1\": name one by its folder (%2)")
                                       .arg(group, byCaption.join(QStringLiteral(", ")));
    return false;
}

int main(int argc, char** argv)
{
    // Created before any command runs, since Qt's event loop and the classes that rely on it need
    // an application object.
    QCoreApplication application(argc, argv);
    Args args;
    QString error;
    const bool parsed = parseArgs(argc, argv, &args, &error);
    // Help is tested before the parse error, so "--help --bogus" prints the usage and exits with
    // 0. In the reverse order parsing stops at --bogus and the error is reported. value(0) yields
    // an empty string for an empty list, where [0] would be out of range.
    if (args.help || (parsed && args.positional.value(0) == QStringLiteral("help"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!parsed) return usageError(error);
    if (args.positional.isEmpty()) return usageError(QStringLiteral("no command given"));
    // Sets the application folder before the dispatch, because the commands and findProject append
    // to it directly. Without --app it is the folder of the program itself; a relative --app is
    // resolved against the current directory.
    args.app = withTrailingSlash(QFileInfo(option(args, "--app", programFolder())).absoluteFilePath());
    const QString command = args.positional[0];
    if (command == QStringLiteral("create-project")) return createProjectCommand(args);
    if (command == QStringLiteral("create-group")) return createGroupCommand(args);
    if (command == QStringLiteral("groups")) return groupsCommand(args);
    if (command == QStringLiteral("scenes")) return scenesCommand(args);
    if (command == QStringLiteral("reorder")) return reorderCommand(args);
    if (command == QStringLiteral("locate")) return locateCommand(args);
    if (command == QStringLiteral("rebuild-lists")) return rebuildListsCommand(args);
    if (command == QStringLiteral("publish")) return publishCommand(args);
    if (command == QStringLiteral("export")) return exportCommand(args);
    if (command == QStringLiteral("import")) return importCommand(args);
    // The object and giga imports differ in this one argument.
    if (command == QStringLiteral("import-object")) return importContentCommand(args, false);
    if (command == QStringLiteral("import-giga")) return importContentCommand(args, true);
    if (command == QStringLiteral("import-resource")) return importResourceCommand(args);
    if (command == QStringLiteral("multires")) return multiresCommand(args);
    if (command == QStringLiteral("serve")) return serveCommand(args);
    if (command == QStringLiteral("check")) return checkCommand(args);
    if (command == QStringLiteral("skins")) return skinsCommand(args);
    if (command == QStringLiteral("use-skin")) return useSkinCommand(args);
    return usageError(QStringLiteral("unknown command \"%1\"").arg(command));
}
