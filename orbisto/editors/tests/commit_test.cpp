// Commits: the text rules per link, writing through the row's writer into a saved document, and
// what a failed write leaves behind; toggles and colour texts.
#include "orbisto/editors/framework/commit.h"
#include "orbisto/core/xml/atomicfile.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/rowvalue.h"
#include "orbisto/testing/qtstrings.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

// Pairs of link and attribute decide whether a text is treated as a file path. A path gets forward
// slashes, lower case and the %FIRSTXML%/ prefix, so Files\HotSpot\Arrow.PNG is stored as
// %FIRSTXML%/files/hotspot/arrow.png. A text that already has the prefix, in any case, is left
// alone. The same name can differ by link: defaultpicmap is converted for lcTour but not for
// lcScene.
TEST(Commit, TextRulesPerLink)
{
    struct Case {
        TLinkClass link;
        const char* attribute;
        const char* current;
        // Control characters at both ends are trimmed along with blanks, before the comparison
        // with the current value. In the table the literal is split after \x01 because the A that
        // follows would otherwise be read as a further hex digit.
        const char* typed;
        bool write;
        const char* stored;
    } cases[] = {
        {lcScene, "url", "", "Files\\HotSpot\\Arrow.PNG", true, "%FIRSTXML%/files/hotspot/arrow.png"},
        {lcScene, "url", "", "%firstxml%/Files/HotSpot/A.png", true, "%firstxml%/Files/HotSpot/A.png"},
        {lcScene, "URL", "", " files/a.png\t", true, "%FIRSTXML%/files/a.png"},
        {lcScene, "picmap_url", "", "Files/PicMap/Plan.jpg", true, "%FIRSTXML%/files/picmap/plan.jpg"},
        {lcScene, "videourl", "", "Files/Video/A.mp4", true, "Files/Video/A.mp4"},  // no "_url"
        {lcScene, "defaultpicmap", "", "Files/P.jpg", true, "Files/P.jpg"},
        {lcTour, "DefaultPicMap", "", "Files/PicMap/P.jpg", true, "%FIRSTXML%/files/picmap/p.jpg"},
        {lcTour, "picmap_url", "", "Files/P.jpg", true, "Files/P.jpg"},
        {lcSkinLayer, "url", "", "skin/B.png", true, "%FIRSTXML%/skin/b.png"},
        {lcSkinLayer, "alturl", "", "skin/B.png", true, "skin/B.png"},
        {lcResource, "Url", "", "files/res/F.jpg", true, "%FIRSTXML%/files/res/f.jpg"},
        {lcCodeChip, "url", "", "Files/A.png", true, "%FIRSTXML%/files/a.png"},
        {lcScene, "url", "%FIRSTXML%/a.png", "", true, ""},   // emptied: stored as empty
        {lcScene, "name", "arrow", "arrow", false, ""},       // the same text writes nothing
        {lcScene, "name", "arrow", " arrow\r\n", false, ""},  // also after the trim
        {lcScene, "name", "arrow",
         "\x01"
         "Arrow\x1f",
         true, "Arrow"},
        {lcTour, "onstart", "", "  ", false, ""},  // blanks on an empty value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + " <- " + c.typed);
        const CommitDecision d = decideCommit(c.link, QString::fromUtf8(c.attribute), QString::fromUtf8(c.current),
                                              QString::fromUtf8(c.typed));
        EXPECT_EQ(d.write, c.write);
        // When nothing is to be written the decision's value has no meaning, so it is not
        // compared.
        if (c.write) {
            EXPECT_EQ(d.value, QString::fromUtf8(c.stored));
        }
    }
}

// Gives each test a saved scene file, the loaded document, a handle to its hotspot and a writer
// that changes the attribute and saves. A commit can thus be followed from the row through the
// document to the file.
class CommitToDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = qs(dir / "scene.xml");
        write_file(
            ss(file),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<spheon><hotspot name=\"arrow\" url=\"old.png\"/></spheon>\n");
        QString error;
        ASSERT_TRUE(doc.load(file, &error)) << ss(error);
        // Asked for in capitals while the file has it in lower case, so the lookup must ignore
        // case.
        hotspot = xmlChild(doc.root(), "HOTSPOT");
        // The lambda keeps a pointer to the fixture and reads doc and hotspot when it is called.
        // Its own error parameter hides the local variable of the same name.
        writer = [this](const TPropertyNode& row, const QString& value, QString* error) {
            return writeAttributeAndSave(&doc, hotspot, row.data().Name, value, error);
        };
    }
    // The interruption hook is global. A test that leaves early through a failed ASSERT would
    // otherwise hand it on to the tests after it.
    void TearDown() override { setAtomicWriteInterruption(nullptr); }

    // A row of the hotspot in the tree.
    TPropertyNode* row(const char* attribute)
    {
        TPropertyData r;
        r.Name = QString::fromLatin1(attribute);
        r.ValueType = vtString;
        // The row starts with what the element holds, so committing "arrow" to the name row counts
        // as no change.
        r.Value = rowCurrentValue(hotspot, r.Name, QString());
        return tree.root().append(r);
    }

    TempDir dir;
    QString file;
    XmlDocument doc;
    // A pugi node is a handle that owns nothing, so it can be used just as long as doc keeps its
    // tree.
    pugi::xml_node hotspot;
    RowWriter writer;
    TPropertyNodes tree;
};

TEST_F(CommitToDocument, WritesTheConvertedValueAndSaves)
{
    TPropertyNode* url = row("url");
    QString error;
    EXPECT_EQ(commitRow(url, lcScene, QStringLiteral("Files\\HotSpot\\Arrow.PNG"), writer, &error),
              CommitResult::Written);
    EXPECT_EQ(url->data().Value, QStringLiteral("%FIRSTXML%/files/hotspot/arrow.png"));
    EXPECT_TRUE(url->data().Changed);
    EXPECT_NE(read_file(ss(file)).find("url=\"%FIRSTXML%/files/hotspot/arrow.png\""), std::string::npos);

    // Committing the same text again writes nothing and leaves the mark as it was.
    TPropertyNode* name = row("name");
    const std::string before = read_file(ss(file));
    // The hook is called when a file is about to be saved, so any save during the next commit
    // fails the test, even one that would leave the same bytes behind.
    setAtomicWriteInterruption([](const QString&) {
        ADD_FAILURE() << "nothing may be saved";
        return true;
    });
    EXPECT_EQ(commitRow(name, lcScene, QStringLiteral("arrow"), writer, &error), CommitResult::Unchanged);
    EXPECT_FALSE(name->data().Changed);
    EXPECT_EQ(read_file(ss(file)), before);
}

// The value is set in the document before the save is tried, so a failed save has to be taken back
// in memory as well. The test covers both an attribute that existed and one that had to be added.
TEST_F(CommitToDocument, AFailedWriteLeavesRowDocumentAndFileAsTheyWere)
{
    const std::string before = read_file(ss(file));
    setAtomicWriteInterruption([](const QString&) { return false; });
    QString error;
    TPropertyNode* url = row("url");
    EXPECT_EQ(commitRow(url, lcScene, QStringLiteral("files/new.png"), writer, &error), CommitResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(url->data().Value, QStringLiteral("old.png"));
    EXPECT_FALSE(url->data().Changed);
    TPropertyNode* fresh = row("visible");  // an attribute the element does not have yet
    // storeRowValue is given no link, so the path rules of commitRow play no part here.
    EXPECT_EQ(storeRowValue(fresh, QStringLiteral("true"), writer, &error), CommitResult::Failed);
    EXPECT_FALSE(fresh->data().Changed);
    EXPECT_EQ(read_file(ss(file)), before);

    // The document in memory is as the file: the next successful save carries no failed value.
    setAtomicWriteInterruption(nullptr);
    TPropertyNode* name = row("name");
    // Saving writes the whole document. Had the failed url or the added attribute stayed in
    // memory, this unrelated change would carry them into the file.
    ASSERT_EQ(commitRow(name, lcScene, QStringLiteral("pfeil"), writer, &error), CommitResult::Written);
    const std::string after = read_file(ss(file));
    EXPECT_NE(after.find("url=\"old.png\""), std::string::npos) << after;
    EXPECT_EQ(after.find("visible"), std::string::npos) << after;
    EXPECT_NE(after.find("name=\"pfeil\""), std::string::npos) << after;

    // A row whose element is missing is not written either.
    TPropertyNode* orphan = row("url");
    // An empty pugi node accepts calls without complaint, so the writer itself has to report the
    // missing element.
    EXPECT_FALSE(writeAttributeAndSave(&doc, pugi::xml_node(), orphan->data().Name, QStringLiteral("x"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Commit, WithoutWriterTheRowAloneTakesTheValue)
{
    TPropertyNodes tree;
    TCodeChipEditorData record;
    record.Name = QStringLiteral("url");
    TPropertyNode* p = tree.root().append(record);
    QString error;
    // An empty writer counts as success: the text rules still run, then the row takes the value
    // and is marked as changed without any document.
    EXPECT_EQ(commitRow(p, lcCodeChip, QStringLiteral("Files/A.png"), RowWriter(), &error), CommitResult::Written);
    EXPECT_EQ(p->data().Value, QStringLiteral("%FIRSTXML%/files/a.png"));
    EXPECT_TRUE(p->data().Changed);
}

// A toggle compares the trimmed text with the "on" word of its kind, ignoring case. A match gives
// the opposite word and anything else gives the "on" word, so "yes" turns into "true", and "true"
// in an on/off row turns into "on".
TEST(Commit, ToggleAndColourTexts)
{
    struct Toggle {
        TORBValueType kind;
        const char* caption;
        const char* after;
    } toggles[] = {
        {vtTrueFalse, "yes", "true"},   {vtTrueFalse, "true", "false"}, {vtTrueFalse, " TRUE ", "false"},
        {vtTrueFalse, "false", "true"}, {vtTrueFalse, "", "true"},      {vtOnOff, "on", "off"},
        {vtOnOff, "ON", "off"},         {vtOnOff, "off", "on"},         {vtOnOff, "true", "on"},
    };
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.caption);
        EXPECT_EQ(toggledText(t.kind, QString::fromLatin1(t.caption)), QString::fromLatin1(t.after));
    }

    // Written with six upper-case digits, padded with zeros: blue 0x0F must give "0F", as a lone
    // "F" would shift the other channels.
    EXPECT_EQ(colorText(QColor(0x12, 0xAB, 0x0F)), QStringLiteral("0x12AB0F"));
    EXPECT_EQ(colorText(QColor(0, 0, 0)), QStringLiteral("0x000000"));
    EXPECT_EQ(colorText(QColor(255, 255, 255)), QStringLiteral("0xFFFFFF"));
    EXPECT_EQ(colorFromText(QStringLiteral("0x12ab0f")), QColor(0x12, 0xAB, 0x0F));
    EXPECT_EQ(colorFromText(QStringLiteral("#FF0000")), QColor(255, 0, 0));
    // Reading takes exactly six digits after 0x or #. Colour names are refused too, although
    // QColor itself knows "red".
    EXPECT_FALSE(colorFromText(QStringLiteral("0x12AB")).isValid());
    EXPECT_FALSE(colorFromText(QStringLiteral("red")).isValid());
}
