// Scenes on plane-map pictures: which scenes a picture shows, where spots, boxes and the marker
// go, and the add, move and remove writes on a real project.
#include "../../core/tests/fixture.h"
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/scenetemplate.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/map/locations.h"

// A picture and a scene's url match when both reduce to the same normalised text, so each side may
// use its own spelling.
TEST(MapLocations, UrlsMatchWhateverTheirCaseAndSlashes)
{
    // Relative, with backslashes and capitals, unlike the urls below, so that both sides have
    // something to normalise.
    const QString picture = QStringLiteral("Files\\PicMap\\plan.jpg");
    const struct {
        const char* url;
        // Besides case and slashes, a repeated %FIRSTXML% prefix is dropped. Another extension,
        // the thumb folder or an empty url is a different picture.
        bool shown;
    } cases[] = {
        {"%FIRSTXML%/Files/PicMap/Plan.JPG", true},
        {"%firstxml%/files/picmap/plan.jpg", true},
        {"files/picmap/plan.jpg", true},
        {"%FIRSTXML%\\%FIRSTXML%/files/picmap/plan.jpg", true},
        {"%FIRSTXML%/files/picmap/plan.png", false},
        {"%FIRSTXML%/files/picmap/thumb/plan.jpg", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalisedPicMapUrl(QString::fromUtf8(c.url)) == normalisedPicMapUrl(picture), c.shown) << c.url;
    // The list's own spelling of the picture matches too.
    EXPECT_EQ(normalisedPicMapUrl(QStringLiteral("files/picmap/Plan.jpg")), normalisedPicMapUrl(picture));
}

// A coordinate must be a whole integer once outer blanks are trimmed. "1.5" gives 0 and not 1, and
// 99999999999 exceeds a 32-bit int and gives 0 instead of being clipped to the limit.
TEST(MapLocations, CoordinatesThatAreNotIntegersCountAsZero)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {{"120", 120}, {" 45 ", 45}, {"-3", -3}, {"1.5", 0}, {"abc", 0}, {"", 0}, {"99999999999", 0}};
    for (const auto& c : cases) EXPECT_EQ(locationCoordinate(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(MapLocations, SpotsMarkersAndBoxesGoWhereThePointIs)
{
    // A spot dropped with its top-left corner at (94, 44) stands for 99, 49.
    EXPECT_EQ(spotCentre(QRect(94, 44, kSpotSize, kSpotSize)), QPoint(99, 49));
    // A spot shown for a point gives that point back when dropped unmoved.
    for (const QPoint p : {QPoint(0, 0), QPoint(99, 49), QPoint(1234, 7)}) EXPECT_EQ(spotCentre(spotRect(p)), p);
    // The marker's corner lies 8 pixels left of and above its point: 120 - 8 = 112 and 45 - 8 =
    // 37.
    EXPECT_EQ(markerTopLeft(QPoint(120, 45)), QPoint(112, 37));
    // The label takes the coordinates as text and shows them unchanged.
    EXPECT_EQ(markerLabel(QStringLiteral("120"), QStringLiteral("45")), QStringLiteral("{120,45}"));

    // Boxes: w + [0, width - w - 160), h + [0, height - h - 80); a small canvas keeps them inside.
    const auto lowest = [](int) { return 0; };
    // The position helper gets its draw as a function: for n it returns a value from 0 to n - 1.
    // The two extremes make the result predictable and test both ends of the range.
    const auto highest = [](int n) { return n - 1; };
    EXPECT_EQ(thumbnailBoxPosition(100, 100, QSize(800, 600), lowest), QPoint(100, 100));
    // Across, 800 - 100 - 160 leaves 540 values, so the highest is 100 + 539 = 639. Down, 600 -
    // 100 - 80 leaves 420, so it is 100 + 419 = 519.
    EXPECT_EQ(thumbnailBoxPosition(100, 100, QSize(800, 600), highest), QPoint(800 - 160 - 1, 600 - 80 - 1));
    // Here 230 - 100 - 160 is negative, so the offset of 100 cannot be kept. The result fits a
    // draw from 0 over 230 - 160 = 70 values, whose highest is 69.
    EXPECT_EQ(thumbnailBoxPosition(100, 100, QSize(230, 150), highest), QPoint(230 - 160 - 1, 150 - 80 - 1));
    // The canvas is smaller than the box in both directions, which leaves nothing to draw from, so
    // the box goes to the origin.
    EXPECT_EQ(thumbnailBoxPosition(100, 100, QSize(150, 60), highest), QPoint(0, 0));
    // The smallest canvas that keeps the offset: 261 - 100 - 160 = 1 and 181 - 100 - 80 = 1, so
    // the one possible draw is 0.
    EXPECT_EQ(thumbnailBoxPosition(100, 100, QSize(261, 181), highest), QPoint(100, 100));
}

// Adds three scenes with their own documents to the base project. The location commands write to
// the scene document, the group index and the flat scene list, so all three must exist first.
class MapProjectTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        // A fatal failure inside a called function returns from that function alone, so it has to
        // be checked here before going on.
        if (HasFatalFailure()) return;
        importScenes(group, {"S1", "S2", "S3"});
        if (HasFatalFailure()) return;
        QString error;
        for (const char* s : {"S1", "S2", "S3"})
            ASSERT_TRUE(writeSceneDocument(appFolder(), qs(path(sceneRel(s))), SceneTemplateValues{}, &error))
                << ss(error);
    }
    std::string sceneRel(const char* s) const { return "scene/" + ss(group) + "/" + s + "/scene.xml"; }
    // The root is matched by any name, so the path depends just on the Group, Scenes and sceneitem
    // levels.
    std::string item(const char* s) const { return "/*/Group/Scenes/sceneitem[@name='" + std::string(s) + "']"; }
    // Marks a scene in the group index and nowhere else. That is enough for mapSpotsOf, but the
    // scene document and the flat list no longer agree with it.
    void setItem(const char* s, const char* url, const char* x, const char* y)
    {
        XmlDocument d = doc(groupScenes(group));
        pugi::xml_node e = findSceneItem(d, QString::fromUtf8(s));
        xmlSetAttr(e, "picmap_url", QString::fromUtf8(url));
        xmlSetAttr(e, "picmap_x", QString::fromUtf8(x));
        xmlSetAttr(e, "picmap_y", QString::fromUtf8(y));
        QString error;
        ASSERT_TRUE(d.save(&error)) << ss(error);
    }
    // Builds the form mapSpotsOf returns: backslashes, a closing backslash on both names, and the
    // group's path at the start of the scene's.
    TMapSpot spot(const char* s, QPoint p) const
    {
        const QString g = "scene\\" + group + "\\";
        return {g, g + QString::fromUtf8(s) + "\\", p};
    }
};

TEST_F(MapProjectTest, APictureShowsTheScenesMarkedOnItInGroupOrder)
{
    setItem("S1", "%FIRSTXML%/Files/PicMap/Plan.JPG", "120", "45");
    // Lies on another picture, so it must be missing from the result although it stands between
    // two scenes that match.
    setItem("S2", "%FIRSTXML%/files/picmap/other.jpg", "1", "2");
    // Neither coordinate is an integer. The scene must still be listed, at 0, 0.
    setItem("S3", "%firstxml%/files/picmap/plan.jpg", "12.5", "x");
    // A second group, listed before the first, with a scene on the same spot as S1.
    QString error;
    XmlDocument groups = doc("scene/TourGroups.xml");
    // Prepending puts G2 ahead of the imported group in the file, so the result can show that the
    // order is the listed one and not that of creation.
    pugi::xml_node g2 = tourGroupsContainer(groups, &error).prepend_child("groupitem");
    xmlSetAttr(g2, "name", QStringLiteral("G2"));
    ASSERT_TRUE(groups.save(&error)) << ss(error);
    // T1 gets no scene document and no line in the flat list: the index alone is enough for it to
    // appear.
    write_file(path("scene/G2/GroupScenes.xml"),
               "<GroupScenes><Group><Scenes><sceneitem order=\"1\" name=\"T1\" "
               "picmap_url=\"%FIRSTXML%/files/picmap/plan.jpg\" picmap_x=\"120\" picmap_y=\"45\"/>"
               "</Scenes></Group></GroupScenes>");

    QList<TMapSpot> spots;
    ASSERT_TRUE(mapSpotsOf(project, QStringLiteral("files/picmap/plan.jpg"), &spots, &error)) << ss(error);
    // Fatal, because the checks below index the list.
    ASSERT_EQ(spots.size(), 3);
    EXPECT_EQ(spots[0].Group, QStringLiteral("scene\\G2\\"));
    EXPECT_EQ(spots[0].Name, QStringLiteral("scene\\G2\\T1\\"));
    EXPECT_EQ(spots[0].point, QPoint(120, 45));
    EXPECT_EQ(spots[1].Name, "scene\\" + group + "\\S1\\");
    // The same point as T1 in the other group: scenes that share a spot are listed separately, not
    // merged.
    EXPECT_EQ(spots[1].point, QPoint(120, 45));
    EXPECT_EQ(spots[2].Name, "scene\\" + group + "\\S3\\");
    EXPECT_EQ(spots[2].point, QPoint(0, 0));

    // A group whose index is broken is an error, not a silent empty picture.
    write_file(path("scene/G2/GroupScenes.xml"), "<x");
    // The first group's index is still intact, yet one broken group fails the whole call.
    EXPECT_FALSE(mapSpotsOf(project, QStringLiteral("files/picmap/plan.jpg"), &spots, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(MapProjectTest, AddMoveAndRemoveWriteSceneItemAndFlatList)
{
    QString error;
    // The scene selection dialog's paths.
    const TMapSpot added = spotOfSelection("Scene/" + group + "/", "Scene/" + group + "/S2", QPoint(120, 45));
    // The dialog's forward slashes become backslashes and a missing closing one is added. The
    // capital in "Scene" stays, and the add below still finds the scene.
    EXPECT_EQ(added.Group, "Scene\\" + group + "\\");
    EXPECT_EQ(added.Name, "Scene\\" + group + "\\S2\\");
    ASSERT_TRUE(addMapLocation(project, added, QStringLiteral("Files\\PicMap\\Plan.jpg"), &error)) << ss(error);
    // The stored url is lower case with forward slashes and the %FIRSTXML% prefix, whatever
    // spelling was passed in.
    const std::string url = "%FIRSTXML%/files/picmap/plan.jpg";
    // The location is held in three places that must agree, so the same checks run on each pair of
    // file and element path.
    for (const auto& [rel, xpath] :
         {std::pair{sceneRel("S2"), std::string("/spheon/location")}, std::pair{groupScenes(group), item("S2")},
          std::pair{std::string("scene/SceneList.xml"), std::string("/spheon/scenelist[@name='S2']")}}) {
        SCOPED_TRACE(rel);
        EXPECT_EQ(attr(rel, xpath, "picmap_url"), url);
        EXPECT_EQ(attr(rel, xpath, "picmap_x"), "120");
        EXPECT_EQ(attr(rel, xpath, "picmap_y"), "45");
    }
    // S1 sits in the same index as S2, so this shows that the write touched just the named scene.
    EXPECT_EQ(attr(groupScenes(group), item("S1"), "picmap_url"), "");

    // Moving changes the position only; the picture stays.
    ASSERT_TRUE(moveMapLocation(project, spot("S2", spotCentre(QRect(94, 44, 10, 10))), &error)) << ss(error);
    // The drop at (94, 44) adds half of 10 to each side: 99 and 49. QRect::center() would give 98
    // and 48, as Qt counts the right edge as left + width - 1.
    for (const auto& [rel, xpath] :
         {std::pair{sceneRel("S2"), std::string("/spheon/location")}, std::pair{groupScenes(group), item("S2")},
          std::pair{std::string("scene/SceneList.xml"), std::string("/spheon/scenelist[@name='S2']")}}) {
        SCOPED_TRACE(rel);
        EXPECT_EQ(attr(rel, xpath, "picmap_url"), url);
        EXPECT_EQ(attr(rel, xpath, "picmap_x"), "99");
        EXPECT_EQ(attr(rel, xpath, "picmap_y"), "49");
    }

    // Removing leaves the three attributes present and empty.
    ASSERT_TRUE(removeMapLocation(project, spot("S2", QPoint()), &error)) << ss(error);
    for (const auto& [rel, xpath] :
         {std::pair{sceneRel("S2"), std::string("/spheon/location")}, std::pair{groupScenes(group), item("S2")},
          std::pair{std::string("scene/SceneList.xml"), std::string("/spheon/scenelist[@name='S2']")}}) {
        SCOPED_TRACE(rel);
        const pugi::xml_node e = doc(rel).root().select_node(xpath.c_str()).node();
        ASSERT_TRUE(e);
        for (const char* a : {"picmap_url", "picmap_x", "picmap_y"}) {
            // A missing pugixml attribute also reads as "", so its presence has to be tested apart
            // from its value.
            EXPECT_TRUE(e.attribute(a)) << a;
            EXPECT_STREQ(e.attribute(a).value(), "") << a;
        }
    }

    // A scene whose folder is gone is an error, and nothing is written.
    const auto before = snapshot();
    // S9 was never imported. Comparing snapshots from before and after shows that no document was
    // changed before the failure.
    EXPECT_FALSE(moveMapLocation(project, spot("S9", QPoint(1, 1)), &error));
    EXPECT_EQ(snapshot(), before);
}
