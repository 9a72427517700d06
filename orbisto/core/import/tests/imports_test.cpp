// Every import against real runs of the built tools on small pictures: folders, faces, pictures,
// scene documents, index entries and start scenes, and what a failed item leaves behind.
#include "orbisto/core/import/contentimport.h"
#include "orbisto/core/import/filecopy.h"
#include "orbisto/core/import/multires.h"
#include "orbisto/core/import/resourceimport.h"
#include "orbisto/core/import/sceneimport.h"
#include "orbisto/core/import/smallpictures.h"
#include "orbisto/core/import/scratchconfig.h"
#include "orbisto/core/import/tests/importfixture.h"
#include "orbisto/core/project/indexfiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Joins each name to the test's folder and keeps the order given. Nothing is created or checked,
// so a name without a file behind it can be passed on purpose.
QStringList files(const TempDir& dir, std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* n : names) out.append(qs(dir / n));
    return out;
}

// Folders below folder (relative path) whose names start with "S".
QStringList itemFolders(const std::string& folder)
{
    // Looks at the disk, not at the index, so the folder of a failed item that was left behind
    // would be counted too.
    return QDir(qs(folder)).entryList({QStringLiteral("S*")}, QDir::Dirs);
}

}  // namespace

// Follows one drop of two panoramas from the source files to everything it should leave: the scene
// folders, the index entries, the start scenes and the messages to the host.
TEST_F(ImportTest, SpherePanoramasBecomeScenes)
{
    TestExif south;
    south.dateTime = "2024:05:01 09:30:00";
    // Degrees, minutes and seconds: 33 + 51/60 + 54/3600 = 33.865, and S makes it negative, which
    // gives the -33.86500000 expected below.
    south.latRef = 'S', south.lat[0] = 33, south.lat[1] = 51, south.lat[2] = 54;
    south.lonRef = 'E', south.lon[0] = 151, south.lon[1] = 12, south.lon[2] = 36;
    makeJpeg(dir / "in/a.jpg", 2000, 1000, south);
    makeJpeg(dir / "in/b.JPEG", 2000, 1000);
    // Sits between the two panoramas in the list, so skipping it must neither stop the drop nor
    // raise a message. The upper case .JPEG after it must still be accepted.
    write_file(dir / "in/c.png", "png");

    const SceneImportResult r = AddSceneFromStrList(ctx, group, files(dir, {"in/a.jpg", "in/c.png", "in/b.JPEG"}));
    ASSERT_TRUE(host.messages.isEmpty()) << ss(host.messages.join("\n"));
    ASSERT_EQ(r.scenes.size(), 2);
    EXPECT_FALSE(r.failed);
    const QString first = r.scenes[0].name, second = r.scenes[1].name;
    // The callback has to report the scenes in the order they were dropped, as the result does.
    EXPECT_EQ(recorded, QStringList({first, second}));
    EXPECT_EQ(r.groupStartScene, first);
    EXPECT_EQ(itemFolders(path("scene/" + ss(group))).size(), 2);

    for (const QString& s : {first, second}) {
        const std::string folder = "scene/" + ss(group) + "/" + ss(s) + "/";
        for (const char* face : {"l", "f", "r", "b", "u", "d"})
            EXPECT_EQ(pictureSize(path(folder + "cube/cube_" + face + ".jpg")), QSize(637, 637)) << face;
        // The source is twice as wide as high, so a width of 160 gives a height of 80.
        EXPECT_EQ(pictureSize(path(folder + "ide_SmallPano.bmp")), QSize(160, 80));
        EXPECT_EQ(pictureSize(path(folder + "ThumbImage.jpg")), QSize(140, 105));
        EXPECT_EQ(pictureSize(path(folder + "ide_ThumbImage.bmp")), QSize(107, 80));
        EXPECT_EQ(pictureSize(path(folder + "ide_cube_u.bmp")), QSize(80, 80));
        EXPECT_EQ(pictureSize(path(folder + "ide_cube_d.bmp")), QSize(80, 80));
        const std::string xml = bytes(folder + "scene.xml");
        // The byte order mark of UTF-16 little endian. It is checked on the raw bytes because the
        // text searches below work on a UTF-8 conversion.
        EXPECT_EQ(xml.substr(0, 2), "\xFF\xFE");
        const std::string text = asUtf8(xml);
        EXPECT_NE(text.find("scenename=\"" + ss(s) + "\""), std::string::npos);
        EXPECT_EQ(text.find('#'), std::string::npos) << text;  // every placeholder filled
    }
    const std::string a = asUtf8(bytes("scene/" + ss(group) + "/" + ss(first) + "/scene.xml"));
    EXPECT_NE(a.find("time_camer=\"2024:05:01 09:30:00\""), std::string::npos);
    EXPECT_NE(a.find("gps_lat=\"-33.86500000\""), std::string::npos);
    // b.JPEG was made without EXIF data: its position must be an empty attribute, not a zero that
    // would put the scene on the equator.
    EXPECT_NE(asUtf8(bytes("scene/" + ss(group) + "/" + ss(second) + "/scene.xml")).find("gps_lon=\"\""),
              std::string::npos);

    // Index entries and the start scenes of group and tour.
    const std::string gs = groupScenes(group);
    // XPath counts from 1, so these two entries also prove that the index keeps the order of the
    // drop.
    EXPECT_EQ(attr(gs, "//sceneitem[1]", "name"), ss(first));
    EXPECT_EQ(attr(gs, "//sceneitem[1]", "gps_lat"), "-33.86500000");
    EXPECT_EQ(attr(gs, "//sceneitem[2]", "order"), "2");
    // The first scene of the drop becomes the start scene at three levels: in the group's own
    // file, in the list of groups and in the tour.
    EXPECT_EQ(attr(gs, "//Group", "DefaultScene"), ss(first));
    EXPECT_EQ(attr("scene/TourGroups.xml", "//groupitem", "scenecount"), "2");
    EXPECT_EQ(attr("scene/TourGroups.xml", "//groupitem", "defaultscene"), ss(first));
    EXPECT_EQ(attr("tour.xml", "/*", "DefaultScene"), ss(first));
    EXPECT_EQ(attr("tour.xml", "/*", "DefaultGroup"), ss(group));
    EXPECT_NE(bytes("scene/SceneList_Scene.json").find(ss(second)), std::string::npos);

    // What the user saw.
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("正在处理>>>a.jpg")));
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("已生成 [Scene\\") + group + "\\" + second + "\\scene.xml]"));
    EXPECT_TRUE(host.progress.contains(QStringLiteral("开始生成背后文件...100%")));
    // beginBusy and endBusy move this counter up and down, so 0 means that the calls were
    // balanced.
    EXPECT_EQ(host.busy, 0);
    EXPECT_FALSE(host.outputShown);
    // One start and one stop for two scenes: the ticker spans the whole drop and is not restarted
    // for each panorama.
    EXPECT_EQ(host.tickerStarts, 1);
    EXPECT_EQ(host.tickerStops, 1);
}

// Pins the rule that tells a cube set from a list of separate panoramas: six files whose base
// names are the six face names, in lower case, each once.
TEST(CubeSet, ExactlyTheSixFaceNames)
{
    // right.jpg lies in another folder than the rest, and the set still counts: the names decide,
    // not the folder.
    const QStringList six = {"/a/front.jpg", "/a/back.jpg", "/a/left.jpg", "/b/right.jpg", "/a/up.jpg", "/a/down.jpg"};
    EXPECT_TRUE(isCubeSet(six));
    QStringList capital = six;
    capital[0] = "/a/Front.jpg";
    QStringList twice = six;
    // Replaces back.jpg, so there are still six files but front comes twice and back is missing.
    // Counting the files alone would let this through.
    twice[1] = "/b/front.jpg";
    EXPECT_FALSE(isCubeSet(capital));
    EXPECT_FALSE(isCubeSet(twice));
    EXPECT_FALSE(isCubeSet(six.mid(1)));
    EXPECT_FALSE(isCubeSet(six + QStringList{"/a/x.jpg"}));
}

// Six face files must give a single scene instead of six, with the faces taken over as they are.
TEST_F(ImportTest, ACubeSetBecomesOneScene)
{
    QStringList faces;
    int shade = 0;
    QDir().mkpath(qs(dir / "cube"));
    for (const char* name : {"front", "back", "left", "right", "up", "down"}) {
        QImage face(300, 300, QImage::Format_RGB32);
        // The hue steps from 50 to 300, so each face has its own colour and two swapped faces
        // cannot compare equal.
        face.fill(QColor::fromHsv(shade += 50, 200, 200));
        ASSERT_TRUE(face.save(qs(dir / "cube/") + name + ".jpg", "JPEG"));
        faces.append(qs(dir / "cube/") + name + ".jpg");
    }
    const SceneImportResult r = AddSceneFromStrList(ctx, group, faces);
    ASSERT_TRUE(host.messages.isEmpty()) << ss(host.messages.join("\n"));
    ASSERT_EQ(r.scenes.size(), 1);
    const std::string folder = "scene/" + ss(group) + "/" + ss(r.scenes[0].name) + "/";
    // The first letter of each name picks the target, front.jpg becoming cube_f.jpg. Comparing
    // whole files shows that the faces are copied and not encoded again, which would cost quality.
    for (const char* name : {"front", "back", "left", "right", "up", "down"})
        EXPECT_EQ(bytes(folder + "cube/cube_" + name[0] + ".jpg"), read_file(dir / "cube/" + name + ".jpg")) << name;
    EXPECT_TRUE(file_exists(dir / "cube/sphere.jpg"));  // stays beside the faces
    // The 2:1 shape shows that this picture comes from a whole panorama: a 300 x 300 face scaled
    // to the same width would be 160 x 160.
    EXPECT_EQ(pictureSize(path(folder + "ide_SmallPano.bmp")), QSize(160, 80));
    EXPECT_EQ(pictureSize(path(folder + "ide_ThumbImage.bmp")), QSize(107, 80));
    EXPECT_TRUE(file_exists(path(folder + "scene.xml")));
    // For a cube set the status shows the full path of a face, here right.jpg, while a sphere
    // panorama is shown by its file name alone.
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("正在处理>>>") + faces[3]));
    EXPECT_EQ(attr(groupScenes(group), "//sceneitem", "name"), ss(r.scenes[0].name));
}

// Photos dropped as an object become the frames of one item, while a giga image is an item of its
// own. Both go through the tiler and end in their own index file.
TEST_F(ImportTest, ObjectsAndGigaImagesAreTiled)
{
    makeJpeg(dir / "in/f1.jpg", 400, 300);
    makeJpeg(dir / "in/f2.jpg", 400, 300);
    makeJpeg(dir / "in/f3.jpg", 400, 300);
    // in/notes.txt is not created at all: it must be dropped for its extension, before anything
    // tries to open it. That leaves three photos, hence frames="3" and a tile folder for f3.
    const ContentImportResult object =
        importObject(ctx, files(dir, {"in/f1.jpg", "in/f2.jpg", "in/notes.txt", "in/f3.jpg"}));
    ASSERT_TRUE(host.messages.isEmpty()) << ss(host.messages.join("\n"));
    ASSERT_EQ(object.items.size(), 1);
    const std::string o = "object/" + ss(object.items[0].name) + "/";
    EXPECT_TRUE(file_exists(path(o + "tiles/f3/l1_1_1.jpg")));
    EXPECT_EQ(pictureSize(path(o + "ide_SmallPano.bmp")), QSize(160, 120));
    std::string xml = bytes(o + "scene.xml");
    EXPECT_EQ(xml.substr(0, 2), "\xFF\xFE");
    EXPECT_NE(asUtf8(xml).find("scenename=\"" + ss(object.items[0].name) + "\""), std::string::npos);
    EXPECT_NE(asUtf8(xml).find("frames=\"3\""), std::string::npos);
    EXPECT_EQ(attr("object/Objects.xml", "//objectitem", "name"), ss(object.items[0].name));
    EXPECT_EQ(attr("object/Objects.xml", "//objectitem", "order"), "1");
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("正在处理>>>f3.jpg")));
    EXPECT_TRUE(host.statuses.contains("已生成 [Object\\" + object.items[0].name + "\\scene.xml]"));
    // The scratch configuration names the item's folder without a trailing separator.
    EXPECT_NE(read_file(ss(appDir) + "Command/tmp.config").find("xmlpath=" + ss(project) + o + "scene.xml"),
              std::string::npos);

    makeJpeg(dir / "in/big.jpg", 1200, 800);
    const ContentImportResult giga = importGigaImages(ctx, files(dir, {"in/big.jpg"}));
    ASSERT_TRUE(host.messages.isEmpty()) << ss(host.messages.join("\n"));
    ASSERT_EQ(giga.items.size(), 1);
    const std::string g = "gigaimage/" + ss(giga.items[0].name) + "/";
    EXPECT_TRUE(file_exists(path(g + "preview.jpg")));
    EXPECT_NE(asUtf8(bytes(g + "scene.xml")).find("<image"), std::string::npos);
    EXPECT_EQ(attr("gigaimage/GigaImages.xml", "//gigaitem", "name"), ss(giga.items[0].name));
    // Both kinds of import report through the same callback, in the order in which they ran.
    EXPECT_EQ(recorded, QStringList({object.items[0].name, giga.items[0].name}));
}

TEST_F(ImportTest, TheTilerFindsItsTemplatesFromAConfigurationElsewhere)
{
    // An application folder that cannot be written gets tmp.config in a temporary folder.
    QString text;
    QFile tpl(appDir + "Command/tpl_GigaImage.config");
    ASSERT_TRUE(tpl.open(QIODevice::ReadOnly));
    // Fills the output folder into the template by hand, so the tiler can be run here without an
    // import around it.
    text = QString::fromUtf8(tpl.readAll()).replace("#PATH#", qs(dir / "out"));
    // The template names its files relative to Command/. Once the configuration lies elsewhere
    // those paths must be absolute, or the tiler would not find its XML template.
    const QString relocated = relocatedConfigText(text, appDir + "Command/");
    EXPECT_NE(relocated.indexOf("xmltemplate=" + appDir + "Command/xml/tpl_gigaimage.xml"), -1);
    write_file(dir / "elsewhere/tmp.config", ss(relocated));
    makeJpeg(dir / "in/big.jpg", 800, 600);
    // The run returns "OK" on success. The scene.xml checked next proves that the template was
    // really found and used.
    EXPECT_EQ(runner->run("Command/tilemill", {qs(dir / "elsewhere/tmp.config"), qs(dir / "in/big.jpg")}), "OK");
    EXPECT_TRUE(file_exists(dir / "out/scene.xml")) << ss(host.output.join("\n"));
}

// Cutting a scene a second time must replace what the first run wrote into scene.xml, not add to
// it.
TEST_F(ImportTest, MultiresolutionTwiceLeavesOnePreviewAndTheNewImage)
{
    makeJpeg(dir / "in/a.jpg", 2000, 1000);
    const SceneImportResult r = AddSceneFromStrList(ctx, group, files(dir, {"in/a.jpg"}));
    ASSERT_EQ(r.scenes.size(), 1);
    const QString scene = r.scenes[0].name;
    const std::string doc = "scene/" + ss(group) + "/" + ss(scene) + "/scene.xml";
    for (int run = 0; run < 2; ++run) {
        // The second run has to be forced, because with unchanged inputs it would be skipped and
        // the test would prove nothing about replacing.
        const MultiresResult m = makeMultiresolution(ctx, group, {scene}, run == 1);  // forced: nothing changed
        ASSERT_TRUE(host.messages.isEmpty()) << ss(host.messages.join("\n"));
        EXPECT_EQ(m.done, QStringList{scene});
        // Reads the document from disk again after each run, so the checks see what was saved,
        // including that it is still UTF-16.
        XmlDocument d = this->doc(doc);
        EXPECT_EQ(d.dom().select_nodes("//preview").size(), 1u);
        ASSERT_EQ(d.dom().select_nodes("//image").size(), 1u);
        EXPECT_STREQ(d.dom().select_node("//image").node().attribute("multires").value(), "true");
        EXPECT_TRUE(d.dom().select_node("//image/level/cube").node());
        EXPECT_EQ(d.encoding(), XmlEncoding::Utf16LE);
    }
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("正在处理>>>") + scene));
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("正在处理scene.xml")));
    EXPECT_TRUE(host.output.last().contains("tpl_multires.config"));  // the command line, after the run
}

// Goes through the reasons to cut a scene again, one after the other. The steps build on each
// other: each starts from the state that the run before it left on disk.
TEST_F(ImportTest, MultiresolutionOnlyWhereSomethingChanged)
{
    makeJpeg(dir / "in/a.jpg", 800, 400);
    makeJpeg(dir / "in/b.jpg", 900, 450);
    const SceneImportResult r = AddSceneFromStrList(ctx, group, files(dir, {"in/a.jpg", "in/b.jpg"}));
    ASSERT_EQ(r.scenes.size(), 2);
    const QString a = r.scenes[0].name, b = r.scenes[1].name;
    const QStringList both = {a, b};
    const std::string folderB = "scene/" + ss(group) + "/" + ss(b) + "/";
    auto run = [&](bool force = false) {
        // The host keeps collecting, so without this the checks for a status text could be met by
        // an earlier run.
        host.statuses.clear();
        const MultiresResult m = makeMultiresolution(ctx, group, both, force);
        EXPECT_TRUE(host.messages.isEmpty()) << ss(host.messages.join("\n"));
        EXPECT_FALSE(m.failed);
        return m;
    };
    EXPECT_EQ(run().done, both);
    // The record of the inputs, written by the first run. The later runs need it to tell an
    // unchanged scene from a changed one.
    ASSERT_TRUE(file_exists(path(folderB + "multires.inputs")));

    MultiresResult m = run();
    EXPECT_TRUE(m.done.isEmpty());
    EXPECT_EQ(m.unchanged, both);
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("未变化，跳过") + b));
    EXPECT_FALSE(host.statuses.contains(QStringLiteral("正在处理>>>") + a));

    // Touched without a change: still skipped, by content.
    const std::string faceB = path(folderB + "cube/cube_u.jpg");
    // Moves the time stamp by five seconds, far enough to show on file systems with coarse time
    // stamps, while the bytes stay the same.
    fs::last_write_time(faceB, fs::last_write_time(faceB) + std::chrono::seconds(5));
    EXPECT_EQ(run().unchanged, both);

    // A face changed: that scene only.
    QImage face(qs(faceB));
    // One pixel is enough, as saving the picture again gives the file other bytes. Scene a must
    // stay skipped although both were asked for.
    face.setPixel(0, 0, qRgb(255, 0, 0));
    ASSERT_TRUE(face.save(qs(faceB), "JPEG"));
    m = run();
    EXPECT_EQ(m.done, QStringList{b});
    EXPECT_EQ(m.unchanged, QStringList{a});

    // Tiles deleted: cut again.
    fs::remove_all(path(folderB + "tiles"));
    EXPECT_EQ(run().done, QStringList{b});

    EXPECT_EQ(run(true).done, both);
}

// A drop stops at the first item that fails: what was finished before it stays, the failed item is
// removed from disk and index, and the files after it are not tried.
TEST_F(ImportTest, AFailedItemLeavesNoTraceAndStopsTheDrop)
{
    makeJpeg(dir / "in/good.jpg", 2000, 1000);
    // The name passes the check of the extension, so the failure comes from cubeshift itself and
    // its exit code must reach the message.
    write_file(dir / "in/text.jpg", "this is no picture");
    makeJpeg(dir / "in/later.jpg", 2000, 1000);
    SceneImportResult r = AddSceneFromStrList(ctx, group, files(dir, {"in/good.jpg", "in/text.jpg", "in/later.jpg"}));
    EXPECT_TRUE(r.failed);
    ASSERT_EQ(r.scenes.size(), 1);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(
        host.messages[0].startsWith("无法导入 " + qs(dir / "in/text.jpg") + "：cubeshift 运行失败（退出码 1）。"))
        << ss(host.messages[0]);
    // The text says that one remaining file was not imported. That is later.jpg, a good panorama
    // that must not have been started.
    EXPECT_TRUE(host.messages[0].endsWith("其余 1 个文件未导入。"));
    EXPECT_EQ(itemFolders(path("scene/" + ss(group))), QStringList{r.scenes[0].name});
    EXPECT_EQ(doc(groupScenes(group)).dom().select_nodes("//sceneitem").size(), 1u);
    // The failure path has to leave the busy state and hide the tool output just as a successful
    // run does.
    EXPECT_EQ(host.busy, 0);
    EXPECT_FALSE(host.outputShown);

    // A file that is gone by its turn.
    host.messages.clear();
    r = AddSceneFromStrList(ctx, group, files(dir, {"in/vanished.jpg"}));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_NE(host.messages[0].indexOf("vanished.jpg"), -1);
    // Still the one folder of good.jpg from the first drop: the failed attempt added none.
    EXPECT_EQ(itemFolders(path("scene/" + ss(group))).size(), 1);

    // A missing tool: the runner's own message, nothing else.
    host.messages.clear();
    // Deletes the tool from the test's own application folder, so other tests keep theirs.
    QFile::remove(appDir + "Command/cubeshift");
    r = AddSceneFromStrList(ctx, group, files(dir, {"in/later.jpg"}));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].endsWith("\" doesn't exist.")) << ss(host.messages[0]);
    EXPECT_EQ(itemFolders(path("scene/" + ss(group))).size(), 1);
}

TEST_F(ImportTest, ASpherePanoramasThumbnailsLookAsIfMadeFromItsFaces)
{
    // They are made from the panorama while cubeshift runs. The same pictures made afterwards
    // from the faces the tool wrote may differ by resampling only: a face turned, mirrored or
    // shifted on the sphere (the partial panorama sits centred, black above and below) would not.
    // The panoramas' red and green run with longitude and latitude; their blue checkers alias at
    // thumbnail size whichever way they are made, so only red and green are compared.
    makeJpeg(dir / "in/full.jpg", 2000, 1000);
    // 700 of the 1000 rows a full sphere would have, so 150 rows above and 150 below must come out
    // black.
    makeJpeg(dir / "in/partial.jpg", 2000, 700);
    const SceneImportResult r = AddSceneFromStrList(ctx, group, files(dir, {"in/full.jpg", "in/partial.jpg"}));
    ASSERT_TRUE(host.messages.isEmpty()) << ss(host.messages.join("\n"));
    ASSERT_EQ(r.scenes.size(), 2);

    // Mean difference per channel on the scale of 0 to 255. If red is off by 4 everywhere and
    // green agrees, the result is 2. Both pictures must have the same size, which the loop below
    // asserts first.
    const auto meanDifference = [](const QImage& a, const QImage& b) {
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q));
            }
        return sum / (2.0 * a.width() * a.height());
    };
    for (const NewItem& scene : r.scenes) {
        const QString folder = qs(path("scene/" + ss(group) + "/" + ss(scene.name) + "/"));
        // The faces are copied to a folder of their own, because making the thumbnails beside the
        // originals would overwrite the pictures under test.
        const QString fromFaces = qs(dir / ("faces/" + ss(scene.name) + "/"));
        QDir().mkpath(fromFaces + "cube");
        // The front face gives the scene thumbnails, up and down give the face thumbnails; the
        // other three are not needed.
        for (const char* face : {"f", "u", "d"})
            ASSERT_TRUE(QFile::copy(folder + "cube/cube_" + face + ".jpg", fromFaces + "cube/cube_" + face + ".jpg"));
        QString error;
        ASSERT_TRUE(makeFaceThumbnails(fromFaces, FaceThumbnails::Both, &error)) << ss(error);
        ASSERT_TRUE(makeSceneThumbnails(fromFaces, QLatin1Char('f'), &error)) << ss(error);
        for (const char* file : {"ide_cube_u.bmp", "ide_cube_d.bmp", "ThumbImage.jpg", "ide_ThumbImage.bmp"}) {
            const QImage made(folder + file), expected(fromFaces + file);
            ASSERT_FALSE(made.isNull()) << file;
            ASSERT_EQ(made.size(), expected.size()) << file;
            EXPECT_LT(meanDifference(made, expected), 5) << ss(scene.name) << " " << file;
            // Guards the comparison itself: a quarter turn must differ by more than 20, or the
            // limit of 5 above would say nothing about orientation. Only square pictures keep
            // their size when turned, so the others are left out.
            if (made.width() == made.height()) {  // the pattern shows a turn
                EXPECT_GT(meanDifference(made.transformed(QTransform().rotate(90)), expected), 20) << file;
            }
        }
    }
}

// Lets an import fail once before the tiler runs and once inside it. Both times the index must
// stay the same byte for byte and no item folder may remain.
TEST_F(ImportTest, ContentFailuresKeepTheIndexAsItWas)
{
    makeJpeg(dir / "in/f1.jpg", 400, 300);
    const std::string objects = bytes("object/Objects.xml");
    // An old tmp.config that cannot be removed.
    write_file(ss(appDir) + "Command/tmp.config/keep", "x");
    ContentImportResult r = importObject(ctx, files(dir, {"in/f1.jpg"}));
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("删除 Command\\tmp.config  出错!")});
    EXPECT_TRUE(itemFolders(path("object")).isEmpty());
    EXPECT_EQ(bytes("object/Objects.xml"), objects);

    // A photo the tiler cannot read.
    QDir(appDir + "Command/tmp.config").removeRecursively();
    host.messages.clear();
    const std::string gigas = bytes("gigaimage/GigaImages.xml");
    // Starts like a JPEG and then breaks off, so it is the decoding that fails and not the check
    // of the name.
    write_file(dir / "in/bad.jpg", "\xFF\xD8\xFF\xE0 cut short");
    makeJpeg(dir / "in/after.jpg", 400, 300);
    r = importGigaImages(ctx, files(dir, {"in/bad.jpg", "in/after.jpg"}));
    EXPECT_TRUE(r.items.isEmpty());
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].startsWith("无法导入 bad.jpg：tilemill")) << ss(host.messages[0]);
    EXPECT_TRUE(host.messages[0].endsWith("其余 1 个文件未导入。"));
    EXPECT_TRUE(itemFolders(path("gigaimage")).isEmpty());
    EXPECT_EQ(bytes("gigaimage/GigaImages.xml"), gigas);
}

// Each category takes its own file types and has its own folder. Files of other types are passed
// over without a message.
TEST_F(ImportTest, ResourcesGoIntoTheirCategoryFolders)
{
    makeJpeg(dir / "in/a.jpg", 64, 48);
    write_file(dir / "in/b.png", "png");
    write_file(dir / "in/c.txt", "text");
    write_file(dir / "in/s.WAV", "wave");
    makeJpeg(dir / "in/Plan.JPG", 400, 300);

    ResourceImportResult r =
        importResources(ctx, ResourceCategory::Picture, files(dir, {"in/a.jpg", "in/b.png", "in/c.txt"}));
    EXPECT_EQ(r.copied, QStringList({"files/a.jpg", "files/b.png"}));
    EXPECT_EQ(r.added, r.copied);
    EXPECT_EQ(bytes("files/b.png"), "png");
    // Importing a file again copies it once more, but it must not be listed as new: copied tells
    // what was written, added what the list gained.
    r = importResources(ctx, ResourceCategory::Picture, files(dir, {"in/b.png"}));
    EXPECT_EQ(r.copied, QStringList{"files/b.png"});
    EXPECT_TRUE(r.added.isEmpty());  // already listed

    // The JPEG is refused here although the picture category took it above, so the types are
    // checked per category.
    r = importResources(ctx, ResourceCategory::HotSpot, files(dir, {"in/a.jpg", "in/b.png"}));
    EXPECT_EQ(r.copied, QStringList{"files/hotspot/b.png"});
    r = importResources(ctx, ResourceCategory::Sound, files(dir, {"in/s.WAV", "in/b.png"}));
    EXPECT_EQ(r.copied, QStringList{"files/sound/s.WAV"});

    r = importResources(ctx, ResourceCategory::PicMap, files(dir, {"in/Plan.JPG"}));
    EXPECT_EQ(r.added, QStringList{"files/picmap/Plan.JPG"});
    // 400 x 300 has the same proportions as 140 x 105, so this does not show what happens to maps
    // of another shape.
    EXPECT_EQ(pictureSize(path("files/picmap/thumb/Plan.JPG")), QSize(140, 105));
    EXPECT_EQ(attr("include/picmap.xml", "//picmap", "pic"), "%FIRSTXML%/files/picmap/plan.jpg");

    r = importSkinImages(ctx, files(dir, {"in/a.jpg", "in/c.txt"}));
    EXPECT_EQ(r.copied, QStringList{"skin/a.jpg"});
    EXPECT_TRUE(host.messages.isEmpty()) << ss(host.messages.join("\n"));
    EXPECT_EQ(host.busy, 0);
}

// Checks the steps shown in the gauge as well as the copied bytes, for a file above and a file
// below 100 bytes.
TEST(FileCopy, ProgressInHundredthsAndWholeFiles)
{
    TempDir dir;
    RecordingHost host;
    QString error;
    write_file(dir / "big.bin", std::string(1000, 'x'));
    ASSERT_TRUE(copyFileWithProgress(qs(dir / "big.bin"), qs(dir / "copy.bin"), &host, &error)) << ss(error);
    EXPECT_EQ(read_file(dir / "copy.bin"), std::string(1000, 'x'));
    // The entries start at 1 and the list counts from 0, so entry 49 holds 50.
    EXPECT_EQ(host.gauge.size(), 101);  // 1..100, then back to 0
    EXPECT_EQ(host.gauge[49], 50);
    EXPECT_EQ(host.gauge.back(), 0);

    write_file(dir / "small.bin", "tiny");  // fewer than 100 bytes: one byte per step
    // Longer than the four bytes that replace it: a copy that did not truncate the target would
    // leave the old tail behind.
    write_file(dir / "copy.bin", "old content to replace");
    ASSERT_TRUE(copyFileWithProgress(qs(dir / "small.bin"), qs(dir / "copy.bin"), &host, &error));
    EXPECT_EQ(read_file(dir / "copy.bin"), "tiny");

    EXPECT_FALSE(copyFileWithProgress(qs(dir / "gone.bin"), qs(dir / "copy2.bin"), &host, &error));
    EXPECT_NE(error.indexOf("gone.bin"), -1);
    // A missing source must not leave an empty target that looks like a finished copy.
    EXPECT_FALSE(file_exists(dir / "copy2.bin"));
    // The target's folder is not created on the way: the copy fails, and making the folder is up
    // to the caller.
    EXPECT_FALSE(copyFileWithProgress(qs(dir / "small.bin"), qs(dir / "no/such/folder/x.bin"), &host, &error));
}
