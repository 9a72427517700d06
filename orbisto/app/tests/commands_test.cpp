// The workspace commands through the window: input boxes and confirmations answered by the test.
#include "orbisto/app/tests/guifixture.h"
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/sceneops.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>

namespace {

// Reads the list from the project's files at each call, so the tests compare the disk with the
// tree. A read error fails the test and gives its message, but does not stop it.
QList<GroupItem> groupsOf(const QString& project)
{
    QList<GroupItem> groups;
    QString error;
    EXPECT_TRUE(readGroupList(project, &groups, &error)) << ss(error);
    return groups;
}

// A label that does not exist gives "<missing>", so the comparison fails with a readable text
// instead of a null pointer ending the run.
QString label(TFormMain& w, const char* name)
{
    auto* l = w.findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<missing>");
}

}  // namespace

// Takes one project and one group through their whole life. Each command is answered from the
// queues answers and confirmations, and each result is checked twice: in the window or the tree,
// and on disk.
TEST_F(GuiTest, ProjectAndGroupsAreMadeOpenedRenamedAndDeleted)
{
    TFormMain& w = window();
    select(model().myPanoramasIndex());
    answers = {QStringLiteral("大堂酒店")};
    run("ac_NewPrj");
    // Each entry is the title, the prompt and the initial text of an input box, joined by "|";
    // nothing follows the last bar because a new name starts empty.
    EXPECT_EQ(asked, QStringList({QStringLiteral("新建|请输入名称|")}));
    ASSERT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
    const QString project = workspace() + QStringLiteral("大堂酒店/");
    EXPECT_TRUE(QFileInfo(project + QStringLiteral("tour.xml")).isFile());
    // The index is used again after the renames below, which works because the node keeps its row
    // until it is deleted.
    const QModelIndex projectNode = nodeNamed(QStringLiteral("大堂酒店"));
    ASSERT_TRUE(projectNode.isValid());
    EXPECT_EQ(model().node(projectNode)->NodeType, ntProject);
    EXPECT_EQ(projectNode.parent(), model().myPanoramasIndex());

    // Opening the project fills its page.
    select(projectNode);
    EXPECT_EQ(w.state().openProject, project);
    EXPECT_EQ(w.state().previewUrl, project + QStringLiteral("index.html"));
    EXPECT_EQ(label(w, "lblProjectName"), QStringLiteral("大堂酒店"));
    EXPECT_FALSE(label(w, "lblCreateDate").isEmpty());
    EXPECT_TRUE(label(w, "lblFileSize").endsWith(QStringLiteral(" MB")));
    EXPECT_EQ(label(w, "lblSceneCount"), QStringLiteral("0"));
    // The part before "@" is the open group, empty as long as only the project is open.
    EXPECT_EQ(label(w, "lblStatus"), QStringLiteral("@") + project);
    EXPECT_EQ(w.findChild<QProgressBar*>(QStringLiteral("pbGauge"))->value(), 0);
    EXPECT_FALSE(w.findChild<QWidget*>(QStringLiteral("pnlNoProject"))->isVisible());

    // The project's nodes: the template's first group under "场景".
    expand(projectNode);
    // The three kinds of content; scenes are row 0 and 3D objects row 1.
    ASSERT_EQ(model().rowCount(projectNode), 3);
    const QModelIndex scenes = model().index(0, 0, projectNode);
    EXPECT_EQ(model().node(scenes)->Display, QStringLiteral("场景"));
    ASSERT_EQ(model().rowCount(scenes), 1);

    select(scenes);
    answers = {QStringLiteral("客房")};
    run("ac_NewGroup");
    ASSERT_EQ(model().rowCount(scenes), 2);
    const QModelIndex group = model().index(1, 0, scenes);
    EXPECT_EQ(model().node(group)->Display, QStringLiteral("客房"));
    // d1 holds the group's name, which is also its folder under scene/. It is separate from the
    // caption that the tree displays.
    const QString groupName = model().node(group)->d1;
    ASSERT_EQ(groupsOf(project).size(), 2);
    EXPECT_EQ(groupsOf(project)[1].name, groupName);
    EXPECT_EQ(groupsOf(project)[1].caption, QStringLiteral("客房"));

    // Opening the group brings the scene page to the front.
    select(group);
    EXPECT_EQ(w.state().openGroup, groupName);
    EXPECT_EQ(w.findChild<QTabWidget*>(QStringLiteral("pcMain"))->currentIndex(), 1);
    EXPECT_EQ(label(w, "lblStatus"), groupName + QLatin1Char('@') + project);

    // Showing the "项目" page again reads the scene count afresh.
    QString error;
    // Written straight to the project files, past the window, so the label keeps its old count
    // until the page is shown again.
    ASSERT_TRUE(
        recordImportedScenes(project, groupName, {{QStringLiteral("S20240101000000"), {}, {}}}, nullptr, &error))
        << ss(error);
    EXPECT_EQ(label(w, "lblSceneCount"), QStringLiteral("0"));
    w.findChild<QTabWidget*>(QStringLiteral("pcMain"))->setCurrentIndex(0);
    // The total comes first, then the caption of the group and its own number of scenes.
    EXPECT_EQ(label(w, "lblSceneCount"), QStringLiteral("1 = 客房 x 1"));

    answers = {QStringLiteral("豪华客房")};
    run("ac_RenameDir");
    // The box starts with the present caption, here after the second bar.
    EXPECT_EQ(asked.last(), QStringLiteral("改名|请输入新名称|客房"));
    EXPECT_EQ(model().node(group)->Display, QStringLiteral("豪华客房"));
    // Only the caption changes; the folder keeps its name, which is why groupName still finds it
    // below.
    EXPECT_EQ(groupsOf(project)[1].caption, QStringLiteral("豪华客房"));

    // One answer for each of the two deletions: the first is refused, and the folder must survive
    // it.
    confirmations = {false, true};
    run("ac_DelDir");
    EXPECT_EQ(confirmed.last(), QStringLiteral("提示|确实要删除场景分组 豪华客房 吗？"));
    EXPECT_TRUE(QFileInfo(project + QStringLiteral("scene/") + groupName).isDir());
    run("ac_DelDir");
    EXPECT_FALSE(QFileInfo(project + QStringLiteral("scene/") + groupName).exists());
    EXPECT_EQ(groupsOf(project).size(), 1);
    EXPECT_EQ(model().rowCount(scenes), 1);
    // The deleted group was the open one, so the window must let go of it.
    EXPECT_TRUE(w.state().openGroup.isEmpty());

    // Renaming the open project keeps it open under its new path.
    select(projectNode);
    answers = {QStringLiteral("海景酒店")};
    run("ac_RenameDir");
    const QString renamed = workspace() + QStringLiteral("海景酒店/");
    EXPECT_TRUE(QFileInfo(renamed + QStringLiteral("tour.xml")).isFile());
    EXPECT_FALSE(QFileInfo::exists(project));
    EXPECT_EQ(w.state().openProject, renamed);
    EXPECT_EQ(w.state().previewUrl, renamed + QStringLiteral("index.html"));
    EXPECT_EQ(label(w, "lblProjectName"), QStringLiteral("海景酒店"));
    // This is the first group under "场景", a node loaded before the rename. Its path must start
    // with the new folder too, or later commands on it would look in a folder that is gone.
    EXPECT_EQ(model().node(model().index(0, 0, model().index(0, 0, projectNode)))->FullPath.left(renamed.size()),
              renamed);
    // The name is also kept inside project.xml, so moving the folder alone would not be enough.
    EXPECT_NE(read_file(ss(renamed) + "project.xml").find("海景酒店"), std::string::npos);

    confirmations = {true};
    run("ac_DelDir");
    EXPECT_EQ(confirmed.last(), QStringLiteral("提示|确实要删除漫游项目 海景酒店 吗？"));
    EXPECT_FALSE(QFileInfo::exists(renamed));
    EXPECT_FALSE(nodeNamed(QStringLiteral("海景酒店")).isValid());
    EXPECT_FALSE(w.state().projectOpen());
    // isVisibleTo asks whether the panel would show if its page did, so the result does not depend
    // on which tab is in front.
    EXPECT_TRUE(w.findChild<QWidget*>(QStringLiteral("pnlNoProject"))
                    ->isVisibleTo(w.findChild<QWidget*>(QStringLiteral("tsProject"))));
    EXPECT_TRUE(informed.isEmpty()) << ss(informed.join(QLatin1Char('\n')));
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
}

// Works on folders in the tree and files on disk together. The small jpg files serve as markers
// that show whether a copy really took place.
TEST_F(GuiTest, FoldersAreMadeCopiedPastedAndOnlyEmptyOnesDeleted)
{
    makeProject(QStringLiteral("trip"));
    write_file(dir / "app/Projects/trip/files/a.jpg", "jpeg");
    TFormMain& w = window();
    select(model().myPanoramasIndex());
    // Two commands follow, so two answers are queued; nullopt is a cancelled box.
    answers = {QStringLiteral("素材"), std::nullopt};
    run("ac_NewDir");
    run("ac_NewDir");  // cancelled: nothing more
    const QModelIndex folder = nodeNamed(QStringLiteral("素材"));
    ASSERT_TRUE(folder.isValid());
    EXPECT_TRUE(QFileInfo(workspace() + QStringLiteral("素材")).isDir());
    EXPECT_EQ(model().rowCount(model().myPanoramasIndex()), 2);

    select(nodeNamed(QStringLiteral("trip")));
    // Nothing has been copied yet, so there is nothing to paste.
    EXPECT_FALSE(w.command(QStringLiteral("ac_PasteDir"))->isEnabled());
    run("ac_CopyDir");
    EXPECT_EQ(w.state().copiedPath, workspace() + QStringLiteral("trip/"));
    EXPECT_FALSE(w.command(QStringLiteral("ac_PasteDir"))->isEnabled());  // not onto a project

    select(nodeNamed(QStringLiteral("素材")));
    run("ac_PasteDir");
    EXPECT_EQ(read_file(dir / "app/Projects/素材/trip/files/a.jpg"), "jpeg");
    // A paste uses up the copied path, which is why the next round has to copy again.
    EXPECT_TRUE(w.state().copiedPath.isEmpty());
    // The gauge returns to zero once the copying is done.
    EXPECT_EQ(w.findChild<QProgressBar*>(QStringLiteral("pbGauge"))->value(), 0);

    // Pasting where the name is taken says so and copies nothing.
    select(nodeNamed(QStringLiteral("trip")));
    run("ac_CopyDir");
    select(nodeNamed(QStringLiteral("素材")));
    // Added to the source after the first paste, so finding it in the target would show that the
    // refused paste had copied something.
    write_file(dir / "app/Projects/trip/files/b.jpg", "new");
    run("ac_PasteDir");
    EXPECT_EQ(informed, QStringList({QStringLiteral("目标文件夹已存在 trip !")}));
    EXPECT_FALSE(file_exists(dir / "app/Projects/素材/trip/files/b.jpg"));

    // A folder that is not empty stays; an empty one goes.
    select(nodeNamed(QStringLiteral("素材")));
    // "素材" now contains the pasted project, so it may not be deleted.
    run("ac_DelDir");
    EXPECT_EQ(informed.last(), QStringLiteral("该目录下还有内容，只能删除空目录！"));
    EXPECT_TRUE(QFileInfo(workspace() + QStringLiteral("素材")).isDir());
    answers = {QStringLiteral("空")};
    run("ac_NewDir");
    const QModelIndex empty = nodeNamed(QStringLiteral("空"));
    ASSERT_TRUE(empty.isValid());
    // "素材" was still selected, so the new folder was made inside it and not at the top.
    EXPECT_EQ(empty.parent(), nodeNamed(QStringLiteral("素材")));
    select(empty);
    run("ac_DelDir");
    EXPECT_FALSE(QFileInfo::exists(workspace() + QStringLiteral("素材/空")));
    EXPECT_FALSE(nodeNamed(QStringLiteral("空")).isValid());
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
}

// Runs a table of refused names and checks the exact message for each, then that neither the disk
// nor the tree has gained an entry.
TEST_F(GuiTest, NewFolderProjectAndGroupSayWhyANameIsRefused)
{
    makeProject(QStringLiteral("trip"));
    write_file(dir / "app/Projects/notes.txt", "x");
    select(model().myPanoramasIndex());
    const QString notAllowed = QStringLiteral(" 不可用：名称中不能有 / 或 \\，也不能是 . 或 ..！");
    // "TRIP" is refused although only "trip" exists, so the comparison ignores case; "notes.txt"
    // shows that a plain file blocks a name just as a folder does.
    const struct {
        const char* command;
        const char* name;
        QString message;
    } cases[] = {
        {"ac_NewDir", "trip", QStringLiteral("目标文件夹已存在 trip !")},
        {"ac_NewDir", "TRIP", QStringLiteral("目标文件夹已存在 TRIP !")},
        {"ac_NewDir", "notes.txt", QStringLiteral("目标文件夹已存在 notes.txt !")},
        {"ac_NewDir", "a/b", QStringLiteral("名称 a/b") + notAllowed},
        {"ac_NewDir", "  ", QStringLiteral("名称不能为空！")},
        {"ac_NewPrj", "trip", QStringLiteral("目标文件夹已存在 trip !")},
        {"ac_NewPrj", "..", QStringLiteral("名称 ..") + notAllowed},
        {"ac_NewPrj", "", QStringLiteral("名称不能为空！")},
    };
    // A default-constructed directory iterator is the end, so this counts the entries of the
    // folder. The same count after the loop shows that no command left anything behind there.
    const auto before = std::distance(std::filesystem::directory_iterator(dir / "app/Projects"), {});
    const int rows = model().rowCount(model().myPanoramasIndex());
    for (const auto& c : cases) {
        // Cleared for each case, so the comparison also proves that exactly one message came.
        informed.clear();
        answers = {QString::fromUtf8(c.name)};
        run(c.command);
        EXPECT_EQ(informed, QStringList{c.message}) << c.command << " " << c.name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "app/Projects"), {}), before);
    EXPECT_EQ(model().rowCount(model().myPanoramasIndex()), rows);

    // A group needs a caption; the tree and TourGroups.xml stay as they were.
    const QModelIndex project = nodeNamed(QStringLiteral("trip"));
    expand(project);
    const QModelIndex scenes = model().index(0, 0, project);
    select(scenes);
    informed.clear();
    // A single blank counts as empty, as the two blanks in the table do.
    answers = {QStringLiteral(" ")};
    run("ac_NewGroup");
    EXPECT_EQ(informed, QStringList{QStringLiteral("名称不能为空！")});
    EXPECT_EQ(model().rowCount(scenes), 1);
    EXPECT_EQ(groupsOf(workspace() + QStringLiteral("trip/")).size(), 1);
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
}

// The open project lies one level below the renamed folder, so its path changes although its own
// node is not the one renamed.
TEST_F(GuiTest, RenamingAFolderMovesTheOpenProjectAlong)
{
    TFormMain& w = window();
    select(model().myPanoramasIndex());
    // Taken in order: the first names the folder, the second the project made in it.
    answers = {QStringLiteral("旅行"), QStringLiteral("trip")};
    run("ac_NewDir");
    select(nodeNamed(QStringLiteral("旅行")));
    run("ac_NewPrj");
    const QModelIndex project = nodeNamed(QStringLiteral("trip"));
    ASSERT_TRUE(project.isValid());
    select(project);
    EXPECT_EQ(w.state().openProject, workspace() + QStringLiteral("旅行/trip/"));

    select(nodeNamed(QStringLiteral("旅行")));
    answers = {QStringLiteral("假期")};
    run("ac_RenameDir");
    // Only the renamed part of the path differs; the project is still open.
    EXPECT_EQ(w.state().openProject, workspace() + QStringLiteral("假期/trip/"));
    EXPECT_EQ(model().node(project)->FullPath, workspace() + QStringLiteral("假期/trip/"));
    EXPECT_EQ(label(w, "lblProjectName"), QStringLiteral("trip"));

    // A name that is taken is refused with the rename message.
    answers = {QStringLiteral("other")};
    // The folder exists by the time the command runs, which is when the queued name is used.
    write_file(dir / "app/Projects/other/x", "x");
    run("ac_RenameDir");
    EXPECT_EQ(informed, QStringList({QStringLiteral("重命名失败！请关闭其它打开的程序！")}));
    // The project is still at its old place, so the refused rename moved nothing.
    EXPECT_TRUE(QFileInfo(workspace() + QStringLiteral("假期/trip/tour.xml")).isFile());
}

// Sets the load state by hand through the probe, so the test does not depend on how fast a real
// page loads.
TEST_F(GuiTest, ALoadingPreviewKeepsThePreviousNodeOpen)
{
    // Has a tour.xml, enough to appear as a node, but no project.xml; the last step relies on that
    // gap.
    write_file(dir / "app/Projects/one/tour.xml", "<spheon/>");
    TFormMain& w = window();
    select(model().myPanoramasIndex());
    answers = {QStringLiteral("two")};
    run("ac_NewPrj");
    const QModelIndex two = nodeNamed(QStringLiteral("two"));
    select(two);
    ASSERT_EQ(w.state().openProject, workspace() + QStringLiteral("two/"));

    w.setLoadStateProbe([] { return QStringLiteral("Loading"); });
    select(nodeNamed(QStringLiteral("one")));
    // The selection jumps back too, so the tree and the open project go on agreeing.
    EXPECT_EQ(w.workspaceTree()->currentIndex(), two);
    EXPECT_EQ(w.state().openProject, workspace() + QStringLiteral("two/"));

    // A project whose files are broken is reported; the open path has changed by then.
    w.setLoadStateProbe([] { return QStringLiteral("OK"); });
    select(nodeNamed(QStringLiteral("one")));
    EXPECT_EQ(w.state().openProject, workspace() + QStringLiteral("one/"));
    // Exactly one report, naming the file that could not be read.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("project.xml"))) << ss(reported[0]);
}

// Compares the enabled entries as one string, so both a missing entry and an extra one fail the
// test.
TEST_F(GuiTest, ContextMenuFollowsTheFocusedNode)
{
    makeProject(QStringLiteral("trip"));
    TFormMain& w = window();
    auto* menu = w.findChild<QMenu*>(QStringLiteral("pmWorkspace"));
    ASSERT_TRUE(menu);
    auto openMenuOn = [&](const QModelIndex& index) {
        QTreeView* tree = w.workspaceTree();
        const QPoint at = tree->visualRect(index).center();
        emit tree->customContextMenuRequested(at);
        QStringList enabled;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isEnabled()) enabled.append(a->text());
        const bool shown = menu->isVisible();
        menu->hide();
        return shown ? enabled.join(QLatin1Char(',')) : QStringLiteral("<none>");
    };
    EXPECT_EQ(openMenuOn(model().myPanoramasIndex()), QStringLiteral("创建目录/文件夹,新建漫游项目,刷新"));
    EXPECT_EQ(openMenuOn(nodeNamed(QStringLiteral("trip"))), QStringLiteral("重命名,删除,复制,刷新"));
    // Asking for the menu also moves the focus to the node, because the commands act on the
    // focused one.
    EXPECT_EQ(w.workspaceTree()->currentIndex(), nodeNamed(QStringLiteral("trip")));
    // The first top-level row has no commands, so its menu stays closed.
    EXPECT_EQ(openMenuOn(model().index(0, 0)), QStringLiteral("<none>"));
}

// Jumps from one project straight to a group of another, without selecting the second project
// itself.
TEST_F(GuiTest, SelectingAGroupOfAnotherProjectOpensThatProjectFirst)
{
    const QString first = makeProject(QStringLiteral("first"));
    const QString second = makeProject(QStringLiteral("second"));
    TFormMain& w = window();
    select(nodeNamed(QStringLiteral("first")));
    ASSERT_EQ(w.state().openProject, first);

    const QModelIndex project = nodeNamed(QStringLiteral("second"));
    // Only expanded, which loads its rows; "first" is still open at this point.
    expand(project);
    // The inner index is the scenes node of the project, the outer one its first group.
    const QModelIndex group = model().index(0, 0, model().index(0, 0, project));
    ASSERT_EQ(model().node(group)->NodeType, ntGroup);
    select(group);
    EXPECT_EQ(w.state().openProject, second);
    // The group name is checked against the files of the second project, so a name left over from
    // the first would not pass by accident.
    EXPECT_EQ(w.state().openGroup, groupsOf(second)[0].name);
    EXPECT_EQ(label(w, "lblProjectName"), QStringLiteral("second"));
    EXPECT_EQ(w.state().contentKind, cfScene);

    // The content kinds of a project show the content list.
    select(model().index(1, 0, project));
    EXPECT_EQ(w.state().contentKind, cf3DObject);
    EXPECT_TRUE(w.findChild<QAbstractItemView*>(QStringLiteral("vstContent"))
                    ->isVisibleTo(w.findChild<QWidget*>(QStringLiteral("pcMain"))));
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
}
