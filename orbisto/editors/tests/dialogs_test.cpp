// The logic behind the crop, cube patch and scene selection dialogs.
#include "orbisto/core/project/contentops.h"
#include "orbisto/core/project/createproject.h"
#include "orbisto/core/tests/fixture.h"
#include "orbisto/core/xml/atomicfile.h"
#include "orbisto/editors/dialogs/croptext.h"
#include "orbisto/editors/dialogs/cubepatch.h"
#include "orbisto/editors/dialogs/sceneselect.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <filesystem>

// The text holds the smaller x and y, then the distances, so the corner where the drag began does
// not matter: from 30,40 to 10,20 gives 10|20|20|20. The largest distance, 4294967295, no longer
// fits a 32-bit int and has to be computed in a wider type.
TEST(CropText, CornersInEveryDragDirectionGiveOneText)
{
    const struct {
        CropCorners drag;
        const char* text;
    } cases[] = {
        {{30, 40, 10, 20}, "10|20|20|20"},
        {{10, 20, 30, 40}, "10|20|20|20"},
        {{10, 40, 30, 20}, "10|20|20|20"},
        {{30, 20, 10, 40}, "10|20|20|20"},
        {{12, 7, 12, 7}, "12|7|0|0"},
        {{-5, 3, 5, -3}, "-5|-3|10|6"},
        // the number fields take any int: the width is still exact
        {{-2147483647 - 1, 0, 2147483647, 0}, "-2147483648|0|4294967295|0"},
    };
    for (const auto& c : cases) EXPECT_EQ(cropText(c.drag), QString::fromLatin1(c.text));
    // The far corner of the whole picture equals its size, so corners lie on pixel edges and width
    // is a plain difference without an added one.
    EXPECT_EQ(wholePicture(QSize(300, 200)), (CropCorners{0, 0, 300, 200}));
}

TEST(CropText, ParsesToCornersAndBack)
{
    CropCorners c;
    QString error;
    ASSERT_TRUE(parseCropText(QStringLiteral("5|6|100|50"), &c, &error)) << ss(error);
    // The text holds a size but the result a second corner: 5 + 100 = 105 and 6 + 50 = 56.
    EXPECT_EQ(c, (CropCorners{5, 6, 105, 56}));
    EXPECT_EQ(cropText(c), QStringLiteral("5|6|100|50"));
    ASSERT_TRUE(parseCropText(QStringLiteral(" 1| 2 |3|4 "), &c, &error));
    EXPECT_EQ(c, (CropCorners{1, 2, 4, 6}));

    // Four whole numbers are required. The last entry is well formed, but 2147483647 + 1 would
    // overflow the corner's int, so it is refused as well.
    for (const char* bad : {"", "1|2|3", "1|2|3|4|5", "a|2|3|4", "1.5|2|3|4", "1||3|4", "2147483647|0|1|0"}) {
        error.clear();
        // Marker values show that a refused text leaves the caller's corners unchanged.
        c = CropCorners{9, 9, 9, 9};
        EXPECT_FALSE(parseCropText(QString::fromLatin1(bad), &c, &error)) << bad;
        EXPECT_TRUE(error.contains(QStringLiteral("x|y|width|height"))) << ss(error);
        EXPECT_EQ(c, (CropCorners{9, 9, 9, 9})) << bad;
    }
}

namespace {

QImage filled(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

void save(const QImage& image, const std::string& path, const char* format = "JPEG")
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // ASSERT in a helper ends just the helper: the calling test is marked as failed but runs on.
    ASSERT_TRUE(image.save(qs(path), format, 95)) << path;
}

QColor centre(const std::string& path)
{
    // An unreadable picture gives an invalid colour, whose channels read as zero. It therefore
    // does not come near the strong colours the tests look for.
    const QImage image(qs(path));
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// JPEG does not keep colours exactly, so each channel may be off by up to 11.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
           std::abs(a.blue() - b.blue()) < 12;
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // The file system promises no order, so the names are sorted before they are compared with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// A scene folder whose six faces are 64 x 64; the top is red and the bottom green.
class CubePatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* f : {"f", "b", "l", "r"})
            save(filled(64, 64, Qt::gray), cube(std::string("cube_") + f + ".jpg"));
        save(filled(64, 64, Qt::red), cube("cube_u.jpg"));
        save(filled(64, 64, Qt::green), cube("cube_d.jpg"));
        // The exact bytes are kept, because an undo must bring back the original file and not a
        // newly encoded picture of the same look.
        up = read_file(cube("cube_u.jpg"));
        down = read_file(cube("cube_d.jpg"));
    }
    std::string scene() const { return dir / "S1/"; }
    std::string cube(const std::string& name) const { return scene() + "cube/" + name; }
    std::string source(const std::string& name) const { return dir / name; }

    TempDir dir;
    std::string up, down;
    QString error;
    // Starts as true so that a test expecting false shows that the import wrote it.
    bool resized = true;
};

}  // namespace

// Follows an import through its backup and thumbnail to the undo. The backup is made once per
// patch, so undo goes back to the state before the first import and not just by one step.
TEST_F(CubePatchTest, ImportReplacesTheFaceAndItsThumbnailUntilUndone)
{
    save(filled(64, 64, Qt::blue), source("sky.jpg"));
    CubePatch patch(qs(scene()), udtUp);
    EXPECT_EQ(patch.faceFile(), qs(cube("cube_u.jpg")));
    ASSERT_TRUE(patch.importFace(qs(source("sky.jpg")), &resized, &error)) << ss(error);
    EXPECT_FALSE(resized);
    // The retouched JPEG is taken byte for byte, the old face kept beside it.
    EXPECT_EQ(read_file(cube("cube_u.jpg")), read_file(source("sky.jpg")));
    EXPECT_EQ(read_file(cube("cube_u.jpg.bak")), up);
    // The thumbnail is a square of 80 pixels whatever the size of the face.
    EXPECT_EQ(QImageReader(qs(scene() + "ide_cube_u.bmp")).size(), QSize(80, 80));
    EXPECT_TRUE(near(centre(scene() + "ide_cube_u.bmp"), Qt::blue));
    EXPECT_FALSE(std::filesystem::exists(scene() + "ide_cube_d.bmp"));  // only the patched face's
    EXPECT_EQ(read_file(cube("cube_d.jpg")), down);

    // A second import still undoes to the face from before the first.
    save(filled(64, 64, Qt::yellow), source("sky2.jpg"));
    ASSERT_TRUE(patch.importFace(qs(source("sky2.jpg")), &resized, &error)) << ss(error);
    EXPECT_EQ(read_file(cube("cube_u.jpg.bak")), up);
    ASSERT_TRUE(patch.undo(&error)) << ss(error);
    EXPECT_EQ(read_file(cube("cube_u.jpg")), up);
    EXPECT_TRUE(near(centre(scene() + "ide_cube_u.bmp"), Qt::red));
    // The full listing also proves that undo removed the .bak file and left no temporary file
    // behind.
    EXPECT_EQ(filesIn(scene() + "cube"), (std::vector<std::string>{"cube_b.jpg", "cube_d.jpg", "cube_f.jpg",
                                                                   "cube_l.jpg", "cube_r.jpg", "cube_u.jpg"}));
}

// Confirming ends the patch: the new face stays and the backup goes. An undo after that succeeds
// without doing anything, so a caller may call it without asking first.
TEST_F(CubePatchTest, ConfirmKeepsTheImportAndDropsTheBackup)
{
    save(filled(64, 64, Qt::blue), source("ground.jpg"));
    CubePatch patch(qs(scene()), udtDown);
    ASSERT_TRUE(patch.importFace(qs(source("ground.jpg")), &resized, &error)) << ss(error);
    EXPECT_TRUE(patch.imported());
    ASSERT_TRUE(patch.confirm(&error)) << ss(error);
    EXPECT_FALSE(patch.imported());
    EXPECT_EQ(read_file(cube("cube_d.jpg")), read_file(source("ground.jpg")));
    EXPECT_FALSE(std::filesystem::exists(cube("cube_d.jpg.bak")));
    EXPECT_TRUE(near(centre(scene() + "ide_cube_d.bmp"), Qt::blue));
    ASSERT_TRUE(patch.undo(&error));  // nothing left to undo once confirmed
    EXPECT_EQ(read_file(cube("cube_d.jpg")), read_file(source("ground.jpg")));
}

// A picture of 128 x 128 has the proportions of the 64 x 64 face and is scaled down. The PNG
// already fits, but the face file must be a JPEG, so it is encoded anew and resized stays false.
TEST_F(CubePatchTest, ScalesAPictureOfTheFaceProportionsAndReencodesOtherFormats)
{
    save(filled(128, 128, Qt::blue), source("big.jpg"));
    save(filled(64, 64, Qt::blue), source("same.png"), "PNG");
    CubePatch patch(qs(scene()), udtUp);
    ASSERT_TRUE(patch.importFace(qs(source("big.jpg")), &resized, &error)) << ss(error);
    EXPECT_TRUE(resized);
    QImageReader face(qs(cube("cube_u.jpg")));
    EXPECT_EQ(face.format(), "jpeg");
    EXPECT_EQ(face.size(), QSize(64, 64));

    ASSERT_TRUE(patch.importFace(qs(source("same.png")), &resized, &error)) << ss(error);
    EXPECT_FALSE(resized);
    QImageReader again(qs(cube("cube_u.jpg")));
    EXPECT_EQ(again.format(), "jpeg");
    EXPECT_TRUE(near(centre(cube("cube_u.jpg")), Qt::blue));
}

// At four bytes a pixel, 1024 x 1024 takes 4 MB, well over the lowered cap of 1 MB. The half-size
// JPEG also has to be scaled up to that size.
TEST_F(CubePatchTest, FacesLargerThanQtsDecodeCapStillImport)
{
    // The cap lowered to 1 MB stands in for a face of a large panorama against the 256 MB default.
    const int cap = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    save(filled(1024, 1024, Qt::red), cube("cube_u.jpg"));
    save(filled(1024, 1024, Qt::blue), source("sky.png"), "PNG");
    save(filled(512, 512, Qt::blue), source("half.jpg"));
    CubePatch patch(qs(scene()), udtUp);
    // EXPECT and not ASSERT, because the limit is global to the process and the line that restores
    // it must be reached.
    EXPECT_TRUE(patch.importFace(qs(source("sky.png")), &resized, &error)) << ss(error);
    EXPECT_TRUE(patch.importFace(qs(source("half.jpg")), &resized, &error)) << ss(error);
    EXPECT_TRUE(resized);
    EXPECT_EQ(QImageReader::allocationLimit(), 1);  // what the rest of the program set stays
    QImageReader::setAllocationLimit(cap);
    EXPECT_EQ(QImageReader(qs(cube("cube_u.jpg"))).size(), QSize(1024, 1024));
}

// Tries wrong proportions, no picture at all, a truncated JPEG, a missing file and a failing write
// on one patch object. After all of them the face, the folder listing and the missing thumbnail
// must be as at the start.
TEST_F(CubePatchTest, RefusedImportsLeaveTheSceneAsItWas)
{
    save(filled(64, 32, Qt::blue), source("wide.jpg"));
    write_file(source("broken.jpg"), "this is no picture");
    // Noise keeps most of the file in the scan, so the cut leaves the header whole.
    QImage noise(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) noise.setPixel(x, y, qRgb((x * 37 + y * 91) % 256, (x * y) % 256, (x ^ y) * 4));
    save(noise, source("noise.jpg"));
    const std::string sky = read_file(source("noise.jpg"));
    // Three quarters of the file keep a readable header with the right size, so checking the size
    // alone would accept it. The picture has to be decoded before the face is replaced.
    write_file(source("cut.jpg"), sky.substr(0, sky.size() * 3 / 4));
    save(filled(64, 64, Qt::blue), source("fine.jpg"));
    const auto before = filesIn(scene() + "cube");

    const struct {
        const char* file;
        const char* message;
    } cases[] = {{"wide.jpg", "64 × 32，与该面的 64 × 64 比例不同"},
                 {"broken.jpg", "无法读取图片"},
                 {"cut.jpg", "无法读取图片"},
                 {"missing.jpg", "无法读取图片"}};
    CubePatch patch(qs(scene()), udtUp);
    for (const auto& c : cases) {
        error.clear();
        EXPECT_FALSE(patch.importFace(qs(source(c.file)), &resized, &error)) << c.file;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.file << ": " << ss(error);
        EXPECT_FALSE(resized);
    }
    // A write that fails before its rename leaves no trace either.
    setAtomicWriteInterruption([](const QString&) { return false; });
    EXPECT_FALSE(patch.importFace(qs(source("fine.jpg")), &resized, &error));
    setAtomicWriteInterruption(nullptr);

    EXPECT_FALSE(patch.imported());
    EXPECT_EQ(read_file(cube("cube_u.jpg")), up);
    EXPECT_EQ(filesIn(scene() + "cube"), before);
    EXPECT_FALSE(std::filesystem::exists(scene() + "ide_cube_u.bmp"));
}

// With no face to go back to, undo means removing the imported one and its thumbnail. The stale
// .bak must be discarded on import, or undo would restore content that this patch did not save.
TEST_F(CubePatchTest, ASceneWithoutTheFaceGetsOneThatUndoRemovesAgain)
{
    std::filesystem::remove(cube("cube_u.jpg"));
    write_file(cube("cube_u.jpg.bak"), "left by a patch that never ended");
    save(filled(32, 32, Qt::blue), source("sky.jpg"));
    CubePatch patch(qs(scene()), udtUp);
    EXPECT_FALSE(patch.hasFace());
    EXPECT_EQ(patch.faceSize(), QSize(64, 64));  // from the other faces
    ASSERT_TRUE(patch.importFace(qs(source("sky.jpg")), &resized, &error)) << ss(error);
    EXPECT_TRUE(resized);
    EXPECT_EQ(QImageReader(qs(cube("cube_u.jpg"))).size(), QSize(64, 64));
    EXPECT_FALSE(std::filesystem::exists(cube("cube_u.jpg.bak")));
    ASSERT_TRUE(patch.undo(&error)) << ss(error);
    EXPECT_FALSE(std::filesystem::exists(cube("cube_u.jpg")));
    EXPECT_FALSE(std::filesystem::exists(scene() + "ide_cube_u.bmp"));
}

// The face is copied byte for byte, so the chosen name gets the suffix that fits its content and
// the caller learns the real name through written.
TEST_F(CubePatchTest, ExportWritesTheFaceUnderAJpgName)
{
    CubePatch patch(qs(scene()), udtDown);
    QString written;
    ASSERT_TRUE(patch.exportFace(qs(source("ground.png")), &written, &error)) << ss(error);
    EXPECT_EQ(written, qs(source("ground.jpg")));
    EXPECT_EQ(read_file(source("ground.jpg")), down);
    EXPECT_FALSE(std::filesystem::exists(source("ground.png")));
    // A dot in a folder name does not count as a suffix. In the next case just the last suffix is
    // replaced, which also turns JPG into lower case.
    EXPECT_EQ(jpegFileName(QStringLiteral("/a.b/sky")), QStringLiteral("/a.b/sky.jpg"));
    EXPECT_EQ(jpegFileName(QStringLiteral("/x/sky.tar.JPG")), QStringLiteral("/x/sky.tar.jpg"));

    std::filesystem::remove(cube("cube_d.jpg"));
    EXPECT_FALSE(patch.exportFace(qs(source("none.jpg")), &written, &error));
    EXPECT_FALSE(std::filesystem::exists(source("none.jpg")));
}

namespace {

class SceneSelectTest : public ProjectTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since the project the second group is added to comes
        // from it.
        ProjectTest::SetUp();
        const CreateResult second = createGroup(appFolder(), project, QStringLiteral("客房"));
        ASSERT_EQ(second.status, CreateStatus::Created) << ss(second.error);
        // The group's folder name is assigned on creation and differs from its caption, so the
        // tests take it from the result.
        group2 = second.folder;
    }
    QString group2;
};

QStringList names(const QList<TSceneListData>& items)
{
    QStringList n;
    for (const TSceneListData& i : items) n.append(i.Name);
    return n;
}

}  // namespace

// The flag limits the tree to scenes. Node names are folder paths with a closing slash, and a
// group's name is built from its folder, not its caption.
TEST_F(SceneSelectTest, TreeHasOneOrThreeRootsWithTheGroupsUnderScenes)
{
    QList<TSceneGroupData> roots;
    QString error;
    ASSERT_TRUE(sceneSelectTree(project, true, &roots, &error)) << ss(error);
    ASSERT_EQ(roots.size(), 1);
    EXPECT_EQ(roots[0].Caption, QStringLiteral("场景"));
    EXPECT_EQ(roots[0].Name, QStringLiteral("Scene/"));
    ASSERT_EQ(roots[0].children.size(), 2);
    EXPECT_EQ(roots[0].children[1].Name, QStringLiteral("Scene/") + group2 + QStringLiteral("/"));
    EXPECT_EQ(roots[0].children[1].Caption, QStringLiteral("客房"));

    // The list still holds the root of the first call, so three entries show that it is replaced
    // and not extended.
    ASSERT_TRUE(sceneSelectTree(project, false, &roots, &error)) << ss(error);
    ASSERT_EQ(roots.size(), 3);
    EXPECT_EQ(roots[1].Caption, QStringLiteral("3D物件"));
    EXPECT_EQ(roots[1].Name, QStringLiteral("Object/"));
    EXPECT_EQ(roots[2].Caption, QStringLiteral("层分图像"));
    EXPECT_EQ(roots[2].Name, QStringLiteral("GigaImage/"));
    EXPECT_TRUE(roots[1].children.isEmpty());

    std::filesystem::remove(path("scene/TourGroups.xml"));
    EXPECT_FALSE(sceneSelectTree(project, true, &roots, &error));
}

// Scenes come in the order they were imported, S2 before S1, and not by name. Just S1 has a
// preview file, so the path of S2 stays empty instead of pointing at a file that does not exist.
TEST_F(SceneSelectTest, ItemsOfAGroupInDocumentOrderAndOfTheContentKinds)
{
    importScenes(group, {"S2", "S1"});
    write_file(path("scene/" + ss(group) + "/S1/ide_SmallPano.bmp"), "bmp");
    QString error;
    ASSERT_TRUE(recordImportedContent(project, cf3DObject, {{QStringLiteral("O1"), QString(), QString()}}, &error))
        << ss(error);
    QList<TSceneGroupData> roots;
    ASSERT_TRUE(sceneSelectTree(project, false, &roots, &error)) << ss(error);

    QList<TSceneListData> items;
    ASSERT_TRUE(sceneSelectItems(project, roots[0].children[0], &items, &error)) << ss(error);
    EXPECT_EQ(names(items), QStringList({QStringLiteral("S2"), QStringLiteral("S1")}));
    EXPECT_EQ(items[0].SmallImage, QString());
    EXPECT_EQ(items[1].SmallImage,
              project + QStringLiteral("scene/") + group + QStringLiteral("/S1/ide_SmallPano.bmp"));

    ASSERT_TRUE(sceneSelectItems(project, roots[1], &items, &error)) << ss(error);
    EXPECT_EQ(names(items), QStringList({QStringLiteral("O1")}));
    ASSERT_TRUE(sceneSelectItems(project, roots[0], &items, &error));
    EXPECT_TRUE(items.isEmpty());  // the root itself lists nothing

    std::filesystem::remove(path(groupScenes(group2)));
    // A leftover item shows that a failing call empties the list, so a dialog cannot go on showing
    // the scenes of the group selected before.
    items.append(TSceneListData{});
    EXPECT_FALSE(sceneSelectItems(project, roots[0].children[1], &items, &error));
    EXPECT_TRUE(items.isEmpty());
}
