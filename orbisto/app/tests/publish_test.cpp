// Publishing from the "项目" tab and exporting one item through the window: folder choice, the
// gauge, and what the user is told.
#include "orbisto/app/tests/guifixture.h"
#include "orbisto/core/project/indexfiles.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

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
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("请指定文件夹|")));
    EXPECT_EQ(target->text(), out);

    auto* gauge = w.findChild<QProgressBar*>(QStringLiteral("pbGauge"));
    QSignalSpy moved(gauge, &QProgressBar::valueChanged);
    QTest::mouseClick(publish, Qt::LeftButton);
    ASSERT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
    EXPECT_TRUE(informed.isEmpty()) << ss(informed.join(QLatin1Char('\n')));
    EXPECT_EQ(read_file(dir / "site/西湖/files/many/b.jpg"), "b");
    EXPECT_TRUE(file_exists(dir / "site/西湖/tour.xml"));
    EXPECT_FALSE(file_exists(dir / "site/西湖/project.xml"));
    // The gauge went up to the end of the copy and back to 0 for the idle state.
    ASSERT_GE(moved.count(), 2);
    EXPECT_EQ(moved.at(moved.count() - 2).at(0).toInt(), 100);
    EXPECT_EQ(gauge->value(), 0);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblStatus"))->text(), QStringLiteral("@") + project);

    QTest::mouseClick(publish, Qt::LeftButton);
    EXPECT_EQ(informed, QStringList({QStringLiteral("目标文件夹已存在 西湖 !")}));
    EXPECT_EQ(target->text(), out);  // the folder stays in the box
}

TEST_F(GuiTest, ExportAsksForAFolderAndReportsFailures)
{
    const QString project = makeProject(QStringLiteral("湖"));
    QList<GroupItem> groups;
    QString error;
    ASSERT_TRUE(readGroupList(project, &groups, &error));
    const std::string scene = ss(project) + "scene/" + ss(groups[0].name) + "/S1/";
    write_file(scene + "scene.xml", "<spheon><view /><image><cube url=\"cube/cube_%s.jpg\" /></image></spheon>");
    write_file(scene + "cube/cube_f.jpg", "f");
    TFormMain& w = window();
    select(nodeNamed(QStringLiteral("湖")));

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
    ASSERT_EQ(reported.size(), 1);
    EXPECT_FALSE(file_exists(dir / "out/S2"));
}
