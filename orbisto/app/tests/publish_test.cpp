// Publishing from the "项目" tab and exporting one item through the window: folder choice, the
// gauge, and what the user is told.
#include "orbisto/app/dialogs/tourcheckdialog.h"
#include "orbisto/app/tests/guifixture.h"
#include "orbisto/core/project/indexfiles.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

// Drives the main window through its real widgets, found by object name, and checks both the files
// on disk and the messages the user would get. Answers for the dialogs are queued beforehand in
// fixture members such as `answers` and `publishAnyway`, and what the window asked or said is read
// back from `asked`, `informed`, `reported` and `publishChecks`. Each test writes its project
// files first, then selects the project's node, and only then publishes or exports.
TEST_F(GuiTest, PublishBoxChoosesAFolderAndPublishesOnce)
{
    const QString project = makeProject(QStringLiteral("#西湖"));
    write_file(ss(project) + "files/many/a.jpg", "a");
    write_file(ss(project) + "files/many/b.jpg", "b");
    TFormMain& w = window();
    select(nodeNamed(QStringLiteral("#西湖")));
    auto* choose = w.findChild<QPushButton*>(QStringLiteral("btnSelectPath"));
    auto* publish = w.findChild<QPushButton*>(QStringLiteral("btnBuild2Local"));
    auto* target = w.findChild<QLineEdit*>(QStringLiteral("edtBuildPath"));
    ASSERT_TRUE(choose && publish && target);
    EXPECT_TRUE(target->isReadOnly());
    EXPECT_TRUE(choose->isVisible() && choose->isEnabled() && publish->isEnabled());

    // Without a folder "发布" does nothing; a cancelled chooser leaves the box as it was.
    QTest::mouseClick(publish, Qt::LeftButton);
    answers = {std::nullopt};
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(target->text(), QString());
    const QString out = qs(dir / "site");
    answers = {out};
    QTest::mouseClick(choose, Qt::LeftButton);
    // Two questions for three clicks: the publish click with an empty box must not open the
    // chooser itself.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("请指定文件夹|")));
    EXPECT_EQ(target->text(), out);

    auto* gauge = w.findChild<QProgressBar*>(QStringLiteral("pbGauge"));
    // Attached only now, so the spy records just the changes made by the publish click below.
    QSignalSpy moved(gauge, &QProgressBar::valueChanged);
    QTest::mouseClick(publish, Qt::LeftButton);
    ASSERT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
    EXPECT_TRUE(informed.isEmpty()) << ss(informed.join(QLatin1Char('\n')));
    // The project is named "#西湖" but its published folder is "西湖", without the leading "#".
    EXPECT_EQ(read_file(dir / "site/西湖/files/many/b.jpg"), "b");
    EXPECT_TRUE(file_exists(dir / "site/西湖/tour.xml"));
    EXPECT_FALSE(file_exists(dir / "site/西湖/project.xml"));
    // The gauge went up to the end of the copy and back to 0 for the idle state.
    ASSERT_GE(moved.count(), 2);
    // The last change is the reset to 0, so the one before it must be 100. With three changes,
    // index 1 holds 100 and index 2 holds 0; the size check above keeps the index from going
    // negative.
    EXPECT_EQ(moved.at(moved.count() - 2).at(0).toInt(), 100);
    EXPECT_EQ(gauge->value(), 0);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblStatus"))->text(), QStringLiteral("@") + project);

    // The folder from the first publish now exists, so the same click ends in a message.
    QTest::mouseClick(publish, Qt::LeftButton);
    EXPECT_EQ(informed, QStringList({QStringLiteral("目标文件夹已存在 西湖 !")}));
    EXPECT_EQ(target->text(), out);  // the folder stays in the box
}

TEST_F(GuiTest, ExportAsksForAFolderAndReportsFailures)
{
    const QString project = makeProject(QStringLiteral("湖"));
    // The group's name is read from the project because it is part of the scene's path on disk.
    QList<GroupItem> groups;
    QString error;
    ASSERT_TRUE(readGroupList(project, &groups, &error));
    const std::string scene = ss(project) + "scene/" + ss(groups[0].name) + "/S1/";
    // With "f" in place of %s the url gives cube/cube_f.jpg, the one cube file written next.
    write_file(scene + "scene.xml", "<spheon><view /><image><cube url=\"cube/cube_%s.jpg\" /></image></spheon>");
    write_file(scene + "cube/cube_f.jpg", "f");
    TFormMain& w = window();
    select(nodeNamed(QStringLiteral("湖")));

    // One answer for each of the three exports below, used in order: a cancel, then the same
    // folder twice.
    answers = {std::nullopt, qs(dir / "out"), qs(dir / "out")};
    w.exportItem({cfScene, groups[0].name, QStringLiteral("S1")});
    EXPECT_FALSE(file_exists(dir / "out"));
    w.exportItem({cfScene, groups[0].name, QStringLiteral("S1")});
    ASSERT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
    EXPECT_TRUE(file_exists(dir / "out/S1/index.html"));
    EXPECT_EQ(read_file(dir / "out/S1/cube/cube_f.jpg"), "f");
    // The chooser opens where the last export went.
    w.exportItem({cfScene, groups[0].name, QStringLiteral("S2")});
    EXPECT_EQ(asked.last(), QStringLiteral("请指定文件夹|") + qs(dir / "out"));
    // The test writes only S1, so exporting S2 fails. `reported` was empty before, which ties this
    // single entry to S2.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_FALSE(file_exists(dir / "out/S2"));
}

TEST_F(GuiTest, PublishingChecksTheTourFirstAndAsksWhenThereAreErrors)
{
    const QString project = makeProject(QStringLiteral("湖"));
    // The layer points at files/logo.png, which the test never writes; this gives the check its
    // one error.
    write_file(ss(project) + "include/logo.xml",
               "<spheon><layer name=\"logo\" url=\"%FIRSTXML%/files/logo.png\" /></spheon>");
    TFormMain& w = window();
    select(nodeNamed(QStringLiteral("湖")));
    answers = {qs(dir / "site")};
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnSelectPath")), Qt::LeftButton);
    auto* publish = w.findChild<QPushButton*>(QStringLiteral("btnBuild2Local"));

    // Declined: nothing is copied.
    publishAnyway = {false};
    QTest::mouseClick(publish, Qt::LeftButton);
    ASSERT_EQ(publishChecks.size(), 1);
    ASSERT_EQ(publishChecks[0].count(CheckSeverity::Error), 1) << ss(checkReportTable(publishChecks[0]));
    EXPECT_EQ(publishChecks[0].findings[0].file, QStringLiteral("include/logo.xml"));
    EXPECT_FALSE(file_exists(dir / "site/湖"));

    // The standard dialog lists the findings; "仍然发布" publishes.
    w.setPublishCheckDialog([&w](const CheckReport& r) { return TFormTourCheck::askPublishAnyway(&w, r); });
    // Stays -1 if the dialog never opens, so the row check below fails in that case too.
    int rows = -1;
    QString summary;
    // Set up before the click, because a modal dialog holds up the click until it is closed.
    whenModal<TFormTourCheck>([&](TFormTourCheck* d) {
        rows = d->table()->model()->rowCount();
        summary = d->findChild<QLabel*>(QStringLiteral("lblCheckSummary"))->text();
        if (auto* go = d->findChild<QPushButton*>(QStringLiteral("btnPublishAnyway")))
            go->click();
        else
            d->reject();
    });
    QTest::mouseClick(publish, Qt::LeftButton);
    EXPECT_GE(rows, 1);
    EXPECT_TRUE(summary.contains(QStringLiteral("1 个错误"))) << ss(summary);
    // The file with the error is copied as well. This also relies on the declined attempt having
    // left no site/湖 behind, since an existing target folder stops a publish.
    EXPECT_TRUE(file_exists(dir / "site/湖/include/logo.xml"));
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
}
