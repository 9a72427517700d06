// The "场景" page with real imports: drops on the lists, the rows and their pictures, reordering,
// ticking, the thumbnail face chooser, the start-scene commands and deleting, and drops on the
// other pages.
#include "orbisto/app/categorydialog.h"
#include "orbisto/app/dialogs/cubepatchdialog.h"
#include "orbisto/app/dialogs/tourcheckdialog.h"
#include "orbisto/app/itemlistview.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/resources/resourcepage.h"
#include "orbisto/app/scene/scenepropertyeditor.h"
#include "orbisto/app/planmap/planemappage.h"
#include "orbisto/app/skin/skineditor.h"
#include "orbisto/app/skin/skinstructuretree.h"
#include "orbisto/app/tests/guifixture.h"
#include "orbisto/app/thumbchooser.h"
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/sceneops.h"
#include "orbisto/core/scenes/contentlistmodel.h"
#include "orbisto/core/scenes/scenelistmodel.h"
#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/scene/scenedocument.h"
#include "orbisto/testing/testpictures.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Fixture for the tests below. openGroup makes a project, opens its first group and sets
// `project`; addScenes, attrOf and savedOrder build their paths from that field, so it has to be
// set first. The helpers compare against files on disk, while sceneList and scenes give the view
// and the model of the running window.
class ScenesTest : public GuiTest {
protected:
    // A project with its first group open in the window; returns the group's name.
    QString openGroup(const QString& name = QStringLiteral("tour"))
    {
        project = makeProject(name);
        TFormMain& w = window();
        const QModelIndex p = nodeNamed(name);
        expand(p);
        // Two levels down from the project: its first child is the "场景" node, and that node's
        // first child is the group to open.
        select(model().index(0, 0, model().index(0, 0, p)));
        EXPECT_FALSE(w.state().openGroup.isEmpty());
        return w.state().openGroup;
    }
    // Scenes recorded without the tools: a folder per scene with small pictures and cube faces of
    // their own colours.
    void addScenes(const QString& group, const QStringList& names)
    {
        QList<NewItem> items;
        // The hue runs on across scenes, so faces get colours that can be told apart. The first
        // scene gets 40, 80, 120, 160, 200, 240 for f, b, l, r, u, d; the second gets 280, 320, 0,
        // 40, 80, 120. A colour comes back after nine faces.
        int hue = 0;
        for (const QString& n : names) {
            const QString folder = project + "scene/" + group + "/" + n + "/";
            QDir().mkpath(folder + "cube");
            // The sizes match what a real import gives: a 2:1 panorama at height 80 is 160 wide,
            // and a 4:3 thumbnail at the same height is 80 * 4 / 3 = 106.7, rounded to 107.
            QImage small(160, 80, QImage::Format_RGB32);
            small.fill(Qt::darkCyan);
            small.save(folder + "ide_SmallPano.bmp");
            small.copy(0, 0, 107, 80).save(folder + "ide_ThumbImage.bmp");
            for (const char* face : {"f", "b", "l", "r", "u", "d"}) {
                QImage f(64, 64, QImage::Format_RGB32);
                f.fill(QColor::fromHsv(hue = (hue + 40) % 360, 255, 255));
                f.save(folder + "cube/cube_" + face + ".jpg", "JPEG", 95);
            }
            // Later tests count on exactly one hotspot, named a, and one plugin, named p. Changing
            // this text changes the element counts they expect and the name that is already taken.
            write_file(ss(folder) + "scene.xml", "<spheon><view/><hotspot name='a'/><Plugin name='p'/></spheon>");
            items.append({n, {}, {}});
        }
        QString error;
        // A failed ASSERT leaves this helper and not the calling test, which then goes on with a
        // list that has no new scenes.
        ASSERT_TRUE(recordImportedScenes(project, group, items, nullptr, &error)) << ss(error);
        // Reopen the group so that the list reads the new scenes.
        const QModelIndex g = window().workspaceTree()->currentIndex();
        // Moves to another node first, because selecting the node that is already current would
        // change nothing and the list would not be read again. The group comes from the tree's
        // current index, so the caller must still have it selected.
        select(model().index(0, 0));
        select(g);
    }
    QString attrOf(const char* rel, const char* name)
    {
        // Parses the file anew at each call, so the result is what was saved and not what the
        // window holds. `rel` is relative to the project folder.
        XmlDocument d;
        QString error;
        EXPECT_TRUE(d.load(project + rel, &error)) << ss(error);
        return xmlAttr(d.root(), name);
    }
    SceneListView* sceneList() { return window().findChild<SceneListView*>(QStringLiteral("vstScene")); }
    SceneListModel* scenes() { return window().sceneModel(); }
    QStringList savedOrder(const QString& group)
    {
        // Reads the group back from disk and joins each scene's order and name, so a scene S3
        // saved in first place reads "1:S3". That lets one list comparison check the numbering and
        // the sequence together.
        QList<SceneItem> items;
        QString error;
        EXPECT_TRUE(readGroupScenes(project, group, &items, &error)) << ss(error);
        QStringList out;
        for (const SceneItem& s : items) out.append(s.order + ":" + s.name);
        return out;
    }

    // Project folder with a slash at its end; paths are made by appending to it directly.
    QString project;
};

}  // namespace

TEST_F(ScenesTest, DroppedPanoramasBecomeRowsWithPictures)
{
    const QString group = openGroup();
    makeJpeg(dir / "in/a.jpg", 1000, 500);
    makeJpeg(dir / "in/b.jpg", 1000, 500);
    // Three bytes of text under a picture's name. It is dropped between the two panoramas and must
    // be left out without a message and without stopping the file after it: two rows are expected
    // and `informed` stays empty.
    write_file(dir / "in/c.png", "png");
    dropFiles(sceneList()->viewport(), {qs(dir / "in/a.jpg"), qs(dir / "in/c.png"), qs(dir / "in/b.jpg")});
    // Waits for the rows and for the window to be idle again. Two rows alone would not show that
    // the import has finished, and the pictures and the saved order are checked next.
    ASSERT_TRUE(waitFor([&] { return scenes()->rowCount() == 2 && !window().isBusy(); }, 30000));
    EXPECT_TRUE(informed.isEmpty()) << ss(informed.join("\n"));
    for (int row = 0; row < 2; ++row) {
        const QModelIndex name = scenes()->index(row, SceneListModel::ColName);
        EXPECT_EQ(
            scenes()->index(row, SceneListModel::ColSmall).data(SceneListModel::PictureRole).value<QImage>().size(),
            QSize(160, 80));
        EXPECT_EQ(scenes()->index(row, SceneListModel::ColUp).data(SceneListModel::PictureRole).value<QImage>().size(),
                  QSize(80, 80));
        EXPECT_EQ(
            scenes()->index(row, SceneListModel::ColThumb).data(SceneListModel::PictureRole).value<QImage>().size(),
            QSize(107, 80));
        // The height is asked of the model and measured in the view, so a view that ignores the
        // role fails here. Pictures are 80 high, which leaves 4 pixels over.
        EXPECT_EQ(name.data(SceneListModel::RowHeightRole).toInt(), 84);
        EXPECT_EQ(sceneList()->visualRect(name).height(), 84);
    }
    // The first scene is the start scene of the group and of the tour.
    EXPECT_TRUE(scenes()->index(0, 0).data(SceneListModel::TourStartRole).toBool());
    EXPECT_TRUE(scenes()->index(0, 0).data(SceneListModel::GroupStartRole).toBool());
    EXPECT_FALSE(scenes()->index(1, 0).data(SceneListModel::GroupStartRole).toBool());
    EXPECT_EQ(savedOrder(group).size(), 2);
    EXPECT_FALSE(window().findChild<QPlainTextEdit*>(QStringLiteral("memoInfo"))->isVisible());
    EXPECT_EQ(window().findChild<QLabel*>(QStringLiteral("lblStatus"))->text(), group + "@" + project);

    // Photos dropped on the 3D objects make one object.
    makeJpeg(dir / "in/f1.jpg", 300, 200);
    makeJpeg(dir / "in/f2.jpg", 300, 200);
    select(model().index(1, 0, nodeNamed("tour")));
    // Makes sure the second child of the project really switched the content list to 3D objects,
    // as the same drop means something else on another kind of list.
    ASSERT_EQ(window().state().contentKind, cf3DObject);
    // The drop must reach the viewport, which is the widget that takes drops in a scroll area. The
    // list is looked up as a plain QWidget, so its viewport is found by the object name Qt gives
    // it.
    dropFiles(window()
             .findChild<QWidget*>(QStringLiteral("vstContent"))
             ->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport")),
         {qs(dir / "in/f1.jpg"), qs(dir / "in/f2.jpg")});
    ASSERT_TRUE(waitFor([&] { return window().contentModel()->rowCount() == 1 && !window().isBusy(); }, 30000));
    // The photo's shape is kept at width 160: 200 * 160 / 300 = 106.67, cut down to 106 here and
    // not rounded up as the 107 of the scene thumbnails is.
    EXPECT_EQ(window().contentModel()->index(0, 1).data(ContentListModel::PictureRole).value<QImage>().size(),
              QSize(160, 106));
    EXPECT_TRUE(informed.isEmpty()) << ss(informed.join("\n"));
}

TEST_F(ScenesTest, ADropWithoutAnOpenGroupDoesNothing)
{
    project = makeProject(QStringLiteral("tour"));
    TFormMain& w = window();
    const QModelIndex p = nodeNamed("tour");
    expand(p);
    select(model().index(0, 0, p));  // "场景": the scene list without a group
    makeJpeg(dir / "in/a.jpg", 1000, 500);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(qs(dir / "in/a.jpg"))});
    // The event is built by hand so that its accepted state can be read after delivery; it must
    // come back refused.
    QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sceneList()->viewport(), &dropped);
    EXPECT_FALSE(dropped.isAccepted());
    // Gives an import started by mistake time to show itself before the absence of rows and
    // folders is checked.
    QTest::qWait(50);
    EXPECT_EQ(scenes()->rowCount(), 0);
    EXPECT_TRUE(QDir(project + "scene/" + w.state().openGroup).entryList({"S*"}, QDir::Dirs).isEmpty());
}

TEST_F(ScenesTest, ReorderTicksAndStartScenes)
{
    const QString group = openGroup();
    addScenes(group, {"S1", "S2", "S3"});
    ASSERT_EQ(scenes()->rowCount(), 3);
    TFormMain& w = window();

    // The last scene dragged onto the first row becomes first; the orders are saved 1..n.
    emit sceneList()->rowMoved(2, 0);
    // The model's order and the saved order are checked separately, since a move that changed the
    // rows without being written would be lost on reopening.
    EXPECT_EQ(scenes()->names(), QStringList({"S3", "S1", "S2"}));
    EXPECT_EQ(savedOrder(group), QStringList({"1:S3", "2:S1", "3:S2"}));
    // The target is a position between rows, counted before the dragged row is taken out. With S3,
    // S1, S2 the positions run from 0 to 3, and 3 puts S3 behind S2.
    emit sceneList()->rowMoved(0, 3);  // below the last row
    EXPECT_EQ(savedOrder(group), QStringList({"1:S1", "2:S2", "3:S3"}));

    // "全选/反选" needs a focused row; then two ticked of three leave only the third ticked.
    sceneList()->selectionModel()->clearCurrentIndex();
    run("ac_SceneSelALL");
    EXPECT_EQ(informed, QStringList{QStringLiteral("请选择一个场景!")});
    scenes()->setData(scenes()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    scenes()->setData(scenes()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    sceneList()->setCurrentIndex(scenes()->index(2, 0));
    // The command inverts the ticks: S1 and S2 lose theirs and S3 gains one. The focused row is
    // needed for the command to run at all.
    run("ac_SceneSelALL");
    EXPECT_EQ(scenes()->checkedNames(), QStringList{"S3"});

    // Selecting a row opens its document with the lists the scene editor uses.
    EXPECT_EQ(w.state().openItem, "S3");
    // Both counts come from the scene.xml that addScenes wrote; its plugin element is spelled with
    // a capital P and is found all the same.
    EXPECT_EQ(w.openItemDocument().list(TSceneList::Hotspots).size(), 1u);
    EXPECT_EQ(w.openItemDocument().list(TSceneList::Plugins).size(), 1u);

    run("ac_TourDefaultScene");
    // First the file, then the rows: the mark has to appear on S3 and must not be on S1, without
    // the group being opened again.
    EXPECT_EQ(attrOf("tour.xml", "DefaultScene"), "S3");
    EXPECT_TRUE(scenes()->index(2, 0).data(SceneListModel::TourStartRole).toBool());
    EXPECT_FALSE(scenes()->index(0, 0).data(SceneListModel::TourStartRole).toBool());
    run("ac_GroupDefaultScene");
    EXPECT_EQ(w.state().groupStartScene, "S3");
    EXPECT_TRUE(scenes()->index(2, 0).data(SceneListModel::GroupStartRole).toBool());

    // Deleting the second scene: its folder, row and item go; the orders read 1, 2.
    sceneList()->setCurrentIndex(scenes()->index(1, 0));
    // S2 is focused while the tick was left on S3, and S2 is the one that goes: deleting follows
    // the focus. The gap closes too, with S3 moving from order 3 to 2.
    run("ac_SceneDelete");
    EXPECT_EQ(scenes()->names(), QStringList({"S1", "S3"}));
    EXPECT_EQ(savedOrder(group), QStringList({"1:S1", "2:S3"}));
    EXPECT_FALSE(QDir(project + "scene/" + group + "/S2").exists());
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join("\n"));
}

TEST_F(ScenesTest, TheThumbnailFaceChooserRewritesTheThumbnails)
{
    const QString group = openGroup();
    // Two scenes are made so that the row worked on is not the first one. The left face of S2 has
    // hue 0, a pure red, far from the dark cyan of its first thumbnail.
    addScenes(group, {"S1", "S2"});
    const QString folder = project + "scene/" + group + "/S2/";
    // Read before the click, because the chooser writes over this very file.
    const QImage before(folder + "ide_ThumbImage.bmp");
    SceneListView* list = sceneList();
    list->setCurrentIndex(scenes()->index(1, 0));
    const QRect cell = list->visualRect(scenes()->index(1, SceneListModel::ColThumb));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    ThumbFaceChooser* chooser = window().findChild<ThumbFaceChooser*>(QStringLiteral("lvThumbFaces"));
    ASSERT_TRUE(chooser->isVisible());
    // The chooser has four entries although the scene has six cube faces.
    ASSERT_EQ(chooser->count(), 4);
    EXPECT_EQ(chooser->iconSize().height(), 80);

    // The third entry is the left face.
    QListWidgetItem* left = chooser->item(2);
    QTest::mouseClick(chooser->viewport(), Qt::LeftButton, {}, chooser->visualItemRect(left).center());
    EXPECT_FALSE(chooser->isVisible());
    // Read straight after the click with no waiting, so the choice must have been written to disk
    // by the time the click handler returns.
    const QImage thumb(folder + "ide_ThumbImage.bmp");
    const QImage leftFace(folder + "cube/cube_l.jpg");
    EXPECT_EQ(thumb.size(), QSize(107, 80));
    // Compares a point near the middle of the thumbnail with the centre of the face. The face is
    // one flat colour, so the exact spot does not matter; the margin of 12 takes up the small
    // shifts from JPEG and scaling.
    EXPECT_NEAR(qRed(thumb.pixel(50, 40)), qRed(leftFace.pixel(32, 32)), 12);
    EXPECT_NEAR(qGreen(thumb.pixel(50, 40)), qGreen(leftFace.pixel(32, 32)), 12);
    EXPECT_NE(thumb, before);
    // A second, larger thumbnail is written beside the list's own picture: 140 by 105, again 4:3.
    EXPECT_EQ(pictureSize(ss(folder) + "ThumbImage.jpg"), QSize(140, 105));
    // The row must show the new picture without a reload, pixel for pixel the same as the bitmap
    // on disk.
    EXPECT_EQ(scenes()->index(1, SceneListModel::ColThumb).data(SceneListModel::PictureRole).value<QImage>(), thumb);

    // A click in another column hides the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(chooser->isVisible());
    // Same row, other column: the chooser belongs to the thumbnail cell, so staying on the scene
    // is not enough to keep it open.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(scenes()->index(1, SceneListModel::ColUp)).center());
    EXPECT_FALSE(chooser->isVisible());
}

TEST_F(ScenesTest, DoubleClicksAndCommandsOpenTheCubePatchExportAndPreview)
{
    const QString group = openGroup();
    addScenes(group, {"S1"});
    TFormMain& w = window();
    SceneListView* list = sceneList();
    list->setCurrentIndex(scenes()->index(0, 0));
    for (const char* c : {"ac_ScenePreview", "ac_SceneModifyCubeUp", "ac_SceneModifyCubeDown", "ac_SceneExport"})
        EXPECT_TRUE(w.command(c)->isEnabled()) << c;

    // A double click is a press, a release and the double click on the same cell.
    const auto doubleClick = [&](int column) {
        const QPoint at = list->visualRect(scenes()->index(0, column)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    QStringList faces;
    for (int column : {SceneListModel::ColUp, SceneListModel::ColDown}) {
        // Set up before the double click, because a modal dialog holds up the test until something
        // closes it. Rejecting it leaves the cube faces as they were.
        whenModal<TFrmModifyUpDown>([&](TFrmModifyUpDown* d) {
            faces.append(QFileInfo(d->FN()).fileName());
            d->reject();
        });
        doubleClick(column);
    }
    EXPECT_EQ(faces, QStringList({"cube_u.jpg", "cube_d.jpg"}));

    // The scene made by addScenes names no cube pictures. Here %s takes the place of the face
    // letter, so the url covers cube/cube_u.jpg, the file looked for in the exported folder.
    write_file(ss(project) + "scene/" + ss(group) + "/S1/scene.xml",
               "<spheon><view/><image><cube url=\"cube/cube_%s.jpg\"/></image></spheon>");
    // Answers the export's question for a target folder; the scene lands in a subfolder with its
    // own name, out/S1.
    answers = {qs(dir / "out")};
    w.command("ac_SceneExport")->trigger();
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join(QLatin1Char('\n')));
    EXPECT_TRUE(file_exists(dir / "out/S1/cube/cube_u.jpg"));

    QStringList opened;
    // Puts a recorder in place of the real preview. It writes to the local `opened`, so it must
    // not be called after this test has ended.
    w.setPreviewDialog([&](const FocusedItem& i) { opened.append(i.group + "/" + i.name); });
    EXPECT_TRUE(w.command("ac_ScenePreview")->isEnabled());
    doubleClick(SceneListModel::ColSmall);
    // One entry exactly: the single click that comes before the double click must not open a
    // preview as well.
    EXPECT_EQ(opened, QStringList({group + "/S1"}));
}

TEST_F(ScenesTest, DropsOnTheOtherPages)
{
    openGroup();
    TFormMain& w = window();
    // The plan has to be a real picture, since a thumbnail of it is expected below. The song and
    // the logo are taken over byte for byte, so short texts do and are easy to compare.
    makeJpeg(dir / "in/plan.jpg", 400, 300);
    write_file(dir / "in/song.mp3", "mp3");
    write_file(dir / "in/logo.png", "png");
    auto* pages = w.findChild<QTabWidget*>(QStringLiteral("pcMain"));

    // The shared resource tree asks for the category.
    pages->setCurrentIndex(0);
    w.findChild<QTabWidget*>(QStringLiteral("pcTourProperty"))->setCurrentIndex(1);
    QWidget* resources = w.findChild<QWidget*>(QStringLiteral("vstPublicResourceViewer"));
    whenModal<TFormSelectCategory>([](TFormSelectCategory* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("请选择分类"));
        const QList<QRadioButton*> choices = d->findChildren<QRadioButton*>();
        ASSERT_EQ(choices.size(), 6);
        // The button is picked by its position among the dialog's children, so a change in their
        // order sends the files to another category.
        choices[4]->setChecked(true);  // "声音素材"
        d->accept();
    });
    // The drop position is given in window coordinates, hence the mapping from the tree's centre.
    // The picture goes along to show that the sound category takes the song and leaves plan.jpg
    // out.
    w.dropFiles({qs(dir / "in/song.mp3"), qs(dir / "in/plan.jpg")}, resources->mapTo(&w, resources->rect().center()));
    EXPECT_EQ(read_file(ss(project) + "files/sound/song.mp3"), "mp3");
    EXPECT_FALSE(file_exists(ss(project) + "files/sound/plan.jpg"));
    // The tree shows the new file at once.
    QTreeWidgetItem* song = w.findChild<TResourcePage*>()->entryNode(rtSound, 0);
    ASSERT_TRUE(song);
    EXPECT_TRUE(song->text(0).contains(QStringLiteral("song"))) << ss(song->text(0));

    pages->setCurrentIndex(2);  // "平面图"
    QWidget* planeMap = pages->currentWidget();
    w.dropFiles({qs(dir / "in/plan.jpg")}, planeMap->mapTo(&w, planeMap->rect().center()));
    // The same plan.jpg that the sound category left out is accepted here, and its thumbnail is
    // made before the call returns.
    EXPECT_TRUE(file_exists(ss(project) + "files/picmap/thumb/plan.jpg"));
    // The tab's picture list shows it at once.
    EXPECT_EQ(w.planeMapPage()->pictureList()->topLevelItemCount(), 1);

    pages->setCurrentIndex(3);  // "皮肤": onto the structure tree, whose "素材文件" shows it at once
    QWidget* skin = w.skinEditor()->structureTree();
    w.dropFiles({qs(dir / "in/logo.png")}, skin->mapTo(&w, skin->rect().center()));
    // The logo goes into the project's skin folder, not under files, and its node is looked up by
    // the path relative to the project.
    EXPECT_EQ(read_file(ss(project) + "skin/logo.png"), "png");
    EXPECT_NE(w.skinEditor()->nodeOf(stResFile, QStringLiteral("skin/logo.png")), nullptr);
    EXPECT_TRUE(informed.isEmpty()) << ss(informed.join("\n"));
}

TEST_F(ScenesTest, PlainNodesOfTheWorkspaceAreDraggedAsFiles)
{
    makeProject(QStringLiteral("tour"));
    makeJpeg(ss(workspace()) + "素材/pano.jpg", 200, 100);
    window();
    const QModelIndex folder = nodeNamed(QStringLiteral("素材"));
    expand(folder);
    const QModelIndex file = nodeNamed(QStringLiteral("pano.jpg"));
    ASSERT_TRUE(file.isValid());
    EXPECT_TRUE(model().flags(file) & Qt::ItemIsDragEnabled);
    // A project node must stay where it is, while an ordinary file of the workspace can be dragged
    // out.
    EXPECT_FALSE(model().flags(nodeNamed(QStringLiteral("tour"))) & Qt::ItemIsDragEnabled);
    // The caller owns what mimeData returns, hence the unique_ptr. A file and its folder are
    // passed together to show that both become paths, in the order given and with no slash after
    // the folder.
    std::unique_ptr<QMimeData> mime(model().mimeData({file, folder}));
    ASSERT_TRUE(mime);
    EXPECT_EQ(droppedFiles(mime.get()), QStringList({workspace() + "素材/pano.jpg", workspace() + "素材"}));
}

TEST_F(ScenesTest, TourCheckListsTheFindingsAndGoesToTheScene)
{
    const QString group = openGroup();
    addScenes(group, {"S1", "S2"});
    const std::string s2 = ss(project) + "scene/" + ss(group) + "/S2/";
    // The hotspot points to a picture that does not exist yet. %FIRSTXML% leads to the project
    // folder, so writing files/hotspot/gone.png there later settles the finding.
    write_file(s2 + "scene.xml",
               "<spheon><view/><image><cube url=\"cube/cube_%s.jpg\" /></image>"
               "<hotspot name=\"door\" url=\"%FIRSTXML%/files/hotspot/gone.png\" /></spheon>");
    TFormMain& w = window();
    // With the project selected, the later double click has to open the group by itself before it
    // can reach the scene.
    select(nodeNamed(QStringLiteral("tour")));  // the project, not the group, is open
    run("ac_TourCheck");
    TFormTourCheck* check = w.tourCheckWindow();
    ASSERT_TRUE(check && check->isVisible());
    const CheckReport& report = check->report();
    QTableView* table = check->table();
    // Table rows and findings correspond one to one and in the same order, so the index found in
    // the report below also serves as the table row.
    ASSERT_EQ(table->model()->rowCount(), report.findings.size());
    int row = -1;
    for (int i = 0; i < report.findings.size(); ++i)
        if (report.findings[i].problem.contains(QStringLiteral("gone.png"))) {
            // The report may hold other findings, so the right one is searched for by file name,
            // and it has to occur once.
            EXPECT_EQ(row, -1) << "found twice";
            row = i;
        }
    ASSERT_GE(row, 0) << ss(checkReportTable(report));
    EXPECT_EQ(report.findings[row].file, "scene/" + group + "/S2/scene.xml");
    EXPECT_EQ(table->model()->index(row, 0).data().toString(), QStringLiteral("错误"));
    EXPECT_TRUE(
        check->findChild<QLabel*>(QStringLiteral("lblCheckSummary"))->text().contains(QStringLiteral("个错误")));

    // A double click opens the group and the scene on the "场景" page.
    table->scrollTo(table->model()->index(row, 3));
    const QRect cell = table->visualRect(table->model()->index(row, 3));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(w.pages()->currentWidget(), w.pages()->widget(1));
    EXPECT_EQ(w.state().openGroup, group);
    EXPECT_EQ(w.openItemDocument().item().name, QStringLiteral("S2"));
    // The list's focus must follow the opened document, or commands acting on the focused row
    // would hit another scene.
    EXPECT_EQ(sceneList()->currentIndex().row(), scenes()->rowOf(QStringLiteral("S2")));

    // Mended, checked again: the finding is gone.
    write_file(ss(project) + "files/hotspot/gone.png", "png");
    QTest::mouseClick(check->findChild<QPushButton*>(QStringLiteral("btnCheckAgain")), Qt::LeftButton);
    // Checking again fills the same window and does not open a second one. The report is fetched
    // anew below, so the loop sees the new findings.
    EXPECT_EQ(w.tourCheckWindow(), check);
    for (const CheckFinding& f : check->report().findings) EXPECT_FALSE(f.problem.contains(QStringLiteral("gone.png")));
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join("\n"));
}

TEST_F(ScenesTest, ForcedMultiresolutionCutsUnchangedScenesAgain)
{
    const QString group = openGroup();
    addScenes(group, {"S1"});
    TFormMain& w = window();
    w.pages()->setCurrentIndex(1);
    // The scene is chosen by its tick; the test does not focus its row.
    scenes()->setData(scenes()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    const QString folder = project + "scene/" + group + "/S1/";
    run("ac_tilemill");
    ASSERT_TRUE(QFileInfo::exists(folder + "multires.inputs")) << ss(informed.join("\n"));
    // Any one tile will do as a witness: it shows by its time stamp whether the scene was cut
    // again.
    QDirIterator tiles(folder + "tiles", QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(tiles.hasNext());
    const std::string tile = ss(tiles.next());
    // Dating the tile back saves waiting for the clock. The old stamp is now minus 24 hours and
    // the limit is one hour later, so a fresh tile lies far above it and coarse file times do no
    // harm.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    auto rewritten = [&] { return fs::last_write_time(tile) > old + std::chrono::hours(1); };

    // Has to come after the first run, which writes the tile. The second run must leave this stamp
    // alone, so the forced run can be judged against it without setting it again.
    fs::last_write_time(tile, old);
    run("ac_tilemill");
    EXPECT_FALSE(rewritten()) << "an unchanged scene was cut again";
    ASSERT_TRUE(w.command(QStringLiteral("ac_tilemillForce"))->isEnabled());
    run("ac_tilemillForce");
    EXPECT_TRUE(rewritten()) << "the forced run skipped the scene";
    EXPECT_TRUE(informed.isEmpty()) << ss(informed.join("\n"));
}

TEST_F(ScenesTest, TheSceneEditorShowsTheSelectedSceneAndAddsRenamesAndDeletesElements)
{
    const QString group = openGroup();
    addScenes(group, {"S1", "S2"});
    TFormMain& w = window();
    auto* tree = w.findChild<TPropertyTree*>(QStringLiteral("vstSceneEditor"));
    TPropertyTreeModel* m = tree->propertyModel();

    // Without a focused scene the add commands say so.
    sceneList()->selectionModel()->clearCurrentIndex();
    run("ac_Hotsopt_Add_Image");
    EXPECT_EQ(informed, QStringList{QStringLiteral("请选择一个场景!")});
    // Later checks compare the whole list of messages, so this one must be gone first.
    informed.clear();

    sceneList()->setCurrentIndex(scenes()->index(0, 0));
    // Eight top rows, with the plugin group at 6 and the hotspot group at 7. The number in a
    // group's label counts its elements, here the one hotspot from addScenes.
    ASSERT_EQ(m->rowCount(), 8);
    EXPECT_EQ(m->index(7, 0).data().toString(), QStringLiteral("热点-(1)"));
    EXPECT_TRUE(tree->isExpanded(m->index(7, 0)));
    EXPECT_FALSE(tree->isExpanded(m->index(6, 0)));

    // The main menu's command asks for the name; a taken one (in another case) is refused.
    answers = {QStringLiteral("A"), QStringLiteral("去S2")};
    // Takes the first answer, "A", which collides with the hotspot a when case is ignored.
    run("ac_Hotsopt_Add_Image");
    EXPECT_EQ(informed, QStringList{QStringLiteral("该名称已被占用！")});
    EXPECT_EQ(asked.value(0), QStringLiteral("请输入名称|名称|"));
    // The refused try used up one answer, so this run gets "去S2" and the count goes from 1 to 2.
    run("ac_Hotsopt_Add_Image");
    EXPECT_EQ(m->index(7, 0).data().toString(), QStringLiteral("热点-(2)"));
    // The new hotspot becomes the current row. This is a plain index, not a persistent one; it
    // stays usable below because the plugin added in between goes under row 6 and moves no
    // hotspot.
    const QModelIndex added = tree->currentIndex();
    EXPECT_EQ(added.data().toString(), QStringLiteral("去S2"));

    // Rows write through the editor: a hotspot's onclick, and the title into the scene list.
    TPropertyNode* hotspot = m->node(added);
    TPropertyNode* onclick = nullptr;
    for (int r = 0; r < hotspot->childCount(); ++r)
        if (hotspot->child(r)->data().Name == QStringLiteral("onclick")) onclick = hotspot->child(r);
    ASSERT_TRUE(onclick);
    QString error;
    // Commits through the tree's own writer without opening an editor widget, so the path from row
    // to file is tested apart from typing.
    EXPECT_EQ(commitRow(onclick, lcScene, QStringLiteral("loadscene(S2);"), tree->writer(), &error),
              CommitResult::Written)
        << ss(error);
    TPropertyNode* title = m->node(m->index(1, 0, m->index(0, 0)));
    EXPECT_EQ(commitRow(title, lcScene, QStringLiteral("大厅"), tree->writer(), &error), CommitResult::Written);
    // The scene list picks up the title at once, without the group being opened again.
    EXPECT_EQ(scenes()->index(0, 0).data(SceneListModel::TitleRole).toString(), QStringLiteral("大厅"));
    XmlDocument saved;
    ASSERT_TRUE(saved.load(project + "scene/" + group + "/S1/scene.xml", &error)) << ss(error);
    const std::vector<pugi::xml_node> hotspots = xmlFindAll(saved.root(), "hotspot");
    // Read back from disk: the new hotspot comes after the existing one, so it is at index 1, and
    // its type comes from the command that added it.
    ASSERT_EQ(hotspots.size(), 2u);
    EXPECT_EQ(xmlAttr(hotspots[1], "type"), QStringLiteral("Image"));
    EXPECT_EQ(xmlAttr(hotspots[1], "onclick"), QStringLiteral("loadscene(S2);"));

    // The tree's own menus: a plugin container on the plugin group, then the hotspot deleted.
    QMenu* pluginRoot = w.sceneEditor()->preparePopup(m->index(6, 0));
    ASSERT_TRUE(pluginRoot);
    EXPECT_EQ(pluginRoot->objectName(), QStringLiteral("PopupMenu_PluginRoot"));
    answers = {QStringLiteral("box")};
    // The menu is prepared but not shown, so its action can be triggered directly. It asks for a
    // name, takes "box" and raises the plugin count to 2.
    pluginRoot->actions().at(1)->trigger();
    EXPECT_EQ(m->index(6, 0).data().toString(), QStringLiteral("插件-(2)"));
    QMenu* item = w.sceneEditor()->preparePopup(added);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->objectName(), QStringLiteral("PopupMenu_HotSpotItem"));
    EXPECT_EQ(item->actions().at(0)->text(), QStringLiteral("删除热点"));
    // Rows without a menu of their own give null, so callers have to check before showing
    // anything.
    EXPECT_FALSE(w.sceneEditor()->preparePopup(m->index(2, 0)));

    tree->expand(added);
    // A fixed size and a short wait let the layout settle before the picture is taken.
    w.resize(1024, 768);
    QTest::qWait(100);
    const QString out = qEnvironmentVariable("SCREENSHOT_DIR", QDir::tempPath());
    QDir().mkpath(out);
    EXPECT_TRUE(w.grab().save(out + QStringLiteral("/orbisto_scene_editor.png")));

    // The menu prepared earlier still acts on the added hotspot. Afterwards `added`, `hotspot` and
    // `onclick` refer to a row that is gone and must not be used again.
    item->actions().at(0)->trigger();
    EXPECT_EQ(m->index(7, 0).data().toString(), QStringLiteral("热点-(1)"));
    ASSERT_TRUE(saved.load(project + "scene/" + group + "/S1/scene.xml", &error));
    EXPECT_EQ(xmlFindAll(saved.root(), "hotspot").size(), 1u);
    EXPECT_TRUE(reported.isEmpty()) << ss(reported.join("\n"));
}
