// The crop, cube patch and scene selection dialogs driven as a user drives them.
#include "orbisto/app/dialogs/cropdialog.h"
#include "orbisto/app/dialogs/cubepatchdialog.h"
#include "orbisto/app/dialogs/sceneselectdialog.h"
#include "orbisto/app/tests/guifixture.h"
#include "orbisto/core/project/contentops.h"
#include "orbisto/core/project/createproject.h"
#include "orbisto/core/project/sceneops.h"

#include <QCheckBox>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

namespace {

// A mouse event at a point of the widget, with the left button held while dragging.
void mouse(QWidget* w, QEvent::Type type, QPoint at)
{
    // Qt's own convention: a move names no causing button and lists the held ones, while a release
    // names its button but no longer lists it as held. Widgets that test buttons() during a move
    // see a real drag this way.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    // sendEvent runs the widget's handler before it returns, so a test can read the result on its
    // next line; it also leaves ownership here, which is why the event may live on the stack.
    QApplication::sendEvent(w, &e);
}

// Points may lie outside the widget, because the events go straight to it, just as a widget that
// holds the mouse grab still gets moves beyond its edge.
void drag(QWidget* w, QPoint from, QPoint to)
{
    mouse(w, QEvent::MouseButtonPress, from);
    // The halfway stop makes the widget follow more than one move: from (30, 40) to (10, 20) it
    // passes (20, 30) first.
    mouse(w, QEvent::MouseMove, (from + to) / 2);
    mouse(w, QEvent::MouseMove, to);
    mouse(w, QEvent::MouseButtonRelease, to);
}

// The corners come back as X1, Y1, X2, Y2 in the order they were set, not sorted by size. All four
// spin boxes must exist under these object names.
QList<int> fields(const QDialog& d)
{
    QList<int> values;
    for (const char* name : {"seX1", "seY1", "seX2", "seY2"})
        values.append(d.findChild<QSpinBox*>(QLatin1String(name))->value());
    return values;
}

// The assertions end this helper alone, and the caller carries on after it. The enabled check is
// there because a disabled button would swallow the click without a trace.
void click(QWidget* dialog, const char* button)
{
    auto* b = dialog->findChild<QPushButton*>(QLatin1String(button));
    ASSERT_TRUE(b) << button;
    ASSERT_TRUE(b->isEnabled()) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

// RGB32 has no alpha channel, so the same helper serves the PNG, JPG and BMP files the tests
// write.
QImage filled(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

class PickDialogs : public GuiTest {
protected:
    // The file name is fixed, so a second call in one test replaces the first picture. EXPECT is
    // used since ASSERT cannot leave a function that returns a value.
    QString picture(int w, int h)
    {
        const QString file = qs(dir / "picture.png");
        EXPECT_TRUE(filled(w, h, Qt::darkCyan).save(file));
        return file;
    }
};

}  // namespace

TEST_F(PickDialogs, CropDragsARectangleInPicturePixels)
{
    TFormCrop d;
    QString error;
    ASSERT_TRUE(d.load(picture(300, 200), QStringLiteral("5|6|100|50"), &error)) << ss(error);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("FormCrop"));
    EXPECT_EQ(d.size(), QSize(808, 581));  // the row of fields and buttons fits
    // The text holds x|y|width|height but the fields hold two corners: 5 + 100 = 105 and 6 + 50 =
    // 56.
    EXPECT_EQ(fields(d), QList<int>({5, 6, 105, 56}));
    EXPECT_EQ(d.sCrop(), QStringLiteral("5|6|100|50"));
    EXPECT_EQ(d.canvas()->size(), QSize(300, 200));

    drag(d.canvas(), QPoint(30, 40), QPoint(10, 20));
    EXPECT_EQ(d.sCrop(), QStringLiteral("10|20|20|20"));
    // Dragging up and to the left keeps the pressed point as the first corner in the fields, while
    // sCrop() above sorts the corners into a top left point and a positive size.
    EXPECT_EQ(fields(d), QList<int>({30, 40, 10, 20}));
    // The drag stays on the picture; a click alone is a crop of nothing.
    drag(d.canvas(), QPoint(250, 150), QPoint(400, -30));
    // The end point is clamped to the 300 x 200 picture: x 400 becomes 300 and y -30 becomes 0,
    // which leaves 50 x 150 from (250, 0).
    EXPECT_EQ(d.sCrop(), QStringLiteral("250|0|50|150"));
    drag(d.canvas(), QPoint(12, 7), QPoint(12, 7));
    EXPECT_EQ(d.sCrop(), QStringLiteral("12|7|0|0"));

    // At 200 % two screen pixels make one picture pixel.
    d.setZoom(2.0);
    EXPECT_EQ(d.canvas()->size(), QSize(600, 400));
    drag(d.canvas(), QPoint(20, 40), QPoint(60, 100));
    // Canvas points are halved before they are stored: (20, 40) to (60, 100) becomes (10, 20) to
    // (30, 50), so the size is 20 x 30.
    EXPECT_EQ(d.sCrop(), QStringLiteral("10|20|20|30"));

    // Typed corners move the rectangle.
    d.findChild<QSpinBox*>(QStringLiteral("seX2"))->setValue(110);
    // The typed value replaces one corner coordinate and the other three stay from the last drag;
    // the width becomes 110 - 10 = 100.
    EXPECT_EQ(d.corners(), (CropCorners{10, 20, 110, 50}));
    EXPECT_EQ(d.sCrop(), QStringLiteral("10|20|100|30"));

    // "全选": the whole picture, and the empty text whatever is drawn while it is checked.
    auto* all = d.findChild<QCheckBox*>(QStringLiteral("cbSelectAll"));
    all->setChecked(true);
    EXPECT_EQ(fields(d), QList<int>({0, 0, 300, 200}));
    EXPECT_EQ(d.sCrop(), QString());
    drag(d.canvas(), QPoint(2, 2), QPoint(20, 20));
    EXPECT_EQ(d.sCrop(), QString());
    all->setChecked(false);
    // The drag made under the check mark was remembered, not dropped. Zoom is still 200 %, so (2,
    // 2) to (20, 20) gives corners (1, 1) and (10, 10).
    EXPECT_EQ(d.sCrop(), QStringLiteral("1|1|9|9"));
}

TEST_F(PickDialogs, CropReturnsOnConfirmAndRefusesWhatItCannotShow)
{
    const QString file = picture(300, 200);
    const Prompts prompts = scriptedPrompts();
    // The answer has to be queued before Crop is called, because Crop blocks in the dialog's event
    // loop until a button closes it.
    whenModal<TFormCrop>([](TFormCrop* d) {
        // No crop yet is the whole picture: confirming unchanged keeps it so.
        EXPECT_TRUE(d->selectAll());
        click(d, "btnOK");
    });
    // An empty text and nullopt mean different things: the first is a confirmed choice of the
    // whole picture, the second says that nothing was chosen and the caller keeps what it has.
    EXPECT_EQ(TFormCrop::Crop(nullptr, file, QString(), prompts), std::optional<QString>(QString()));

    whenModal<TFormCrop>([](TFormCrop* d) {
        drag(d->canvas(), QPoint(10, 20), QPoint(30, 40));
        click(d, "btnOK");
    });
    EXPECT_EQ(TFormCrop::Crop(nullptr, file, QStringLiteral("1|2|3|4"), prompts),
              std::optional<QString>(QStringLiteral("10|20|20|20")));
    whenModal<TFormCrop>([](TFormCrop* d) {
        drag(d->canvas(), QPoint(10, 20), QPoint(30, 40));
        click(d, "btnCancel");
    });
    EXPECT_EQ(TFormCrop::Crop(nullptr, file, QStringLiteral("1|2|3|4"), prompts), std::nullopt);

    // No dialog answer is queued for these two calls: a crop text with three numbers and a missing
    // file both have to be turned down before a dialog opens, with one error report apiece.
    EXPECT_EQ(TFormCrop::Crop(nullptr, file, QStringLiteral("1|2|3"), prompts), std::nullopt);
    EXPECT_EQ(TFormCrop::Crop(nullptr, qs(dir / "missing.png"), QString(), prompts), std::nullopt);
    ASSERT_EQ(reported.size(), 2);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("x|y|width|height")));
    EXPECT_TRUE(reported[1].contains(QStringLiteral("missing.png")));

    // An element's url as the document holds it reaches the file in the project.
    const QString project = makeProject(QStringLiteral("p"));
    QDir().mkpath(project + QStringLiteral("files"));
    // The file is Cursor.png while the url below says cursor.png, so the lookup has to ignore
    // letter case even where the file system does not.
    ASSERT_TRUE(filled(40, 30, Qt::red).save(project + QStringLiteral("files/Cursor.png")));
    whenModal<TFormCrop>([](TFormCrop* d) {
        // The 40 x 30 canvas proves that the url led to this file and not to the 300 x 200 picture
        // used above.
        EXPECT_EQ(d->canvas()->size(), QSize(40, 30));
        click(d, "btnOK");
    });
    EXPECT_EQ(cropElementPicture(nullptr, project, QStringLiteral("%FIRSTXML%/files/cursor.png"),
                                 QStringLiteral("0|0|20|30"), prompts),
              std::optional<QString>(QStringLiteral("0|0|20|30")));
}

TEST_F(PickDialogs, CubePatchImportIsUndoneByCancelAndKeptByConfirm)
{
    const std::string scene = dir / "S1/";
    std::filesystem::create_directories(scene + "cube");
    // Only the upper face is written. The last part of the test relies on the lower one being
    // absent.
    ASSERT_TRUE(filled(64, 64, Qt::red).save(qs(scene + "cube/cube_u.jpg")));
    ASSERT_TRUE(filled(64, 64, Qt::blue).save(qs(dir / "sky.jpg")));
    ASSERT_TRUE(filled(64, 32, Qt::blue).save(qs(dir / "wide.jpg")));
    // Whole file contents are compared from here on, so a face that was decoded and saved again as
    // JPG would be noticed even if it looked the same.
    const std::string face = read_file(scene + "cube/cube_u.jpg");
    const Prompts prompts = scriptedPrompts();

    // The file choosers take these in turn: the export first, then the import that is refused,
    // then the one that fits the square face.
    files = {qs(dir / "out.png"), qs(dir / "wide.jpg"), qs(dir / "sky.jpg")};
    whenModal<TFrmModifyUpDown>([&](TFrmModifyUpDown* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("补天修地"));
        EXPECT_EQ(d->size(), QSize(794, 568));
        auto* box = d->findChild<QLabel*>(QStringLiteral("imgFace"));
        EXPECT_EQ(box->size(), QSize(550, 550));
        // The 64-pixel face must be scaled up for the point (275, 275) to lie on it. A threshold
        // is used because JPG does not keep colours exactly.
        EXPECT_EQ(box->pixmap().toImage().pixelColor(275, 275).red() > 200, true);
        click(d, "btnExport");
        // The chosen name was out.png, but the export lands in out.jpg, byte for byte the face.
        EXPECT_EQ(read_file(dir / "out.jpg"), face);
        click(d, "btnImport");  // other proportions: refused
        EXPECT_EQ(read_file(scene + "cube/cube_u.jpg"), face);
        click(d, "btnImport");
        // The import changes the face on disk at once, before anything is confirmed, so cancelling
        // has to put the old bytes back.
        EXPECT_EQ(read_file(scene + "cube/cube_u.jpg"), read_file(dir / "sky.jpg"));
        EXPECT_GT(box->pixmap().toImage().pixelColor(275, 275).blue(), 200);
        click(d, "btnCancel");
    });
    EXPECT_FALSE(TFrmModifyUpDown::Execute(nullptr, qs(scene), udtUp, prompts));
    EXPECT_EQ(fileChoosers,
              QStringList({QStringLiteral("save|导出|Jpg Files (*.jpg)"), QStringLiteral("open|导入|Jpg Files (*.jpg)"),
                           QStringLiteral("open|导入|Jpg Files (*.jpg)")}));
    ASSERT_EQ(informed.size(), 1);
    EXPECT_TRUE(informed[0].contains(QStringLiteral("比例不同"))) << ss(informed[0]);
    EXPECT_EQ(read_file(scene + "cube/cube_u.jpg"), face);
    EXPECT_FALSE(std::filesystem::exists(scene + "cube/cube_u.jpg.bak"));

    files = {qs(dir / "sky.jpg")};
    whenModal<TFrmModifyUpDown>([&](TFrmModifyUpDown* d) {
        click(d, "btnImport");
        click(d, "btnOK");
    });
    EXPECT_TRUE(TFrmModifyUpDown::Execute(nullptr, qs(scene), udtUp, prompts));
    EXPECT_EQ(read_file(scene + "cube/cube_u.jpg"), read_file(dir / "sky.jpg"));
    EXPECT_FALSE(std::filesystem::exists(scene + "cube/cube_u.jpg.bak"));
    // Confirming also leaves the 80 x 80 BMP of this face beside the cube folder, whatever the
    // size of the imported picture, here 64 x 64.
    EXPECT_EQ(QImageReader(qs(scene + "ide_cube_u.bmp")).size(), QSize(80, 80));

    // Without a bottom face there is nothing to export.
    whenModal<TFrmModifyUpDown>([&](TFrmModifyUpDown* d) {
        EXPECT_FALSE(d->findChild<QPushButton*>(QStringLiteral("btnExport"))->isEnabled());
        click(d, "btnCancel");
    });
    EXPECT_FALSE(TFrmModifyUpDown::Execute(nullptr, qs(scene), udtDown, prompts));
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
}

TEST_F(PickDialogs, SceneSelectionReturnsGroupAndItemPaths)
{
    const QString project = makeProject(QStringLiteral("p"));
    const CreateResult hall = createGroup(appDir, project, QStringLiteral("大堂"));
    ASSERT_EQ(hall.status, CreateStatus::Created);
    QString error;
    ASSERT_TRUE(recordImportedScenes(project, hall.folder,
                                     {{QStringLiteral("S1"), {}, {}}, {QStringLiteral("S2"), {}, {}}}, nullptr, &error))
        << ss(error);
    const QString s2 = project + QStringLiteral("scene/") + hall.folder + QStringLiteral("/S2/");
    QDir().mkpath(s2);
    // S2 gets a picture and S1 has none, so the list is also tried with an entry whose picture is
    // missing.
    ASSERT_TRUE(filled(160, 80, Qt::green).save(s2 + QStringLiteral("ide_SmallPano.bmp")));
    ASSERT_TRUE(recordImportedContent(project, cf3DObject, {{QStringLiteral("O1"), {}, {}}}, &error)) << ss(error);
    const Prompts prompts = scriptedPrompts();

    whenModal<TfrmSceneSelect>([&](TfrmSceneSelect* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("请选择..."));
        QTreeWidget* groups = d->groupTree();
        ASSERT_EQ(groups->topLevelItemCount(), 3);
        EXPECT_EQ(groups->topLevelItem(0)->text(0), QStringLiteral("场景"));
        EXPECT_EQ(groups->topLevelItem(1)->text(0), QStringLiteral("3D物件"));
        EXPECT_EQ(groups->topLevelItem(2)->text(0), QStringLiteral("层分图像"));
        ASSERT_EQ(groups->topLevelItem(0)->childCount(), 2);
        EXPECT_EQ(groups->topLevelItem(0)->child(1)->text(0), QStringLiteral("大堂"));
        // The first group (still empty) is shown; nothing can be confirmed yet.
        EXPECT_EQ(groups->currentItem(), groups->topLevelItem(0)->child(0));
        EXPECT_EQ(d->itemList()->topLevelItemCount(), 0);
        EXPECT_FALSE(d->findChild<QPushButton*>(QStringLiteral("btnOK"))->isEnabled());

        groups->setCurrentItem(groups->topLevelItem(0)->child(1));
        ASSERT_EQ(d->itemList()->topLevelItemCount(), 2);
        EXPECT_EQ(d->itemList()->topLevelItem(1)->text(0), QStringLiteral("\nS2\n"));
        // The row is the 80-pixel picture plus 4 pixels.
        EXPECT_EQ(d->itemList()->visualItemRect(d->itemList()->topLevelItem(1)).height(), 84);

        // The 3D objects have no groups in this test, so the root itself is selected and lists its
        // content directly.
        groups->setCurrentItem(groups->topLevelItem(1));
        ASSERT_EQ(d->itemList()->topLevelItemCount(), 1);
        d->itemList()->setCurrentItem(d->itemList()->topLevelItem(0));
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("lblPath"))->text(), QStringLiteral("Object/O1"));
        click(d, "btnOK");
    });
    QString group, item;
    ASSERT_TRUE(TfrmSceneSelect::Execute(nullptr, project, false, prompts, &group, &item));
    // The group path keeps its trailing slash, and the item path is that path followed by the
    // item's name.
    EXPECT_EQ(group, QStringLiteral("Object/"));
    EXPECT_EQ(item, QStringLiteral("Object/O1"));

    // Scenes only: one root; a double click chooses.
    whenModal<TfrmSceneSelect>([&](TfrmSceneSelect* d) {
        QTreeWidget* groups = d->groupTree();
        EXPECT_EQ(groups->topLevelItemCount(), 1);
        groups->setCurrentItem(groups->topLevelItem(0)->child(1));
        QTreeWidget* list = d->itemList();
        const QRect row = list->visualItemRect(list->topLevelItem(0));
        // visualItemRect gives viewport coordinates, so the events go to the viewport and not to
        // the list. The plain click comes first, as in a real double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    });
    ASSERT_TRUE(TfrmSceneSelect::Execute(nullptr, project, true, prompts, &group, &item));
    // The path is built from the group's folder name, not from the title shown in the tree.
    EXPECT_EQ(group, QStringLiteral("Scene/") + hall.folder + QStringLiteral("/"));
    EXPECT_EQ(item, QStringLiteral("Scene/") + hall.folder + QStringLiteral("/S1"));

    whenModal<TfrmSceneSelect>([&](TfrmSceneSelect* d) { click(d, "btnCancel"); });
    EXPECT_FALSE(TfrmSceneSelect::Execute(nullptr, project, true, prompts, &group, &item));
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
}
