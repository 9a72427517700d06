// The main window with a project open, a property tree with each kind of editor open, the crop,
// cube patch and scene selection dialogs and the code editor in both looks, grabbed on a real X
// server (Xvfb) into PNGs.
#include "orbisto/app/codeeditor/codeeditorwindow.h"
#include "orbisto/app/dialogs/cropdialog.h"
#include "orbisto/app/dialogs/cubepatchdialog.h"
#include "orbisto/app/dialogs/sceneselectdialog.h"
#include "orbisto/app/dialogs/tourcheckdialog.h"
#include "orbisto/app/projectpage.h"
#include "orbisto/app/properties/editlinks.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/resources/resourcepage.h"
#include "orbisto/app/tests/guifixture.h"
#include "orbisto/core/project/createproject.h"
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/sceneops.h"
#include "orbisto/core/scenes/scenelistmodel.h"
#include "orbisto/editors/tables/elementtables.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <Qsci/qsciscintilla.h>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

// Brings up the application's windows with Chinese sample data and saves pictures of them for a
// person to look at. The pictures go to the folder in SCREENSHOT_DIR, or to the temporary folder
// when it is not set. Data is written to disk before the window opens it, and short waits let
// layout and painting finish before a grab. A window with an open popup is taken from the screen,
// as a widget's own grab does not include other windows. Some tests also count colours or sample
// pixels, so that a blank picture or a wrong look fails without anyone looking.
class Screenshot : public GuiTest {};

TEST_F(Screenshot, MainWindowWithAProjectOpen)
{
    // A project with two groups and scenes, made the way the application makes them.
    NewProject p{appDir, workspace(), QStringLiteral("西湖十景"), QString(), QString()};
    QDir().mkpath(workspace());
    const CreateResult made = createProject(p);
    ASSERT_EQ(made.status, CreateStatus::Created) << ss(made.error);
    write_file(dir / "app/Projects/素材库/pano.jpg", "x");
    // The second group gets the scenes below, while the one that came with the project stays empty
    // for the picture with the hint.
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
    // Lets the event loop run, so that the tree and the page are laid out and painted before the
    // grab.
    QTest::qWait(100);

    const QString out = qEnvironmentVariable("SCREENSHOT_DIR", QDir::tempPath());
    QDir().mkpath(out);
    const QImage shot = w.grab().toImage();
    ASSERT_TRUE(shot.save(out + QStringLiteral("/orbisto_main.png")));
    // The grab is in device pixels: on a screen with a ratio of 2 it is twice as wide and high as
    // the window.
    EXPECT_EQ(shot.size(), w.size() * w.devicePixelRatio());
    // Not a blank picture: the tree, the page and the bars are drawn in several colours.
    QSet<QRgb> colours;
    // Each seventh pixel in both directions is enough to tell a drawn window from a blank one, and
    // takes about one forty-ninth of the work. A blank picture would give a single colour.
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
    // Read after the resize and the wait: the range of the scroll bar depends on the height of the
    // window, and an earlier maximum would stop short of the end.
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

// The findings of the tour check in their window, and the same findings asked about before
// publishing: columns wide enough for their Chinese texts, the counts above the table.
TEST_F(Screenshot, TourCheckFindings)
{
    const QString project = makeProject(QStringLiteral("西湖十景"));
    QList<GroupItem> groups;
    QString error;
    ASSERT_TRUE(readGroupList(project, &groups, &error)) << ss(error);
    const QString group = groups[0].name;
    ASSERT_TRUE(recordImportedScenes(
        project, group, {{QStringLiteral("S20240501093000"), {}, {}}, {QStringLiteral("S20240501093100"), {}, {}}},
        nullptr, &error))
        << ss(error);
    // Both scenes get the same faults, so the table has several rows per scene: a hotspot name
    // used twice, a picture called Arrow.png where the file is arrow.png, and cube faces that are
    // not on disk.
    for (const char* scene : {"S20240501093000", "S20240501093100"})
        write_file(ss(project) + "scene/" + ss(group) + "/" + scene + "/scene.xml",
                   "<spheon><view/><image><cube url=\"cube/cube_%s.jpg\" /></image>"
                   "<hotspot name=\"门\" url=\"%FIRSTXML%/files/hotspot/Arrow.png\" onclick=\"wave();\" />"
                   "<hotspot name=\"门\" url=\"%FIRSTXML%/files/hotspot/arrow.png\" /></spheon>");
    write_file(ss(project) + "files/hotspot/arrow.png", "png");

    TFormMain& w = window();
    select(nodeNamed(QStringLiteral("西湖十景")));
    QTest::qWait(50);
    const QString out = qEnvironmentVariable("SCREENSHOT_DIR", QDir::tempPath());
    QDir().mkpath(out);
    ASSERT_TRUE(w.grab().save(out + QStringLiteral("/orbisto_project_check_button.png")));
    run("ac_TourCheck");
    TFormTourCheck* check = w.tourCheckWindow();
    // The window must really be on the screen before it is grabbed, or the picture could be empty.
    ASSERT_TRUE(check && QTest::qWaitForWindowExposed(check));
    // A lower limit and not an exact number, so that the picture has enough rows and a new kind of
    // check does not break the test.
    EXPECT_GT(check->report().count(CheckSeverity::Error), 3);
    QTest::qWait(100);
    ASSERT_TRUE(check->grab().save(out + QStringLiteral("/orbisto_tour_check.png")));

    // Connects the real question to the publishing step. It gets the report of the check and its
    // answer decides whether publishing goes on; w is held by reference and outlives the handler's
    // use here.
    w.setPublishCheckDialog([&w](const CheckReport& r) { return TFormTourCheck::askPublishAnyway(&w, r); });
    answers = {qs(dir / "site")};
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnSelectPath")), Qt::LeftButton);
    // Set inside the handler, so it stays false if the question never appears or if its picture
    // cannot be saved.
    bool grabbed = false;
    whenModal<TFormTourCheck>([&](TFormTourCheck* d) {
        QTest::qWait(100);
        grabbed = d->grab().save(out + QStringLiteral("/orbisto_publish_check.png"));
        // Rejecting stands for the user saying no. The check at the end of the test shows that
        // nothing was then written to the publishing folder.
        d->reject();
    });
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnBuild2Local")), Qt::LeftButton);
    EXPECT_TRUE(grabbed);
    EXPECT_FALSE(QFileInfo::exists(qs(dir / "site/西湖十景")));
}

namespace {

// Lists as a project would give them.
class SampleLists : public TPickListSource {
public:
    QStringList pickList(PickList list) const override
    {
        // Three lists have sample entries, one or two each; any other list is empty, so an editor
        // that asks for one shows no choices.
        switch (list) {
            case PickList::HotspotImages:
                return {QStringLiteral("files/hotspot/arrow.png"), QStringLiteral("files/hotspot/门.png")};
            case PickList::SharedActions: return {QStringLiteral("ORB_LoadScene"), QStringLiteral("ORB_PlayTourMusic")};
            case PickList::Pictures: return {QStringLiteral("files/logo.png")};
            default: return {};
        }
    }
};

}  // namespace

// Every kind of in-place editor open in a property tree, one picture each, put together into
// property_editors.png: the widgets must fit their cells and show the Chinese texts whole.
TEST_F(Screenshot, PropertyTreeWithEachEditorOpen)
{
    pugi::xml_document doc;
    // The elements hold just the attributes that the pictures should show with a value; for the
    // other rows of the tables the attribute is missing. The nodes taken from doc below are
    // handles into it, so it has to outlive them.
    doc.load_string(
        "<spheon><hotspot name=\"arrow\" url=\"%FIRSTXML%/files/hotspot/arrow.png\" ath=\"-12.5\"/>"
        "<plugin name=\"logo\" bgcolor=\"0x2F74D0\"/>"
        "<control keycodesleft=\"37\" date=\"2024-05-01\"/></spheon>");
    // A small table for the tour side: row 0 gives the key code editor and row 1 the date editor,
    // which the last two shots refer to.
    constexpr TPropertyDef tourRows[] = {
        {"keycodesleft", "", "37", "vtKeycode", "", "keycodesleft"},
        {"创建日期", "", "", "vtDate", "", "date"},
    };
    // Declared before the frame, so it is destroyed after it: the tree keeps using these lists
    // until the frame deletes it.
    SampleLists lists;
    QWidget frame;
    frame.resize(560, 460);
    auto* layout = new QVBoxLayout(&frame);
    auto* tree = new TPropertyTree;
    // The layout makes the tree a child of the frame, which then owns it.
    layout->addWidget(tree);
    tree->setPickLists(&lists);
    frame.show();
    frame.activateWindow();
    // An editor gets the keyboard focus only in the active window, so nothing is opened before
    // that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));

    // Fills the tree anew for one shot, with its own edit link. The tour form has one group, the
    // control; the scene form has two, with the hotspot at index 0 and the plugin at index 1, and
    // the shots count on that order.
    const auto build = [&](TTourPropertyEditLink* link, bool tour) {
        tree->setEditLink(link);
        auto nodes = std::make_unique<TPropertyNodes>();
        const auto group = [&](const char* caption, const char* element) {
            TScenePropertyData g;
            g.Caption = QString::fromUtf8(caption);
            g.Name = QString::fromLatin1(element);
            return nodes->root().append(g);
        };
        if (tour) {
            appendTableRows(group("控制", "control"), tourRows, doc.child("spheon").child("control"));
        } else {
            appendTableRows(group("热点 arrow", "hotspot"), imageHotspotTable(), doc.child("spheon").child("hotspot"));
            appendTableRows(group("插件 logo", "plugin"), pluginTable(), doc.child("spheon").child("plugin"));
        }
        tree->propertyModel()->reset(std::move(nodes));
        // A reset leaves the groups closed, and a row in a closed group could neither be scrolled
        // to nor edited.
        tree->expandAll();
    };
    // The group and row are positions in the tree that build() makes, so the rows depend on the
    // order of the element tables: {false, 1, 41, false} is row 41 of the plugin. When a table
    // gets a new row, the numbers behind it have to move along.
    struct Shot {
        bool tour;
        int group, row;
        bool dropDown;
    } shots[] = {
        {false, 0, 0, false},   // text
        {false, 0, 17, false},  // number
        {false, 0, 2, true},    // hotspot images
        {false, 0, 21, true},   // closed list
        {false, 0, 3, false},   // placement picker
        {false, 0, 6, false},   // toggle
        {false, 1, 41, false},  // colour
        {false, 0, 50, true},   // actions
        {true, 0, 0, false},    // key code
        {true, 0, 1, true},     // date with its calendar
    };
    QList<QImage> pictures;
    for (const Shot& s : shots) {
        // Each shot gets a link of the right kind: the one for scenes passes as a tour link, since
        // build() takes the base type.
        build(s.tour ? new TTourPropertyEditLink(tree) : new TScenePropertyEditLink(tree), s.tour);
        const QModelIndex row = tree->propertyModel()->index(s.row, 0, tree->propertyModel()->index(s.group, 0));
        // The row goes to the top so that a list opened below it has as much room as possible
        // inside the picture.
        tree->scrollTo(row, QAbstractItemView::PositionAtTop);
        tree->setCurrentIndex(row);
        // Making a row current does not promise an editor at once, so the test waits until the
        // tree has one.
        ASSERT_TRUE(waitFor([&] { return tree->activeEditor() != nullptr; })) << s.row;
        QWidget* editor = tree->activeEditor();
        if (s.dropDown) {
            if (auto* list = qobject_cast<QComboBox*>(editor)) list->showPopup();
            // A date editor has no call here to open its calendar, so the test clicks 8 pixels
            // from its right edge, at half its height, where the arrow is.
            if (auto* date = qobject_cast<QDateEdit*>(editor))
                QTest::mouseClick(date, Qt::LeftButton, Qt::NoModifier, QPoint(date->width() - 8, date->height() / 2));
        }
        QTest::qWait(150);
        // The area reaches 120 pixels below the frame, since an open list or calendar may hang out
        // of it.
        const QRect area(frame.mapToGlobal(QPoint(0, 0)), QSize(frame.width(), frame.height() + 120));
        // Taken from the screen and not with frame.grab(), because a popup is a window of its own
        // and would be missing.
        pictures.append(frame.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage());
        // The popup is closed before the editor it belongs to, while the pointer is still good.
        if (auto* list = qobject_cast<QComboBox*>(editor)) list->hidePopup();
        tree->endEdit();
        QTest::qWait(20);
    }
    const QSize cell = pictures.first().size();
    // Two columns, with the number of rows rounded up: 10 pictures give 11 / 2 = 5 rows, and 11
    // would give 6. The cell size comes from the first picture, as all were taken from an area of
    // the same size.
    QImage montage(cell.width() * 2, cell.height() * int((pictures.size() + 1) / 2), QImage::Format_RGB32);
    montage.fill(Qt::white);
    QPainter p(&montage);
    for (int i = 0; i < pictures.size(); ++i)
        p.drawImage(QPoint((i % 2) * cell.width(), (i / 2) * cell.height()), pictures[i]);
    p.end();
    const QString out = qEnvironmentVariable("SCREENSHOT_DIR", QDir::tempPath());
    QDir().mkpath(out);
    ASSERT_TRUE(montage.save(out + QStringLiteral("/property_editors.png")));
    // Single pictures as well, cut to the top 200 pixels where the edited row is, and numbered
    // from 1.
    for (int i = 0; i < pictures.size(); ++i)
        pictures[i].copy(0, 0, cell.width(), 200).save(out + QStringLiteral("/property_editor_%1.png").arg(i + 1));
}

namespace {

// A picture with something to see: a gradient sky, a sun and a row of blocks.
QImage scenery(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(230, 200, 150));
    // A new QImage holds undefined pixels. The sky covers the whole area first, so none of them
    // are left to show.
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(250, 220, 80));
    p.drawEllipse(QPoint(w * 3 / 4, h / 4), w / 10, w / 10);
    // Sizes follow the picture, so the same drawing works from 160x80 to 1200x900. At 160x80 a
    // block is 26 - 8 = 18 pixels wide, the second starts at 26 + 4 = 30, and they stand from y =
    // 53 down to the lower edge.
    for (int i = 0; i < 6; ++i) p.fillRect(i * w / 6 + 4, h * 2 / 3, w / 6 - 8, h / 3, QColor(60 + i * 25, 70, 90));
    return image;
}

// Makes the folder if needed and returns it without a closing slash, so callers begin the file
// name with one.
QString shotFolder()
{
    const QString out = qEnvironmentVariable("SCREENSHOT_DIR", QDir::tempPath());
    QDir().mkpath(out);
    return out;
}

}  // namespace

TEST_F(Screenshot, CropCubePatchAndSceneSelectionDialogs)
{
    const QString project = makeProject(QStringLiteral("西湖十景"));
    const CreateResult group = createGroup(appDir, project, QStringLiteral("湖心岛"));
    ASSERT_EQ(group.status, CreateStatus::Created);
    QString error;
    ASSERT_TRUE(recordImportedScenes(
        project, group.folder,
        {{QStringLiteral("S20240501093000"), {}, {}}, {QStringLiteral("S20240501093100"), {}, {}}}, nullptr, &error))
        << ss(error);
    const QString scene = project + QStringLiteral("scene/") + group.folder + QStringLiteral("/S20240501093000/");
    QDir().mkpath(scene + QStringLiteral("cube"));
    // Just the upper face is written, as the patch dialog below is opened for that one.
    ASSERT_TRUE(scenery(1024, 1024).save(scene + QStringLiteral("cube/cube_u.jpg")));
    ASSERT_TRUE(scenery(160, 80).save(scene + QStringLiteral("ide_SmallPano.bmp")));
    ASSERT_TRUE(scenery(1200, 900).save(qs(dir / "cursor.png")));
    const Prompts prompts = scriptedPrompts();

    // Each of the three dialogs runs inside the call that opens it, so its handler is set first
    // and has to close it with reject(); otherwise that call would not return.
    whenModal<TFormCrop>([](TFormCrop* d) {
        QTest::mousePress(d->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 90));
        // A drag needs the left button held during the move. The event is therefore built by hand,
        // with the left button among those pressed and none as the one that changed, as Qt has it
        // for moves. The selection runs from (120, 90) to (360, 300), 240 by 210 pixels of the
        // canvas.
        QMouseEvent move(QEvent::MouseMove, QPointF(360, 300), d->canvas()->mapToGlobal(QPointF(360, 300)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d->canvas(), &move);
        QTest::mouseRelease(d->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(360, 300));
        QTest::qWait(250);
        EXPECT_TRUE(d->grab().save(shotFolder() + QStringLiteral("/orbisto_crop.png")));
        d->reject();
    });
    TFormCrop::Crop(&window(), qs(dir / "cursor.png"), QStringLiteral("10|10|50|40"), prompts);

    whenModal<TFrmModifyUpDown>([](TFrmModifyUpDown* d) {
        QTest::qWait(50);
        EXPECT_TRUE(d->grab().save(shotFolder() + QStringLiteral("/orbisto_cubepatch.png")));
        d->reject();
    });
    TFrmModifyUpDown::Execute(&window(), scene, udtUp, prompts);

    whenModal<TfrmSceneSelect>([](TfrmSceneSelect* d) {
        QTreeWidget* groups = d->groupTree();
        // The second group, which holds the two scenes; the first has none, and the item list
        // would stay empty.
        groups->setCurrentItem(groups->topLevelItem(0)->child(1));
        d->itemList()->setCurrentItem(d->itemList()->topLevelItem(0));
        QTest::qWait(50);
        EXPECT_TRUE(d->grab().save(shotFolder() + QStringLiteral("/orbisto_sceneselect.png")));
        d->reject();
    });
    // Places for the choice. The dialog is rejected, so the test does not look at them.
    QString g, i;
    TfrmSceneSelect::Execute(&window(), project, false, prompts, &g, &i);
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
}

TEST_F(Screenshot, ResourcesTab)
{
    // A project with a picture, a plane map, a sound and a style of its own.
    const QString project = makeProject(QStringLiteral("西湖十景"));
    QDir().mkpath(project + QStringLiteral("files/picmap"));
    QDir().mkpath(project + QStringLiteral("files/sound"));
    QImage picture(640, 400, QImage::Format_RGB32);
    // A gradient without a loss at the ends: over 640x400 red runs from 40 to 199, green from 90
    // to 189 and blue from 180 down to 81, so no channel leaves the range of 0 to 255.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(40 + x / 4, 90 + y / 4, 180 - y / 4));
    ASSERT_TRUE(picture.save(project + QStringLiteral("files/湖面.jpg")));
    ASSERT_TRUE(picture.scaled(320, 200).save(project + QStringLiteral("files/picmap/plan.png")));
    // Just enough for an entry in the list; the file is never played here.
    write_file(ss(project + QStringLiteral("files/sound/风声.mp3")), "x");

    TFormMain& w = window();
    w.resize(1024, 768);
    select(nodeNamed(QStringLiteral("西湖十景")));
    ASSERT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
    auto* page = w.findChild<TResourcePage*>();
    ASSERT_TRUE(page);
    w.findChild<ProjectPage*>()->showResources();
    // The branch is opened before its first entry is made current, so the picture shows the
    // selected row as well as the preview.
    page->topNode(rtPicture)->setExpanded(true);
    page->resourceTree()->setCurrentItem(page->entryNode(rtPicture, 0));
    QTest::qWait(100);
    ASSERT_TRUE(w.grab().save(shotFolder() + QStringLiteral("/orbisto_resources_picture.png")));

    page->resourceTree()->setCurrentItem(page->entryNode(rtTextStyle, 0));
    w.resize(800, 600);
    // The second picture is taken at the smaller size, and the new layout needs a turn of the
    // event loop before the grab.
    QTest::qWait(100);
    ASSERT_TRUE(w.grab().save(shotFolder() + QStringLiteral("/orbisto_resources_textstyle_800x600.png")));
}

TEST_F(Screenshot, AGroupWithThreeImportedScenes)
{
    const QString project = makeProject(QStringLiteral("古镇漫游"));
    TFormMain& w = window();
    const QModelIndex node = nodeNamed(QStringLiteral("古镇漫游"));
    expand(node);
    select(model().index(0, 0, model().index(0, 0, node)));
    // Three panoramas of sky, hills and ground in their own colours, imported as a drop would.
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        QImage pano(1600, 800, QImage::Format_RGB32);
        QPainter p(&pano);
        QLinearGradient sky(0, 0, 0, 400);
        // The hues move with i, so the three rows can be told apart in the list: the upper sky has
        // 200, 220 and 240, the ground 30, 70 and 110, and the hills 100, 130 and 160.
        sky.setColorAt(0, QColor::fromHsv(200 + 20 * i, 160, 230));
        sky.setColorAt(1, QColor::fromHsv(190 + 20 * i, 60, 255));
        p.fillRect(0, 0, 1600, 400, sky);
        p.fillRect(0, 400, 1600, 400, QColor::fromHsv(30 + 40 * i, 120, 150));
        p.setBrush(QColor::fromHsv(100 + 30 * i, 140, 110));
        p.setPen(Qt::NoPen);
        // Eight hills, 200 pixels apart and shifted by 60 for each panorama. Their half height
        // takes turns of 90, 110 and 130; in the second panorama the first hill has (0 + 1) % 3 =
        // 1 and so 110.
        for (int x = 0; x < 1600; x += 200) p.drawEllipse(QPoint(x + 60 * i, 420), 160, 90 + 20 * ((x / 200 + i) % 3));
        // The painter has to finish before the image it draws on is saved.
        p.end();
        const QString path = qs(dir / "pano") + QString::number(i + 1) + ".jpg";
        ASSERT_TRUE(pano.save(path, "JPEG", 90));
        files.append(path);
    }
    w.dropFiles(files, w.findChild<QWidget*>(QStringLiteral("vstScene"))->mapTo(&w, QPoint(100, 100)));
    // Checked without waiting, so the import has to be finished when dropFiles() returns.
    ASSERT_EQ(w.sceneModel()->rowCount(), 3);
    ASSERT_TRUE(informed.isEmpty()) << ss(informed.join("\n"));
    auto* list = w.findChild<QTreeView*>(QStringLiteral("vstScene"));
    // One row is ticked and another is focused, so the picture shows both marks apart from each
    // other.
    w.sceneModel()->setData(w.sceneModel()->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    list->setCurrentIndex(w.sceneModel()->index(1, 0));
    QTest::qWait(100);

    const QString out = qEnvironmentVariable("SCREENSHOT_DIR", QDir::tempPath());
    const QImage shot = w.grab().toImage();
    ASSERT_TRUE(shot.save(out + QStringLiteral("/orbisto_scene_list.png")));
    // The rows carry their pictures: the list's area holds far more colours than an empty list.
    const QRect area(list->viewport()->mapTo(&w, QPoint(0, 0)), list->viewport()->size());
    QSet<QRgb> colours;
    // The sampled strip is 3 rows of 84 pixels high, which is 252 lines and just the part where
    // the imported scenes are. With no rows there it would be nearly one colour.
    for (int y = area.top(); y < area.top() + 3 * 84; y += 3)
        for (int x = area.left(); x < area.right(); x += 3) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 200);
}

TEST_F(Screenshot, CodeEditorInBothLooks)
{
    makeProject(QStringLiteral("西湖十景"));
    TFormMain& w = window();
    select(nodeNamed(QStringLiteral("西湖十景")));
    TFormSynEdit& e = *w.codeEditor();
    const QString script = QStringLiteral(
        "<!-- ActionName:ORB_OnTourStart -->\n"
        "// 进入漫游时先转到正面;\n"
        "set(autorotate.enabled,true);\n"
        "if(device.mobile, set(layer[orbbar].visible,false), lookto(0,0,90));\n"
        "tween(view.fov,60,2); showtext(\"欢迎参观西湖十景\");\n"
        "ORB_LoadScene(G20240501093000,S20240501093000);\n"
        "delayedcall(3, trace(get(xml.url)));\n");
    e.OpenCodeEditor(QStringLiteral("ORB_OnTourStart"), seAction, atActions, script, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    // A chip with its parameters, and the completion list after "device.".
    QTreeView* chips = e.chipTree();
    // The search starts at the first top entry, goes down through the branches and stops at the
    // first hit. Without a hit value(0) gives an invalid index, which the assertion below catches.
    const QModelIndex turn =
        chips->model()
            ->match(chips->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("转向（平滑）"), 1, Qt::MatchRecursive)
            .value(0);
    ASSERT_TRUE(turn.isValid());
    chips->scrollTo(turn);
    chips->setCurrentIndex(turn);
    // The script has seven lines, each closed by a line break, and lines count from 0. So 7 is the
    // empty line at the end, and the typed text does not run into the script.
    e.SynEdit()->setCursorPosition(7, 0);
    // Typed as single keys, because the completion list opens in answer to typing, here after the
    // dot.
    QTest::keyClicks(e.SynEdit(), QStringLiteral("if(device."));
    QTest::qWait(200);
    const QString out = qEnvironmentVariable("SCREENSHOT_DIR", QDir::tempPath());
    QDir().mkpath(out);
    const QRect frame = e.frameGeometry();
    // The completion list is a window of its own, so the picture is cut from the screen. The frame
    // geometry takes in the title bar too.
    const QPixmap script_shot =
        QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    ASSERT_TRUE(script_shot.save(out + QStringLiteral("/orbisto_codeeditor_script.png")));
    // The dark look: most of the editor is the script background.
    const QImage grabbed = e.SynEdit()->grab().toImage();
    // A point 20 pixels in from the lower right corner is clear of the text, so it shows the plain
    // background.
    EXPECT_EQ(grabbed.pixelColor(grabbed.width() - 20, grabbed.height() - 20), QColor(0x27, 0x28, 0x22));

    // The same window is used again with another kind of text, which has to switch the look from
    // dark to light and leave no dark background behind.
    e.OpenCodeEditor(QStringLiteral("style"), seStyle, atNone,
                     QStringLiteral(".title { font-family: \"Noto Sans CJK SC\"; color: #FFFFFF; }\n"
                                    "#bar > li:hover { background: rgba(0,0,0,0.5); padding: 4px 8px; }\n"),
                     false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    QTest::qWait(100);
    // No list is open this time, so the window's own grab is enough.
    ASSERT_TRUE(e.grab().save(out + QStringLiteral("/orbisto_codeeditor_style.png")));
    const QImage light = e.SynEdit()->grab().toImage();
    EXPECT_EQ(light.pixelColor(light.width() - 20, light.height() - 20), QColor(Qt::white));
    e.reject();
}
