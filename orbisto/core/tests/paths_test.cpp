// Project paths: any spelling reaches the one file, canonical folders, URLs, generated names.
#include "orbisto/core/project/names.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/tests/fixture.h"

#include <QDir>
#include <QRegularExpression>

// These tests run path resolution against real temporary folders and check the string conversions
// between paths and URLs. Resolving takes a project folder and a path with any slashes and letter
// case, and gives the spelling found on disk, or an empty string when the path climbs above the
// folder. The URL form is lower-cased, so the way back goes through the same lookup on disk. The
// last tests cover generated folder names, which have to differ by more than letter case.
TEST(ProjectPaths, AnySpellingReachesTheOneFile)
{
    TempDir dir;
    const QString prj = qs(dir.path()) + "/";
    write_file(dir / "scene/G20140312093015/S20140312093016/scene.xml", "s");
    write_file(dir / "include/PublicResource.xml", "r");
    write_file(dir / "project.xml", "p");
    // The capitals matter: an existing folder keeps its disk spelling even where a missing one
    // would be made in lower case.
    write_file(dir / "Files/PicMap/Plan.JPG", "j");
    struct Case {
        const char* spelling;
        const char* onDisk;
    } cases[] = {
        {"Scene\\G20140312093015\\S20140312093016\\scene.xml", "scene/G20140312093015/S20140312093016/scene.xml"},
        {"SCENE/g20140312093015/s20140312093016/Scene.XML", "scene/G20140312093015/S20140312093016/scene.xml"},
        {"Include\\PublicResource.xml", "include/PublicResource.xml"},
        {"include/publicresource.xml", "include/PublicResource.xml"},
        {"Project.xml", "project.xml"},
        {"files/picmap/plan.jpg", "Files/PicMap/Plan.JPG"},
        {"\\files\\\\PICMAP\\.\\plan.jpg", "Files/PicMap/Plan.JPG"},
        // Missing components: fixed folders in lower case, everything else as given.
        {"Files\\PicMap\\Thumb\\Plan.JPG", "Files/PicMap/thumb/Plan.JPG"},
        {"Skin\\SkinPano.xml", "skin/SkinPano.xml"},
        {"Scene\\G2\\S3\\Cube", "scene/G2/S3/Cube"},
        {"Object\\S1\\scene.xml", "object/S1/scene.xml"},
        {"GigaImage/S1", "gigaimage/S1"},
        {"Plugins/videoplayer.swf", "plugins/videoplayer.swf"},
    };
    // For Files\PicMap\Thumb\Plan.JPG the first two parts exist and take their disk spelling,
    // Thumb is missing and becomes thumb, and Plan.JPG is missing below it and stays as given.
    for (const Case& c : cases)
        EXPECT_EQ(ss(resolveProjectPath(prj, qs(c.spelling))), ss(prj) + c.onDisk) << c.spelling;
    // The folder scene exists, so the first ".." only returns to the project and the second one
    // leaves it. Callers must be ready for an empty result.
    EXPECT_EQ(resolveProjectPath(prj, QStringLiteral("scene/../../etc/passwd")), QString());
    EXPECT_EQ(resolveProjectPath(prj, QStringLiteral("..")), QString());
    // A project folder given without its final slash must yield the same path.
    EXPECT_EQ(resolveProjectPath(prj.chopped(1), QStringLiteral("project.xml")), prj + "project.xml");
}

TEST(ProjectPaths, TwoSpellingsOnDiskPreferTheCanonicalOne)
{
    // Needs a file system that tells letter case apart; otherwise both writes would land in one
    // file.
    TempDir dir;
    write_file(dir / "Scene/x.xml", "upper");
    write_file(dir / "scene/x.xml", "lower");
    // SCENE matches neither folder exactly, so the lower-case one wins; on the next line an exact
    // match beats it.
    EXPECT_EQ(ss(resolveProjectPath(qs(dir.path()), QStringLiteral("SCENE/x.xml"))), dir / "scene/x.xml");
    EXPECT_EQ(ss(resolveProjectPath(qs(dir.path()), QStringLiteral("Scene/x.xml"))), dir / "Scene/x.xml");
}

TEST(ProjectPaths, FixedFoldersAreMadeInLowerCase)
{
    TempDir dir;
    QString folder, error;
    ASSERT_TRUE(makeProjectFolder(qs(dir.path()), QStringLiteral("Files\\PicMap\\Thumb"), &folder, &error));
    // The folder comes back with a final slash, ready for a file name to be appended.
    EXPECT_EQ(ss(folder), dir / "files/picmap/thumb/");
    EXPECT_TRUE(QDir(qs(dir / "files/picmap/thumb")).exists());
}

TEST(ProjectPaths, UrlForms)
{
    struct Case {
        const char* path;
        const char* url;
    } cases[] = {
        {"Files\\PicMap\\Plan.JPG", "%FIRSTXML%/files/picmap/plan.jpg"},
        {"Files\\PicMap\\Thumb\\Plan.JPG", "%FIRSTXML%/files/picmap/thumb/plan.jpg"},
        {"files/hotspot/Arrow.png", "%FIRSTXML%/files/hotspot/arrow.png"},
        {"%FIRSTXML%/Files/X.png", "%FIRSTXML%/Files/X.png"},
        {"%firstxml%/a.png", "%firstxml%/a.png"},
    };
    // A path that already starts with the placeholder, in any letter case, comes back unchanged,
    // so converting twice does no harm: Files/X.png keeps its capitals there.
    for (const Case& c : cases) EXPECT_EQ(ss(pathToUrl(qs(c.path))), c.url) << c.path;

    TempDir dir;
    const QString prj = qs(dir.path()) + "/";
    write_file(dir / "Files/PicMap/Plan.JPG", "j");
    EXPECT_EQ(ss(urlToPath(prj, QStringLiteral("%FIRSTXML%/files/picmap/plan.jpg"))), dir / "Files/PicMap/Plan.JPG");
    EXPECT_EQ(ss(urlToPath(prj, pathToUrl(QStringLiteral("Files\\PicMap\\Plan.JPG")))), dir / "Files/PicMap/Plan.JPG");
    // The other placeholder also stands for the project folder, and a file that does not exist
    // still gets a path.
    EXPECT_EQ(ss(urlToPath(prj, QStringLiteral("/%SWFPATH%/plugins/videoplayer.swf"))),
              dir / "plugins/videoplayer.swf");
    EXPECT_EQ(urlToPath(prj, QStringLiteral("%FIRSTXML%/../../etc/passwd")), QString());
}

TEST(ProjectPaths, ItemDocuments)
{
    // With no folder on disk the results show the pure naming rule. An empty group adds no path
    // component.
    const QString prj = QStringLiteral("/nonexistent/prj/");
    EXPECT_EQ(itemDocumentPath(prj, cfScene, "G1", "S1"), prj + "scene/G1/S1/scene.xml");
    EXPECT_EQ(itemDocumentPath(prj, cf3DObject, "", "S1"), prj + "object/S1/scene.xml");
    EXPECT_EQ(itemDocumentPath(prj, cfGigaImage, "", "S1"), prj + "gigaimage/S1/scene.xml");
    EXPECT_EQ(itemDocumentPath(prj, cfPanoVideo, "", "S1"), prj + "panovideo/S1/scene.xml");
}

TEST(GeneratedNames, UniqueWithinOneSecond)
{
    TempDir dir;
    // Takes the lower-case form of this second's name, so a call within the same second has to
    // notice a clash that differs only in case.
    write_file(dir / (ss(generatedName('S', QDateTime::currentDateTime()).toLower()) + "/x"), "taken");
    const QRegularExpression form(QStringLiteral("^S\\d{14}(_\\d+)?$"));
    QStringList names;
    for (int i = 0; i < 5; ++i) {
        QString name, error;
        ASSERT_TRUE(makeGeneratedFolder(qs(dir.path()), QLatin1Char('S'), &name, &error)) << ss(error);
        EXPECT_TRUE(form.match(name).hasMatch()) << ss(name);
        EXPECT_FALSE(names.contains(name, Qt::CaseInsensitive)) << ss(name);
        names.append(name);
    }
    // Five folders plus the lower-case one made first: none shares a name in any letter case.
    EXPECT_EQ(QDir(qs(dir.path())).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 6);
    QString name, error;
    // The parent folder must already exist; it is not created on the way.
    EXPECT_FALSE(makeGeneratedFolder(qs(dir / "missing"), QLatin1Char('G'), &name, &error));
}

TEST(GeneratedNames, PlainNames)
{
    for (const char* bad : {"", ".", "..", "a/b", "a\\b"}) EXPECT_FALSE(isPlainName(qs(bad))) << bad;
    // Dots are refused only when they are the whole name, so "..a" passes.
    for (const char* good : {"G20140312093015", "大堂", "a.b", "..a"}) EXPECT_TRUE(isPlainName(qs(good))) << good;
}
