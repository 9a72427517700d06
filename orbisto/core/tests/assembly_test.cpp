// The preview document pano.xml of scenes, 3D objects and giga images, and the cases in which no
// viewer document may be written at all.
#include "orbisto/core/assembly/previewdocument.h"
#include "orbisto/core/publish/itemexport.h"
#include "orbisto/core/tests/fixture.h"
#include "orbisto/core/xml/textfile.h"

#include <filesystem>

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
// Part of the expected text for all three item kinds. The first handler escapes its double quotes
// because the attribute itself is delimited by them.
const char kLoadState[] =
    "\t<ide loadstate=\"\" />\n"
    "\t<events onxmlcomplete=\"set(ide.loadstate,&quot;Loading&quot;);\" onloadcomplete=\"set(ide.loadstate,'OK');\" "
    "/>\n";
const char kIncludes[] =
    "\t<include url=\"include/PublicResource.xml\" />\n"
    "\t<include url=\"skin/SkinPano.xml\" />\n";

}  // namespace

// Adds writing of scene.xml and a preview call to ProjectTest. Both helpers work in the fixture's
// project, so the calls within a test share one pano.xml and each check reads what the latest
// successful preview left there.
class AssemblyTest : public ProjectTest {
protected:
    // Writes folder/scene.xml as the template makes it: UTF-16 LE with a byte-order mark.
    void writeItem(const std::string& folder, const std::string& body)
    {
        std::filesystem::create_directories(path(folder));
        QString error;
        // An ASSERT in a helper leaves only the helper, so the calling test goes on after a
        // failure here.
        ASSERT_TRUE(writeUtf16LeText(
            qs(path(folder + "/scene.xml")),
            qs("<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<spheon>\n" + body + "</spheon>\n"), &error))
            << ss(error);
    }
    std::string sceneFolder(const char* s) const { return "scene/" + ss(group) + "/" + s; }
    // Only scenes live in a group, so for the other kinds the group stays empty. The caller's
    // error is overwritten on success too, which keeps an earlier message from lingering.
    bool preview(TContentFlag kind, const char* name, const LookAt& look = {}, QString* error = nullptr)
    {
        QString e;
        const bool ok = writePreviewDocument(project, {kind, kind == cfScene ? group : QString(), qs(name)}, look, &e);
        if (error) *error = e;
        return ok;
    }
};

// The whole file is compared byte by byte, which fixes element order, indentation and attribute
// order together. The scene's this element is left out, and the multiresolution tiles give way to
// the cube_%s.jpg pattern with multires set to false.
TEST_F(AssemblyTest, ScenePreviewHasItsElementsInOrderAndLooksWhereAsked)
{
    // Document order differs from the preview's; the scene has tiles, the preview still shows faces.
    writeItem(sceneFolder("S1"),
              "\t<this scenename=\"S1\" title=\"大堂\" />\n"
              "\t<hotspot name=\"h1\" url=\"%FIRSTXML%/files/hotspot/arrow.png\" ath=\"10\" atv=\"5\" />\n"
              "\t<lensflare name=\"f1\" set=\"DEFAULT\" ath=\"40\" atv=\"-20\" />\n"
              "\t<view hlookat=\"0\" fov=\"90\" />\n"
              "\t<Plugin name=\"p1\" url=\"%FIRSTXML%/plugins/logo.png\" />\n"
              "\t<image type=\"CUBE\" multires=\"true\"><cube url=\"tiles/l1_%s_%v_%h.jpg\" /></image>\n"
              "\t<hotspot name=\"h2\" url=\"x.png\" />\n");
    QString error;
    // hlookat exists in the view and is replaced in place; vlookat does not, so it ends up behind
    // fov.
    ASSERT_TRUE(preview(cfScene, "S1", {QStringLiteral("33.5"), QStringLiteral("-12")}, &error)) << ss(error);
    EXPECT_EQ(bytes("pano.xml"),
              std::string(kDeclaration) +
                  "<spheon>\n"
                  "\t<view hlookat=\"33.5\" fov=\"90\" vlookat=\"-12\" />\n" +
                  kLoadState +
                  "\t<image type=\"CUBE\" multires=\"false\">\n"
                  "\t\t<cube url=\"scene/" +
                  ss(group) +
                  "/S1/cube/cube_%s.jpg\" />\n"
                  "\t</image>\n"
                  "\t<Plugin name=\"p1\" url=\"%FIRSTXML%/plugins/logo.png\" />\n"
                  "\t<hotspot name=\"h1\" url=\"%FIRSTXML%/files/hotspot/arrow.png\" ath=\"10\" atv=\"5\" />\n"
                  "\t<hotspot name=\"h2\" url=\"x.png\" />\n"
                  "\t<lensflare name=\"f1\" set=\"DEFAULT\" ath=\"40\" atv=\"-20\" />\n" +
                  kIncludes + "</spheon>\n");

    // Without a look-at the view is copied as it is.
    ASSERT_TRUE(preview(cfScene, "S1", {}, &error)) << ss(error);
    // Matching up to the next element shows that no vlookat was added.
    EXPECT_NE(bytes("pano.xml").find("\t<view hlookat=\"0\" fov=\"90\" />\n\t<ide"), std::string::npos);
}

// Tile URLs in scene.xml are relative to the item's folder, but pano.xml lies in the project
// folder, so the image URLs gain the folder path as a prefix. The object's hotspot keeps
// tiles/mark.png although it starts the same way.
TEST_F(AssemblyTest, ObjectAndGigaImagePreviewsReachTheirTilesFromTheProjectFolder)
{
    // An object folder spelled as older projects have it: the URL follows the disk.
    std::filesystem::rename(path("object"), path("Object"));
    writeItem("Object/S2",
              "\t<include url=\"%FIRSTXML%/include/object.xml\" />\n"
              "\t<image type=\"CUBE\" frames=\"3\"><cube url=\"tiles/f%0f/l1_%s.jpg\" /></image>\n"
              "\t<hotspot name=\"h\" url=\"tiles/mark.png\" />\n");
    QString error;
    ASSERT_TRUE(preview(cf3DObject, "S2", {}, &error)) << ss(error);
    // The object's include precedes the load-state elements and does not join the two fixed
    // includes at the end.
    EXPECT_EQ(bytes("pano.xml"), std::string(kDeclaration) +
                                     "<spheon>\n"
                                     "\t<image type=\"CUBE\" frames=\"3\">\n"
                                     "\t\t<cube url=\"Object/S2/tiles/f%0f/l1_%s.jpg\" />\n"
                                     "\t</image>\n"
                                     "\t<include url=\"%FIRSTXML%/include/object.xml\" />\n" +
                                     kLoadState + "\t<hotspot name=\"h\" url=\"tiles/mark.png\" />\n" + kIncludes +
                                     "</spheon>\n");

    // Only URLs written exactly as url="tiles/... and url="preview.jpg" move.
    writeItem("gigaimage/S3",
              "\t<view hlookat=\"0\" />\n"
              "\t<preview url=\"preview.jpg\" />\n"
              "\t<image type=\"FLAT\"><level><flat url=\"tiles/l1_%v_%h.jpg\" /></level>"
              "<level><flat url=\"./tiles/l2_%v_%h.jpg\" /></level></image>\n");
    // Only a horizontal angle is given, so the view must not gain a vlookat.
    ASSERT_TRUE(preview(cfGigaImage, "S3", {QStringLiteral("5"), std::nullopt}, &error)) << ss(error);
    EXPECT_EQ(bytes("pano.xml"), std::string(kDeclaration) +
                                     "<spheon>\n"
                                     "\t<view hlookat=\"5\" />\n"
                                     "\t<image type=\"FLAT\">\n"
                                     "\t\t<level>\n"
                                     "\t\t\t<flat url=\"gigaimage/S3/tiles/l1_%v_%h.jpg\" />\n"
                                     "\t\t</level>\n"
                                     "\t\t<level>\n"
                                     "\t\t\t<flat url=\"./tiles/l2_%v_%h.jpg\" />\n"
                                     "\t\t</level>\n"
                                     "\t</image>\n"
                                     "\t<preview url=\"gigaimage/S3/preview.jpg\" />\n" +
                                     kLoadState + kIncludes + "</spheon>\n");

    // A panoramic video has no preview document.
    write_file(path("pano.xml"), "old");
    // Success without writing: the call returns true and the old file survives.
    EXPECT_TRUE(preview(cfPanoVideo, "S4"));
    EXPECT_EQ(bytes("pano.xml"), "old");
}

// Runs each item through both the preview and the export, since they demand different things: a
// scene without an image still previews but cannot be exported, while an object without an include
// is the reverse.
TEST_F(AssemblyTest, DocumentsThatCannotBeAssembledWriteNothing)
{
    const std::string view = "\t<view />\n", image = "\t<image><cube url=\"cube/cube_%s.jpg\" /></image>\n";
    const std::string flare = "\t<lensflare name=\"f\" />\n";
    // One item body with the expected outcome of each operation. noFlareSet picks a
    // PublicResource.xml without a lensflareset, which matters to the last case: its preview
    // passes and its export fails.
    struct Case {
        const char* what;
        TContentFlag kind;
        std::string body;
        bool previewFails, exportFails;
        bool noFlareSet = false;
    } cases[] = {
        {"scene without view", cfScene, image, true, true},
        {"scene without image", cfScene, view, false, true},
        {"object without include", cf3DObject, image, true, false},
        {"object without image", cf3DObject, "\t<include url=\"x.xml\" />\n", true, true},
        {"giga image without preview", cfGigaImage, view + image, true, true},
        {"giga image without view", cfGigaImage, image + "\t<preview url=\"preview.jpg\" />\n", true, true},
        {"scene with flares, no flare set", cfScene, view + image + flare, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("include/PublicResource.xml"),
                   c.noFlareSet ? "<spheon><action name=\"a\" /></spheon>" : "<spheon><lensflareset /></spheon>");
        const PanoItem item{c.kind, c.kind == cfScene ? group : QString(), QStringLiteral("S9")};
        const std::string folder = c.kind == cfScene      ? sceneFolder("S9")
                                   : c.kind == cf3DObject ? "object/S9"
                                                          : "gigaimage/S9";
        writeItem(folder, c.body);
        // Faces and tiles exist in each case, so a failure comes from the XML and not from absent
        // pictures.
        write_file(path(folder + "/cube/cube_f.jpg"), "f");
        write_file(path(folder + "/tiles/t.jpg"), "t");
        write_file(path("pano.xml"), "old");
        QString error;
        EXPECT_EQ(writePreviewDocument(project, item, {}, &error), !c.previewFails);
        EXPECT_EQ(c.previewFails, !error.isEmpty()) << ss(error);
        if (c.previewFails) {
            EXPECT_EQ(bytes("pano.xml"), "old");
        }

        // A new folder for each case, so the emptiness check sees only what this export left.
        TempDir out;
        ExportResult r;
        error.clear();
        EXPECT_EQ(exportItem(appFolder(), project, item, qs(out.path()), {}, &r, &error), !c.exportFails);
        EXPECT_EQ(c.exportFails, !error.isEmpty()) << ss(error);
        if (c.exportFails) {
            EXPECT_TRUE(std::filesystem::is_empty(out.path()));
        }
        // All scene cases share the folder S9; removing it keeps one case's files from leaking
        // into the next.
        std::filesystem::remove_all(path(folder));
    }

    QString error;
    // The last case's preview succeeded and replaced pano.xml, so the marker has to be set again.
    write_file(path("pano.xml"), "old");
    // In turn: a scene folder that does not exist, an empty group, and names that would climb out
    // of the project folder.
    for (const PanoItem& missing :
         {PanoItem{cfScene, group, QStringLiteral("S0")}, PanoItem{cfScene, QString(), QStringLiteral("S0")},
          PanoItem{cfScene, QStringLiteral(".."), QStringLiteral("..")}}) {
        EXPECT_FALSE(writePreviewDocument(project, missing, {}, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(bytes("pano.xml"), "old");
}
