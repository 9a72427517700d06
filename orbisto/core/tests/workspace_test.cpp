// The workspace tree: its nodes, the model, and the folder commands' effects on disk and state.
#include "orbisto/core/project/groupops.h"
#include "orbisto/core/project/mediafiles.h"
#include "orbisto/core/shell/projectopen.h"
#include "orbisto/core/tests/fixture.h"
#include "orbisto/core/workspace/workspacemodel.h"
#include "orbisto/core/workspace/workspaceops.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <filesystem>

namespace {

// Exercises the workspace tree from its path helpers up to the Qt model, using real folders for
// whatever touches the disk. Path and state functions are checked with tables; paste, rename and
// remove are checked by what is left on disk afterwards. The project tests start from the
// fixture's fresh project and follow its groups through node listing, the lazily filled model and
// the opening of a node. Model signals are watched by QAbstractItemModelTester, whose messages
// reach the test through a file-level list and a temporarily installed Qt message handler.
QStringList displays(const QList<Tdirdata>& nodes)
{
    QStringList out;
    for (const Tdirdata& d : nodes) out.append(d.Display);
    return out;
}

// Collects what QAbstractItemModelTester reports.
QStringList modelTestFailures;
// Qt takes a plain function pointer as message handler, so this cannot capture a local list and
// writes to the file-level one. Messages of other categories are dropped for as long as it is
// installed.
void collectModelTestFailures(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (context.category && QByteArray(context.category) == "qt.modeltest") modelTestFailures.append(message);
}

// Reads just the rows the model already holds and never fetches. For a node that has not been
// listed yet the result is empty, so call fetchMore first where children are expected.
QStringList childDisplays(const WorkspaceModel& m, const QModelIndex& parent)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(parent); ++r) out.append(m.node(m.index(r, 0, parent))->Display);
    return out;
}

}  // namespace

TEST(WorkspacePaths, RewritePrefixOnlyAtAFolderBoundary)
{
    // The old folder may be given with or without its final slash, and the path keeps its own
    // form: "/w/A" becomes "/w/B", not "/w/B/". "/w/AB/x" only shares letters with "/w/A" and
    // stays. Just the leading match is replaced, so a second "/w/A" deeper in the path survives.
    struct Case {
        const char *path, *oldFolder, *newFolder, *expected;
    } cases[] = {
        {"/w/A/scene/G1/", "/w/A/", "/w/B/", "/w/B/scene/G1/"},
        {"/w/A/", "/w/A/", "/w/B/", "/w/B/"},
        {"/w/A", "/w/A/", "/w/B/", "/w/B"},
        {"/w/AB/x", "/w/A", "/w/B", "/w/AB/x"},
        {"/w/A/x/w/A/y", "/w/A", "/w/B", "/w/B/x/w/A/y"},
        {"/other/A/x", "/w/A", "/w/B", "/other/A/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ss(rewritePathPrefix(qs(c.path), qs(c.oldFolder), qs(c.newFolder))), c.expected) << c.path;
}

TEST(WorkspacePaths, RenameMovesTheOpenProjectAndPreviewAlong)
{
    AppState s = initialAppState(QStringLiteral("/app/"));
    s.openProject = QStringLiteral("/app/Projects/tours/old/");
    s.previewUrl = QStringLiteral("/app/Projects/tours/old/index.html");
    s.copiedPath = QStringLiteral("/app/Projects/tours/old/files/");
    // The renamed folder is the parent of the open project here, the project itself in the second
    // call and an unrelated folder in the third. The stored paths must follow the first two and
    // ignore the last.
    applyFolderRename(&s, QStringLiteral("/app/Projects/tours/"), QStringLiteral("/app/Projects/trips/"));
    EXPECT_EQ(ss(s.openProject), "/app/Projects/trips/old/");
    EXPECT_EQ(ss(s.previewUrl), "/app/Projects/trips/old/index.html");
    EXPECT_EQ(ss(s.copiedPath), "/app/Projects/trips/old/files/");

    applyFolderRename(&s, QStringLiteral("/app/Projects/trips/old/"), QStringLiteral("/app/Projects/trips/new/"));
    EXPECT_EQ(ss(s.openProject), "/app/Projects/trips/new/");
    EXPECT_EQ(ss(s.previewUrl), "/app/Projects/trips/new/index.html");

    applyFolderRename(&s, QStringLiteral("/app/Projects/other/"), QStringLiteral("/app/Projects/x/"));
    EXPECT_EQ(ss(s.openProject), "/app/Projects/trips/new/");
}

TEST(WorkspacePaths, PasteTargetName)
{
    // The name is the last path component, split at either kind of slash on any platform, with
    // leading blanks, dots and # signs stripped: " #.tour" gives "tour". The stripping stops at
    // the first other character, so "#1 lobby" keeps its inner blank and "a.b" its dot.
    const std::pair<const char*, const char*> cases[] = {
        {"/w/Projects/tour/", "tour"},
        {"C:\\pano\\ #.tour", "tour"},
        {"/w/.hidden", "hidden"},
        {"/w/#1 lobby/", "1 lobby"},
        {"/w/a.b", "a.b"},
        {"/w/  x", "x"},
        {"D:\\work\\tour\\", "tour"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(ss(pasteTargetName(qs(path))), name) << path;
    EXPECT_EQ(ss(pasteExistsMessage(QStringLiteral("tour"))), "目标文件夹已存在 tour !");
}

TEST(WorkspaceFolders, PasteCopiesTheWholeFolderOnceAndRefusesAnExistingName)
{
    TempDir dir;
    write_file(dir / "src/a.jpg", "a");
    write_file(dir / "src/sub/deeper/b.txt", "bb");
    // An empty folder must be copied too, although it adds nothing to the file total of 2 that the
    // progress reports carry.
    std::filesystem::create_directories(dir / "src/empty");
    std::filesystem::create_directories(dir / "dest");

    QStringList seen;
    int last = -1;
    QString message;
    ASSERT_EQ(pasteFolder(
                  qs(dir / "src/"), qs(dir / "dest"),
                  [&](const CopyProgress& p) {
                      // Reports with filesDone below the total name a file still to be finished,
                      // and there must be one for each of the two files. The closing report has
                      // filesDone equal to the total and is kept out of the list.
                      if (!p.target.isEmpty() && p.filesDone < p.filesTotal) seen.append(p.target);
                      EXPECT_EQ(p.filesTotal, 2);
                      last = p.filesDone;
                  },
                  &message),
              PasteStatus::Pasted)
        << ss(message);
    EXPECT_EQ(read_file(dir / "dest/src/a.jpg"), "a");
    EXPECT_EQ(read_file(dir / "dest/src/sub/deeper/b.txt"), "bb");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "dest/src/empty"));
    EXPECT_EQ(seen.size(), 2);
    // Proves that a final report with both files done arrives, so a progress display can reach its
    // end.
    EXPECT_EQ(last, 2);

    // The copy now differs from its source, so a paste that merged or overwrote would turn
    // "changed" back into "a".
    write_file(dir / "dest/src/a.jpg", "changed");
    EXPECT_EQ(pasteFolder(qs(dir / "src"), qs(dir / "dest/"), {}, &message), PasteStatus::Exists);
    EXPECT_EQ(ss(message), "目标文件夹已存在 src !");
    EXPECT_EQ(read_file(dir / "dest/src/a.jpg"), "changed");

    // Into its own sub-folder: the copy holds the source as it was, not itself again.
    ASSERT_EQ(pasteFolder(qs(dir / "src"), qs(dir / "src/sub"), {}, &message), PasteStatus::Pasted) << ss(message);
    EXPECT_EQ(read_file(dir / "src/sub/src/sub/deeper/b.txt"), "bb");
    // A copy that walked the source while writing into it would meet its own output at src/sub/src
    // and copy that as well.
    EXPECT_FALSE(file_exists(dir / "src/sub/src/sub/src"));

    EXPECT_EQ(pasteFolder(qs(dir / "gone"), qs(dir / "dest"), {}, &message), PasteStatus::Failed);
    // A missing source must be noticed before the target folder is made, otherwise a failed paste
    // would leave an empty folder behind.
    EXPECT_FALSE(file_exists(dir / "dest/gone"));
}

TEST(WorkspaceFolders, RenameNeverReplacesAndRemoveOnlyEmptyFolders)
{
    TempDir dir;
    write_file(dir / "a/x.txt", "x");
    std::filesystem::create_directories(dir / "b");
    QString newPath, error;
    // The target b is an empty folder, which a plain POSIX rename would silently replace. The
    // existing name therefore has to be refused explicitly.
    EXPECT_FALSE(renameEntry(qs(dir / "a/"), QStringLiteral("b"), &newPath, &error));
    EXPECT_TRUE(file_exists(dir / "a/x.txt"));
    // The new name must be a single name. With a path such as "../c" the rename would move the
    // folder somewhere else.
    EXPECT_FALSE(renameEntry(qs(dir / "a/"), QStringLiteral("../c"), &newPath, &error));
    ASSERT_TRUE(renameEntry(qs(dir / "a/"), QStringLiteral("全景"), &newPath, &error)) << ss(error);
    // The returned path keeps the trailing slash of a folder, which the path comparisons elsewhere
    // in the workspace code work with.
    EXPECT_EQ(ss(newPath), dir / "全景/");
    EXPECT_EQ(read_file(dir / "全景/x.txt"), "x");

    EXPECT_EQ(removeEmptyFolder(qs(dir / "全景/")), RemoveResult::NotEmpty);
    // A file is a failure and not "not empty", so the caller can tell a folder with contents from
    // something that is no folder.
    EXPECT_EQ(removeEmptyFolder(qs(dir / "全景/x.txt")), RemoveResult::Failed);
    EXPECT_EQ(removeEmptyFolder(qs(dir / "b/")), RemoveResult::Removed);
    EXPECT_FALSE(file_exists(dir / "b"));
    EXPECT_EQ(removeEmptyFolder(qs(dir / "b/")), RemoveResult::Failed);
}

TEST(WorkspaceCommands, ContextMenuAndCommandStates)
{
    // The context menu and the general commands follow different rules for the same node. On a
    // project the menu leaves out new folder and new group, while the commands allow both. Paste
    // needs a copied path but is not granted by it alone: a project refuses paste even with one.
    struct Case {
        int kind;
        bool copied;
        const char* menu;  // offered, new folder/project, new group, rename/delete, copy, paste
        const char* commands;
    } cases[] = {
        {ntFile, false, "1 1 0 1 1 0", "1 1 0 1 1 0"},   {ntFile, true, "1 1 0 1 1 1", "1 1 0 1 1 1"},
        {ntProject, true, "1 0 0 1 1 0", "1 1 1 1 1 0"}, {ntGroup, true, "1 0 0 1 0 1", "1 0 1 1 0 1"},
        {ntScenes, true, "1 0 1 0 0 1", "1 1 1 0 0 1"},  {ntMyPanoramas, true, "1 1 0 0 0 1", "1 1 0 0 0 1"},
        {ntObjects, true, "0 0 0 0 0 0", "0 0 0 0 0 0"}, {ntRoot, false, "0 0 0 0 0 0", "0 0 0 0 0 0"},
        {ntDesktop, true, "0 0 0 0 0 0", "0 0 0 0 0 0"}, {ntComputer, false, "0 0 0 0 0 0", "0 0 0 0 0 0"},
    };
    auto text = [](const ContextMenuState& s) {
        // Eight flags are folded into six digits. The two pairs must be equal before one digit may
        // stand for both, so that is checked on each call.
        EXPECT_EQ(s.newFolder, s.newProject);
        EXPECT_EQ(s.rename, s.remove);
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(s.offered)
            .arg(s.newFolder)
            .arg(s.newGroup)
            .arg(s.rename)
            .arg(s.copy)
            .arg(s.paste);
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ss(text(contextMenuState(c.kind, c.copied))), c.menu) << c.kind;
        EXPECT_EQ(ss(text(commandState(c.kind, c.copied))), c.commands) << c.kind;
    }
    // The scenes node carries the project's own folder as its path. A new entry belongs beside the
    // project, so the parent is one level up, "/w/Projects/". The panoramas node is itself the
    // parent, and the desktop yields an empty path because nothing can be created there.
    Tdirdata project = fixedNode(ntScenes, QStringLiteral("/w/Projects/tour/"));
    EXPECT_EQ(ss(newEntryParentFolder(project)), "/w/Projects/");
    project.NodeType = ntProject;
    EXPECT_EQ(ss(newEntryParentFolder(project)), "/w/Projects/");
    EXPECT_EQ(ss(newEntryParentFolder(fixedNode(ntMyPanoramas, QStringLiteral("/w/Projects/")))), "/w/Projects/");
    EXPECT_EQ(ss(newEntryParentFolder(fixedNode(ntDesktop, QStringLiteral("/home/u/Desktop/")))), "");
}

TEST(WorkspaceNodes, FoldersListMediaFilesAndProjects)
{
    TempDir dir;
    // Only part of these may be listed: notes.txt is no media file, .hidden.jpg is hidden, and
    // c.JPG is left out because extensions are matched with their case.
    for (const char* f : {"b.jpg", "A.png", "c.JPG", "notes.txt", "clip.mp4", "song.mp3", ".hidden.jpg"})
        write_file(dir / f, "1234");
    // The tour.xml inside is what turns this folder into a project node; the other folders stay
    // plain file nodes.
    write_file(dir / "tour/tour.xml", "<spheon/>");
    // The file x has no media extension, yet the folder counts as having children. The flag tells
    // that there is something inside, not that a listing will show it.
    write_file(dir / "full/x", "");
    std::filesystem::create_directories(dir / "empty");
    std::filesystem::create_directories(dir / "Folder");

    const QList<Tdirdata> nodes = listFolderNodes(qs(dir.path()), true);
    // Files and folders are sorted together and without regard to case, which puts "Folder"
    // between "empty" and "full".
    EXPECT_EQ(displays(nodes).join(QLatin1Char(',')),
              QStringLiteral("A.png,b.jpg,clip.mp4,empty,Folder,full,song.mp3,tour"));
    for (const Tdirdata& d : nodes) {
        // Among the listed names only files contain a dot, so the dot serves as the test's own way
        // to tell a file from a folder.
        const bool folder = d.Display.indexOf(QLatin1Char('.')) < 0;
        EXPECT_EQ(d.NodeType, d.Display == QStringLiteral("tour") ? ntProject : ntFile) << ss(d.Display);
        EXPECT_EQ(d.HasChildren, d.Display == QStringLiteral("tour") || d.Display == QStringLiteral("full"));
        EXPECT_EQ(d.Properties, folder ? QString() : QStringLiteral("0.00 KB")) << ss(d.Display);
        EXPECT_EQ(d.FullPath.endsWith(QLatin1Char('/')), folder);
        EXPECT_EQ(bool(d.Attributes & faDirectory), folder);
    }
    EXPECT_EQ(displays(listFolderNodes(qs(dir.path()), false, Qt::DescendingOrder)).first(), QStringLiteral("tour"));
    EXPECT_TRUE(listFolderNodes(qs(dir / "missing"), true).isEmpty());

    // The file system type does not decide alone. The same ext4 is accepted at the root and
    // refused at /etc/hosts, a place where containers mount single files, and at /run/media.
    EXPECT_TRUE(isUserVolume(QStringLiteral("ext4"), QStringLiteral("/")));
    EXPECT_FALSE(isUserVolume(QStringLiteral("proc"), QStringLiteral("/proc")));
    EXPECT_FALSE(isUserVolume(QStringLiteral("tmpfs"), QStringLiteral("/dev/shm")));
    EXPECT_FALSE(isUserVolume(QStringLiteral("ext4"), QStringLiteral("/etc/hosts")));
    EXPECT_FALSE(isUserVolume(QStringLiteral("ext4"), QStringLiteral("/run/media")));
}

TEST(WorkspaceNodes, MediaKindsByTheLastExtension)
{
    // Only the text after the last dot counts: "f.txt.mov" is a video and "e.mp4.txt" is nothing.
    // A name without a dot has no extension, even when it reads "mp4", and upper case does not
    // match.
    const struct {
        const char* name;
        MediaKind kind;
    } cases[] = {
        {"a.gif", MediaKind::Picture},   {"b.wav", MediaKind::Sound}, {"c.flv", MediaKind::Video},
        {"d.JPG", MediaKind::None},      {"mp4", MediaKind::None},    {"e.mp4.txt", MediaKind::None},
        {"f.txt.mov", MediaKind::Video},
    };
    for (const auto& c : cases) EXPECT_EQ(mediaKindOf(QString::fromLatin1(c.name)), c.kind) << c.name;
}

TEST_F(ProjectTest, ProjectNodesDropGroupsWhoseFileIsMissing)
{
    const CreateResult second = createGroup(appFolder(), project, QStringLiteral("客房"));
    const CreateResult third = createGroup(appFolder(), project, QStringLiteral("餐厅"));
    ASSERT_EQ(third.status, CreateStatus::Created);
    // The group is still recorded in TourGroups.xml, but its scene list is gone. Taking the middle
    // one of three also shows that the later group moves up to index 1.
    std::filesystem::remove(path(groupScenes(second.folder)));

    QList<Tdirdata> kinds, groups;
    QString error;
    ASSERT_TRUE(listProjectNodes(project, &kinds, &groups, &error)) << ss(error);
    EXPECT_EQ(displays(kinds),
              QStringList({QStringLiteral("场景"), QStringLiteral("3D物件"), QStringLiteral("层分图像")}));
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[1].Display, QStringLiteral("餐厅"));
    EXPECT_EQ(groups[1].d1, third.folder);
    EXPECT_EQ(groups[1].FullPath, project + QStringLiteral("scene/") + third.folder + QLatin1Char('/'));
    EXPECT_EQ(projectPathOfNode(groups[1]), project);
    // Listing is not read-only: the dropped group is also removed from TourGroups.xml, so the file
    // holds two entries afterwards.
    EXPECT_EQ(doc("scene/TourGroups.xml").dom().select_nodes("//groupitem").size(), 2u);
}

TEST_F(ProjectTest, ModelListsLazilyAndRewritesPathsOnRename)
{
    // Puts a plain folder beside the project. It sorts before "tour", which is why the project is
    // row 1 under the panoramas node below.
    write_file(ss(project) + "../plain/pic.jpg", "pic");
    TempDir home;
    write_file(home / "desk/sub/x.png", "x");
    WorkspaceModel model;
    QStringList failures;
    QObject::connect(&model, &WorkspaceModel::listingFailed, [&](const QString& m) { failures.append(m); });
    model.InitVST(qs(dir.path() + "/"), qs(home / "desk/"), {QStringLiteral("/")});

    const QModelIndex root = model.index(0, 0);
    EXPECT_EQ(childDisplays(model, root), QStringList({QStringLiteral("我的全景"), QStringLiteral("我的电脑")}));
    const QModelIndex panoramas = model.myPanoramasIndex();
    EXPECT_EQ(childDisplays(model, panoramas), QStringList({QStringLiteral("plain"), QStringLiteral("tour")}));
    const QModelIndex computer = model.index(1, 0, root);
    EXPECT_EQ(childDisplays(model, computer), QStringList({QStringLiteral("桌面"), QStringLiteral("/")}));

    const QModelIndex projectIndex = model.index(1, 0, panoramas);
    ASSERT_EQ(model.node(projectIndex)->NodeType, ntProject);
    // Before the first fetch a node claims children but has no rows. A view needs that claim to
    // draw the expander, and opening it leads to fetchMore.
    EXPECT_TRUE(model.hasChildren(projectIndex));
    EXPECT_EQ(model.rowCount(projectIndex), 0);
    ASSERT_TRUE(model.canFetchMore(projectIndex));
    model.fetchMore(projectIndex);
    EXPECT_EQ(childDisplays(model, projectIndex),
              QStringList({QStringLiteral("场景"), QStringLiteral("3D物件"), QStringLiteral("层分图像")}));
    // Fetching the project fills two levels at once: the group row is already under the scenes
    // node without a fetch of its own.
    ASSERT_EQ(model.rowCount(model.index(0, 0, projectIndex)), 1);
    EXPECT_EQ(model.node(model.index(0, 0, model.index(0, 0, projectIndex)))->d1, group);

    const QModelIndex plain = model.index(0, 0, panoramas);
    model.fetchMore(plain);
    ASSERT_EQ(model.rowCount(plain), 1);
    EXPECT_EQ(model.node(model.index(0, 0, plain))->Properties, QStringLiteral("0.00 KB"));

    // A node added under a parent not listed yet waits for the listing.
    const QModelIndex desktop = model.index(0, 0, computer);
    ASSERT_EQ(model.node(desktop)->NodeType, ntDesktop);
    Tdirdata extra;
    extra.FullPath = qs(home / "desk/new/");
    extra.Display = QStringLiteral("new");
    // The invalid index is the expected answer here, so callers must check it before selecting or
    // editing the new node.
    EXPECT_FALSE(model.appendNode(desktop, extra).isValid());
    EXPECT_EQ(model.rowCount(desktop), 0);
    // The parent must go on claiming children, or a view would have no reason to ask for the
    // listing that the new node waits for.
    EXPECT_TRUE(model.hasChildren(desktop));

    // From here on the model's signals are checked; the tester lists every node it can reach.
    model.InitVST(qs(dir.path() + "/"), qs(home / "desk/"), {});
    modelTestFailures.clear();
    // The handler has to be in place before the tester is built, because the tester already runs
    // its checks in its constructor.
    const QtMessageHandler previous = qInstallMessageHandler(collectModelTestFailures);
    auto tester =
        std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    const QModelIndex tour = model.findNode([](const Tdirdata& d) { return d.NodeType == ntProject; });
    const QModelIndex scenes = model.index(0, 0, tour);
    const QModelIndex groupIndex = model.index(0, 0, scenes);
    // No fetchMore was called after the reset: the group row exists because the tester's own walk
    // fetched it.
    ASSERT_EQ(model.node(groupIndex)->NodeType, ntGroup);

    const QString renamed = qs(dir / "trip/");
    // Only the model is renamed; the folder on disk keeps its name. The indexes taken before stay
    // usable, as no row moves, and the paths of the listed descendants are rewritten with the
    // node's own.
    model.renameNode(tour, renamed, QStringLiteral("trip"));
    EXPECT_EQ(model.node(tour)->Display, QStringLiteral("trip"));
    EXPECT_EQ(model.node(scenes)->FullPath, renamed);
    EXPECT_EQ(model.node(groupIndex)->FullPath, renamed + QStringLiteral("scene/") + group + QLatin1Char('/'));

    // The same node that was refused under the unlisted desktop is inserted now, because the
    // scenes node has been listed.
    const QModelIndex added = model.appendNode(scenes, extra);
    ASSERT_TRUE(added.isValid());
    EXPECT_EQ(model.rowCount(scenes), 2);
    model.removeNode(added);
    EXPECT_EQ(model.rowCount(scenes), 1);
    model.setDisplay(groupIndex, QStringLiteral("大堂"));
    EXPECT_EQ(model.data(groupIndex).toString(), QStringLiteral("大堂"));
    // The tester goes first, while its messages are still collected. The previous handler is put
    // back before the list is judged, so later tests log as usual.
    tester.reset();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(modelTestFailures.isEmpty()) << ss(modelTestFailures.join(QLatin1Char('\n')));
    EXPECT_TRUE(failures.isEmpty());

    // A project whose group list is broken reports it and shows no children.
    write_file(ss(project) + "scene/TourGroups.xml", "<broken");
    // Starting over discards the rows already fetched, so that the next fetch really reads the
    // broken file. The project is found again under its old folder, since the rename above never
    // reached the disk.
    model.InitVST(qs(dir.path() + "/"), qs(home / "desk/"), {});
    const QModelIndex again = model.findNode([](const Tdirdata& d) { return d.NodeType == ntProject; });
    model.fetchMore(again);
    EXPECT_EQ(model.rowCount(again), 0);
    EXPECT_EQ(failures.size(), 1);
}

TEST_F(ProjectTest, OpeningAProjectAndItsNodes)
{
    // The names are deliberately not in ascending order, so a list sorted anywhere on the way
    // would show up in the start scene and in the scene list.
    importScenes(group, {"S20240101000002", "S20240101000001"});
    QString error;
    ASSERT_TRUE(renameGroup(project, group, QStringLiteral("大堂"), &error)) << ss(error);

    ProjectSummary summary;
    ASSERT_TRUE(readProjectSummary(appFolder(), project, &summary, &error)) << ss(error);
    EXPECT_EQ(summary.name, QStringLiteral("tour"));
    EXPECT_FALSE(summary.dateTime.isEmpty());
    EXPECT_TRUE(summary.sizeText.endsWith(QStringLiteral(" MB")));
    EXPECT_EQ(summary.sceneCountText, QStringLiteral("2 = 大堂 x 2"));
    EXPECT_EQ(summary.coverPath, appFolder() + QStringLiteral("/cover.bmp"));
    // The cover comes from the first scene in group order. Until that scene has its small picture,
    // the application's own cover.bmp is used, as checked just before.
    write_file(path("scene/" + ss(group) + "/S20240101000002/ide_SmallPano.bmp"), "bmp");
    ASSERT_TRUE(readProjectSummary(appFolder(), project, &summary, &error));
    EXPECT_EQ(summary.coverPath,
              project + QStringLiteral("scene/") + group + QStringLiteral("/S20240101000002/ide_SmallPano.bmp"));

    AppState state = initialAppState(qs(dir.path()));
    // The project must be entered before a node is opened: the group node below carries just its
    // kind and folder name, so the project path can only come from the state.
    enterProject(&state, project);
    EXPECT_TRUE(state.projectOpen());
    EXPECT_EQ(state.previewUrl, project + QStringLiteral("index.html"));

    Tdirdata groupNode;
    groupNode.NodeType = ntGroup;
    groupNode.d1 = group;
    NodeContent content;
    ASSERT_TRUE(openNodeContent(&state, groupNode, &content, &error)) << ss(error);
    EXPECT_EQ(state.openGroup, group);
    EXPECT_EQ(state.groupStartScene, QStringLiteral("S20240101000002"));
    ASSERT_EQ(content.scenes.size(), 2);
    EXPECT_EQ(content.scenes[1].name, QStringLiteral("S20240101000001"));
    EXPECT_TRUE(content.sceneListShown);

    // The same content object is used again. The call must switch the scene list off and not leave
    // the group's setting standing.
    ASSERT_TRUE(openNodeContent(&state, fixedNode(ntObjects, project), &content, &error)) << ss(error);
    EXPECT_EQ(state.contentKind, cf3DObject);
    EXPECT_FALSE(content.sceneListShown);

    leaveProject(&state);
    EXPECT_FALSE(state.projectOpen());
    // Leaving the project also forgets the open group, which has no meaning without it.
    EXPECT_TRUE(state.openGroup.isEmpty());

    std::filesystem::remove(path("project.xml"));
    EXPECT_FALSE(readProjectSummary(appFolder(), project, &summary, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("project.xml")));
}
