// The main window with a project open, grabbed on a real X server (Xvfb) into a PNG.
#include "orbisto/app/tests/guifixture.h"
#include "orbisto/core/project/createproject.h"
#include "orbisto/core/project/sceneops.h"

#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

class Screenshot : public GuiTest {};

TEST_F(Screenshot, MainWindowWithAProjectOpen)
{
    // A project with two groups and scenes, made the way the application makes them.
    NewProject p{appDir, workspace(), QStringLiteral("西湖十景"), QString(), QString()};
    QDir().mkpath(workspace());
    const CreateResult made = createProject(p);
    ASSERT_EQ(made.status, CreateStatus::Created) << ss(made.error);
    write_file(dir / "app/Projects/素材库/pano.jpg", "x");
    const CreateResult second = createGroup(appDir, made.folder, QStringLiteral("湖心岛"));
    ASSERT_EQ(second.status, CreateStatus::Created);
    QString error;
    ASSERT_TRUE(recordImportedScenes(
        made.folder, second.folder,
        {{QStringLiteral("S20240501093000"), {}, {}}, {QStringLiteral("S20240501093100"), {}, {}}}, nullptr, &error))
        << ss(error);

    TFormMain& w = window();
    const QModelIndex project = nodeNamed(QStringLiteral("西湖十景"));
    expand(project);
    expand(model().index(0, 0, project));
    select(project);
    ASSERT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
    QTest::qWait(100);

    const QString out = qEnvironmentVariable("SCREENSHOT_DIR", QDir::tempPath());
    QDir().mkpath(out);
    const QImage shot = w.grab().toImage();
    ASSERT_TRUE(shot.save(out + QStringLiteral("/orbisto_main.png")));
    EXPECT_EQ(shot.size(), w.size() * w.devicePixelRatio());
    // Not a blank picture: the tree, the page and the bars are drawn in several colours.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 50);

    // The smallest window the layout is made for, with a publishing folder chosen.
    answers = {qs(dir / "发布/网站")};
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnSelectPath")), Qt::LeftButton);
    w.resize(800, 600);
    QTest::qWait(100);
    // The summary column scrolls at this height: show its publishing box.
    QScrollBar* column = w.findChild<QScrollArea*>(QStringLiteral("sbProjectSummary"))->verticalScrollBar();
    column->setValue(column->maximum());
    QTest::qWait(50);
    ASSERT_TRUE(w.grab().save(out + QStringLiteral("/orbisto_project_800x600.png")));
    w.resize(1024, 768);

    // The scene page of the empty first group, with its hint picture.
    select(model().index(0, 0, model().index(0, 0, project)));
    QTest::qWait(50);
    ASSERT_TRUE(w.grab().save(out + QStringLiteral("/orbisto_scenes.png")));
    w.resize(800, 600);
    QTest::qWait(50);
    ASSERT_TRUE(w.grab().save(out + QStringLiteral("/orbisto_scenes_800x600.png")));
}
