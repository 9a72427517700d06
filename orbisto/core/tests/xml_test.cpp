// The XML layer: encodings kept on save, fresh documents, case-insensitive access, broken input,
// and atomic saves.
#include "orbisto/core/tests/fixture.h"
#include "orbisto/core/xml/atomicfile.h"
#include "orbisto/core/xml/textfile.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QStringEncoder>
#include <filesystem>

namespace {

// Verifies reading and saving of XML and text files down to the bytes, because the encoding and
// layout on disk are part of the contract. Inputs are written raw, in UTF-16 by way of this
// helper, then loaded, changed through the case-insensitive node functions and saved, and the
// result is read back as bytes or decoded to UTF-8. The save tests step into the moment before the
// rename through a process-wide hook, or prepare leftovers of earlier saves with set file times
// and locks.
std::string encode(const std::string& utf8, QStringConverter::Encoding e, bool bom)
{
    QStringEncoder enc(e, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    const QByteArray bytes = enc(qs(utf8));
    // UTF-16 text is full of zero bytes. Both types carry their length, so nothing is cut off at
    // the first zero.
    return bytes.toStdString();
}

}  // namespace

TEST(XmlDocument, KeepsTheEncodingItWasReadIn)
{
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<spheon>\n\t<view fov=\"90\" />\n</spheon>\n";
    // Loading and saving is not byte for byte the same: UTF-16 without a mark gains one, while
    // UTF-8 loses its mark. A UTF-8 file without a declaration does not get one added.
    struct Case {
        const char* name;
        std::string bytes;
        std::string prefix;  // what the saved file must begin with
        XmlEncoding encoding;
    } cases[] = {
        {"utf16le", encode(text, QStringConverter::Utf16LE, true), "\xFF\xFE<\0?\0", XmlEncoding::Utf16LE},
        {"utf16be", encode(text, QStringConverter::Utf16BE, true), "\xFE\xFF\0<\0?", XmlEncoding::Utf16BE},
        {"utf16le without mark", encode(text, QStringConverter::Utf16LE, false), "\xFF\xFE<\0?\0",
         XmlEncoding::Utf16LE},
        {"utf8", "<spheon><view fov=\"90\"/></spheon>", "<spheon>", XmlEncoding::Utf8},
        {"utf8 with mark", "\xEF\xBB\xBF<spheon><view fov=\"90\"/></spheon>", "<spheon>", XmlEncoding::Utf8},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir / "doc.xml";
        write_file(file, c.bytes);
        XmlDocument doc;
        QString error;
        ASSERT_TRUE(doc.load(qs(file), &error)) << ss(error);
        EXPECT_EQ(doc.encoding(), c.encoding);
        // The element is found although the case differs, and the Chinese value makes sure that
        // characters beyond ASCII pass through the encoder of each form.
        xmlSetAttr(xmlChild(doc.root(), "VIEW"), "title", QStringLiteral("大堂"));
        ASSERT_TRUE(doc.save(&error)) << ss(error);
        const std::string saved = read_file(file);
        EXPECT_EQ(saved.substr(0, c.prefix.size()), std::string(c.prefix.data(), c.prefix.size()));
        const std::string decoded = asUtf8(saved);
        EXPECT_NE(decoded.find("<view fov=\"90\" title=\"大堂\" />"), std::string::npos) << decoded;
        // Only the UTF-16 inputs have a declaration, so only there can its encoding name be
        // checked.
        if (c.encoding != XmlEncoding::Utf8) {
            EXPECT_NE(decoded.find("encoding=\"utf-16\""), std::string::npos);
        }
    }
}

TEST(XmlDocument, DeclarationFollowsTheBytes)
{
    // A UTF-16 file that claims to be UTF-8 is written back claiming what it is.
    TempDir dir;
    const std::string file = dir / "doc.xml";
    // The mark has to win over the declaration when loading. Decoding these bytes as the UTF-8
    // they claim to be would not give readable XML.
    write_file(file, encode("<?xml version=\"1.0\" encoding=\"utf-8\"?><spheon/>", QStringConverter::Utf16LE, true));
    XmlDocument doc;
    QString error;
    ASSERT_TRUE(doc.load(qs(file), &error));
    ASSERT_TRUE(doc.save(&error));
    EXPECT_EQ(asUtf8(read_file(file)), "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<spheon />\n");
}

TEST(XmlDocument, FreshDocumentIsUtf8WithoutMarkOneTabPerLevel)
{
    XmlDocument doc = XmlDocument::create("spheon");
    pugi::xml_node image = doc.root().append_child("image");
    xmlSetAttr(image, "type", QStringLiteral("CUBE"));
    xmlSetAttr(image.append_child("cube"), "url", QStringLiteral("cube/cube_%s.jpg"));
    doc.root().append_child("include").append_attribute("url") = "skin/SkinPano.xml";
    TempDir dir;
    QString error;
    ASSERT_TRUE(doc.save(qs(dir / "pano.xml"), &error)) << ss(error);
    // Compares the complete file, so a changed indent, line end or blank before "/>" fails here.
    // The %s in the address is ordinary text and must arrive unformatted.
    EXPECT_EQ(read_file(dir / "pano.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<spheon>\n\t<image type=\"CUBE\">\n"
              "\t\t<cube url=\"cube/cube_%s.jpg\" />\n\t</image>\n\t<include url=\"skin/SkinPano.xml\" />\n"
              "</spheon>\n");
}

TEST(XmlNodes, NamesMatchWithoutRegardToCase)
{
    XmlDocument doc;
    QString error;
    ASSERT_TRUE(
        doc.loadBytes("<spheon><Plugin name='a' URL='x'/><plugin name='b'/><group><HOTSPOT name='h'/></group></spheon>",
                      QStringLiteral("mem"), &error));
    EXPECT_EQ(xmlChildren(doc.root(), "plugin").size(), 2u);
    // xmlFind looks at every depth below the node and so reaches the HOTSPOT inside the group,
    // whereas xmlChild and xmlChildren look at direct children.
    EXPECT_EQ(xmlAttr(xmlFind(doc.root(), "hotspot"), "NAME"), QStringLiteral("h"));
    EXPECT_FALSE(xmlFind(doc.root(), "spheon"));  // the root itself is not below itself

    pugi::xml_node a = xmlChild(doc.root(), "PLUGIN");
    xmlSetAttr(a, "url", QStringLiteral("y"));      // updates URL, keeps its spelling
    xmlSetAttr(a, "onClick", QStringLiteral("z"));  // new attribute, named as given
    EXPECT_STREQ(a.first_attribute().next_attribute().name(), "URL");
    EXPECT_STREQ(a.first_attribute().next_attribute().value(), "y");
    EXPECT_STREQ(a.last_attribute().name(), "onClick");
    // A missing child is appended with the spelling given. An existing one is returned whatever
    // its case, so the next line gets the old group and no second one.
    EXPECT_STREQ(xmlChildOrAppend(doc.root(), "Location").name(), "Location");
    EXPECT_EQ(xmlChildOrAppend(doc.root(), "GROUP"), xmlChild(doc.root(), "group"));
}

TEST(XmlDocument, BrokenFilesAreRefusedWithTheirName)
{
    TempDir dir;
    write_file(dir / "notxml.xml", "this is not <xml");
    write_file(dir / "empty.xml", "");
    // This file is well-formed as far as it goes but has no root element, so a successful parse
    // alone is not enough to accept it.
    write_file(dir / "commentonly.xml", "<?xml version=\"1.0\"?><!-- nothing -->");
    for (const char* name : {"notxml.xml", "empty.xml", "commentonly.xml", "missing.xml"}) {
        XmlDocument doc;
        QString error;
        EXPECT_FALSE(doc.load(qs(dir / name), &error)) << name;
        EXPECT_TRUE(error.contains(qs(name))) << ss(error);
        // A failed load must leave no half-read tree behind, since callers may go on to ask for
        // the root.
        EXPECT_FALSE(doc.root());
    }
}

TEST(AtomicSave, AnInterruptedSaveLeavesTheOldFile)
{
    TempDir dir;
    const std::string file = dir / "tour.xml";
    write_file(file, "<spheon old=\"1\"/>");
    XmlDocument doc;
    QString error;
    ASSERT_TRUE(doc.load(qs(file), &error));
    xmlSetAttr(doc.root(), "old", QStringLiteral("2"));

    std::string seenBeforeRename;
    // The hook runs when the new content is written but not yet renamed over the target, and
    // returning false ends the save there. Reading the target at that moment shows that the old
    // file is still whole.
    setAtomicWriteInterruption([&](const QString&) {
        seenBeforeRename = read_file(file);
        return false;
    });
    EXPECT_FALSE(doc.save(&error));
    // The hook outlives this test and refers to its local variables, so it must be taken out
    // before another save runs.
    setAtomicWriteInterruption(nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(seenBeforeRename, "<spheon old=\"1\"/>");
    EXPECT_EQ(read_file(file), "<spheon old=\"1\"/>");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "temporary file left";

    // The failed save did not cost the document its edit, so the same object can simply be saved
    // again.
    ASSERT_TRUE(doc.save(&error)) << ss(error);
    EXPECT_EQ(read_file(file), "<spheon old=\"2\" />\n");
}

TEST(AtomicSave, KeepsTheFileMode)
{
    TempDir dir;
    const std::string file = dir / "a.txt";
    write_file(file, "x");
    // The save replaces the file with a new one, which would bring its own mode. 0640 is unlikely
    // to arise by itself, so finding it afterwards means it was carried over.
    std::filesystem::permissions(file, std::filesystem::perms(0640));
    QString error;
    ASSERT_TRUE(writeFileAtomically(qs(file), "y", &error)) << ss(error);
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0640));
    // Missing parent folders are not created; the write fails instead.
    EXPECT_FALSE(writeFileAtomically(qs(dir / "no/such/folder.txt"), "y", &error));
}

TEST(AtomicSave, RemovesOnlyTheUnlockedOldTemporaryFilesOfTheSameFile)
{
    TempDir dir;
    const std::string file = dir / "TourGroups.xml";
    write_file(file, "<groups/>");
    struct Case {
        std::string name;
        bool old, locked, removed;
    };
    // A leftover is removed only if its name is a dot, the target's file name, another dot and
    // exactly six letters or digits, and if it is both old and unlocked. Each later row breaks one
    // of these conditions: five or seven characters, a dash, another file's name, a fresh time or
    // a lock.
    const Case cases[] = {
        {".TourGroups.xml.a1B2c3", true, false, true},    // left by a killed save
        {".TourGroups.xml.Fresh1", false, false, false},  // may be a save between create and lock
        {".TourGroups.xml.Locked", true, true, false},    // a save still writing it
        {".GroupScenes.xml.a1B2c3", true, false, false},  // another file's
        {".TourGroups.xml.a1B2c", true, false, false},    // not a temporary file's name
        {".TourGroups.xml.a1B2c3d", true, false, false}, {".TourGroups.xml.a1-2c3", true, false, false},
    };
    // The access time is left alone and the modification time is set back by 3600 seconds, as the
    // age is judged without waiting.
    const timespec anHourAgo[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
    std::vector<int> locks;
    for (const Case& c : cases) {
        const std::string path = dir / c.name;
        write_file(path, "<groups");
        if (c.old) {
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), anHourAgo, 0), 0);
        }
        if (c.locked) {
            // A flock belongs to the opened file, not to the process, so this lock also blocks an
            // attempt made through another descriptor in the same test. It lasts until the
            // descriptor is closed, which is why the descriptors are kept until the checks are
            // done.
            locks.push_back(open(path.c_str(), O_RDONLY));
            ASSERT_EQ(flock(locks.back(), LOCK_EX), 0);
        }
    }
    // Name and age both fit a leftover, so only its being a folder protects it.
    const std::string folder = dir / ".TourGroups.xml.Folder";
    std::filesystem::create_directory(folder);
    utimensat(AT_FDCWD, folder.c_str(), anHourAgo, 0);

    QString error;
    ASSERT_TRUE(writeFileAtomically(qs(file), "<groups>1</groups>", &error)) << ss(error);
    EXPECT_EQ(read_file(file), "<groups>1</groups>");
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    for (int fd : locks) close(fd);
}

TEST(TextTemplates, ReadByMarkWrittenAsUtf16Le)
{
    TempDir dir;
    write_file(dir / "be.xml", encode("<a n=\"#X#\">分组</a>", QStringConverter::Utf16BE, true));
    // The declaration uses single quotes on purpose: its encoding name has to change to utf-16
    // while the quotes stay as they were.
    write_file(dir / "plain.xml", "<?xml version=\"1.0\" encoding='utf-8'?><a n=\"#X#\">分组</a>");
    for (const char* name : {"be.xml", "plain.xml"}) {
        QString text, error;
        ASSERT_TRUE(readTextFile(qs(dir / name), &text, &error)) << ss(error);
        text = substitutePlaceholders(text, {{QStringLiteral("#X#"), QStringLiteral("G1")}});
        ASSERT_TRUE(writeUtf16LeText(qs(dir / "out.xml"), text, &error));
        const std::string out = read_file(dir / "out.xml");
        // The length is given because the literal contains a zero byte, at which a string built
        // from the bare pointer would end.
        EXPECT_EQ(out.substr(0, 4), std::string("\xFF\xFE<\0", 4));
        EXPECT_NE(asUtf8(out).find("<a n=\"G1\">分组</a>"), std::string::npos);
        // This input alone has a declaration, so the full comparison is made here; it also shows
        // that nothing but the encoding name and the placeholder changed.
        if (std::string(name) == "plain.xml") {
            EXPECT_EQ(asUtf8(out), "<?xml version=\"1.0\" encoding='utf-16'?><a n=\"G1\">分组</a>");
        }
    }
}
