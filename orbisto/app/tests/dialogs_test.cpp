// The settings dialog, tips, the progress dialog, the about box, the editor start messages, the
// busy ticker, and the standard input and message boxes.
#include "orbisto/app/busyticker.h"
#include "orbisto/app/progressdialog.h"
#include "orbisto/app/settingsdialog.h"
#include "orbisto/app/tests/guifixture.h"
#include "orbisto/core/project/createproject.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

namespace {

QAction* systemMenuItem(TFormMain& w, const char* name)
{
    return w.menuBar()->findChild<QAction*>(QLatin1String(name));
}

// Tips are found by object name among all top-level windows. A tip that is hidden but not yet
// deleted is left out, so the count reflects what the user can see.
QList<QWidget*> visibleTips()
{
    QList<QWidget*> tips;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("FormTip") && w->isVisible()) tips.append(w);
    return tips;
}

// Types text as a key event carrying it (QTest::keyClicks cannot type Chinese).
void typeText(QWidget* target, const QString& text)
{
    // The key code is 0, so the receiving line edit has only the event's text to go by and inserts
    // it whole. sendEvent delivers at once, so the field can be checked on the next line.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

}  // namespace

TEST_F(GuiTest, SettingsDialogWritesEveryKeyOfConfigIni)
{
    TFormMain& w = window();
    EXPECT_FALSE(w.state().settings.showTip);
    // The answer has to be set up before trigger(): the dialog's modal loop holds trigger() until
    // the dialog closes, and the answer runs from inside that loop.
    whenModal<TFormSettings>([](TFormSettings* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("系统设置"));
        auto* showTip = d->findChild<QCheckBox*>(QStringLiteral("cbShowTip"));
        EXPECT_EQ(showTip->text(), QStringLiteral("启用操作提示"));
        EXPECT_FALSE(showTip->isChecked());
        showTip->setChecked(true);
        d->findChild<QSpinBox*>(QStringLiteral("seShowTipTime"))->setValue(8);
        // The blanks around the key are deliberate: both the ini file and the settings in memory
        // must hold the trimmed "abc-key".
        d->findChild<QLineEdit*>(QStringLiteral("edWebMapKey"))->setText(QStringLiteral("  abc-key "));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    systemMenuItem(w, "miSettings")->trigger();
    const std::string ini = read_file(dir / "app/Config.ini");
    // xWebMap and EngName were not touched in the dialog, yet they must be in the file too: OK
    // writes the whole set of keys, not just the changed ones.
    for (const char* line : {"ShowTip=1", "ShowTipTime=8", "WebMapKey=abc-key", "xWebMap=", "EngName=0"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
    EXPECT_TRUE(w.state().settings.showTip);
    EXPECT_EQ(w.state().settings.webMapKey, QStringLiteral("abc-key"));

    // Cancel after a real change: the file must match the earlier text byte for byte, and the
    // setting in memory must stay off.
    whenModal<TFormSettings>([](TFormSettings* d) {
        d->findChild<QCheckBox*>(QStringLiteral("cbEngName"))->setChecked(true);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    systemMenuItem(w, "miSettings")->trigger();
    EXPECT_EQ(read_file(dir / "app/Config.ini"), ini);
    EXPECT_FALSE(w.state().settings.engName);
}

TEST_F(GuiTest, TipsShowOncePerRunAndOnlyWhenSwitchedOn)
{
    // This replaces the ShowTip=0 that SetUp wrote. It has to come before window(), which builds
    // the form on its first call.
    write_file(dir / "app/Config.ini", "[Config]\nShowTip=1\nShowTipTime=1\n");
    TFormMain& w = window();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_TRUE(waitFor([] { return visibleTips().size() == 1; }));
    // A QPointer turns null when its widget is deleted, so the wait after the click proves that
    // the tip is destroyed and not merely hidden.
    QPointer<QWidget> tip = visibleTips().first();
    const QRect frame = w.frameGeometry();
    const QToolBar* bar = w.findChild<QToolBar*>(QStringLiteral("tbMain"));
    // The tip hangs from the window frame, not the screen. With the frame at (100, 50) and the
    // toolbar at its left edge 0, tip 0 belongs at (180, 158).
    EXPECT_EQ(tip->pos(), QPoint(frame.left() + bar->geometry().left() + 80, frame.top() + 108));
    EXPECT_EQ(QApplication::activeModalWidget(), tip.data());
    QTest::mouseClick(tip, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return tip.isNull(); }));

    // Activated again: tip 0 was shown already. Tip 1 comes with an open project and goes by itself.
    w.activateWindow();
    // Nothing signals that a tip will not come, so the event loop gets 50 ms in which a wrong one
    // could appear.
    QTest::qWait(50);
    EXPECT_TRUE(visibleTips().isEmpty());
    select(model().myPanoramasIndex());
    EXPECT_TRUE(visibleTips().isEmpty());
    // The name is queued before the command runs, because its input box takes the answer from this
    // list and fails the test if the list is empty.
    answers = {QStringLiteral("tour")};
    run("ac_NewPrj");
    select(nodeNamed(QStringLiteral("tour")));
    // There is no wait here: the tip must already be visible when the selection call returns.
    ASSERT_EQ(visibleTips().size(), 1);
    EXPECT_EQ(visibleTips().first()->pos(), QPoint(frame.left() + bar->geometry().left() + 700, frame.top() + 65));
    // No click is sent this time. The tip has to close by itself under ShowTipTime=1, and the 3000
    // ms limit leaves it room to do so.
    ASSERT_TRUE(waitFor([] { return visibleTips().isEmpty(); }, 3000));
    // Moving away and back makes the project node current a second time, which must not bring tip
    // 1 again.
    select(model().myPanoramasIndex());
    select(nodeNamed(QStringLiteral("tour")));
    EXPECT_TRUE(visibleTips().isEmpty());
}

TEST_F(GuiTest, NoTipWhenSwitchedOff)
{
    TFormMain& w = window();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::qWait(50);
    // The tip is offered directly, so the switch must hold inside offerTip itself and not just
    // when the window is activated.
    w.offerTip(2, QPoint(10, 10));
    EXPECT_TRUE(visibleTips().isEmpty());
}

TEST_F(GuiTest, EditorStartMessagesEditColumnOneAfterTheEventLoop)
{
    TFormMain& w = window();
    QStandardItemModel properties(3, 2);
    QTreeView tree;
    tree.setModel(&properties);
    tree.show();
    w.registerEditorTree(emSceneProperty, &tree);
    // The request names column 0 of row 2, while the editor is expected in column 1 of that row,
    // as the last check shows.
    w.postEditorStart(emSceneProperty, properties.index(2, 0));
    w.postEditorStart(emSkinLayerProperty, properties.index(1, 0));  // no tree for it: ignored
    // An item view parents its open editor to the viewport, so a visible line edit there means
    // that a cell is being edited.
    auto editing = [&] {
        auto* editor = tree.viewport()->findChild<QLineEdit*>();
        return editor && editor->isVisible();
    };
    // No events have run since the requests were posted, so an editor here would mean that editing
    // started at once instead of from the queue.
    EXPECT_FALSE(editing());
    ASSERT_TRUE(waitFor(editing));
    EXPECT_EQ(tree.currentIndex(), properties.index(2, 1));
}

TEST_F(GuiTest, ProgressDialogAndAboutBox)
{
    TFormProgress progress;
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("处理中..."));
    EXPECT_TRUE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
    // Both pairs come to a quarter: 524288 of 2097152 bytes for the archive and 100 of 400 for the
    // file. As both bars read 25, the order in which they are found does not matter. The sizes
    // also cover the Byte, KB and MB forms of the label.
    progress.setProgress({512 * 1024, 2 * 1048576, 100, 400, QStringLiteral("tour.xml")});
    QList<QProgressBar*> bars = progress.findChildren<QProgressBar*>();
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(bars[0]->value(), 25);
    EXPECT_EQ(bars[1]->value(), 25);
    EXPECT_EQ(progress.findChild<QLabel*>()->text(),
              QStringLiteral("archive: 512 KB of 2 MB, file: 100 Byte of 400 Byte tour.xml"));

    TFormMain& w = window();
    whenModal<QDialog>([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("关于软件"));
        EXPECT_FALSE(d->findChild<QLabel*>()->pixmap().isNull());
        d->accept();
    });
    systemMenuItem(w, "miAbout")->trigger();
    EXPECT_FALSE(systemMenuItem(w, "miCheckUpdate")->isEnabled());
}

TEST(BusyTickerTest, SweepsTheGaugeAndEndsAtZero)
{
    BusyTicker ticker;
    QList<int> positions;
    QObject::connect(&ticker, &BusyTicker::gauge, [&](int p) { positions.append(p); });
    // The end is logged as -1 in the same list as the gauge values, so the list also shows the
    // order of the signals. A -1 anywhere but last would fail the range check below.
    QObject::connect(&ticker, &BusyTicker::finished, [&] { positions.append(-1); });
    ticker.start();
    ASSERT_TRUE(waitFor([&] { return positions.size() >= 3; }));
    ticker.stop();
    for (int p : positions.mid(0, positions.size() - 1)) EXPECT_TRUE(p >= 0 && p < 100) << p;
    // The list is read straight after stop(), so finished must have been delivered by the time
    // stop() returns.
    EXPECT_EQ(positions.last(), -1);
    EXPECT_FALSE(ticker.isRunning());
}

TEST(StandardPrompts, InputBoxAndConfirmationAreRealDialogs)
{
    TempDir dir;
    const QString app = qs(dir / "app/");
    layOutAppFolder(app);
    write_file(dir / "app/Config.ini", "[Config]\nShowTip=0\n");
    // The project is created before the form is built, so it is already on disk when the form
    // first loads its tree. Its parent folder is made first.
    NewProject oldProject{app, app + QStringLiteral("Projects/"), QStringLiteral("old"), QString(), QString()};
    QDir().mkpath(oldProject.parentDir);
    ASSERT_EQ(createProject(oldProject).status, CreateStatus::Created);
    // Unlike the fixture's window(), this form gets no scripted prompts, so its commands open real
    // Qt boxes that whenModal has to answer.
    TFormMain w(app);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The new folder goes under the current node, so this selection is what places it directly in
    // Projects.
    w.workspaceTree()->setCurrentIndex(w.workspaceModel()->myPanoramasIndex());

    whenModal<QInputDialog>([](QInputDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("新建"));
        EXPECT_EQ(d->labelText(), QStringLiteral("请输入名称"));
        auto* edit = d->findChild<QLineEdit*>();
        typeText(edit, QStringLiteral("全景素材"));
        EXPECT_EQ(edit->text(), QStringLiteral("全景素材"));
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    w.command(QStringLiteral("ac_NewDir"))->trigger();
    EXPECT_TRUE(QFileInfo(app + QStringLiteral("Projects/全景素材")).isDir());

    const QModelIndex old =
        w.workspaceModel()->findNode([](const Tdirdata& d) { return d.Display == QStringLiteral("old"); });
    w.workspaceTree()->setCurrentIndex(old);
    whenModal<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
        EXPECT_EQ(box->text(), QStringLiteral("确实要删除漫游项目 old 吗？"));
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        // Cancel must leave the project alone, which the check for its tour.xml confirms after the
        // command returns.
        box->button(QMessageBox::Cancel)->click();
    });
    w.command(QStringLiteral("ac_DelDir"))->trigger();
    EXPECT_TRUE(QFileInfo(app + QStringLiteral("Projects/old/tour.xml")).isFile());
    w.close();
}

TEST(StandardTexts, DialogButtonsReadChinese)
{
    // The box is never shown; its button texts already come from the translations that main()
    // installs on the application.
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("?"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } cases[] = {
        {QMessageBox::Ok, "确定"}, {QMessageBox::Cancel, "取消"}, {QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}};
    // The translation keeps keyboard mnemonics as "是(&Y)".
    const QRegularExpression mnemonic(QStringLiteral("\\(&\\w\\)|&"));
    // "是(&Y)" loses the whole "(&Y)" and becomes "是", while a bare "&" is dropped and the letter
    // after it kept.
    for (const auto& c : cases) EXPECT_EQ(ss(box.button(c.button)->text().remove(mnemonic)), c.text);
}
