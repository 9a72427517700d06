// A tour made in the window as a user makes it, under Xvfb with the real tools and browsers: a new
// project and group, three panoramas dropped on the scene list, the second as the tour's start, a
// title for each scene, image hotspots placed on the placement page that lead from scene 1 to 2
// and from 2 to 3, two scenes on a plane map, "层分处理", a shipped skin, "检查漫游" and "发布".
// Each step leaves a screenshot in <screenshots>/walkthrough/. The published folder is left in
// WALKTHROUGH_DIR for the browser test that clicks through it.
#include "orbisto/app/categorydialog.h"
#include "orbisto/app/dialogs/sceneselectdialog.h"
#include "orbisto/app/dialogs/tourcheckdialog.h"
#include "orbisto/app/htmlpage/htmlpageview.h"
#include "orbisto/app/itemlistview.h"
#include "orbisto/app/planmap/planemappage.h"
#include "orbisto/app/projectpage.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/skin/skineditor.h"
#include "orbisto/app/skin/skinstructuretree.h"
#include "orbisto/app/skin/skinlibrarypage.h"
#include "orbisto/app/skinpage.h"
#include "orbisto/app/tests/guifixture.h"
#include "orbisto/core/scenes/scenelistmodel.h"
#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// The colour of each scene's mark, straight ahead (the middle of the panorama).
const QColor kMarks[] = {QColor(220, 40, 40), QColor(40, 190, 60), QColor(40, 70, 220)};

// A 2048 x 1024 panorama: a grey grid, and the scene's mark ahead with its number.
void makePanorama(const QString& file, const QColor& mark, const QString& label)
{
    QImage pano(2048, 1024, QImage::Format_RGB32);
    pano.fill(QColor(120, 120, 120));
    QPainter p(&pano);
    p.setPen(QPen(QColor(200, 200, 200), 3));
    for (int x = 0; x <= 2048; x += 128) p.drawLine(x, 0, x, 1024);
    for (int y = 0; y <= 1024; y += 128) p.drawLine(0, y, 2048, y);
    p.fillRect(QRect(1024 - 160, 512 - 160, 320, 320), mark);
    QFont f = p.font();
    f.setPixelSize(150);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(1024 - 160, 512 - 160, 320, 320), Qt::AlignCenter, label);
    p.end();
    ASSERT_TRUE(pano.save(file, "JPEG", 92));
}

class Walkthrough : public GuiTest {
protected:
    void shot(const char* step)
    {
        QTest::qWait(400);  // what the step changed is painted
        TFormMain& w = window();
        QWidget* top = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &w;
        const QString out = qEnvironmentVariable("SCREENSHOT_DIR", QDir::tempPath()) + QStringLiteral("/walkthrough");
        QDir().mkpath(out);
        EXPECT_TRUE(top->screen()->grabWindow(top->winId()).save(out + QLatin1Char('/') + QLatin1String(step) +
                                                                   QStringLiteral(".png")));
    }
    void showTab(PageTab tab)
    {
        QTabBar* bar = window().pages()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(tab)).center());
        ASSERT_EQ(window().pages()->currentIndex(), int(tab));
    }
    SceneListView* sceneList() { return window().findChild<SceneListView*>(QStringLiteral("vstScene")); }
    TPropertyTree* sceneTree() { return window().findChild<TPropertyTree*>(QStringLiteral("vstSceneEditor")); }
    void openScene(int row)
    {
        sceneList()->setCurrentIndex(window().sceneModel()->index(row, 0));
        ASSERT_EQ(window().state().openItem, window().sceneModel()->names().value(row));
    }
    // The row of attribute name below parent (a group or element node) in the scene tree, column 1.
    QModelIndex rowOf(const QModelIndex& parent, const char* name)
    {
        TPropertyTreeModel* m = sceneTree()->propertyModel();
        for (int r = 0; r < m->rowCount(parent); ++r)
            if (m->node(m->index(r, 0, parent))->data().Name == QLatin1String(name)) return m->index(r, 1, parent);
        ADD_FAILURE() << name;
        return QModelIndex();
    }
    // Clicks the row and waits for its editor.
    QWidget* edit(const QModelIndex& row)
    {
        TPropertyTree* tree = sceneTree();
        tree->setCurrentIndex(row.parent());
        tree->setCurrentIndex(row);
        waitFor([&] { return tree->activeEditor() != nullptr; });
        return tree->activeEditor();
    }
    // Types text into the row's box (or the box of its list) and presses Enter.
    void type(const QModelIndex& row, const QString& text)
    {
        QWidget* editor = edit(row);
        ASSERT_TRUE(editor) << ss(row.siblingAtColumn(0).data().toString());
        auto* box = qobject_cast<QLineEdit*>(editor);
        if (auto* list = qobject_cast<QComboBox*>(editor)) box = list->lineEdit();
        ASSERT_TRUE(box);
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(waitFor([&] { return sceneTree()->propertyModel()->node(row)->data().Value == text.trimmed() ||
                                         row.data().toString().contains(text.trimmed()); }))
            << ss(row.data().toString());
    }
    QString attribute(const QString& scene, const char* tag, const char* name)
    {
        XmlDocument d;
        QString error;
        EXPECT_TRUE(d.load(project + "scene/" + group + "/" + scene + "/scene.xml", &error)) << ss(error);
        return xmlAttr(xmlFind(d.root(), tag), name);
    }

    // An image hotspot in the open scene, 30 degrees right of ahead, leading to scene target.
    void addHotspot(const QString& name, const QString& target)
    {
        answers = {name};
        run("ac_Hotsopt_Add_Image");
        TPropertyTree* tree = sceneTree();
        const QModelIndex hotspot = tree->currentIndex().siblingAtColumn(0);
        ASSERT_EQ(hotspot.data().toString(), name);
        // The picture from the hotspot pictures' list.
        auto* pictures = qobject_cast<QComboBox*>(edit(rowOf(hotspot, "url")));
        ASSERT_TRUE(pictures);
        const int go = pictures->findText(QStringLiteral("go.png"), Qt::MatchEndsWith);
        ASSERT_GE(go, 0) << ss(pictures->itemText(0));
        pictures->setCurrentIndex(go);
        QTest::keyClick(pictures, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return attribute(window().state().openItem, "hotspot", "url").endsWith("go.png"); }));
        type(rowOf(hotspot, "onclick"), QStringLiteral("ORB_LoadScene(%1,%2);").arg(group, target));
        // Placed on the placement page: the view turned to where the hotspot goes.
        whenModal<TfrmHtmlPageView>(
            [&](TfrmHtmlPageView* d) {
                // The page's document is applied once the viewer knows where it came from.
                EXPECT_TRUE(waitFor([&] { return !d->getValue(QStringLiteral("xml.url")).isEmpty(); }, 30000));
                d->setValue(QStringLiteral("view.hlookat"), QStringLiteral("30"));
                d->setValue(QStringLiteral("view.vlookat"), QStringLiteral("0"));
                // The first page of the run draws its panorama only after its renderer has started.
                waitFor([&] { return d->screen()->grabWindow(d->winId()).toImage().pixel(100, 100) != qRgb(0, 0, 0); },
                        10000);
                shot(name == QStringLiteral("去第二场景") ? "05-placement" : "06-placement");
                d->findChild<QPushButton*>(QStringLiteral("btOK"))->click();
            },
            30000);
        auto* button = qobject_cast<QPushButton*>(edit(rowOf(hotspot, "ath")));
        ASSERT_TRUE(button);
        button->click();
        EXPECT_EQ(attribute(window().state().openItem, "hotspot", "ath"), QStringLiteral("30"));
    }

    QString project, group;
};

TEST_F(Walkthrough, ATourFromANewProjectToThePublishedFolder)
{
    const QString out = qEnvironmentVariable("WALKTHROUGH_DIR", qs(dir / "walkthrough"));
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    TFormMain& w = window();
    w.move(0, 0);
    w.resize(1260, 900);

    // 1. A project and a group.
    select(model().myPanoramasIndex());
    answers = {QStringLiteral("西湖漫游")};
    run("ac_NewPrj");
    project = workspace() + QStringLiteral("西湖漫游/");
    ASSERT_TRUE(QFileInfo::exists(project + "tour.xml"));
    const QModelIndex projectNode = nodeNamed(QStringLiteral("西湖漫游"));
    select(projectNode);
    expand(projectNode);
    select(model().index(0, 0, projectNode));
    answers = {QStringLiteral("湖边")};
    run("ac_NewGroup");
    const QModelIndex groupNode = nodeNamed(QStringLiteral("湖边"));
    ASSERT_TRUE(groupNode.isValid());
    select(groupNode);
    group = w.state().openGroup;
    shot("01-project-and-group");

    // 2. Three panoramas dropped on the scene list.
    QStringList panoramas;
    for (int i = 0; i < 3; ++i) {
        panoramas.append(qs(dir / ("in/scene" + std::to_string(i + 1) + ".jpg")));
        QDir().mkpath(QFileInfo(panoramas.last()).path());
        makePanorama(panoramas.last(), kMarks[i], QString::number(i + 1));
    }
    showTab(PageTab::Scene);
    dropFiles(sceneList()->viewport(), panoramas);
    ASSERT_TRUE(waitFor([&] { return w.sceneModel()->rowCount() == 3 && !w.isBusy(); }, 120000));
    const QStringList scenes = w.sceneModel()->names();
    shot("02-three-scenes");

    // 3. The second is the tour's start; each scene gets its title.
    openScene(1);
    run("ac_TourDefaultScene");
    const QStringList titles = {QStringLiteral("湖边小路"), QStringLiteral("断桥"), QStringLiteral("雷峰塔")};
    for (int i = 0; i < 3; ++i) {
        openScene(i);
        type(rowOf(sceneTree()->propertyModel()->index(0, 0), "title"), titles[i]);
        EXPECT_EQ(attribute(scenes[i], "this", "title"), titles[i]);
    }
    shot("03-start-and-titles");

    // 4. The hotspot picture, dropped on the shared resources as a hotspot picture.
    QImage go(96, 96, QImage::Format_ARGB32);
    go.fill(QColor(255, 255, 255));
    ASSERT_TRUE(go.save(qs(dir / "in/go.png")));
    showTab(PageTab::Project);
    w.findChild<QTabWidget*>(QStringLiteral("pcTourProperty"))->setCurrentIndex(1);
    whenModal<TFormSelectCategory>([](TFormSelectCategory* d) {
        d->findChildren<QRadioButton*>()[int(ResourceCategory::HotSpot)]->setChecked(true);
        d->accept();
    });
    QWidget* resources = w.findChild<QWidget*>(QStringLiteral("vstPublicResourceViewer"));
    w.dropFiles({qs(dir / "in/go.png")}, resources->mapTo(&w, resources->rect().center()));
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(project + "files/hotspot/go.png"); }));
    shot("04-hotspot-picture");

    // 5. Hotspots: scene 1 leads to scene 2, scene 2 to scene 3.
    showTab(PageTab::Scene);
    openScene(0);
    addHotspot(QStringLiteral("去第二场景"), scenes[1]);
    openScene(1);
    addHotspot(QStringLiteral("去第三场景"), scenes[2]);
    shot("07-hotspots");

    // 6. Two scenes on a plane map.
    QImage plan(600, 400, QImage::Format_RGB32);
    plan.fill(QColor(235, 230, 210));
    ASSERT_TRUE(plan.save(qs(dir / "in/plan.jpg")));
    showTab(PageTab::PlaneMap);
    TPlaneMapPage* map = w.planeMapPage();
    w.dropFiles({qs(dir / "in/plan.jpg")}, map->mapTo(&w, map->rect().center()));
    ASSERT_EQ(map->pictureList()->topLevelItemCount(), 1);
    map->pictureList()->setCurrentItem(map->pictureList()->topLevelItem(0));
    const auto placeOnMap = [&](int scene, QPoint at) {
        whenModal<TfrmSceneSelect>([&](TfrmSceneSelect* d) {
            // The group first (the project's first group is the template's own), then the scene.
            for (QTreeWidgetItemIterator it(d->groupTree()); *it; ++it)
                if ((*it)->text(0) == QStringLiteral("湖边")) d->groupTree()->setCurrentItem(*it);
            QTreeWidget* items = d->itemList();
            for (int i = 0; i < items->topLevelItemCount(); ++i)  // "\n<name>\n<title>"
                if (items->topLevelItem(i)->text(0).split(QLatin1Char('\n')).value(1) == scenes[scene])
                    items->setCurrentItem(items->topLevelItem(i));
            EXPECT_TRUE(d->sceneName().endsWith(scenes[scene])) << ss(d->sceneName());
            d->accept();
        });
        map->view()->setAddPoint(at);
        for (QAction* a : map->viewMenu()->actions())
            if (a->text() == QStringLiteral("新增")) a->trigger();
    };
    placeOnMap(0, QPoint(150, 200));
    placeOnMap(1, QPoint(420, 150));
    EXPECT_EQ(attribute(scenes[1], "location", "picmap_x"), QStringLiteral("420"));
    shot("08-plane-map");

    // 7. "层分处理" on all three.
    showTab(PageTab::Scene);
    for (int i = 0; i < 3; ++i) w.sceneModel()->setData(w.sceneModel()->index(i, 0), Qt::Checked, Qt::CheckStateRole);
    run("ac_tilemill");
    ASSERT_TRUE(waitFor([&] { return !w.isBusy(); }, 120000));
    for (const QString& s : scenes)
        EXPECT_TRUE(QFileInfo::exists(project + "scene/" + group + "/" + s + "/multires.xml")) << ss(s);
    shot("09-multiresolution");

    // 8. A shipped skin from the library: the one with a thumbnail per scene.
    showTab(PageTab::Skin);
    w.skinPage()->subTabs()->setCurrentIndex(1);
    TSkinLibraryPage* library = w.skinPage()->libraryPage();
    ASSERT_TRUE(waitFor([&] { return library->list()->count() > 0; }));
    QListWidgetItem* chosen = nullptr;
    for (int i = 0; i < library->list()->count(); ++i)
        if (library->entryOf(library->list()->item(i))->archive.contains(QStringLiteral("202503010910004182")))
            chosen = library->list()->item(i);
    ASSERT_TRUE(chosen) << "the shipped skin with the thumbnails";
    EXPECT_EQ(chosen->text(), QStringLiteral("缩略图导航"));
    library->list()->setCurrentItem(chosen);
    shot("10-skin-library");
    library->miUseSkinClick();
    EXPECT_EQ(w.skinPage()->subTab(), 0);
    EXPECT_NE(w.skinEditor()->nodeOf(stLayer, QStringLiteral("orbthumbbar")), nullptr);
    shot("11-skin-applied");

    // 9. "检查漫游": no error.
    run("ac_TourCheck");
    ASSERT_TRUE(w.tourCheckWindow());
    EXPECT_FALSE(w.tourCheckWindow()->report().hasErrors());
    for (const CheckFinding& f : w.tourCheckWindow()->report().findings)
        EXPECT_NE(f.severity, CheckSeverity::Error) << ss(f.file) << ": " << ss(f.problem);
    shot("12-tour-check");
    w.tourCheckWindow()->close();

    // 10. "发布" into the walkthrough folder.
    showTab(PageTab::Project);
    answers = {out};
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnSelectPath")), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnBuild2Local")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !w.isBusy(); }, 60000));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/西湖漫游/index.html")));
    shot("13-published");
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join('\n'));
    EXPECT_TRUE(informed.isEmpty()) << ss(informed.join('\n'));

    // What the browser test needs to know: the scenes in order with their marks.
    QFile facts(out + QStringLiteral("/walkthrough.json"));
    ASSERT_TRUE(facts.open(QIODevice::WriteOnly));
    QStringList entries;
    for (int i = 0; i < 3; ++i)
        entries.append(QStringLiteral("{\"name\":\"%1\",\"title\":\"%2\",\"mark\":[%3,%4,%5]}")
                           .arg(scenes[i], titles[i])
                           .arg(kMarks[i].red())
                           .arg(kMarks[i].green())
                           .arg(kMarks[i].blue()));
    facts.write(QStringLiteral("{\"tour\":\"西湖漫游\",\"group\":\"%1\",\"scenes\":[%2]}")
                    .arg(group, entries.join(QLatin1Char(',')))
                    .toUtf8());
}

}  // namespace
