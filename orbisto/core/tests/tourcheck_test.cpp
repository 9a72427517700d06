// The tour check: a good project made by hand, broken one change at a time; a published copy;
// the URL and script helpers it rests on.
#include "orbisto/core/check/tourcheck.h"
#include "orbisto/core/check/findingplace.h"
#include "orbisto/core/check/imagefiles.h"
#include "orbisto/core/check/viewerrefs.h"
#include "orbisto/core/project/scenelists.h"
#include "orbisto/core/publish/publish.h"
#include "orbisto/core/tests/fixture.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, because QImage's save does not make them. The ASSERT returns
// only from this helper: a failed save marks the test as failed, but the caller goes on.
void makePicture(const std::string& path, int width, int height)
{
    fs::create_directories(fs::path(path).parent_path());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(40, 90, 160));
    ASSERT_TRUE(image.save(qs(path), "JPEG"));
}

// Turns a report into one line per finding, with severity, file, place and problem. The assertions
// stream it out, so a wrong number of findings shows what was found and not just how many.
std::string describe(const CheckReport& r)
{
    std::string out;
    for (const CheckFinding& f : r.findings)
        out += ss(severityText(f.severity) + " " + f.file + " | " + f.where + " | " + f.problem) + "\n";
    return out;
}

}  // namespace

// Two scenes: SA with a two-level pyramid, a preview, two hotspots and its own action; SB with
// six plain faces. Titles, thumbnails, start scene and flat lists all in order.
class TourCheckTest : public ProjectTest {
protected:
    // The base SetUp must run first, since the group name it leaves behind goes into every scene
    // path below. The scenes are imported next, and only then are their files overwritten with the
    // known contents.
    void SetUp() override
    {
        ProjectTest::SetUp();
        sa = "scene/" + ss(group) + "/SA/";
        sb = "scene/" + ss(group) + "/SB/";
        importScenes(group, {"SA", "SB"});
        XmlDocument index = doc(groupScenes(group));
        // Gives the scenes the titles "大厅 SA" and "大厅 SB". Later tests find the second one by this
        // exact text, so the prefix can't change here alone.
        for (pugi::xml_node item : xmlFindAll(index.root(), "sceneitem"))
            xmlSetAttr(item, "title", QStringLiteral("大厅 ") + xmlAttr(item, "name"));
        QString error;
        ASSERT_TRUE(index.save(&error)) << ss(error);
        // Has to come after the save: it is given only the project path, so it can take the new
        // titles only from disk. Lists built earlier would disagree with the index, which is a
        // finding of its own.
        ASSERT_TRUE(rebuildSceneLists(project, &error)) << ss(error);

        const std::string g = ss(group);
        // With 256 px tiles the 300 px level needs 2 x 2 tiles per face, so 24 for the six faces;
        // the 128 px level needs one per face, so 6. The door hotspot links to SB, and the sign
        // calls the scene's own "wave" action.
        write_file(
            path(sa + "scene.xml"),
            "<spheon>\n<view fov=\"90\" />\n<preview url=\"preview.jpg\" />\n"
            "<image type=\"CUBE\" multires=\"true\" tilesize=\"256\">\n"
            "<level tiledimagewidth=\"300\" tiledimageheight=\"300\"><cube url=\"tiles/l2_%s_%v_%h.jpg\" /></level>\n"
            "<level tiledimagewidth=\"128\" tiledimageheight=\"128\"><cube url=\"tiles/l1_%s_%v_%h.jpg\" /></level>\n"
            "</image>\n<action name=\"wave\">lookto(0,0);</action>\n"
            "<hotspot name=\"door\" url=\"%FIRSTXML%/files/hotspot/arrow.png\" onclick=\"ORB_LoadScene(" +
                g +
                ",SB);\" />\n"
                "<hotspot name=\"sign\" url=\"%FIRSTXML%/files/hotspot/sign.png\" onclick=\"wave();\" />\n"
                "</spheon>\n");
        // Writes exactly the tiles that the two levels name, with row and column counted from 1.
        // The tiles hold plain text and still pass the check, while the faces of SB are real
        // JPEGs, since a later case depends on their pixel size.
        for (const char* side : {"l", "f", "r", "b", "u", "d"}) {
            for (int row = 1; row <= 2; ++row)
                for (int col = 1; col <= 2; ++col)
                    write_file(
                        path(sa + "tiles/l2_" + side + "_" + std::to_string(row) + "_" + std::to_string(col) + ".jpg"),
                        "tile");
            write_file(path(sa + "tiles/l1_" + side + "_1_1.jpg"), "tile");
            makePicture(path(sb + "cube/cube_" + side + ".jpg"), 64, 64);
        }
        write_file(path(sa + "preview.jpg"), "preview");
        write_file(path(sb + "scene.xml"),
                   "<spheon><view fov=\"90\" /><image type=\"CUBE\" multires=\"false\"><cube "
                   "url=\"cube/cube_%s.jpg\" /></image></spheon>");
        write_file(path(sa + "ThumbImage.jpg"), "thumb");
        write_file(path(sb + "ThumbImage.jpg"), "thumb");
        // These lie below the project root and not in the scene folder, because %FIRSTXML% in the
        // hotspot addresses stands for the root.
        write_file(path("files/hotspot/arrow.png"), "png");
        write_file(path("files/hotspot/sign.png"), "png");
    }

    std::string sa, sb;  // the two scene folders, with "/"

    // Replaces text in a file of the project (the file must hold it).
    void edit(const std::string& rel, const std::string& from, const std::string& to)
    {
        // The text is decoded to UTF-8 before the search, so a needle such as "大厅 SB" can be found
        // in a UTF-16 file too. Only the first match is replaced. If there is none, the ASSERT
        // leaves before anything is written.
        std::string text = asUtf8(bytes(rel));
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << rel << " has no " << from;
        write_file(path(rel), text.replace(at, from.size(), to));
    }
};

using NewTourCheckTest = ProjectTest;

// A new project has no scenes and so no flat lists yet: nothing is broken, it only lacks a start.
TEST_F(NewTourCheckTest, ANewProjectHasNoErrors)
{
    const CheckReport r = checkTour(project);
    EXPECT_FALSE(r.hasErrors()) << describe(r);
}

// This is the baseline for the cases below. They expect exactly one finding after one change, so a
// single finding in the untouched project would put all of them off by one.
TEST_F(TourCheckTest, TheGoodTourHasNoFindings)
{
    const CheckReport r = checkTour(project);
    EXPECT_TRUE(r.findings.isEmpty()) << describe(r);
    EXPECT_EQ(checkReportTable(r), "未发现问题。\n");
}

TEST_F(TourCheckTest, EachBreakIsFoundOnceWithItsSeverity)
{
    // The lambdas capture this and call path() only when they run. By then the project member
    // names the copy for that case, so the break hits the copy and leaves the good project alone.
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        CheckSeverity severity;
        const char* file;     // where the finding points
        const char* problem;  // part of its text
    } cases[] = {
        {"hotspot picture in other letter case",
         [this] { fs::rename(path("files/hotspot/arrow.png"), path("files/hotspot/Arrow.png")); }, CheckSeverity::Error,
         "SA/scene.xml", "files/hotspot/Arrow.png"},
        {"missing tile", [this] { fs::remove(path(sa + "tiles/l2_u_2_1.jpg")); }, CheckSeverity::Error, "SA/scene.xml",
         "缺少 1 个瓦片（共 24 个）"},
        {"deleted hotspot picture", [this] { fs::remove(path("files/hotspot/arrow.png")); }, CheckSeverity::Error,
         "SA/scene.xml", "files/hotspot/arrow.png 不存在"},
        {"scene link to a removed scene", [this] { edit(sa + "scene.xml", ",SB);", ",S_GONE);"); },
         CheckSeverity::Error, "SA/scene.xml", "S_GONE/scene.xml 不存在"},
        {"loadpano of a missing document",
         [this] { edit(sa + "scene.xml", "wave();", "loadpano(%FIRSTXML%/nowhere.xml,null,MERGE);"); },
         CheckSeverity::Error, "SA/scene.xml", "nowhere.xml"},
        {"8000 px face without tiles", [this] { makePicture(path(sb + "cube/cube_f.jpg"), 8000, 8); },
         CheckSeverity::Error, "SB/scene.xml", "8000×8"},
        {"duplicate hotspot names", [this] { edit(sa + "scene.xml", "\"sign\"", "\"Door\""); }, CheckSeverity::Error,
         "SA/scene.xml", "重复"},
        {"undefined action", [this] { edit(sa + "scene.xml", "wave();", "wink();"); }, CheckSeverity::Error,
         "SA/scene.xml", "wink()"},
        {"preview missing", [this] { fs::remove(path(sa + "preview.jpg")); }, CheckSeverity::Error, "SA/scene.xml",
         "preview.jpg 不存在"},
        {"scene without title", [this] { edit(groupScenes(group), "大厅 SB", ""); }, CheckSeverity::Warning,
         "SB/scene.xml", "没有标题"},
        {"scene without thumbnail", [this] { fs::remove(path(sb + "ThumbImage.jpg")); }, CheckSeverity::Warning,
         "SB/scene.xml", "缩略图"},
        {"start scene heavier than a phone should load",
         [this] { fs::resize_file(path(sa + "preview.jpg"), 21 * 1024 * 1024); }, CheckSeverity::Warning,
         "SA/scene.xml", "MB"},
    };
    // Kept aside because the loop overwrites the member. Each copy is then taken from the
    // untouched project, and no break carries over into the next case.
    const QString good = project;
    int n = 0;
    // Some cases probe a border. "Door" beside "door" counts as a duplicate, so hotspot names are
    // compared without regard to case. The 8000 x 8 face is reported although it is only 8 px
    // high, so one long side is enough. The 21 MB preview is made just by growing the file, as its
    // size is what counts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each break on its own copy of the good projec
        project = qs(dir / ("case" + std::to_string(n++))) + "/";
        fs::copy(ss(good), ss(project), fs::copy_options::recursive);
        // The name is compared as a std::string, since comparing two char pointers would compare
        // addresses and not text.
        if (c.name == std::string("scene without title")) {
            // The lists must agree with the index, or that is a finding of its own.
            c.breakIt();
            QString error;
            ASSERT_TRUE(rebuildSceneLists(project, &error));
        } else {
            c.breakIt();
        }
        const CheckReport r = checkTour(project);
        // An ASSERT and not an EXPECT, because the lines below read findings[0], which must not be
        // touched on an empty list.
        ASSERT_EQ(r.findings.size(), 1) << describe(r);
        EXPECT_EQ(r.findings[0].severity, c.severity);
        EXPECT_TRUE(r.findings[0].file.endsWith(QString::fromUtf8(c.file))) << describe(r);
        EXPECT_TRUE(r.findings[0].problem.contains(QString::fromUtf8(c.problem))) << describe(r);
        EXPECT_FALSE(r.findings[0].remedy.isEmpty());
        // With a single finding in the report, hasErrors has to be true exactly when that finding
        // is an error; a warning alone must not count.
        EXPECT_EQ(r.hasErrors(), c.severity == CheckSeverity::Error);
    }
}

TEST_F(TourCheckTest, ListsThatDisagreeWithTheGroupsAndAMissingStartScene)
{
    // The new title is not empty, so the scene still has one and no missing-title warning joins
    // the count. Only the flat lists, which keep the old title, are now out of step.
    edit(groupScenes(group), "大厅 SB", "新标题");  // the lists were not rebuilt
    XmlDocument tour = doc("tour.xml");
    xmlSetAttr(tour.root(), "DefaultScene", QString());
    QString error;
    ASSERT_TRUE(tour.save(&error));
    const CheckReport r = checkTour(project);
    // Each of the three lists, and the warning about the start scene.
    ASSERT_EQ(r.findings.size(), 4) << describe(r);
    // Three of the four findings are errors, one for each list, which leaves one place for the
    // start scene warning. The next line relies on the order as well: that warning comes last.
    EXPECT_EQ(r.count(CheckSeverity::Error), 3);
    EXPECT_TRUE(r.findings.back().problem.contains(QStringLiteral("起始场景"))) << describe(r);
}

TEST_F(TourCheckTest, APublishedFolderIsCheckedTheSameWay)
{
    // The published tour goes into a folder of its own below this one. The last check of the test
    // uses that: the outer folder holds no tour.
    TempDir out;
    const PublishResult published = publishProject(project, qs(out.path()), nullptr);
    ASSERT_EQ(published.status, PublishStatus::Published) << ss(published.message);
    CheckReport r = checkTour(published.target);
    EXPECT_TRUE(r.findings.isEmpty()) << describe(r);

    // Takes away one tile of the small level. The message then says 1 of 6 and not 1 of 30,
    // because missing tiles are counted for each level separately.
    fs::remove(ss(published.target) + sa + "tiles/l1_d_1_1.jpg");
    r = checkTour(published.target);
    ASSERT_EQ(r.findings.size(), 1) << describe(r);
    EXPECT_TRUE(r.findings[0].problem.contains(QStringLiteral("缺少 1 个瓦片（共 6 个）")));

    // The JSON form carries the same report for other programs: a number of errors, and for each
    // finding its severity as a plain English word instead of the enum's number.
    const QJsonObject json = QJsonDocument::fromJson(checkReportJson(r)).object();
    EXPECT_EQ(json.value("errors").toInt(), 1);
    EXPECT_EQ(json.value("findings").toArray().at(0).toObject().value("severity").toString(), "error");

    EXPECT_EQ(checkTour(qs(out.path())).findings.size(), 1);  // no tour.xml: not a tour
}

TEST(ViewerRefs, TileUrlsPathsAndScriptCalls)
{
    // The numbers after the face letter are level 3, frame 1, column 9, row 0 and a counting base
    // of 1. The base is added to row and column, giving 1 and 10. Each zero in the placeholder
    // asks for one more digit, so %0v becomes 01 and %00h becomes 010.
    EXPECT_EQ(expandTileUrl("tiles/l%l_%s_%0v_%00h.jpg", "f", 3, 1, 9, 0, 1), "tiles/l3_f_01_010.jpg");
    // Here the base is 0, so column 0 and row 4 go in unchanged, and %f takes the frame number 2.
    // The escape %20 is no placeholder and must stay for the URL decoding later.
    EXPECT_EQ(expandTileUrl("t/%f/%y_%x%20.jpg", "", 1, 2, 0, 4, 0), "t/2/4_0%20.jpg");

    // The second argument is the folder of the document that holds the URL. %FIRSTXML% ignores it
    // and starts at the root, while %CURRENTXML% and plain relative URLs start from it. The query
    // is cut off, "..", as in the second line, is resolved, and %20 becomes a space.
    EXPECT_EQ(viewerUrlPath("%FIRSTXML%/files/a.png", "scene/G/S"), "files/a.png");
    EXPECT_EQ(viewerUrlPath("%CURRENTXML%/../x.jpg?v=2", "scene/G/S"), "scene/G/x.jpg");
    EXPECT_EQ(viewerUrlPath("tiles/a%20b.jpg", "scene/G/S"), "scene/G/S/tiles/a b.jpg");
    // An empty result means that no file of the project is meant. That covers web addresses and
    // also, on the next line, a path that climbs out of the root: from "include", the second ".."
    // would leave it.
    EXPECT_EQ(viewerUrlPath("https://example.org/a.jpg", ""), "");
    EXPECT_EQ(viewerUrlPath("../../out.jpg", "include"), "");

    // Calls are listed in reading order, an outer call before those in its arguments, so get
    // follows foo and also appears as text in foo's arguments. The x(1) within quotes is no call,
    // and neither is layer[x].onclick() reported. Arguments lose the spaces around them but keep
    // their quotes.
    const QList<ScriptCall> calls =
        scriptCalls("set(a,'x(1)'); if(b, ORB_LoadScene(G1, \"S2\")); layer[x].onclick(); foo ( 1 ,get(c) )");
    QStringList names;
    for (const ScriptCall& c : calls) names.append(c.name);
    EXPECT_EQ(names, QStringList({"set", "if", "ORB_LoadScene", "foo", "get"}));
    EXPECT_EQ(calls[2].args, QStringList({"G1", "\"S2\""}));
    EXPECT_EQ(calls[3].args, QStringList({"1", "get(c)"}));
}

TEST(FindingPlace, FilesLeadToTheirSceneItemTourOrSkin)
{
    using A = FindingArea;
    // The places give area, content kind, group and item. A file deep in a scene folder leads to
    // that scene, and "Scene" matches "scene". Objects and layered images have no group, so theirs
    // stays empty. "object/scene.xml" lacks the item folder and therefore gets the default place,
    // as does an empty name.
    const struct {
        const char* file;
        FindingPlace place;
    } cases[] = {
        {"scene/G1/S2/scene.xml", {A::Item, cfScene, "G1", "S2"}},
        {"Scene/G1/S2/tiles/l1_f_1_1.jpg", {A::Item, cfScene, "G1", "S2"}},
        {"scene/G1/GroupScenes.xml", {A::Group, cfScene, "G1", ""}},
        {"object/O1/scene.xml", {A::Item, cf3DObject, "", "O1"}},
        {"gigaimage/P1/scene.xml", {A::Item, cfGigaImage, "", "P1"}},
        {"tour.xml", {A::Tour, cfScene, "", ""}},
        {"include/menu.xml", {A::Tour, cfScene, "", ""}},
        {"skin/skin.xml", {A::Skin, cfScene, "", ""}},
        // The lists and pages at the root belong to no scene.
        {"scene/SceneList.xml", {}},
        {"scene/TourGroups.xml", {}},
        {"index.html", {}},
        {"object/scene.xml", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(findingPlace(QString::fromUtf8(c.file)), c.place) << c.file;
}
