/*
 * Builds a real project for each test and gives the tests ways to read it back. SetUp runs
 * createProject in the temporary folder, then takes the name of the first group from the index,
 * and the other methods work from these two values. Checks go through the files on disk, as raw
 * bytes, parsed documents or a snapshot of the whole tree.
 */
#include "orbisto/core/tests/fixture.h"

#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/sceneops.h"

#include <QDirIterator>
#include <QStringDecoder>
#include <filesystem>

QString appFolder()
{
    return qs(app_dir());
}

std::string asUtf8(const std::string& bytes)
{
    QByteArray b = QByteArray::fromStdString(bytes);
    QStringConverter::Encoding e = QStringConverter::Utf8;
    // Without a mark, a zero second byte gives UTF-16 LE away: "<" is stored as 3C 00. This relies
    // on the text starting with an ASCII character.
    if (b.startsWith("\xFF\xFE") || (b.size() > 1 && b[1] == '\0')) e = QStringConverter::Utf16LE;
    if (b.startsWith("\xFE\xFF")) e = QStringConverter::Utf16BE;
    QStringDecoder decode(e);
    return ss(decode(b));
}

void ProjectTest::SetUp()
{
    NewProject p;
    p.appDir = appFolder();
    p.parentDir = qs(dir.path());
    p.name = QStringLiteral("tour");
    const CreateResult r = createProject(p);
    // An ASSERT that fails in SetUp makes googletest skip the test body, so tests can rely on
    // project and group being set.
    ASSERT_EQ(r.status, CreateStatus::Created) << ss(r.error);
    project = r.folder;
    QList<GroupItem> groups;
    QString error;
    ASSERT_TRUE(readGroupList(project, &groups, &error)) << ss(error);
    ASSERT_EQ(groups.size(), 1);
    group = groups[0].name;
}

XmlDocument ProjectTest::doc(const std::string& rel) const
{
    XmlDocument d;
    QString error;
    EXPECT_TRUE(d.load(qs(path(rel)), &error)) << ss(error);
    return d;
}

std::string ProjectTest::attr(const std::string& rel, const std::string& xpath, const char* name) const
{
    XmlDocument d = doc(rel);
    pugi::xml_node n = d.dom().select_node(xpath.c_str()).node();
    EXPECT_TRUE(n) << xpath << " in " << rel;
    // A marker instead of "" lets tests tell an absent attribute from an empty one.
    if (!n.attribute(name)) return "<missing>";
    return n.attribute(name).value();
}

void ProjectTest::importScenes(const QString& g, const std::vector<std::string>& names)
{
    QList<NewItem> items;
    for (const std::string& n : names) {
        write_file(path("scene/" + ss(g) + "/" + n + "/cube/cube_f.jpg"), "face");
        items.append({qs(n), QString(), QString()});
    }
    QString error;
    ASSERT_TRUE(recordImportedScenes(project, g, items, nullptr, &error)) << ss(error);
}

std::map<std::string, std::string> ProjectTest::snapshot() const
{
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(ss(project))) {
        const std::string rel = std::filesystem::relative(e.path(), ss(project)).string();
        // Folders get an entry too, so a stray empty folder also makes two snapshots differ.
        files[rel] = e.is_regular_file() ? read_file(e.path().string()) : "<folder>";
    }
    return files;
}
