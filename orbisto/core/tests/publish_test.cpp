// Publishing a project folder and exporting single items: what the target holds, the gauge, links,
// and copies that fail part-way.
#include "orbisto/core/publish/publish.h"
#include "orbisto/core/publish/itemexport.h"
#include "orbisto/core/tests/fixture.h"
#include "orbisto/core/xml/textfile.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// Every file below folder by relative path, "<link>" for links (a published tour holds none).
std::map<std::string, std::string> tree(const std::string& folder)
{
    // Folders are kept as entries too, so comparing two of these maps also notices an empty folder
    // that was lost or added.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string rel = fs::relative(e.path(), folder).string();
        // The link test has to come first, because is_regular_file() follows a link and would
        // report the file behind it. The iterator does not descend into linked folders by default,
        // so a link loop cannot trap it.
        files[rel] = e.is_symlink() ? "<link>" : e.is_regular_file() ? read_file(e.path().string()) : "<folder>";
    }
    return files;
}

}  // namespace

// Adds a target area and a shortened publish call to the project fixture. The tests change the
// source project on disk, publish it below out, and compare the two trees or the result's status,
// message and skipped list.
class PublishTest : public ProjectTest {
protected:
    // Publishes the fixture's current project below base. Progress reports are appended to seen in
    // the order they arrive; with the default null they are dropped.
    PublishResult publish(const std::string& base, std::vector<CopyProgress>* seen = nullptr)
    {
        return publishProject(project, qs(base), [seen](const CopyProgress& p) {
            if (seen) seen->push_back(p);
        });
    }
    TempDir out;
};

TEST_F(PublishTest, CopiesEverythingButTheAuthoringFilesOnce)
{
    // The folder name loses its leading "#", "." and spaces.
    const std::string renamed = dir / "# .Tour1";
    // The target is expected under "Tour1", so "# .Tour1" checks that the whole run of leading
    // characters goes, not just the first one.
    fs::rename(ss(project), renamed);
    // publish() hands over this member, so it has to follow the rename, including the closing
    // slash.
    project = qs(renamed + "/");
    // The removal list in other letter cases than the template's, next to content that stays.
    write_file(path("pano.xml"), "p");
    write_file(path("Spheon.SWF"), "s");
    fs::rename(path("scene.html"), path("Scene.HTML"));
    // The removal list applies to the top folder only: the pano.xml written above must go, while
    // this one two levels below must arrive.
    write_file(path("scene/G1/S1/pano.xml"), "a scene's own file of that name stays");
    write_file(path(".hidden/h.txt"), "h");
    // The modes are set after the file exists, since an ordinary user cannot create anything in a
    // 0555 folder. The copy faces the same order: a target folder made read-only before it is
    // filled would refuse its own content.
    write_file(path("readonly/sub/r.txt"), "r");
    ::chmod(path("readonly/sub/r.txt").c_str(), 0444);
    ::chmod(path("readonly/sub").c_str(), 0555);
    ::chmod(path("readonly").c_str(), 0555);

    // Taken from the source before publishing. The names erased next are the sole difference
    // allowed between the project and its copy.
    std::map<std::string, std::string> expected = tree(ss(project));
    // erase() returning 1 proves that the source really held a file of exactly this spelling.
    // Without that check a missing file would make its removal look successful.
    for (const char* gone : {"pano.xml", "Spheon.SWF", "Scene.HTML", "SkinView.html", "SkinView.xml", "project.xml"})
        ASSERT_EQ(expected.erase(gone), 1u) << gone;

    std::vector<CopyProgress> seen;
    // Nothing creates "site" beforehand, so publishing also has to make the base folder.
    const PublishResult r = publish(out / "site", &seen);
    ASSERT_EQ(r.status, PublishStatus::Published) << ss(r.message);
    EXPECT_EQ(ss(r.target), out / "site/Tour1/");
    EXPECT_EQ(tree(out / "site/Tour1"), expected);
    EXPECT_TRUE(r.skipped.isEmpty());

    // The gauge: one step per file copied, each announced with its target before it is copied.
    std::set<std::string> announced, files;
    for (const auto& [rel, content] : expected)
        if (content != "<folder>") files.insert(out / "site/Tour1/" + rel);
    // The extra report is the closing one. With 10 files, filesDone runs 0 to 9 before the copies
    // and a last report says 10. Folders are not counted as steps.
    ASSERT_EQ(seen.size(), files.size() + 1);
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(seen[i].filesDone, int(i));
        EXPECT_EQ(seen[i].filesTotal, int(files.size()));
        announced.insert(ss(seen[i].target));
    }
    // Compared as sets because the order of copying is not promised. As the number of reports is
    // already fixed, equal sets also mean that no file was announced twice.
    EXPECT_EQ(announced, files);
    EXPECT_EQ(seen.back().filesDone, int(files.size()));
    // Gives the owner write permission back, without which the entries of these folders cannot be
    // deleted by an ordinary user.
    for (const char* d : {"readonly", "readonly/sub"}) ::chmod(path(d).c_str(), 0755);

    // The first run left site/Tour1 behind, so the same call is now refused instead of merging
    // into or replacing that folder.
    const PublishResult again = publish(out / "site");
    EXPECT_EQ(again.status, PublishStatus::Exists);
    EXPECT_EQ(ss(again.message), "目标文件夹已存在 Tour1 !");
    EXPECT_EQ(publish("").status, PublishStatus::NoTarget);
}

TEST_F(PublishTest, LinksAreCopiedAsTheirFilesOnlyInsideTheProject)
{
    write_file(path("files/real.jpg"), "jpeg");
    write_file(path("files/deep/x.txt"), "x");
    write_file(dir / "outside.txt", "secret");
    fs::create_symlink(path("files/real.jpg"), path("files/alias.jpg"));
    // A relative target is resolved from the folder holding the link, so this one means
    // files/deep.
    fs::create_symlink("deep", path("files/deeplink"));
    fs::create_symlink(dir / "outside.txt", path("files/out.txt"));
    fs::create_symlink("nowhere", path("files/dangling"));
    fs::create_symlink("..", path("files/deep/up"));  // would copy the folder into itself forever

    const PublishResult r = publish(out.path());
    ASSERT_EQ(r.status, PublishStatus::Published) << ss(r.message);
    const std::string t = ss(r.target);
    EXPECT_EQ(read_file(t + "files/alias.jpg"), "jpeg");
    EXPECT_FALSE(fs::is_symlink(t + "files/alias.jpg"));
    EXPECT_EQ(read_file(t + "files/deeplink/x.txt"), "x");
    EXPECT_FALSE(fs::is_symlink(t + "files/deeplink"));
    // symlink_status() looks at the entry itself. A plain exists() follows links and would answer
    // false for a dangling link that had been copied, hiding the mistake.
    for (const char* skipped : {"files/out.txt", "files/dangling", "files/deep/up", "files/deeplink/up"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(t + skipped))) << skipped;
    const QString messages = r.skipped.join(QLatin1Char('\n'));
    // Four messages for three bad links and one loop: files/deep/up is met a second time as
    // files/deeplink/up, because the linked folder is copied with its contents.
    EXPECT_EQ(r.skipped.size(), 4) << ss(messages);
    // The message names the link in the source project, not the place it would have had in the
    // target.
    EXPECT_TRUE(messages.contains(qs(path("files/out.txt")) + QStringLiteral("\": the link points outside")));
    EXPECT_TRUE(messages.contains(qs(path("files/dangling")) + QStringLiteral("\": the link points to nothing")));
}

TEST_F(PublishTest, ACopyThatFailsPartWayNamesTheFileAndLeavesNoTarget)
{
    // A file larger than the process may write stands for a full disk.
    write_file(path("files/big.jpg"), std::string(256 * 1024, 'b'));
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Starts from the old limits so that the hard limit stays as it was. Lowering that too would
    // keep an ordinary user from raising the soft limit again afterwards.
    rlimit small = old;
    small.rlim_cur = 128 * 1024;
    // Exceeding the limit raises SIGXFSZ, whose default action ends the process. Ignored, it lets
    // the write return an error that the copy can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The 256 KB file meets a 128 KB limit and breaks off in the middle. The limit covers this
    // call alone and is lifted before the checks, so it cannot disturb other output of the test
    // program.
    const PublishResult r = publish(out.path());
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(r.status, PublishStatus::Failed);
    EXPECT_TRUE(r.message.contains(qs(path("files/big.jpg")))) << ss(r.message);
    EXPECT_FALSE(fs::exists(out / "tour"));
    // With the limit gone the same call succeeds. A leftover target folder would give Exists here
    // instead.
    EXPECT_EQ(publish(out.path()).status, PublishStatus::Published);
}

// Reuses the output folder for exports of single items. Tests registered for the base fixture are
// not run again for this one.
class ExportTest : public PublishTest {
protected:
    // Returns void because ASSERT_TRUE leaves the function with a bare return. A failure here
    // therefore ends the helper but not the calling test.
    void writeScene(const std::string& folder, const std::string& body)
    {
        QString error;
        fs::create_directories(path(folder));
        ASSERT_TRUE(writeUtf16LeText(qs(path(folder + "/scene.xml")), qs("<spheon>\n" + body + "</spheon>\n"), &error));
    }
    // Records a failure with its error text and also returns the result, so that a caller can stop
    // with ASSERT_TRUE before reading files that were not made.
    bool exportOf(const PanoItem& item, ExportResult* r)
    {
        QString error;
        const bool ok = exportItem(appFolder(), project, item, qs(out.path()), {}, r, &error);
        EXPECT_TRUE(ok) << ss(error);
        return ok;
    }
};

TEST_F(ExportTest, SceneWithTilesAndResources)
{
    // Ends in a slash, so file names can be appended directly. The second slash writeScene() adds
    // does no harm in a path.
    const std::string s = "scene/" + ss(group) + "/S1/";
    writeScene(s,
               "\t<view fov=\"90\" />\n"
               "\t<image type=\"CUBE\" multires=\"true\"><cube url=\"tiles/l1_%s_%v_%h.jpg\" /></image>\n"
               "\t<preview url=\"preview.jpg\" />\n"
               "\t<hotspot name=\"h1\" url=\"%FIRSTXML%/files/hotspot/arrow.png\" />\n"
               "\t<Plugin name=\"p1\" url=\"%FIRSTXML%/plugins/missing.png\" />\n"
               "\t<Plugin name=\"p2\" url=\"%SWFPATH%/plugins/logo.js\" />\n"
               "\t<Plugin name=\"p3\" url=\"%FIRSTXML%/Files/Logo.PNG\" />\n"
               "\t<lensflare name=\"f1\" ath=\"10\" />\n");
    // The scene asks for "arrow.png" while the disk has "Arrow.PNG"; for the logo the capitals are
    // on the scene's side. Both must be found and end up in lower case under res.
    write_file(path("files/hotspot/Arrow.PNG"), "arrow");
    write_file(path("files/logo.png"), "logo");
    // The scene has a lensflare, so the DEFAULT set must be carried into the exported pano.xml
    // with its picture. The action and set B must stay out.
    write_file(path("include/PublicResource.xml"),
               "<spheon><action name=\"x\" /><lensflareset name=\"DEFAULT\" url=\"%FIRSTXML%/files/res/"
               "default_flares.jpg\"><flare pos=\"0\" /></lensflareset><lensflareset name=\"B\" /></spheon>");
    // The image is multires and points at tiles, so this face must not be exported. The full
    // comparison at the end would show a cube folder.
    write_file(path(s + "cube/cube_f.jpg"), "face");
    write_file(path(s + "tiles/l1_f_1_1.jpg"), "tile");
    write_file(path(s + "preview.jpg"), "preview");
    write_file(path("spheon.swf"), "flash");
    // An export folder used before keeps what it holds.
    write_file(out / "S1/notes.txt", "mine");
    write_file(out / "S1/index.html", "stale");

    ExportResult r;
    ASSERT_TRUE(exportOf({cfScene, group, QStringLiteral("S1")}, &r));
    EXPECT_EQ(ss(r.folder), out / "S1/");
    // Children come out grouped by kind and not in the scene's order. The urls of p1, whose file
    // the test does not create, and of p2, which starts with %SWFPATH%, are kept as written.
    EXPECT_EQ(read_file(out / "S1/pano.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<spheon>\n"
              "\t<view fov=\"90\" />\n"
              "\t<preview url=\"preview.jpg\" />\n"
              "\t<image type=\"CUBE\" multires=\"true\">\n"
              "\t\t<cube url=\"tiles/l1_%s_%v_%h.jpg\" />\n"
              "\t</image>\n"
              "\t<Plugin name=\"p1\" url=\"%FIRSTXML%/plugins/missing.png\" />\n"
              "\t<Plugin name=\"p2\" url=\"%SWFPATH%/plugins/logo.js\" />\n"
              "\t<Plugin name=\"p3\" url=\"res/logo.png\" />\n"
              "\t<hotspot name=\"h1\" url=\"res/arrow.png\" />\n"
              "\t<lensflareset name=\"DEFAULT\" url=\"res/default_flares.jpg\">\n"
              "\t\t<flare pos=\"0\" />\n"
              "\t</lensflareset>\n"
              "\t<lensflare name=\"f1\" ath=\"10\" />\n"
              "\t<include url=\"skin/SkinPano.xml\" />\n"
              "</spheon>\n");
    std::map<std::string, std::string> files = tree(out / "S1");
    // Checked one by one against the project's files and then erased, which leaves a remainder
    // short enough to write out in full. A missing file reads as an empty string here.
    for (const char* big : {"swfspheon.js", "spheoniphone.js", "skin/buttons.png", "skin/SkinPano.xml"}) {
        EXPECT_EQ(files[big], bytes(big)) << big;
        files.erase(big);
    }
    EXPECT_EQ(files["index.html"], read_file(app_dir() + "/Command/html/pano_index.html"));
    files.erase("index.html");
    EXPECT_EQ(files["res/default_flares.jpg"], bytes("files/res/default_flares.jpg"));
    files.erase("res/default_flares.jpg");
    files.erase("pano.xml");
    const std::map<std::string, std::string> rest = {
        {"notes.txt", "mine"}, {"pano.swf", "flash"},      {"preview.jpg", "preview"},
        {"res", "<folder>"},   {"res/arrow.png", "arrow"}, {"res/logo.png", "logo"},
        {"skin", "<folder>"},  {"tiles", "<folder>"},      {"tiles/l1_f_1_1.jpg", "tile"},
    };
    // Equality of the whole map also rules out extras, such as a spheon.swf next to its copy
    // pano.swf.
    EXPECT_EQ(files, rest);
}

TEST_F(ExportTest, PlainSceneAndObjectTakeOnlyWhatTheyNeed)
{
    const std::string s = "scene/" + ss(group) + "/S1/";
    // The counterpart of the tiled scene: no multires and no lensflare, so the cube folder is
    // taken and neither res nor a flare set appears.
    writeScene(s, "\t<view />\n\t<image><cube url=\"cube/cube_%s.jpg\" /></image>\n");
    write_file(path(s + "cube/cube_f.jpg"), "face");
    ExportResult r;
    ASSERT_TRUE(exportOf({cfScene, group, QStringLiteral("S1")}, &r));
    EXPECT_EQ(read_file(out / "S1/cube/cube_f.jpg"), "face");
    EXPECT_EQ(read_file(out / "S1/pano.xml").find("lensflareset"), std::string::npos);
    for (const char* absent : {"res", "tiles", "pano.swf", "preview.jpg", "object.xml"})
        EXPECT_FALSE(fs::exists(out / ("S1/" + std::string(absent)))) << absent;

    // The object's include of the shared file turns into a copy named object.xml beside pano.xml,
    // included by that plain name after the skin.
    writeScene("object/S2/", "\t<include url=\"%FIRSTXML%/include/object.xml\" />\n\t<image />\n");
    write_file(path("object/S2/tiles/f0/l1_f.jpg"), "frame");
    // Objects are addressed without a group, hence the empty string.
    ASSERT_TRUE(exportOf({cf3DObject, QString(), QStringLiteral("S2")}, &r));
    EXPECT_EQ(read_file(out / "S2/object.xml"), bytes("include/object.xml"));
    EXPECT_EQ(read_file(out / "S2/tiles/f0/l1_f.jpg"), "frame");
    EXPECT_EQ(read_file(out / "S2/pano.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<spheon>\n\t<image />\n"
              "\t<include url=\"skin/SkinPano.xml\" />\n\t<include url=\"object.xml\" />\n</spheon>\n");
}

TEST(ExportItems, ItemArgument)
{
    struct Case {
        const char* text;
        bool ok;
        TContentFlag kind;
        const char* group;
        const char* name;
    } cases[] = {
        {"G20240101120000/S20240101120001", true, cfScene, "G20240101120000", "S20240101120001"},
        {"Object/S1", true, cf3DObject, "", "S1"},
        {"gigaimage\\S2", true, cfGigaImage, "", "S2"},
        {"S1", false, cfScene, "", ""},
        {"G1/../S1", false, cfScene, "", ""},
        {"G1/", false, cfScene, "", ""},
        {"../S1", false, cfScene, "", ""},
    };
    // Accepted texts show that the kind word ignores case and that a backslash separates as well
    // as a slash; another first part is taken as a scene's group. A missing separator, an empty
    // name and ".." are rejected.
    for (const Case& c : cases) {
        PanoItem item;
        QString error;
        ASSERT_EQ(parsePanoItem(QString::fromUtf8(c.text), &item, &error), c.ok) << c.text;
        // A rejected text must come with an error, and its item is not looked at.
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(item.kind, c.kind) << c.text;
        EXPECT_EQ(ss(item.group), c.group);
        EXPECT_EQ(ss(item.name), c.name);
    }
}
