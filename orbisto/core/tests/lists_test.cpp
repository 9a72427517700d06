// Generated files: the flat scene lists, the plane-map index and thumbnails, locations, resource
// lists, folder sizes; and the object and giga-image indexes.
#include "orbisto/core/project/contentops.h"
#include "orbisto/core/project/folders.h"
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/planemap.h"
#include "orbisto/core/project/resourcelists.h"
#include "orbisto/core/project/scenelists.h"
#include "orbisto/core/project/sceneops.h"
#include "orbisto/core/project/scenetemplate.h"
#include "orbisto/core/tests/fixture.h"

#include <QImage>
#include <filesystem>

// Covers three groups: one with two scenes, one whose GroupScenes.xml is gone, and one with a
// single scene. The group without an index is passed over without an error, and the others keep
// the order of the group list, then of their scenes.
TEST_F(ProjectTest, FlatSceneListsCarryEveryScene)
{
    importScenes(group, {"S1", "S2"});
    const CreateResult second = createGroup(appFolder(), project, QStringLiteral("无索引"));
    const CreateResult third = createGroup(appFolder(), project, QStringLiteral("三"));
    std::filesystem::remove(path(groupScenes(second.folder)));  // listed, but without GroupScenes.xml
    importScenes(third.folder, {"S3"});
    // Titles and GPS values as the editors write them.
    write_file(path(groupScenes(group)),
               "<g><Group DefaultScene='S1'><Scenes>"
               "<sceneitem order='1' name='S1' title='大堂 \"东\"' gps_lon='116.39123400' gps_lat='39.90700000' "
               "picmap_url='%FIRSTXML%/files/picmap/plan.jpg' picmap_x='10' picmap_y='20'/>"
               "<sceneitem order='2' name='S2' title='' gps_lon='' gps_lat='' picmap_url='' picmap_x='' picmap_y=''/>"
               "</Scenes></Group></g>");
    QString error;
    ASSERT_TRUE(rebuildSceneLists(project, &error)) << ss(error);
    const std::string g1 = ss(group), g3 = ss(third.folder);
    // The JSON lists are a UTF-8 mark, one line of array and a CRLF. Quotes in a title are escaped
    // as \" here and as &quot; in the XML list below.
    EXPECT_EQ(bytes("scene/SceneList_Scene.json"),
              "\xEF\xBB\xBF[{\"group\":\"" + g1 + "\",\"name\":\"S1\",\"title\":\"大堂 \\\"东\\\"\"},{\"group\":\"" +
                  g1 + "\",\"name\":\"S2\",\"title\":\"\"},{\"group\":\"" + g3 +
                  "\",\"name\":\"S3\",\"title\":\"\"}]\r\n");
    // A scene without a position is still listed, with empty strings. Coordinates stay strings, so
    // their trailing zeros survive.
    EXPECT_EQ(bytes("scene/SceneList_Gps.json"),
              "\xEF\xBB\xBF[{\"group\":\"" + g1 +
                  "\",\"name\":\"S1\",\"title\":\"大堂 \\\"东\\\"\",\"gps_lon\":\"116.39123400\",\"gps_lat\":"
                  "\"39.90700000\"},{\"group\":\"" +
                  g1 + "\",\"name\":\"S2\",\"title\":\"\",\"gps_lon\":\"\",\"gps_lat\":\"\"},{\"group\":\"" + g3 +
                  "\",\"name\":\"S3\",\"title\":\"\",\"gps_lon\":\"\",\"gps_lat\":\"\"}]\r\n");
    // Unlike the JSON lists, this file has no byte order mark and ends its lines with LF alone.
    EXPECT_EQ(bytes("scene/SceneList.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<spheon>\n"
              "\t<scenelist group=\"" +
                  g1 +
                  "\" name=\"S1\" title=\"大堂 &quot;东&quot;\" gps_lon=\"116.39123400\" "
                  "gps_lat=\"39.90700000\" picmap_url=\"%FIRSTXML%/files/picmap/plan.jpg\" picmap_x=\"10\" "
                  "picmap_y=\"20\" />\n"
                  "\t<scenelist group=\"" +
                  g1 +
                  "\" name=\"S2\" title=\"\" gps_lon=\"\" gps_lat=\"\" picmap_url=\"\" "
                  "picmap_x=\"\" picmap_y=\"\" />\n"
                  "\t<scenelist group=\"" +
                  g3 +
                  "\" name=\"S3\" title=\"\" gps_lon=\"\" gps_lat=\"\" picmap_url=\"\" "
                  "picmap_x=\"\" picmap_y=\"\" />\n</spheon>\n");

    // A broken group index leaves the previous lists as they were.
    write_file(path(groupScenes(third.folder)), "<broken");
    // The first group is still readable at this point, so the unchanged snapshot shows that all
    // groups are read before any of the lists is written.
    const auto before = snapshot();
    EXPECT_FALSE(rebuildSceneLists(project, &error));
    EXPECT_TRUE(error.contains("GroupScenes.xml")) << ss(error);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ProjectTest, PlaneMapIndexUsesLowerCaseUrls)
{
    // The template makes files/ in lower case; file names keep theirs.
    write_file(path("files/picmap/Plan.JPG"), "j");
    write_file(path("files/picmap/b.png"), "p");
    write_file(path("files/picmap/notes.txt"), "t");
    QString error;
    ASSERT_TRUE(rebuildPicMapIndex(project, &error)) << ss(error);
    // Both the urls and the thumbnail names are in lower case, so Plan.JPG becomes plan.jpg, and
    // notes.txt is left out. The order ignores case: by byte value "P" would come before "b", yet
    // b.png is picmap1. The thumb urls are written although no thumbnails exist here.
    EXPECT_EQ(bytes("include/picmap.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<spheon>\n"
              "\t<picmap name=\"picmap1\" pic=\"%FIRSTXML%/files/picmap/b.png\" "
              "thumb=\"%FIRSTXML%/files/picmap/thumb/b.png\" />\n"
              "\t<picmap name=\"picmap2\" pic=\"%FIRSTXML%/files/picmap/plan.jpg\" "
              "thumb=\"%FIRSTXML%/files/picmap/thumb/plan.jpg\" />\n</spheon>\n");
}

// The source is 400 by 100, a ratio of 4:1, while the thumbnail is 4:3, so the exact size has to
// hold for a picture of another shape as well.
TEST_F(ProjectTest, PlaneMapThumbnailIsA140By105Jpeg)
{
    QImage picture(400, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    std::filesystem::create_directories(path("files/picmap"));
    ASSERT_TRUE(picture.save(qs(path("files/picmap/Plan.png")), "PNG"));
    QString error;
    // The path is given with backslashes and other capitals than the folder on disk, and must
    // still find files/picmap.
    ASSERT_TRUE(makePicMapThumbnail(project, QStringLiteral("Files\\PicMap\\Plan.png"), &error)) << ss(error);
    const std::string thumb = bytes("files/picmap/thumb/Plan.png");
    // The thumbnail keeps the picture's name, .png included, but FF D8 FF is the start of a JPEG,
    // so the content does not follow the extension.
    EXPECT_EQ(thumb.substr(0, 3), "\xFF\xD8\xFF");
    const QImage t = QImage::fromData(QByteArray::fromStdString(thumb));
    EXPECT_EQ(t.size(), QSize(140, 105));
    // Samples the middle of the picture, which must show the source whatever happens at the edges.
    // JPEG is lossy, so the red is compared with a margin and not with 255.
    EXPECT_GT(qRed(t.pixel(70, 52)), 200);
    EXPECT_FALSE(makePicMapThumbnail(project, QStringLiteral("files/picmap/none.jpg"), &error));
}

TEST_F(ProjectTest, PlaneMapLocationWritesSceneAndSceneItem)
{
    // S1 is a prefix of the other scene's name: the whole folder name must match.
    importScenes(group, {"S20140312093015_2", "S20140312093015"});
    const std::string scene = "scene/" + ss(group) + "/S20140312093015/scene.xml";
    SceneTemplateValues v;
    QString error;
    ASSERT_TRUE(writeSceneDocument(appFolder(), qs(path(scene)), v, &error)) << ss(error);
    // The item and group paths start with "Scene\" and use backslashes, while the folder on disk
    // is scene/.
    const QString item = "Scene\\" + group + "\\S20140312093015";
    const QString groupPath = "Scene\\" + group + "\\";
    const QString url = QStringLiteral("%FIRSTXML%/files/picmap/plan.jpg");
    ASSERT_TRUE(setPlaneMapLocation(project, item, groupPath, url, "10", "20", 0, &error)) << ss(error);
    // With 1 in place of 0, the url argument is not used and only the coordinates change. After
    // both calls the url is still that of the first, with the position 11, 21, in the scene
    // document and in the group index alike.
    ASSERT_TRUE(setPlaneMapLocation(project, item, groupPath, "ignored", "11", "21", 1, &error)) << ss(error);
    EXPECT_EQ(bytes(scene).substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(attr(scene, "/spheon/location", "picmap_url"), ss(url));
    EXPECT_EQ(attr(scene, "/spheon/location", "picmap_x"), "11");
    EXPECT_EQ(attr(scene, "/spheon/location", "picmap_y"), "21");
    const std::string target = "/*/Group/Scenes/sceneitem[@name='S20140312093015']";
    const std::string other = "/*/Group/Scenes/sceneitem[@name='S20140312093015_2']";
    EXPECT_EQ(attr(groupScenes(group), target, "picmap_url"), ss(url));
    EXPECT_EQ(attr(groupScenes(group), target, "picmap_x"), "11");
    EXPECT_EQ(attr(groupScenes(group), target, "picmap_y"), "21");
    // This scene was recorded first and its name begins with the target's, so a search by prefix
    // would have changed it instead.
    EXPECT_EQ(attr(groupScenes(group), other, "picmap_url"), "");

    // A broken group index stops it before the scene document is written.
    const std::string sceneBefore = bytes(scene);
    write_file(path(groupScenes(group)), "<x");
    EXPECT_FALSE(setPlaneMapLocation(project, item, groupPath, url, "1", "2", 0, &error));
    EXPECT_EQ(bytes(scene), sceneBefore);
}

// Fills the scene template with formatted photo values and reads them back. For the longitude, 116
// + 23/60 + 28.4424/3600 gives 116.39123400; for the latitude, 39 + 54/60 + 25.2/3600 gives
// 39.90700000.
TEST_F(ProjectTest, SceneDocumentFromTheTemplate)
{
    SceneTemplateValues v{"S1",
                          "2014/3/12 9:30:15",
                          "2014:03:12 09:30:00",
                          formatShutter(1.0 / 125),
                          formatAperture(8),
                          formatIso(200),
                          formatGpsDegrees(116, 23, 28.4424),
                          formatGpsDegrees(39, 54, 25.2)};
    const std::string scene = "scene/" + ss(group) + "/S1/scene.xml";
    std::filesystem::create_directories(path("scene/" + ss(group) + "/S1"));
    QString error;
    ASSERT_TRUE(writeSceneDocument(appFolder(), qs(path(scene)), v, &error)) << ss(error);
    const std::string text = asUtf8(bytes(scene));
    EXPECT_EQ(bytes(scene).substr(0, 2), "\xFF\xFE");
    // Placeholders begin with "#", so none may be left in the decoded text. This also means that
    // the values used here must not contain one.
    EXPECT_EQ(text.find('#'), std::string::npos) << text;
    EXPECT_EQ(attr(scene, "/spheon/this", "scenename"), "S1");
    EXPECT_EQ(attr(scene, "/spheon/this", "shutter"), "1/125");
    EXPECT_EQ(attr(scene, "/spheon/this", "aperture"), "F8");
    EXPECT_EQ(attr(scene, "/spheon/this", "iso"), "200");
    EXPECT_EQ(attr(scene, "/spheon/location", "gps_lon"), "116.39123400");
    EXPECT_EQ(attr(scene, "/spheon/location", "gps_lat"), "39.90700000");
    EXPECT_EQ(attr(scene, "/spheon/image", "type"), "CUBE");
    // The %s belongs to the url and has to come through the filling untouched.
    EXPECT_EQ(attr(scene, "/spheon/image/cube", "url"), "cube/cube_%s.jpg");
    // Only the presence of fov is checked, so the template may change its value freely.
    EXPECT_NE(attr(scene, "/spheon/view", "fov"), "<missing>");

    // A photo without EXIF data leaves every value empty.
    SceneTemplateValues bare;
    bare.sceneName = "S1";
    // Writes over the document made above, so the empty gps_lon also shows that nothing of the
    // earlier 116.39123400 remains.
    ASSERT_TRUE(writeSceneDocument(appFolder(), qs(path(scene)), bare, &error));
    EXPECT_EQ(attr(scene, "/spheon/this", "time_camer"), "");
    EXPECT_EQ(attr(scene, "/spheon/location", "gps_lon"), "");
}

TEST(SceneTemplate, PhotoValueFormats)
{
    // The shutter text is 1 over the rounded reciprocal: 0.0125 gives 80, so "1/80".
    EXPECT_EQ(formatShutter(1.0 / 60), "1/60");
    EXPECT_EQ(formatShutter(0.0125), "1/80");
    EXPECT_EQ(formatShutter(0.5), "1/2");
    EXPECT_EQ(formatShutter(4), "");  // the rounded reciprocal is 0
    EXPECT_EQ(formatShutter(0), "");
    // Apertures are rounded to a whole number, so 5.6 becomes 6.
    EXPECT_EQ(formatAperture(5.6), "F6");
    EXPECT_EQ(formatAperture(0), "");
    EXPECT_EQ(formatIso(0), "");
    // 51/60 is 0.85 and 54/3600 is 0.015, which makes 33.865, written with eight decimals. The
    // letters S and W turn the sign; E leaves it as it is.
    EXPECT_EQ(formatGpsDegrees(33, 51, 54), "33.86500000");
    EXPECT_EQ(formatGpsDegrees(33, 51, 54, QLatin1Char('S')), "-33.86500000");
    EXPECT_EQ(formatGpsDegrees(151, 12, 36, QLatin1Char('W')), "-151.21000000");
    EXPECT_EQ(formatGpsDegrees(151, 12, 36, QLatin1Char('E')), "151.21000000");
    // Three zeros count as no position, so a photo taken at exactly 0 degrees also gets an empty
    // value.
    EXPECT_EQ(formatGpsDegrees(0, 0, 0), "");
}

TEST_F(ProjectTest, ResourceListsReadTheirFolders)
{
    for (const char* f :
         {"files/a.JPG", "files/b.gif", "files/c.bmp", "files/PicMap/p.png", "files/sound/s.MP3", "files/video/v.webm",
          "plugins/editor.swf", "plugins/editor.js", "plugins/a.js", "skin/x.png"})
        write_file(path(f), "x");
    // Extensions match in any case, bmp is not a listed type, and subfolders are not entered, so
    // PicMap/p.png is absent here.
    EXPECT_EQ(listResourceFiles(project, ResourceList::Pictures), QStringList({"files/a.JPG", "files/b.gif"}));
    // The folder is found whatever its capitals, and the result keeps the spelling on disk.
    EXPECT_EQ(listResourceFiles(project, ResourceList::PlaneMaps), QStringList({"files/PicMap/p.png"}));
    EXPECT_EQ(listResourceFiles(project, ResourceList::Sounds), QStringList({"files/sound/s.MP3"}));
    EXPECT_EQ(listResourceFiles(project, ResourceList::Videos), QStringList({"files/video/v.webm"}));
    // Plugins are listed by name without extension, so editor.swf and editor.js make one entry.
    EXPECT_EQ(listResourceFiles(project, ResourceList::Plugins), QStringList({"a", "editor"}));
    // buttons.png comes from the project template; only x.png was added above.
    EXPECT_EQ(listResourceFiles(project, ResourceList::SkinImages), QStringList({"skin/buttons.png", "skin/x.png"}));
    EXPECT_TRUE(listResourceFiles(project, ResourceList::HotspotImages).isEmpty());
}

TEST(Folders, SizeSkipsDotFoldersAndRemovalClearsReadOnly)
{
    TempDir dir;
    write_file(dir / "a/one", std::string(100, 'x'));
    write_file(dir / "a/b/two", std::string(20, 'x'));
    write_file(dir / "a/.git/big", std::string(5000, 'x'));
    write_file(dir / "a/.hidden", std::string(3, 'x'));
    // 100 + 20 + 3 bytes: the hidden file counts, but the 5000 bytes in the .git folder do not.
    EXPECT_EQ(folderSize(qs(dir / "a")), 123);
    EXPECT_EQ(folderSize(qs(dir / "none")), 0);

    std::filesystem::permissions(dir / "a/b/two", std::filesystem::perms::owner_read);
    // On POSIX systems, deleting a file needs write permission on its folder, so this is what
    // would stop a plain removal. The exec bit stays so that the folder can still be entered.
    std::filesystem::permissions(dir / "a/b", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    QString error;
    EXPECT_TRUE(removeFolderTree(qs(dir / "a"), &error)) << ss(error);
    EXPECT_FALSE(file_exists(dir / "a"));
    // The folder is already gone, and removing it again reports failure, whereas folderSize gives
    // 0 for a missing folder.
    EXPECT_FALSE(removeFolderTree(qs(dir / "a"), &error));
}

// Runs the same steps for 3D objects and giga-images, which differ only in folder, index file and
// element names. Order numbers must stay consecutive from 1 through imports and deletions.
TEST_F(ProjectTest, ObjectsAndGigaImagesStayNumbered)
{
    for (TContentFlag kind : {cf3DObject, cfGigaImage}) {
        const std::string folder = kind == cf3DObject ? "object/" : "gigaimage/";
        const std::string index = kind == cf3DObject ? "object/Objects.xml" : "gigaimage/GigaImages.xml";
        const char* item = kind == cf3DObject ? "//objects/objectitem" : "//gigaimages/gigaitem";
        for (const char* s : {"S1", "S2", "S3"}) write_file(path(folder + s + "/scene.xml"), "<spheon/>");
        QString error;
        ASSERT_TRUE(recordImportedContent(project, kind, {{"S1", "1.5", "2.5"}, {"S2", "", ""}}, &error)) << ss(error);
        // A second import appends after the existing entries, so S3 gets order 3 instead of
        // starting again at 1.
        ASSERT_TRUE(recordImportedContent(project, kind, {{"S3", "", ""}}, &error)) << ss(error);
        XmlDocument d = doc(index);
        EXPECT_EQ(d.dom().select_nodes(item).size(), 3u);
        EXPECT_EQ(attr(index, std::string(item) + "[1]", "gps_lon"), "1.5");
        EXPECT_EQ(attr(index, std::string(item) + "[3]", "order"), "3");

        // Deletes the folder as well as the index entry, then closes the gap: S2 goes from 2 to 1
        // and S3 from 3 to 2.
        ASSERT_TRUE(DeleteFocusedContent(project, kind, "S1", &error)) << ss(error);
        EXPECT_FALSE(file_exists(path(folder + "S1")));
        QList<ContentItem> items;
        ASSERT_TRUE(readContentItems(project, kind, &items, &error));
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(ss(items[0].name + "=" + items[0].order + " " + items[1].name + "=" + items[1].order), "S2=1 S3=2");
        // S1 is no longer in the index, so deleting it again is a failure.
        EXPECT_FALSE(DeleteFocusedContent(project, kind, "S1", &error));

        write_file(path(index), "<broken");
        const auto before = snapshot();
        // The index has to be read before the folder is removed. In the other order, S2's files
        // would be lost although the call fails.
        EXPECT_FALSE(DeleteFocusedContent(project, kind, "S2", &error));
        EXPECT_FALSE(recordImportedContent(project, kind, {{"S4", "", ""}}, &error));
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(file_exists(path(folder + "S2")));
    }
    // An index without its container gets one.
    write_file(path("object/Objects.xml"), "<Object/>");
    QString error;
    ASSERT_TRUE(recordImportedContent(project, cf3DObject, {{"S9", "", ""}}, &error)) << ss(error);
    // The absolute path shows that the new objects element was put directly under the existing
    // root.
    EXPECT_EQ(attr("object/Objects.xml", "/Object/objects/objectitem", "name"), "S9");
}
