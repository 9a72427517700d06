// The "平面图" tab and the marker dialog driven as a user drives them: scenes shown on a plan,
// a spot dragged, a scene added and removed, and the marker dialog of the scene editor.
#include "orbisto/app/planmap/markspotdialog.h"
#include "orbisto/app/planmap/planemapitems.h"
#include "orbisto/app/planmap/planemappage.h"
#include "orbisto/app/properties/propertymodel.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/scene/scenepropertyeditor.h"
#include "orbisto/app/tests/guifixture.h"
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/sceneops.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QDir>
#include <QGraphicsScene>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    // The button stays in the held set during a move, so a press, some moves and a release sent
    // with the same button read as one drag.
    const Qt::MouseButton pressed = type == QEvent::MouseMove ? Qt::NoButton : button;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, at, w->mapToGlobal(at), pressed, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Compares the full text of the menu's own entries and does not look into submenus. A missing
// entry is recorded as a failure that names the text, and null is returned.
QAction* action(QMenu* menu, const char* text)
{
    for (QAction* a : menu->actions())
        if (a->text() == QString::fromUtf8(text)) return a;
    ADD_FAILURE() << "no menu entry " << text;
    return nullptr;
}

class PlaneMapTest : public GuiTest {
protected:
    // A project with scenes S1 and S2 in its first group, S1 at (120, 45) and S2 at (30, 200) on
    // the plan (their URLs in other letter cases), open in the window on the "平面图" tab.
    void SetUp() override
    {
        GuiTest::SetUp();
        // The project is made before window() is first called, so it is already on disk when the
        // window is created.
        project = makeProject(QStringLiteral("tour"));
        TFormMain& w = window();
        const QModelIndex p = nodeNamed(QStringLiteral("tour"));
        expand(p);
        // The first child of the project's first child is its first group; selecting it makes the
        // window report that group's folder as openGroup, which the paths below are built from.
        select(model().index(0, 0, model().index(0, 0, p)));
        group = w.state().openGroup;
        ASSERT_FALSE(group.isEmpty());
        QList<NewItem> items;
        const struct {
            const char* name;
            const char* url;
            const char* x;
            const char* y;
        } scenes[] = {{"S1", "%FIRSTXML%/Files/PicMap/Plan.JPG", "120", "45"},
                      {"S2", "%firstxml%/files/picmap/plan.jpg", "30", "200"}};
        // Every scene gets its folder, a 160 x 80 picture, which later sets the size of its box on
        // the plan, and a scene.xml that already holds its place.
        for (const auto& s : scenes) {
            const QString folder = project + "scene/" + group + "/" + s.name + "/";
            QDir().mkpath(folder);
            QImage small(160, 80, QImage::Format_RGB32);
            small.fill(Qt::darkCyan);
            small.save(folder + "ide_SmallPano.bmp");
            write_file(ss(folder) + "scene.xml", std::string("<spheon><location picmap_url=\"") + s.url +
                                                     "\" picmap_x=\"" + s.x + "\" picmap_y=\"" + s.y +
                                                     "\" heading=\"0\"/><view/></spheon>");
            items.append({QString::fromUtf8(s.name), {}, {}});
        }
        QString error;
        ASSERT_TRUE(recordImportedScenes(project, group, items, nullptr, &error)) << ss(error);
        // The index is loaded only after the scenes were recorded, since findSceneItem needs their
        // entries. It then gets the same three attributes as scene.xml, because location() expects
        // both files to agree.
        XmlDocument index;
        ASSERT_TRUE(index.load(project + "scene/" + group + "/GroupScenes.xml", &error)) << ss(error);
        for (const auto& s : scenes) {
            pugi::xml_node e = findSceneItem(index, QString::fromUtf8(s.name));
            xmlSetAttr(e, "picmap_url", QString::fromUtf8(s.url));
            xmlSetAttr(e, "picmap_x", QString::fromUtf8(s.x));
            xmlSetAttr(e, "picmap_y", QString::fromUtf8(s.y));
        }
        ASSERT_TRUE(index.save(&error)) << ss(error);
        // The group again, so that the scene list reads the new scenes.
        const QModelIndex g = w.workspaceTree()->currentIndex();
        // Selecting the group again while it is current would change nothing and so signal
        // nothing; going to the top node and back forces the change.
        select(model().index(0, 0));
        select(g);
        QDir().mkpath(project + "files/picmap");
        QImage plan(400, 300, QImage::Format_RGB32);
        plan.fill(QColor(230, 230, 200));
        // The file is Plan.jpg while the scenes say Plan.JPG and plan.jpg, so both are found only
        // if letter case is ignored.
        ASSERT_TRUE(plan.save(project + "files/picmap/Plan.jpg"));
        w.pages()->setCurrentIndex(2);
        page = w.planeMapPage();
        // The plan was written after the window was made, so the page has to read the folder again
        // before its list can show it.
        page->refresh();
    }

    // Loads the file from disk on every call, so the tests check what was really stored and not
    // what the window holds in memory.
    QString value(const QString& scene, const char* attribute, bool sceneItem)
    {
        XmlDocument d;
        QString error;
        const QString file = sceneItem ? project + "scene/" + group + "/GroupScenes.xml"
                                       : project + "scene/" + group + "/" + scene + "/scene.xml";
        EXPECT_TRUE(d.load(file, &error)) << ss(error);
        const pugi::xml_node e = sceneItem ? findSceneItem(d, scene) : xmlFind(d.root(), "location");
        return xmlAttr(e, attribute);
    }
    // The three attributes as "url|x|y", the same in scene.xml and the sceneitem.
    QString location(const QString& scene)
    {
        const QString inScene = value(scene, "picmap_url", false) + "|" + value(scene, "picmap_x", false) + "|" +
                                value(scene, "picmap_y", false);
        const QString inIndex = value(scene, "picmap_url", true) + "|" + value(scene, "picmap_x", true) + "|" +
                                value(scene, "picmap_y", true);
        // Both copies are compared whenever a test asks for a location, so a change written to one
        // file alone fails here. Cleared attributes come out as "||".
        EXPECT_EQ(inScene, inIndex) << ss(scene);
        return inScene;
    }
    // Spot names are paths with backslashes and one at the end, compared without regard to case.
    // Returns null when the scene has no spot; look a spot up again after the page rebuilds them.
    TSpotNode* spotNamed(const char* scene)
    {
        for (TSpotNode* s : page->spots())
            if (s->Name.compare("scene\\" + group + "\\" + scene + "\\", Qt::CaseInsensitive) == 0) return s;
        return nullptr;
    }
    // The result depends on the view's zoom and scroll position at the time of the call, so take
    // it after setZoom and not before.
    QPoint onScreen(QPointF scenePoint) { return page->view()->mapFromScene(scenePoint); }

    QString project, group;
    TPlaneMapPage* page = nullptr;
};

}  // namespace

TEST_F(PlaneMapTest, APlanShowsItsScenesAndASpotDraggedIsStored)
{
    QTreeWidget* list = page->pictureList();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("平面图资源列表"));
    const QPixmap small = list->topLevelItem(0)->data(0, Qt::DecorationRole).value<QPixmap>();
    // The 400 x 300 plan is reduced by 2.5 to 160 x 120. Its row, checked next, is 4 pixels
    // taller.
    EXPECT_EQ(small.size(), QSize(160, 120));
    EXPECT_EQ(list->visualItemRect(list->topLevelItem(0)).height(), 124);

    list->setCurrentItem(list->topLevelItem(0));
    ASSERT_TRUE(page->mapNode());
    EXPECT_EQ(page->mapNode()->pos(), QPointF(0, 0));
    EXPECT_EQ(page->mapNode()->boundingRect().size(), QSizeF(400, 300));
    ASSERT_EQ(page->spots().size(), 2);
    TSpotNode* s1 = spotNamed("S1");
    TSpotNode* s2 = spotNamed("S2");
    ASSERT_TRUE(s1 && s2);
    EXPECT_EQ(s1->Group, "scene\\" + group + "\\");
    // The bounding rectangle includes the pen and is one pixel larger each way, so one is taken
    // off at the right and bottom before the centre is computed.
    EXPECT_EQ(spotCentre(s1->sceneBoundingRect().toRect().adjusted(0, 0, -1, -1)), QPoint(120, 45));
    EXPECT_EQ(s1->sceneBoundingRect().size(), QSizeF(11, 11));  // 10 x 10 and its pen
    for (TSpotNode* s : {s1, s2}) {
        ASSERT_TRUE(s->box && s->link);
        EXPECT_EQ(s->box->rect().size(), QSizeF(160, 80));
        // Boxes land in the visible canvas, past the 100-pixel margin.
        EXPECT_GE(s->box->pos().x(), 100);
        EXPECT_LE(s->box->pos().x() + 160, page->view()->viewport()->width());
    }

    // A drag of 20, 10 screen pixels at 100 % moves the spot's centre as far, in both files.
    QWidget* vp = page->view()->viewport();
    const QPoint from = onScreen(QPointF(120, 45));
    mouse(vp, QEvent::MouseButtonPress, from);
    mouse(vp, QEvent::MouseMove, from + QPoint(10, 5));
    mouse(vp, QEvent::MouseMove, from + QPoint(20, 10));
    mouse(vp, QEvent::MouseButtonRelease, from + QPoint(20, 10));
    // 120 + 20 = 140 and 45 + 10 = 55. The url keeps its own spelling, since a drag changes the
    // place alone.
    EXPECT_EQ(location("S1"), QStringLiteral("%FIRSTXML%/Files/PicMap/Plan.JPG|140|55"));
    EXPECT_EQ(location("S2"), QStringLiteral("%firstxml%/files/picmap/plan.jpg|30|200"));
    // The link followed the spot.
    EXPECT_EQ(s1->link->line().p1(), QPointF(140, 55));
    // A click that moves nothing writes nothing; the flat list has the new place too.
    const std::string list1 = read_file(ss(project) + "scene/SceneList.xml");
    EXPECT_NE(list1.find("picmap_x=\"140\""), std::string::npos);
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join("\n"));

    // At 200 % two screen pixels are one picture pixel.
    page->view()->setZoom(2.0);
    const QPoint s2At = onScreen(QPointF(30, 200));
    mouse(vp, QEvent::MouseButtonPress, s2At);
    // The stop on the way is uneven on purpose of the path: only the release point counts, and 20,
    // 10 screen pixels halve to 10, 5, which takes (30, 200) to (40, 205).
    mouse(vp, QEvent::MouseMove, s2At + QPoint(8, 4));
    mouse(vp, QEvent::MouseMove, s2At + QPoint(20, 10));
    mouse(vp, QEvent::MouseButtonRelease, s2At + QPoint(20, 10));
    EXPECT_EQ(location("S2"), QStringLiteral("%firstxml%/files/picmap/plan.jpg|40|205"));
    page->view()->setZoom(1.0);

    // The picture of the window is saved only when the variable names a folder; an ordinary run
    // skips this.
    if (qEnvironmentVariableIsSet("SCREENSHOT_DIR"))
        window().grab().save(qEnvironmentVariable("SCREENSHOT_DIR") + QStringLiteral("/orbisto_planemap.png"));

    // Showing the picture again places the spot where it was stored.
    page->showPicture(0);
    // The spot is looked up by name again, because showing the picture places the spots anew and
    // the s1 pointer from above may no longer be valid.
    EXPECT_EQ(spotCentre(spotNamed("S1")->sceneBoundingRect().toRect().adjusted(0, 0, -1, -1)), QPoint(140, 55));
}

TEST_F(PlaneMapTest, ScenesAreAddedAtTheAddPointAndRemovedWithTheirObjects)
{
    page->pictureList()->setCurrentItem(page->pictureList()->topLevelItem(0));
    ASSERT_EQ(page->spots().size(), 2);

    // "删除" on S2's box takes its spot, box and link and empties its location.
    TSpotNode* s2 = spotNamed("S2");
    ASSERT_TRUE(s2);
    // The menu command works on the selection, so it is emptied first; S2's box alone is then
    // enough to remove the spot and link that belong to it.
    page->canvas()->clearSelection();
    s2->box->setSelected(true);
    action(page->objectMenu(), "删除")->trigger();
    EXPECT_EQ(page->spots().size(), 1);
    EXPECT_FALSE(spotNamed("S2"));
    int links = 0;
    // Adds one for each link or box on the canvas. Two scenes would give four, so two are left for
    // S1.
    for (QGraphicsItem* i : page->canvas()->items()) links += i->type() == pmLink || i->type() == pmBox;
    EXPECT_EQ(links, 2);  // S1's box and link
    EXPECT_EQ(location("S2"), QStringLiteral("||"));
    EXPECT_EQ(location("S1"), QStringLiteral("%FIRSTXML%/Files/PicMap/Plan.JPG|120|45"));

    // A right-click on the plan records the add point; "新增" asks for a scene and puts it there.
    QStringList chosen;
    // Replaces the selection dialog, so the command runs without a modal window. It fills in the
    // same form of path that the dialog returns and true stands for a confirmed choice.
    page->setSceneChooser([&](QWidget*, QString* g, QString* i) {
        *g = "Scene/" + group + "/";
        *i = "Scene/" + group + "/S2";
        chosen.append(*i);
        return true;
    });
    QWidget* vp = page->view()->viewport();
    // The right button goes down and up at the same place, with no menu opened by the test; the
    // entry is triggered directly afterwards.
    mouse(vp, QEvent::MouseButtonPress, onScreen(QPointF(60, 70)), Qt::RightButton);
    mouse(vp, QEvent::MouseButtonRelease, onScreen(QPointF(60, 70)), Qt::RightButton);
    EXPECT_EQ(page->view()->addPoint(), QPoint(60, 70));
    action(page->viewMenu(), "新增")->trigger();
    EXPECT_EQ(chosen.size(), 1);
    ASSERT_TRUE(spotNamed("S2"));
    EXPECT_EQ(spotCentre(spotNamed("S2")->sceneBoundingRect().toRect().adjusted(0, 0, -1, -1)), QPoint(60, 70));
    // The new url is written in lower case after %FIRSTXML%, unlike the file's name Plan.jpg and
    // unlike S2's earlier url.
    EXPECT_EQ(location("S2"), QStringLiteral("%FIRSTXML%/files/picmap/plan.jpg|60|70"));

    // Added again elsewhere: one spot, at the new place.
    page->view()->setAddPoint(QPoint(300, 10));
    action(page->viewMenu(), "新增")->trigger();
    int s2Spots = 0;
    for (TSpotNode* s : page->spots()) s2Spots += s->Name.endsWith(QStringLiteral("\\S2\\"));
    // A scene that is already on the plan is moved, not doubled: its old spot at (60, 70) has to
    // go when the new one at (300, 10) is made.
    EXPECT_EQ(s2Spots, 1);
    EXPECT_EQ(location("S2"), QStringLiteral("%FIRSTXML%/files/picmap/plan.jpg|300|10"));

    // The Delete key on the view removes the selected spot as "删除" does.
    page->canvas()->clearSelection();
    // Here the spot itself is selected, where the menu test above selected a box; either one
    // removes the whole scene from the plan.
    spotNamed("S1")->setSelected(true);
    QTest::keyClick(page->view(), Qt::Key_Delete);
    EXPECT_FALSE(spotNamed("S1"));
    EXPECT_EQ(location("S1"), QStringLiteral("||"));

    // A cancelled choice adds nothing.
    page->setSceneChooser([](QWidget*, QString*, QString*) { return false; });
    action(page->viewMenu(), "新增")->trigger();
    // The one spot left is S2, since S1 was deleted just before.
    EXPECT_EQ(page->spots().size(), 1);
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join("\n"));

    // The picture that cannot be read is reported and leaves the view empty.
    write_file(ss(project) + "files/picmap/Plan.jpg", "not a picture");
    // The old spots must be gone even though the new picture fails, or they would lie on an empty
    // view. The report count can be exactly one because the list was checked to be empty above.
    EXPECT_FALSE(page->showPicture(0));
    EXPECT_TRUE(page->spots().isEmpty());
    EXPECT_EQ(reported.size(), 1);
}

TEST_F(PlaneMapTest, TheMarkerDialogSetsBothRowsAndCancelKeepsThem)
{
    TFrmMarkSpot d;
    QString error;
    ASSERT_TRUE(d.load(project + "files/picmap/Plan.jpg", QStringLiteral("120"), QStringLiteral("45"), &error))
        << ss(error);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("平面布局图地点标注"));
    EXPECT_EQ(d.canvas()->size(), QSize(400, 300));
    EXPECT_EQ(d.label()->text(), QStringLiteral("{120,45}"));
    // The marker is 16 x 16 and centred on the point: 120 - 8 = 112 and 45 - 8 = 37.
    EXPECT_EQ(d.marker()->geometry(), QRect(112, 37, 16, 16));
    mouse(d.canvas(), QEvent::MouseButtonPress, QPoint(0, 0));
    mouse(d.canvas(), QEvent::MouseButtonRelease, QPoint(0, 0));
    EXPECT_EQ(d.label()->text(), QStringLiteral("{0,0}"));
    // At the corner the marker hangs 8 pixels over the edge and is not pushed back inside, so
    // places at the very border can still be marked.
    EXPECT_EQ(d.marker()->pos(), QPoint(-8, -8));
    if (qEnvironmentVariableIsSet("SCREENSHOT_DIR")) {
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        mouse(d.canvas(), QEvent::MouseButtonPress, QPoint(200, 150));
        d.grab().save(qEnvironmentVariable("SCREENSHOT_DIR") + QStringLiteral("/orbisto_markspot.png"));
        mouse(d.canvas(), QEvent::MouseButtonPress, QPoint(0, 0));
        d.hide();
    }

    // From the scene editor's X row: cancel keeps the rows, "确定" writes both.
    TFormMain& w = window();
    w.pages()->setCurrentIndex(1);
    auto* scenes = w.findChild<QAbstractItemView*>(QStringLiteral("vstScene"));
    scenes->setCurrentIndex(scenes->model()->index(0, 0));
    auto* tree = w.findChild<TPropertyTree*>(QStringLiteral("vstSceneEditor"));
    TPropertyTreeModel* m = tree->propertyModel();
    const QModelIndex locationGroup = m->index(1, 0);
    TPropertyNode* x = nullptr;
    TPropertyNode* y = nullptr;
    // The rows are found by attribute name, so their order inside the group does not matter to the
    // test.
    for (int r = 0; r < m->rowCount(locationGroup); ++r) {
        TPropertyNode* n = m->node(m->index(r, 0, locationGroup));
        if (n->data().Name == QStringLiteral("picmap_x")) x = n;
        if (n->data().Name == QStringLiteral("picmap_y")) y = n;
    }
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->data().Value, QStringLiteral("120"));
    // The window's own handler is fetched from the tree and called directly, which tests the
    // dialog and the writing without opening a row editor first.
    const TPickerEntry marker = tree->picker(Picker::MarkerDialog);
    ASSERT_TRUE(marker);
    TPickRequest request{Picker::MarkerDialog, tree, m->indexOf(x, 1), x, &w};
    // Cancel has to come first: the second round expects the dialog to start at {120,45} again,
    // which holds only if the first one wrote nothing.
    for (const char* button : {"btnCancel", "btnOK"}) {
        whenModal<TFrmMarkSpot>([button](TFrmMarkSpot* dialog) {
            EXPECT_EQ(dialog->label()->text(), QStringLiteral("{120,45}"));
            mouse(dialog->canvas(), QEvent::MouseButtonPress, QPoint(0, 0));
            EXPECT_EQ(dialog->label()->text(), QStringLiteral("{0,0}"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
        });
        EXPECT_FALSE(marker(request).has_value());  // the rows are written by the editor itself
        // The name is turned into a std::string because comparing two char pointers would compare
        // addresses, not letters.
        const bool confirmed = std::string(button) == "btnOK";
        EXPECT_EQ(x->data().Value, confirmed ? QStringLiteral("0") : QStringLiteral("120")) << button;
        EXPECT_EQ(y->data().Value, confirmed ? QStringLiteral("0") : QStringLiteral("45")) << button;
        // The request names the X row alone, yet Y and both files must follow, so X and Y never
        // come from different clicks.
        EXPECT_EQ(location("S1"), confirmed ? QStringLiteral("%FIRSTXML%/Files/PicMap/Plan.JPG|0|0")
                                            : QStringLiteral("%FIRSTXML%/Files/PicMap/Plan.JPG|120|45"))
            << button;
    }
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join("\n"));
}
