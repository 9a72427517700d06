// Creating projects from the shipped template, and groups.
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/templatearchive.h"
#include "orbisto/core/tests/fixture.h"
#include "orbisto/core/xml/atomicfile.h"

#include <archive.h>
#include <archive_entry.h>
#include <QDir>
#include <filesystem>

namespace {

// Entries are written in the order given and under the names given, without any check, so a test
// can also pack a path such as "../escaped.txt".
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open_filename(a, path.c_str());
    for (const auto& [name, data] : entries) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, la_int64_t(data.size()));
        // The entry has to be described completely, size included, before its header is written;
        // the data then belongs to that header.
        archive_write_header(a, e);
        archive_write_data(a, data.data(), data.size());
        archive_entry_free(e);
    }
    // Closing writes the zip's directory at the end of the file, without which the archive is not
    // complete for a reader.
    archive_write_close(a);
    archive_write_free(a);
}

// An application folder of its own: the shipped Command/ with the archive replaced.
std::string appWithArchive(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& entries)
{
    const std::string app = dir / "app";
    std::filesystem::create_directories(app + "/Command/xml");
    // Copied from the shipped folder so that, apart from the archive, project creation finds its
    // templates and a failure comes from the entries under test.
    for (const char* t : {"tpl_tourgroups.xml", "tpl_groupscenes.xml", "tpl_scene.xml"})
        std::filesystem::copy_file(app_dir() + "/Command/xml/" + t, app + "/Command/xml/" + t);
    writeZip(app + "/Command/PrjFiles.orb", entries);
    return app;
}

}  // namespace

// Checks the project that the fixture supplies, first for the files of the template and then for
// the values filled in.
TEST_F(ProjectTest, NewProjectHoldsTheTemplateAndItsPlaceholdersFilled)
{
    for (const char* entry :
         {"tour.xml", "project.xml", "SkinView.xml", "include/PublicResource.xml", "include/object.xml",
          "skin/skin.xml", "skin/SkinPano.xml", "skin/buttons.png", "object/Objects.xml", "gigaimage/GigaImages.xml",
          "files/res/default_flares.jpg", "plugins", "scene"})
        EXPECT_TRUE(file_exists(path(entry))) << entry;

    const std::string tour = bytes("tour.xml");
    // FF FE is the byte order mark of UTF-16 little-endian. The search for the placeholder runs on
    // the UTF-8 text, because in the raw bytes a zero stands after each letter and it would never
    // be found.
    EXPECT_EQ(tour.substr(0, 2), "\xFF\xFE");
    const std::string tourText = asUtf8(tour);
    EXPECT_EQ(tourText.find("#WebMap"), std::string::npos);
    // attr gives "<missing>" for an absent attribute, so an empty result means that the attribute
    // is there without a value.
    EXPECT_EQ(attr("tour.xml", "/spheon", "xWebMap"), "");
    EXPECT_EQ(attr("tour.xml", "/spheon/ide", "loadstate"), "");
    EXPECT_EQ(attr("tour.xml", "/spheon/events", "onxmlcomplete"), "set(ide.loadstate,\"Loading\");");
    EXPECT_EQ(attr("tour.xml", "/spheon/events", "onloadcomplete"), "set(ide.loadstate,'OK');");

    // Exactly one groupitem, naming the only group folder.
    const auto folders = QDir(project + "scene").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Stops the test here if the count is wrong, since folders[0] is read next.
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders[0], group);
    EXPECT_EQ(doc("scene/TourGroups.xml").dom().select_nodes("/*/Tour/Groups/groupitem").size(), 1u);
    EXPECT_EQ(attr("scene/TourGroups.xml", "/*/Tour/Groups/groupitem", "name"), ss(group));
    EXPECT_EQ(bytes("scene/TourGroups.xml").substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(bytes(groupScenes(group)).substr(0, 2), "\xFF\xFE");
    EXPECT_TRUE(doc(groupScenes(group)).dom().select_node("/*/Group/Scenes").node());

    EXPECT_EQ(attr("project.xml", "/*", "name"), "tour");
    EXPECT_FALSE(attr("project.xml", "/*", "datetime").empty());
    EXPECT_EQ(attr("include/PublicResource.xml", "//lensflareset", "url"), "%FIRSTXML%/files/res/default_flares.jpg");
}

// The key holds a quote, "<", "&" and an apostrophe. Put into tour.xml unescaped, these would end
// the attribute or break the document, so loading it and getting the same text back proves the
// escaping.
TEST(CreateProject, MapSettingsAreFilledInAsAttributeText)
{
    TempDir dir;
    NewProject p{appFolder(), qs(dir.path()), QStringLiteral("地图"), QStringLiteral("百度地图"),
                 QStringLiteral("k\"<&'")};
    const CreateResult r = createProject(p);
    ASSERT_EQ(r.status, CreateStatus::Created) << ss(r.error);
    XmlDocument tour;
    QString error;
    ASSERT_TRUE(tour.load(r.folder + "tour.xml", &error)) << ss(error);
    EXPECT_STREQ(tour.root().attribute("xWebMap").value(), "百度地图");
    EXPECT_STREQ(tour.root().attribute("WebMapKey").value(), "k\"<&'");
}

// "taken" is refused beside an existing "Taken", so names are compared without regard to case.
// Blanks alone count as empty.
TEST(CreateProject, TakenOrImpossibleNamesAreRefusedWithTheReason)
{
    TempDir dir;
    write_file(dir / "Taken/keep.txt", "mine");
    const struct {
        const char* name;
        NewNameCheck why;
    } cases[] = {
        {"Taken", NewNameCheck::Taken},     {"taken", NewNameCheck::Taken},   {"a/b", NewNameCheck::NotAllowed},
        {"a\\b", NewNameCheck::NotAllowed}, {"..", NewNameCheck::NotAllowed}, {".", NewNameCheck::NotAllowed},
        {"", NewNameCheck::Empty},          {"  ", NewNameCheck::Empty},
    };
    for (const auto& c : cases) {
        // Both functions have to give the same refusal for the same name. The two calls are made
        // before the body runs for the first result.
        for (const CreateResult& r : {createProject({appFolder(), qs(dir.path()), qs(c.name), {}, {}}),
                                      createFolder(qs(dir.path()), qs(c.name))}) {
            EXPECT_EQ(r.status, CreateStatus::Refused) << c.name;
            EXPECT_EQ(r.refusal, c.why) << c.name;
        }
    }
    EXPECT_EQ(read_file(dir / "Taken/keep.txt"), "mine");
    // The folder "Taken" is still the only entry, so no refused call has created anything.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    // A parent that is gone is a failure with its reason, not a refusal of the name.
    const CreateResult missing = createProject({appFolder(), qs(dir / "missing"), "x", {}, {}});
    EXPECT_EQ(missing.status, CreateStatus::Failed);
    EXPECT_TRUE(missing.error.contains(qs(dir / "missing"))) << ss(missing.error);

    const CreateResult folder = createFolder(qs(dir.path()), QStringLiteral("素材"));
    ASSERT_EQ(folder.status, CreateStatus::Created) << ss(folder.error);
    // The returned folder ends in a slash, so callers can append a file name directly.
    EXPECT_EQ(folder.folder, qs(dir / "素材/"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "素材"));
}

TEST(CreateProject, ABrokenTemplateLeavesNoHalfProject)
{
    TempDir dir;
    // Each archive has a single defect. The first holds both required files, so only the entry
    // that leads out of the folder can make it fail.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
    } cases[] = {
        {"unsafe entry", {{"tour.xml", "<spheon/>"}, {"project.xml", "<project/>"}, {"../escaped.txt", "x"}}},
        {"no project.xml", {{"tour.xml", "<spheon/>"}}},
        {"project.xml not xml", {{"tour.xml", "<spheon/>"}, {"project.xml", "<project"}}},
        {"no tour.xml", {{"project.xml", "<project/>"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir work;
        const std::string app = appWithArchive(work, c.entries);
        // The parent has to exist, or the call would fail for that reason and the archive would
        // never be read.
        std::filesystem::create_directories(work / "projects");
        const CreateResult r = createProject({qs(app), qs(work / "projects"), "p", {}, {}});
        EXPECT_EQ(r.status, CreateStatus::Failed);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_FALSE(file_exists(work / "projects/p"));
        // Where "../escaped.txt" would land if it were unpacked from the project folder.
        EXPECT_FALSE(file_exists(work / "projects/escaped.txt"));
    }
    // Here the whole application folder is missing, which has to end in the same way: a failure
    // and no project folder.
    const CreateResult r = createProject({qs(dir / "noapp"), qs(dir.path()), "p", {}, {}});
    EXPECT_EQ(r.status, CreateStatus::Failed);
    EXPECT_FALSE(file_exists(dir / "p"));
}

// The archive's progress may not go backwards from one call to the next, and the last call has to
// report the full total. The lambda keeps the previous report in last for this comparison.
TEST(CreateProject, UnpackReportsProgressToTheTotal)
{
    TempDir dir;
    UnpackProgress last;
    int calls = 0;
    const CreateResult r = createProject({appFolder(), qs(dir.path()), "p", {}, {}}, [&](const UnpackProgress& p) {
        EXPECT_LE(p.fileDone, p.fileTotal);
        EXPECT_GE(p.archiveDone, last.archiveDone);
        last = p;
        ++calls;
    });
    ASSERT_EQ(r.status, CreateStatus::Created);
    EXPECT_GT(calls, 5);
    EXPECT_GT(last.archiveTotal, 0);
    EXPECT_EQ(last.archiveDone, last.archiveTotal);
}

TEST(UnpackArchive, ABoundRefusesAnArchiveThatUnpacksToMoreBeforeWritingAnything)
{
    TempDir dir;
    // Zeros pack into a few hundred bytes, as in an archive made to fill a disk.
    writeZip(dir / "big.zip", {{"a.bin", std::string(300 << 10, '\0')}, {"b.bin", std::string(300 << 10, '\0')}});
    QString error;
    // Each file is 307200 bytes and fits the bound of 524288 alone; together they are 614400, so
    // the sizes have to be added up. Not even the target folder may appear.
    EXPECT_FALSE(unpackArchive(qs(dir / "big.zip"), qs(dir / "out1"), {}, &error, 512 << 10));
    EXPECT_EQ(ss(error), "The archive \"" + dir / "big.zip" + "\" unpacks to more than 512 kB");
    EXPECT_FALSE(file_exists(dir / "out1"));
    // The same archive fits a bound of 1048576 bytes, which shows that the refusal came from the
    // bound and not from the archive.
    EXPECT_TRUE(unpackArchive(qs(dir / "big.zip"), qs(dir / "out2"), {}, &error, 1 << 20)) << ss(error);
    EXPECT_EQ(read_file(dir / "out2/b.bin").size(), 300u << 10);
}

TEST_F(ProjectTest, NewGroupIsAppendedWithItsGroupScenes)
{
    const CreateResult r = createGroup(appFolder(), project, QStringLiteral("客房"));
    ASSERT_EQ(r.status, CreateStatus::Created) << ss(r.error);
    // For a group, folder is the bare name as it stands in the list, not a path.
    EXPECT_NE(r.folder, group);
    QList<GroupItem> groups;
    QString error;
    ASSERT_TRUE(readGroupList(project, &groups, &error));
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[1].name, r.folder);
    EXPECT_EQ(groups[1].caption, QStringLiteral("客房"));
    EXPECT_TRUE(groups[1].defaultScene.isEmpty());
    EXPECT_TRUE(groups[1].sceneCount.isEmpty());
    // A new group has no scenecount attribute at all rather than "0", and the reader reports that
    // as an empty text.
    EXPECT_EQ(attr("scene/TourGroups.xml", "/*/Tour/Groups/groupitem[2]", "scenecount"), "<missing>");
    EXPECT_EQ(bytes(groupScenes(r.folder)).substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(attr(groupScenes(r.folder), "/*/Group", "DefaultScene"), "");
}

// The first content is no XML; the second is well-formed but has no Groups element to append to.
// The snapshot is taken after the damage, so it shows only what createGroup changes.
TEST_F(ProjectTest, NewGroupInABrokenProjectWritesNothing)
{
    for (const char* broken : {"not xml", "<TourGroups><Tour/></TourGroups>"}) {
        write_file(path("scene/TourGroups.xml"), broken);
        const auto before = snapshot();
        const CreateResult r = createGroup(appFolder(), project, QStringLiteral("x"));
        EXPECT_EQ(r.status, CreateStatus::Failed) << broken;
        EXPECT_TRUE(r.error.contains("TourGroups.xml")) << ss(r.error);
        EXPECT_EQ(snapshot(), before) << broken;
    }
}

TEST_F(ProjectTest, NewGroupCutOffAtAnySaveLeavesAProjectThatOpens)
{
    // At the moment each file is about to replace its old version (where a crash may leave the
    // files before it written and it not), every listed group has its own list.
    std::vector<std::string> problems;
    // The function is called with the name of the file about to be saved. True lets the save go
    // on, false makes it fail, as used further down.
    setAtomicWriteInterruption([&](const QString& saving) {
        QList<GroupItem> groups;
        QString error;
        if (!readGroupList(project, &groups, &error)) problems.push_back(ss(error));
        for (const GroupItem& g : groups)
            if (!file_exists(path(groupScenes(g.name))))
                problems.push_back(ss(saving) + ": " + ss(g.name) + " has no list");
        return true;
    });
    const CreateResult r = createGroup(appFolder(), project, QStringLiteral("客房"));
    // Has to be reset before the test ends: the function refers to local variables and would also
    // be called for later saves.
    setAtomicWriteInterruption(nullptr);
    EXPECT_EQ(r.status, CreateStatus::Created) << ss(r.error);
    EXPECT_EQ(problems, std::vector<std::string>());

    // A save that fails leaves the project as it was, whichever of the two it is.
    for (const char* failing : {"GroupScenes.xml", "TourGroups.xml"}) {
        const auto before = snapshot();
        // Fails only the save of the named file. A new group's own list is saved before the index
        // names it, so when TourGroups.xml fails, a GroupScenes.xml is already on disk and has to
        // be removed again for the snapshots to match.
        setAtomicWriteInterruption([&](const QString& saving) { return !saving.endsWith(failing); });
        EXPECT_EQ(createGroup(appFolder(), project, QStringLiteral("二")).status, CreateStatus::Failed) << failing;
        setAtomicWriteInterruption(nullptr);
        EXPECT_EQ(snapshot(), before) << failing;
    }
}

// A blank caption is a refusal with a reason, not a failure, and has to come before anything is
// written.
TEST_F(ProjectTest, NewGroupWithABlankCaptionIsRefused)
{
    const auto before = snapshot();
    for (const char* caption : {"", " \t"}) {
        const CreateResult r = createGroup(appFolder(), project, qs(caption));
        EXPECT_EQ(r.status, CreateStatus::Refused) << caption;
        EXPECT_EQ(r.refusal, NewNameCheck::Empty) << caption;
    }
    EXPECT_EQ(snapshot(), before);
}

// Parses the template's documents as they stand in a new project, so it also covers those that
// createProject fills in.
TEST_F(ProjectTest, ProjectTemplateDocumentsAreWellFormed)
{
    for (const char* rel :
         {"tour.xml", "project.xml", "SkinView.xml", "include/PublicResource.xml", "include/object.xml",
          "skin/skin.xml", "skin/SkinPano.xml", "object/Objects.xml", "gigaimage/GigaImages.xml"})
        EXPECT_TRUE(doc(rel).root()) << rel;
}
