// Start-up: the application folder, the window's frame, the tree InitVST builds and the commands.
#include "orbisto/app/tests/guifixture.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

namespace {

// Flattens nested layouts into one list, so that widgets from different sub-layouts are compared
// with each other too. A widget's own inner layout is not entered, because layout() is null for a
// widget item; layoutFaults visits that widget as a parent of its own. Hidden widgets are left
// out, as they take no room and their geometry may be out of date.
void collectLaidOut(QLayout* layout, QList<QWidget*>* widgets)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() && item->widget()->isVisible()) widgets->append(item->widget());
        if (item->layout()) collectLaidOut(item->layout(), widgets);
    }
}

// Every place where a layout drew widgets into each other or gave one less height than its
// content needs, as "parent: a / b" lines.
QStringList layoutFaults(QWidget* root)
{
    QStringList faults;
    QList<QWidget*> parents = root->findChildren<QWidget*>();
    // findChildren returns descendants only, so the root's own layout would go unchecked without
    // this.
    parents.prepend(root);
    for (QWidget* parent : parents) {
        if (!parent->isVisible() || !parent->layout()) continue;
        QList<QWidget*> laidOut;
        collectLaidOut(parent->layout(), &laidOut);
        const auto name = [](QWidget* w) {
            return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
        };
        for (int i = 0; i < laidOut.size(); ++i) {
            // The first rule that applies gives the height: wrapped text is measured at its
            // present width, then a set minimum counts, then the hint. With a minimum of 20 and a
            // hint of 30, a height of 24 passes; with no minimum set, the same 24 is reported as
            // squeezed.
            QWidget* a = laidOut[i];
            // As layouts read it: a minimum set on the widget wins over its hint.
            const int needed = a->hasHeightForWidth()   ? a->heightForWidth(a->width())
                               : a->minimumHeight() > 0 ? a->minimumHeight()
                                                        : a->minimumSizeHint().height();
            if (a->height() < needed)
                faults.append(name(parent) + QStringLiteral(": ") + name(a) + QStringLiteral(" squeezed"));
            // Starting at i + 1 reports each pair once and never compares a widget with itself.
            // The rectangles can be compared directly because widgets in one parent's layouts
            // share that parent's coordinates. Neighbours that merely touch, such as rows 0 to 9
            // and 10 to 19, do not intersect.
            for (int j = i + 1; j < laidOut.size(); ++j)
                if (a->geometry().intersects(laidOut[j]->geometry()))
                    faults.append(name(parent) + QStringLiteral(": ") + name(a) + QStringLiteral(" / ") +
                                  name(laidOut[j]));
        }
    }
    return faults;
}

}  // namespace

TEST_F(GuiTest, StartUpMakesTheWorkspaceAndShowsTheFrame)
{
    // Removed before the window is asked for, so that the settings checked below cannot come from
    // a stored file.
    QFile::remove(appDir + QStringLiteral("Config.ini"));
    TFormMain& w = window();
    EXPECT_TRUE(QFileInfo(workspace()).isDir());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Orbisto-全景漫游系统制作平台"));
    EXPECT_EQ(w.size(), QSize(1024, 768));
    // Without a project, openProject holds the workspace folder and is not empty, so projectOpen()
    // is what tells the two states apart.
    EXPECT_EQ(w.state().openProject, workspace());
    EXPECT_FALSE(w.state().projectOpen());
    EXPECT_TRUE(w.state().settings.showTip);

    auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("pcMain"));
    ASSERT_TRUE(tabs);
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i) captions.append(tabs->tabText(i));
    EXPECT_EQ(captions, QStringList({QStringLiteral("项目"), QStringLiteral("场景"), QStringLiteral("平面图"),
                                     QStringLiteral("皮肤"), QStringLiteral("预览")}));
    EXPECT_FALSE(w.findChild<QPlainTextEdit*>(QStringLiteral("memoInfo"))->isVisible());
    w.ViewInfoMemo(true);
    // isVisible is true only if all ancestors are shown as well, so this also proves that the
    // window itself is on screen.
    EXPECT_TRUE(w.findChild<QPlainTextEdit*>(QStringLiteral("memoInfo"))->isVisible());
    w.ViewInfoMemo(false);
    EXPECT_TRUE(w.findChild<QWidget*>(QStringLiteral("pnlNoProject"))->isVisible());

    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(), QStringLiteral("ver:1.16.6"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblStatus"))->text(), QStringLiteral("@") + workspace());
    EXPECT_EQ(w.findChild<QProgressBar*>(QStringLiteral("pbGauge"))->value(), 0);

    QStringList menus;
    for (QAction* a : w.menuBar()->actions()) menus.append(a->text());
    EXPECT_EQ(menus, QStringList({QStringLiteral("项目"), QStringLiteral("场景"), QStringLiteral("系统")}));
    QStringList system;
    for (QAction* a : w.menuBar()->actions()[2]->menu()->actions())
        if (!a->isSeparator()) system.append(a->text());
    EXPECT_EQ(system,
              QStringList({QStringLiteral("设置"), QStringLiteral("检查新版本"), QStringLiteral("关于软件...")}));
    QStringList project;
    // Separators are kept as "-", so the joined text checks the grouping of the commands as well
    // as their order. Object names are compared here, which leaves the captions free to change.
    for (QAction* a : w.menuBar()->actions()[0]->menu()->actions())
        project.append(a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(project.join(QLatin1Char(' ')),
              QStringLiteral("ac_NewDir ac_NewPrj ac_NewGroup - ac_RenameDir ac_DelDir - ac_CopyDir ac_PasteDir - "
                             "ac_RefreshDir - ac_TourCheck"));

    // Commands of later parts are there with their captions, and off.
    for (const auto& [name, caption] :
         std::vector<std::pair<const char*, const char*>>{{"ac_TourDefaultScene", "设为漫游默认(&Z)"},
                                                          {"ac_SceneExport", "导出场景到(&L)..."},
                                                          {"ac_tilemill", "层分处理(&M)"},
                                                          {"ac_tilemillForce", "强制重新处理(&A)"},
                                                          {"ac_TourCheck", "检查漫游(&B)"},
                                                          {"ac_Hotsopt_Add_Ploygonal", "添加形状热区(&S)"}}) {
        // Fatal on purpose: the next lines dereference the command, so a missing name has to end
        // the test here.
        ASSERT_TRUE(w.command(QLatin1String(name))) << name;
        EXPECT_EQ(w.command(QLatin1String(name))->text(), QString::fromUtf8(caption));
        EXPECT_FALSE(w.command(QLatin1String(name))->isEnabled()) << name;
    }
    EXPECT_EQ(w.command(QStringLiteral("ac_NewPrj"))->text(), QStringLiteral("新建项目(&J)"));
    // The code editor is there from the start (without a project the command shows nothing).
    EXPECT_EQ(w.command(QStringLiteral("ac_OpenSyneditForm"))->text(), QStringLiteral("代理编辑器(&C)"));
    EXPECT_TRUE(w.command(QStringLiteral("ac_OpenSyneditForm"))->isEnabled());
}

TEST_F(GuiTest, InitVstBuildsTheTreeWithProjectsFoldersAndDrives)
{
    // Written before the window is asked for, so that the tree finds them while it is built.
    // notes.txt is the one entry that must not appear: the expected children are the two folders
    // and the mp3, sorted by name with files and folders mixed.
    write_file(dir / "app/Projects/a-folder/pic.jpg", "x");
    write_file(dir / "app/Projects/tour/tour.xml", "<spheon/>");
    write_file(dir / "app/Projects/song.mp3", "x");
    write_file(dir / "app/Projects/notes.txt", "x");
    TFormMain& w = window();
    const QModelIndex root = model().index(0, 0);
    EXPECT_EQ(model().node(root)->Display, QStringLiteral("项目管理"));
    const QModelIndex panoramas = model().myPanoramasIndex();
    EXPECT_TRUE(w.workspaceTree()->isExpanded(root));
    EXPECT_TRUE(w.workspaceTree()->isExpanded(panoramas));
    QStringList children;
    for (int r = 0; r < model().rowCount(panoramas); ++r)
        children.append(model().node(model().index(r, 0, panoramas))->Display);
    EXPECT_EQ(children, QStringList({QStringLiteral("a-folder"), QStringLiteral("song.mp3"), QStringLiteral("tour")}));
    // The folder with a tour.xml in it is listed as a project, not as a plain folder.
    EXPECT_EQ(model().node(nodeNamed(QStringLiteral("tour")))->NodeType, ntProject);
    EXPECT_TRUE(model().data(panoramas, Qt::FontRole).value<QFont>().bold());

    const QModelIndex computer = model().index(1, 0, root);
    EXPECT_EQ(model().node(computer)->Display, QStringLiteral("我的电脑"));
    EXPECT_TRUE(w.workspaceTree()->isExpanded(computer));
    const QModelIndex desktop = model().index(0, 0, computer);
    EXPECT_EQ(model().node(desktop)->NodeType, ntDesktop);
    // Folder paths in the tree end with a slash, and the code that appends file names to them can
    // rely on it.
    EXPECT_EQ(model().node(desktop)->FullPath, qEnvironmentVariable("HOME") + QStringLiteral("/Desktop/"));
    EXPECT_GE(model().rowCount(computer), 2);  // the desktop and at least the root volume
    EXPECT_EQ(model().node(model().index(1, 0, computer))->NodeType, ntFile);

    // Expanding a folder lists it with sizes; the refresh command rebuilds from disk.
    expand(nodeNamed(QStringLiteral("a-folder")));
    // The file holds one byte, and 1 / 1024 is about 0.001, which two decimals show as 0.00.
    EXPECT_EQ(model().node(nodeNamed(QStringLiteral("pic.jpg")))->Properties, QStringLiteral("0.00 KB"));
    write_file(dir / "app/Projects/later/x.gif", "x");
    run("ac_RefreshDir");
    // Looked up by name again, because an index taken before the refresh would belong to the old
    // tree.
    EXPECT_TRUE(nodeNamed(QStringLiteral("later")).isValid());
}

TEST_F(GuiTest, WindowLaysOutWithoutOverlapAt800x600)
{
    makeProject(QStringLiteral("西湖十景"));
    TFormMain& w = window();
    select(nodeNamed(QStringLiteral("西湖十景")));
    ASSERT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
    w.resize(800, 600);
    // Resizing only queues part of the layout work. The event loop has to run before any geometry
    // is read, or the old positions would be measured.
    QTest::qWait(20);
    // A window cannot get smaller than the minimum of its layout, so this fails as soon as some
    // content asks for more than 800x600.
    EXPECT_EQ(w.size(), QSize(800, 600));
    auto* pages = w.findChild<QTabWidget*>(QStringLiteral("pcMain"));
    // Only the page in front is visible and layoutFaults skips hidden widgets, so each of the two
    // pages has to be brought forward before it is measured.
    for (int page = 0; page < 2; ++page) {
        pages->setCurrentIndex(page);
        QTest::qWait(20);
        EXPECT_EQ(layoutFaults(&w), QStringList()) << ss(pages->tabText(page));
    }
    // The summary column scrolls up and down but is never cut at its side.
    pages->setCurrentIndex(0);
    QTest::qWait(20);
    auto* summary = w.findChild<QScrollArea*>(QStringLiteral("sbProjectSummary"));
    ASSERT_TRUE(summary);
    // The two limits belong together: the content may not be wider than the visible part, and it
    // may not have been pressed below its own minimum to get there.
    EXPECT_LE(summary->widget()->width(), summary->viewport()->width());
    EXPECT_GE(summary->widget()->width(), summary->widget()->minimumSizeHint().width());

    // The tool bar keeps every command reachable behind a visible overflow arrow.
    auto* bar = w.findChild<QToolBar*>(QStringLiteral("tbMain"));
    // This is the object name Qt itself gives to the extension button of a tool bar. The button
    // shows when the actions do not fit, which the narrow window brings about.
    auto* more = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_TRUE(more);
    ASSERT_TRUE(more->isVisible());
    const QImage arrow = more->grab().toImage();
    int dark = 0;
    // Each comparison adds 0 or 1, so dark counts the pixels whose grey value, from 0 to 255, is
    // under 160. A grey of 100 counts and one of 200 does not. A button that is visible but blank
    // in a light colour would leave the count at 0.
    for (int y = 0; y < arrow.height(); ++y)
        for (int x = 0; x < arrow.width(); ++x) dark += qGray(arrow.pixel(x, y)) < 160;
    EXPECT_GT(dark, 4) << "the overflow arrow is not drawn";
}
