// Scenes of a group and the start scenes: import bookkeeping, deletion, reordering, broken files.
#include "orbisto/core/project/sceneops.h"
#include "orbisto/core/project/groupops.h"
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/scenelists.h"
#include "orbisto/core/tests/fixture.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <map>

namespace {

// Both paths are relative to the project folder. This file holds the tour's start as DefaultGroup
// and DefaultScene on its root element.
const char kTour[] = "tour.xml";
// Lists the groups, each groupitem repeating its group's start scene and scene count, so these
// must be kept in step with the group's own file.
const char kGroups[] = "scene/TourGroups.xml";

}  // namespace

// Start scenes are stored in three places: the tour file, the group list and each group's own
// scene file. The helpers read them back from disk after an operation, so the tests see what was
// written and not what the operation holds in memory.
class SceneOpsTest : public ProjectTest {
protected:
    // Gives "name=order " pairs in the sequence of the file, with a blank after the last one too.
    // A wrong number and a wrong position both change the text: "S1=1 S3=2 " differs from "S3=2
    // S1=1 ".
    std::string orders(const QString& g)
    {
        std::string out;
        // The nodes are handles into this document, so it has to stay alive for the whole loop.
        XmlDocument d = doc(groupScenes(g));
        for (const pugi::xpath_node& n : d.dom().select_nodes("/*/Group/Scenes/sceneitem"))
            out += std::string(n.node().attribute("name").value()) + "=" + n.node().attribute("order").value() + " ";
        return out;
    }
    // Reads one attribute of the group's entry in the group list. The group is found by its folder
    // name, not by its caption.
    std::string groupItem(const QString& g, const char* name)
    {
        return attr(kGroups, "/*/Tour/Groups/groupitem[@name='" + ss(g) + "']", name);
    }
    // The start scene goes in and comes back through one pointer; a caller not interested in it
    // gets a local string instead. The result is returned as well as checked, so a test can stop
    // on it.
    bool deleteScene(const QString& g, const char* scene, QString* start = nullptr)
    {
        QString error, s;
        const bool ok = DeleteFocusedScene(project, g, qs(scene), start ? start : &s, &error);
        EXPECT_TRUE(ok) << ss(error);
        return ok;
    }
};

TEST_F(SceneOpsTest, FirstSceneOfAnEmptyGroupBecomesTheStartScene)
{
    QString start;
    QString error;
    write_file(path("scene/" + ss(group) + "/S1/cube/cube_f.jpg"), "f");
    // The coordinates are passed as text, and the attribute check below expects them back digit
    // for digit with their trailing zeros. Turning them into numbers on the way would lose these.
    ASSERT_TRUE(recordImportedScenes(project, group, {{"S1", "116.39123400", "39.90700000"}}, &start, &error))
        << ss(error);
    EXPECT_EQ(start, "S1");
    EXPECT_EQ(attr(kTour, "/spheon", "DefaultGroup"), ss(group));
    EXPECT_EQ(attr(kTour, "/spheon", "DefaultScene"), "S1");
    // The tour file must still begin with the UTF-16 little-endian byte order mark after it was
    // rewritten.
    EXPECT_EQ(bytes(kTour).substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(attr(groupScenes(group), "/*/Group", "DefaultScene"), "S1");
    EXPECT_EQ(groupItem(group, "defaultscene"), "S1");
    EXPECT_EQ(groupItem(group, "scenecount"), "1");
    XmlDocument d = doc(groupScenes(group));
    pugi::xml_node item = d.dom().select_node("/*/Group/Scenes/sceneitem").node();
    std::string attributes;
    // Joins the attributes in file order, so the check covers their sequence and the empty ones as
    // well as the values.
    for (pugi::xml_attribute a : item.attributes()) attributes += std::string(a.name()) + "=" + a.value() + ";";
    EXPECT_EQ(attributes,
              "order=1;name=S1;title=;gps_lon=116.39123400;gps_lat=39.90700000;picmap_url=;picmap_x=;picmap_y=;");
    EXPECT_NE(read_file(path("scene/SceneList_Scene.json")).find("\"name\":\"S1\""), std::string::npos);

    // More scenes later leave the start scenes alone and count up.
    importScenes(group, {"S2", "S3"});
    EXPECT_EQ(attr(kTour, "/spheon", "DefaultScene"), "S1");
    EXPECT_EQ(groupItem(group, "defaultscene"), "S1");
    EXPECT_EQ(groupItem(group, "scenecount"), "3");
    EXPECT_EQ(orders(group), "S1=1 S2=2 S3=3 ");
}

// The tour already starts in the first group, so its file must stay the same byte for byte. The
// second group had no start of its own and gets S5, which is also the value handed back.
TEST_F(SceneOpsTest, ASecondEmptyGroupLeavesTheTourStartScene)
{
    importScenes(group, {"S1"});
    const CreateResult second = createGroup(appFolder(), project, QStringLiteral("二"));
    ASSERT_EQ(second.status, CreateStatus::Created);
    const std::string tourBefore = bytes(kTour);
    QString start, error;
    write_file(path("scene/" + ss(second.folder) + "/S5/cube/cube_f.jpg"), "f");
    ASSERT_TRUE(recordImportedScenes(project, second.folder, {{"S5", "", ""}}, &start, &error)) << ss(error);
    EXPECT_EQ(bytes(kTour), tourBefore);
    EXPECT_EQ(start, "S5");
    EXPECT_EQ(attr(groupScenes(second.folder), "/*/Group", "DefaultScene"), "S5");
    EXPECT_EQ(groupItem(second.folder, "defaultscene"), "S5");
    EXPECT_EQ(groupItem(second.folder, "scenecount"), "1");
}

// The gap is closed: S3 moves from order 3 to 2, and the count, the JSON list and the folder on
// disk follow.
TEST_F(SceneOpsTest, DeletingTheSecondOfThreeRenumbers)
{
    importScenes(group, {"S1", "S2", "S3"});
    QString start;
    ASSERT_TRUE(deleteScene(group, "S2", &start));
    EXPECT_FALSE(file_exists(path("scene/" + ss(group) + "/S2")));
    EXPECT_TRUE(file_exists(path("scene/" + ss(group) + "/S3")));
    EXPECT_EQ(orders(group), "S1=1 S3=2 ");
    EXPECT_EQ(groupItem(group, "scenecount"), "2");
    EXPECT_EQ(start, "S1");
    EXPECT_EQ(read_file(path("scene/SceneList_Scene.json")).find("S2"), std::string::npos);
}

// The two records of a group's start part here. The group's own file keeps S3, which still exists,
// while the entry in the group list and the returned start go to the first remaining scene.
TEST_F(SceneOpsTest, DeletingANonStartSceneStillResetsTheGroupItem)
{
    importScenes(group, {"S1", "S2", "S3"});
    QString error;
    ASSERT_TRUE(setGroupStartScene(project, group, "S3", &error)) << ss(error);
    EXPECT_EQ(groupItem(group, "defaultscene"), "S3");
    QString start;
    ASSERT_TRUE(deleteScene(group, "S2", &start));
    EXPECT_EQ(attr(groupScenes(group), "/*/Group", "DefaultScene"), "S3");
    EXPECT_EQ(groupItem(group, "defaultscene"), "S1");
    EXPECT_EQ(start, "S1");
}

// The tour's start and the group's start are set by separate calls, so both are put on S2 first.
// Deleting S2 must then move each of them to S1.
TEST_F(SceneOpsTest, DeletingTheStartSceneMovesBothStartsToTheFirst)
{
    importScenes(group, {"S1", "S2", "S3"});
    QString error;
    ASSERT_TRUE(setTourStartScene(project, group, "S2", &error));
    ASSERT_TRUE(setGroupStartScene(project, group, "S2", &error));
    ASSERT_TRUE(deleteScene(group, "S2"));
    EXPECT_EQ(attr(kTour, "/spheon", "DefaultGroup"), ss(group));
    EXPECT_EQ(attr(kTour, "/spheon", "DefaultScene"), "S1");
    EXPECT_EQ(attr(groupScenes(group), "/*/Group", "DefaultScene"), "S1");
}

TEST_F(SceneOpsTest, DeletingTheLastSceneOfTheStartGroupEmptiesTheTourStart)
{
    importScenes(group, {"S1"});
    // Goes in as the scene about to disappear and must come back empty, since no scene is left to
    // take its place.
    QString start = "S1";
    ASSERT_TRUE(deleteScene(group, "S1", &start));
    EXPECT_EQ(attr(kTour, "/spheon", "DefaultGroup"), "");
    EXPECT_EQ(attr(kTour, "/spheon", "DefaultScene"), "");
    EXPECT_EQ(attr(groupScenes(group), "/*/Group", "DefaultScene"), "");
    EXPECT_EQ(groupItem(group, "defaultscene"), "");
    EXPECT_EQ(groupItem(group, "scenecount"), "0");
    EXPECT_EQ(start, "");
    // An empty list is still a complete file: byte order mark, an empty array and a line end.
    EXPECT_EQ(read_file(path("scene/SceneList_Scene.json")), "\xEF\xBB\xBF[]\r\n");
}

// Scene names are unique within a group only. Importing into the first group first makes its S1
// the tour's start, so deleting the other S1 shows that the group is compared along with the scene
// name.
TEST_F(SceneOpsTest, ASceneOfTheSameNameInAnotherGroupKeepsTheTourStart)
{
    const CreateResult second = createGroup(appFolder(), project, QStringLiteral("二"));
    importScenes(group, {"S1"});
    importScenes(second.folder, {"S1"});
    ASSERT_TRUE(deleteScene(second.folder, "S1"));
    EXPECT_EQ(attr(kTour, "/spheon", "DefaultGroup"), ss(group));
    EXPECT_EQ(attr(kTour, "/spheon", "DefaultScene"), "S1");
}

TEST_F(SceneOpsTest, BrokenIndexFilesEndTheOperationWithNothingWritten)
{
    importScenes(group, {"S1", "S2"});
    QString start;
    // Wraps the operations in one signature so that the table below can pick them by name. Each
    // lambda uses valid arguments, which leaves the broken file as the reason for a refusal.
    const std::map<std::string, std::function<bool(QString*)>> ops = {
        {"delete scene", [&](QString* e) { return DeleteFocusedScene(project, group, "S2", &start, e); }},
        {"import",
         [&](QString* e) {
             return recordImportedScenes(project, group, {{"S9", "", ""}}, &start, e);
         }},
        {"group start", [&](QString* e) { return setGroupStartScene(project, group, "S2", e); }},
        {"tour start", [&](QString* e) { return setTourStartScene(project, group, "S2", e); }},
        {"reorder",
         [&](QString* e) {
             return reorderScenes(project, group, {"S2", "S1"}, e);
         }},
        {"delete group", [&](QString* e) { return deleteGroup(project, group, e); }},
        {"rename group", [&](QString* e) { return renameGroup(project, group, "x", e); }},
        {"rebuild lists", [&](QString* e) { return rebuildSceneLists(project, e); }},
    };
    // One damaged file, the text put into it, and the operations that must refuse to run with it.
    // An operation not named in a row is simply not tried there.
    struct Case {
        std::string file, content;
        std::vector<std::string> failing;
    } cases[] = {
        {groupScenes(group), "not xml at all", {"delete scene", "import", "group start", "reorder", "rebuild lists"}},
        {groupScenes(group), "", {"delete scene", "import", "group start", "reorder", "rebuild lists"}},
        {kGroups,
         "<TourGroups><Tour/></TourGroups>",
         {"delete scene", "import", "group start", "delete group", "rename group", "rebuild lists"}},
        {kGroups,  // the group is not listed
         "<TourGroups><Tour><Groups/></Tour></TourGroups>",
         {"delete scene", "import", "group start", "delete group", "rename group"}},
        {kTour, "<spheon", {"delete scene", "import", "tour start", "delete group"}},
    };
    for (const Case& c : cases) {
        // Kept as raw bytes and put back after the row, so that one file at a time is damaged.
        const std::string original = bytes(c.file);
        write_file(path(c.file), c.content);
        // Taken after the damage is done, so the broken content is part of the expected state and
        // a silent repair would be noticed too.
        const auto before = snapshot();
        for (const std::string& op : c.failing) {
            SCOPED_TRACE(c.file + " \"" + c.content + "\": " + op);
            QString error;
            // at() throws for a name not in the map, so a misspelt entry in the table cannot pass
            // unnoticed.
            EXPECT_FALSE(ops.at(op)(&error));
            EXPECT_FALSE(error.isEmpty());
            // Compared after each operation and not once per row, which points to the one that
            // wrote something and shows that the next began from the same files.
            EXPECT_EQ(snapshot(), before);
        }
        write_file(path(c.file), original);
    }
    QString error;
    EXPECT_FALSE(DeleteFocusedScene(project, group, "S7", &start, &error));  // no such scene
    // A group name that leads out of its folder is refused, although a scene called S1 exists in
    // the real group.
    EXPECT_FALSE(DeleteFocusedScene(project, "../x", "S1", &start, &error));
    EXPECT_FALSE(recordImportedScenes(project, group, {{"S1", "", ""}}, &start, &error));  // already there
    // Neither name is in the group yet, but they collide with each other because names are
    // compared without regard to case.
    EXPECT_FALSE(recordImportedScenes(project, group, {{"S8", "", ""}, {"s8", "", ""}}, &start, &error));
    EXPECT_EQ(orders(group), "S1=1 S2=2 ");
}

// Makes a scene folder impossible to delete completely: one file in it immutable for root (where
// permissions do not count), the folder holding the scene read-only for everyone else (the
// deletion makes the scene's own tree writable first). Undone when it goes.
class Undeletable {
public:
    // Which lock is used depends on the user, as root ignores permission bits. Callers must ask
    // ok() before relying on it.
    Undeletable(const std::string& file, const std::string& holder) : file_(file), holder_(holder)
    {
        if (geteuid() != 0) {
            // Deleting an entry needs write permission on the folder that contains it, so taking
            // that from the holder keeps the scene folder itself in place. permissions() throws on
            // failure, so ok_ is set only once the lock holds.
            std::filesystem::permissions(holder_, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::remove);
            ok_ = true;
            return;
        }
        ok_ = setImmutable(true);
    }
    // Has to run before the temporary project is cleared away, since even root cannot delete an
    // immutable file. The flag is cleared only if the constructor managed to set it.
    ~Undeletable()
    {
        if (geteuid() != 0)
            std::filesystem::permissions(holder_, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
        else if (ok_)
            setImmutable(false);
    }
    bool ok() const { return ok_; }

private:
    // Changes one flag of the file and returns false if the file cannot be opened or the file
    // system does not support the request.
    bool setImmutable(bool on)
    {
        // Opened for reading because an immutable file cannot be opened for writing, and clearing
        // the flag has to work on just such a file.
        const int fd = ::open(file_.c_str(), O_RDONLY);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // Skipped when reading the flags did not work: flags would then still be 0, and writing it
        // back would wipe the file's other flags.
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    std::string file_, holder_;
    bool ok_ = false;
};

TEST_F(SceneOpsTest, AFolderThatCannotBeRemovedLeavesTheIndexAlone)
{
    importScenes(group, {"S1", "S2"});
    const std::string folder = path("scene/" + ss(group) + "/S2");
    write_file(folder + "/cube/locked.jpg", "x");
    const std::string tourBefore = bytes(kTour), groupsBefore = bytes(kGroups),
                      scenesBefore = bytes(groupScenes(group));
    {
        // Lives in its own block, so the lock is undone before the files are compared and before
        // the fixture is torn down.
        Undeletable guard(folder + "/cube/locked.jpg", path("scene/" + ss(group)));
        // GTEST_SKIP returns from the test, so nothing below runs without a working lock.
        if (!guard.ok()) GTEST_SKIP() << "this file system cannot lock a file";
        QString error, start = "S1";
        EXPECT_FALSE(DeleteFocusedScene(project, group, "S2", &start, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(start, "S1");
    }
    // All three index files must be unchanged byte for byte. Had they been written before the
    // folder was removed, the project would have lost a scene whose folder is still there.
    EXPECT_EQ(bytes(kTour), tourBefore);
    EXPECT_EQ(bytes(kGroups), groupsBefore);
    EXPECT_EQ(bytes(groupScenes(group)), scenesBefore);
    EXPECT_TRUE(file_exists(folder));
}

TEST_F(SceneOpsTest, ReorderRenumbersInDisplayOrder)
{
    importScenes(group, {"S1", "S2", "S3"});
    QString error;
    // The names given are matched without regard to case, while the file keeps its own spelling:
    // "s1" is stored as S1.
    ASSERT_TRUE(reorderScenes(project, group, {"S3", "s1", "S2"}, &error)) << ss(error);
    EXPECT_EQ(orders(group), "S3=1 S1=2 S2=3 ");
    const std::string before = bytes(groupScenes(group));
    // The list must name each scene of the group exactly once. Refused are one name short, a
    // repeat in place of S2, an unknown scene and one name too many.
    for (const QStringList& bad : {QStringList{"S3", "S1"}, QStringList{"S3", "S1", "S1"},
                                   QStringList{"S3", "S1", "S9"}, QStringList{"S3", "S1", "S2", "S2"}})
        EXPECT_FALSE(reorderScenes(project, group, bad, &error)) << ss(bad.join(","));
    EXPECT_EQ(bytes(groupScenes(group)), before);
}

TEST_F(SceneOpsTest, ScenesAreListedByNumericOrder)
{
    // As text, "10" would sort before "9". The unreadable order "x" comes first, and the two
    // scenes sharing order 9 keep their sequence in the file.
    write_file(path(groupScenes(group)),
               "<g><Group><Scenes><sceneitem order='10' name='c'/><sceneitem order='9' name='b'/>"
               "<sceneitem order='x' name='a'/><sceneitem order='9' name='b2'/></Scenes></Group></g>");
    QList<SceneItem> scenes;
    QString error;
    ASSERT_TRUE(readGroupScenes(project, group, &scenes, &error));
    QStringList names;
    for (const SceneItem& s : scenes) names << s.name;
    EXPECT_EQ(names, QStringList({"a", "b", "b2", "c"}));
}

TEST_F(SceneOpsTest, GroupCaptionAndDeletion)
{
    const CreateResult second = createGroup(appFolder(), project, QStringLiteral("二"));
    importScenes(group, {"S1"});
    importScenes(second.folder, {"S2"});
    QString error;
    // Renaming changes the caption alone. The folder name identifies the group everywhere else and
    // stays, which the check on the folder confirms.
    ASSERT_TRUE(renameGroup(project, second.folder, QStringLiteral("客房"), &error)) << ss(error);
    EXPECT_EQ(groupItem(second.folder, "caption"), "客房");
    EXPECT_TRUE(file_exists(path("scene/" + ss(second.folder))));

    // Deleting a group that does not hold the tour's start leaves the start alone.
    ASSERT_TRUE(deleteGroup(project, second.folder, &error)) << ss(error);
    EXPECT_FALSE(file_exists(path("scene/" + ss(second.folder))));
    EXPECT_EQ(attr(kTour, "/spheon", "DefaultScene"), "S1");
    EXPECT_EQ(read_file(path("scene/SceneList_Scene.json")).find("S2"), std::string::npos);

    // This group does hold the tour's start, so both start attributes are emptied instead of
    // pointing at a folder that is gone.
    ASSERT_TRUE(deleteGroup(project, group, &error)) << ss(error);
    EXPECT_EQ(attr(kTour, "/spheon", "DefaultGroup"), "");
    EXPECT_EQ(attr(kTour, "/spheon", "DefaultScene"), "");
    QList<GroupItem> groups;
    ASSERT_TRUE(readGroupList(project, &groups, &error));
    EXPECT_TRUE(groups.isEmpty());
}

TEST_F(SceneOpsTest, GroupsWithoutGroupScenesAreDropped)
{
    const CreateResult second = createGroup(appFolder(), project, QStringLiteral("二"));
    // The group is still listed, but its scene file is missing, and that alone is enough for it to
    // be dropped.
    std::filesystem::remove(path(groupScenes(group)));
    QList<GroupItem> groups;
    QString error;
    ASSERT_TRUE(pruneMissingGroups(project, &groups, &error)) << ss(error);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].name, second.folder);
    // Reads the list again from disk, as the result above could have been shortened in memory
    // only.
    ASSERT_TRUE(readGroupList(project, &groups, &error));
    EXPECT_EQ(groups.size(), 1);
    const std::string before = bytes(kGroups);
    // With nothing left to drop, a second run must leave the file's bytes as they are.
    ASSERT_TRUE(pruneMissingGroups(project, &groups, &error));
    EXPECT_EQ(bytes(kGroups), before);
}
