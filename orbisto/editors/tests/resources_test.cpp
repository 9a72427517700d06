// The shared resources of a project: collecting the elements and file lists, the commands of the
// resources editor (new, delete, files, rows, flares), the pick lists, action code, and the style
// attribute commands shared with the skin editor.
#include "orbisto/core/xml/atomicfile.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/resources/publicresources.h"
#include "orbisto/editors/resources/styleattributes.h"
#include "orbisto/testing/qtstrings.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <filesystem>

namespace {

// Elements at several depths and in mixed letter case, between other content.
constexpr char kResources[] = R"(<?xml version="1.0" encoding="utf-8"?>
<spheon>
	<action name="ORB_LoadScene">loadpano(a);</action>
	<Group>
		<ACTION name="go">lookto(0,0);<!-- turn --></ACTION>
		<deeper><TextStyle name="tip" fontsize="14"/></deeper>
	</Group>
	<textstyle name="Default"/>
	<style name="bar" x="10" onclick="go();"/>
	<Style name="Knob"/>
	<lensflareset name="default" url="%FIRSTXML%/files/res/f.jpg"><flare pixsize="64"/></lensflareset>
	<LensFlareSet name="warm" url="%FIRSTXML%/files/Warm.jpg"><flare/><flare color="0xFF0000"/></LensFlareSet>
</spheon>
)";

// Keeps the order of the elements, so a single comparison checks their number, order and spelling.
QStringList names(const std::vector<pugi::xml_node>& elements)
{
    QStringList out;
    for (const pugi::xml_node e : elements) out.append(xmlAttr(e, "name"));
    return out;
}

}  // namespace

// Each test gets its own small project, already open. The tests change it through res or directly
// on disk, and the difference matters, because res keeps the shared document and the file lists in
// memory.
class Resources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ends in a slash because paths are made by plain appending, here and in the tests.
        prj = dir.path() + "/Tour/";
        for (const char* folder : {"include", "files/picmap/thumb", "files/hotspot", "files/spotmark", "files/sound",
                                   "files/video", "plugins", "skin"})
            std::filesystem::create_directories(prj + folder);
        write_file(prj + "include/PublicResource.xml", kResources);
        // Several files are there to be left out or merged: the text file, the copy in thumb, the
        // wav sound and the second gyro file. Mixed case in the names tests the sort order.
        for (const char* f :
             {"files/b.png", "files/A.jpg", "files/notes.txt", "files/picmap/Plan.JPG", "files/picmap/thumb/Plan.JPG",
              "files/picmap/hall.png", "files/hotspot/arrow.png", "files/spotmark/pin.gif", "files/sound/wind.mp3",
              "files/sound/birds.wav", "files/video/clip.mp4", "files/video/old.flv", "plugins/gyro.js",
              "plugins/gyro.swf", "plugins/Radar.js", "skin/buttons.png"})
            write_file(prj + f, "x");
        write_file(prj + "skin/skin.xml", "<spheon><action name=\"home\">a();</action><style name=\"s1\"/></spheon>");
        QString error;
        // Opened last, since the documents and file lists are read at this point. Files made later
        // do not reach files() until reloadFiles().
        ASSERT_TRUE(res.open(qs(prj), &error)) << ss(error);
    }
    // The interruption is set through a free function, not on res, so it would outlast the test
    // and make later saves fail. Clearing it here also covers tests that stop early or end with it
    // set.
    void TearDown() override { setAtomicWriteInterruption(nullptr); }

    // Reads the file again at each call, so these checks see what was saved and not what is in
    // memory.
    std::string saved() { return read_file(prj + "include/PublicResource.xml"); }
    // The rows of an entry with the row of that attribute.
    const TPropertyNode* rowNamed(const TPropertyNodes& nodes, const QString& name, int group = -1)
    {
        // A negative group searches the top level. Otherwise the search covers the rows of that
        // one group, such as a single flare.
        const TPropertyNode& parent = group < 0 ? nodes.root() : *nodes.root().child(group);
        for (int i = 0; i < parent.childCount(); ++i)
            if (parent.child(i)->data().Name == name) return parent.child(i);
        return nullptr;
    }

    // Declared before res, so it is destroyed after it and outlives the open project.
    TempDir dir;
    std::string prj;
    TPublicResources res;
};

TEST_F(Resources, CollectsElementsAtAnyDepthAndFileListsInOrder)
{
    // One action is directly under the root and the other inside Group with its tag in capitals.
    // Both are found, in document order.
    EXPECT_EQ(names(res.elements(rtAction)), QStringList({"ORB_LoadScene", "go"}));
    EXPECT_EQ(names(res.elements(rtTextStyle)), QStringList({"tip", "Default"}));
    EXPECT_EQ(names(res.elements(rtStyle)), QStringList({"bar", "Knob"}));
    EXPECT_EQ(names(res.elements(rtLensFlareSet)), QStringList({"default", "warm"}));
    // A flare set shows its name in brackets and then its url without the %FIRSTXML% prefix, in
    // the url's own letter case. The number is the position in elements().
    EXPECT_EQ(res.entryText(rtLensFlareSet, 1), "[warm]/files/Warm.jpg");
    EXPECT_EQ(res.entryText(rtTextStyle, 0), "tip");

    EXPECT_EQ(res.files(rtPicture), QStringList({"files/A.jpg", "files/b.png"}));
    // Letter case does not affect this order, or "Plan" would come before "hall". The copy in the
    // thumb folder is not listed.
    EXPECT_EQ(res.files(rtPicMap), QStringList({"files/picmap/hall.png", "files/picmap/Plan.JPG"}));
    EXPECT_EQ(res.files(rtSound), QStringList({"files/sound/wind.mp3"}));  // sounds are mp3 files
    EXPECT_EQ(res.files(rtVideo), QStringList({"files/video/clip.mp4", "files/video/old.flv"}));
    // Plugins are listed by name without extension, so gyro appears once for its two files.
    // Capitals sort first here, unlike the picture lists.
    EXPECT_EQ(res.files(rtPlugin), QStringList({"Radar", "gyro"}));
    const QList<TResourceViewerData> spots = res.entries(rtSpotMark);
    ASSERT_EQ(spots.size(), 1);
    EXPECT_EQ(spots[0].Name, "files/spotmark/pin.gif");
    // The hint is the full path, while the name is relative to the project.
    EXPECT_EQ(spots[0].Hint, qs(prj + "files/spotmark/pin.gif"));

    // Name lookup ignores letter case and takes the first match.
    EXPECT_EQ(xmlAttr(res.find(rtStyle, "KNOB"), "name"), "Knob");
    // "go" exists, but as an action: the lookup stays within the kind it is given.
    EXPECT_FALSE(res.find(rtStyle, "go"));
}

TEST_F(Resources, PickListsComeFromMemoryAndTheSkin)
{
    EXPECT_EQ(res.pickList(PickList::Pictures), QStringList({"files/A.jpg", "files/b.png"}));
    EXPECT_EQ(res.pickList(PickList::PlaneMaps), QStringList({"files/picmap/hall.png", "files/picmap/Plan.JPG"}));
    EXPECT_EQ(res.pickList(PickList::HotspotImages), QStringList({"files/hotspot/arrow.png"}));
    EXPECT_EQ(res.pickList(PickList::Sounds), QStringList({"files/sound/wind.mp3"}));
    EXPECT_EQ(res.pickList(PickList::Videos), QStringList({"files/video/clip.mp4", "files/video/old.flv"}));
    EXPECT_EQ(res.pickList(PickList::SharedActions), QStringList({"ORB_LoadScene", "go"}));
    EXPECT_EQ(res.pickList(PickList::SharedStyles), QStringList({"bar", "Knob"}));
    EXPECT_EQ(res.pickList(PickList::LensFlareSets), QStringList({"default", "warm"}));
    // The skin lists come from the skin folder and its own document, apart from the shared
    // resources.
    EXPECT_EQ(res.pickList(PickList::SkinPictures), QStringList({"skin/buttons.png"}));
    EXPECT_EQ(res.pickList(PickList::SkinActions), QStringList({"home"}));
    EXPECT_EQ(res.pickList(PickList::SkinStyles), QStringList({"s1"}));

    // New elements and files show at once; the tree's lists once they are read again.
    ASSERT_TRUE(res.newElement(rtStyle, "tab").done());
    // The list follows the document in memory, so the new style shows without a reload, at the
    // end.
    EXPECT_EQ(res.pickList(PickList::SharedStyles), QStringList({"bar", "Knob", "tab"}));
    write_file(prj + "files/hotspot/door.png", "x");
    EXPECT_EQ(res.pickList(PickList::HotspotImages),
              QStringList({"files/hotspot/arrow.png", "files/hotspot/door.png"}));
    // The pick list above already has door.png because it looks in the folder itself, while
    // files() still answers from what was read at opening.
    EXPECT_EQ(res.files(rtHotSpot).size(), 1);
    res.reloadFiles();
    EXPECT_EQ(res.files(rtHotSpot).size(), 2);

    res.close();
    // The files are still on disk, so the empty answer comes from the closed state, for shared and
    // skin lists alike.
    EXPECT_TRUE(res.pickList(PickList::Pictures).isEmpty());
    EXPECT_TRUE(res.pickList(PickList::SkinActions).isEmpty());
}

TEST_F(Resources, NewElementsAndTheirNames)
{
    // Blanks and tabs around the name are cut off before it is checked and stored.
    ASSERT_TRUE(res.newElement(rtAction, "  test\t").done());
    // The starting code looks like an XML comment but is stored as text, hence the escaped
    // brackets. It can then be read back as ordinary action code, as the next check shows.
    EXPECT_NE(saved().find("<action name=\"test\">&lt;!-- ActionName:test --&gt;</action>"), std::string::npos);
    EXPECT_EQ(res.actionCode(ActionOwner::Shared, "TEST"), "<!-- ActionName:test -->");
    ASSERT_TRUE(res.newElement(rtTextStyle, "caption").done());
    EXPECT_NE(saved().find("<textstyle name=\"caption\" />"), std::string::npos);

    // Each name exists already in other letter case, at various depths, so the check must ignore
    // case and cover the nested elements too.
    struct Case {
        TResType type;
        const char* name;
    } taken[] = {{rtAction, "orb_loadscene"}, {rtAction, "GO"}, {rtTextStyle, "TIP"}, {rtStyle, "knob"}};
    for (const Case& c : taken) {
        const EditResult r = res.newElement(c.type, c.name);
        EXPECT_EQ(r.status, EditStatus::Refused) << c.name;
        EXPECT_EQ(r.message, "该名称已被占用！");
    }
    // A text style may share a style's name: names are unique per kind.
    EXPECT_TRUE(res.newElement(rtTextStyle, "bar").done());
    // A blank name counts as nothing entered: the answer is Unchanged, not a refusal.
    EXPECT_EQ(res.newElement(rtStyle, " \t ").status, EditStatus::Unchanged);
    // The refused names left no trace, and new elements follow the existing ones in the order they
    // were made.
    EXPECT_EQ(names(res.elements(rtTextStyle)), QStringList({"tip", "Default", "caption", "bar"}));
}

TEST_F(Resources, LensFlareSetFromAProjectPicture)
{
    QString url;
    const QString project = qs(prj);
    EXPECT_EQ(res.lensFlareUrl(project + "files/A.jpg", &url).status, EditStatus::Done);
    EXPECT_EQ(url, "%FIRSTXML%/files/A.jpg");  // letter case kept, as on disk
    // A missing file, a file outside the project, and the project's path in capitals. The last
    // shows that the folder is not matched without regard to case.
    for (const QString& outside :
         {project + "files/missing.jpg", qs(dir.path() + "/elsewhere.jpg"), project.toUpper() + "files/A.jpg"}) {
        // A refusal must leave url alone: the set made after this loop still uses the value from
        // the first call.
        const EditResult r = res.lensFlareUrl(outside, &url);
        EXPECT_EQ(r.status, EditStatus::Refused) << ss(outside);
        EXPECT_EQ(r.message, "请在当前项目路径中选择文件！");
    }
    // A flare set's name is checked like the others, so "WARM" clashes with "warm".
    EXPECT_EQ(res.newLensFlareSet(url, "WARM").status, EditStatus::Refused);
    ASSERT_TRUE(res.newLensFlareSet(url, "cold").done());
    const pugi::xml_node set = res.find(rtLensFlareSet, "cold");
    EXPECT_EQ(xmlAttr(set, "url"), "%FIRSTXML%/files/A.jpg");
    // A new set starts with one flare, in keeping with the rule that the last flare of a set
    // cannot be deleted.
    EXPECT_EQ(xmlChildren(set, "flare").size(), 1u);
    EXPECT_EQ(res.entryText(rtLensFlareSet, 2), "[cold]/files/A.jpg");
}

TEST_F(Resources, DeletingElementsSparesTheReservedOnes)
{
    // System actions by their listed name in any case, and any name that is the end of one.
    EXPECT_TRUE(isReservedName(rtAction, "orb_loadscene"));
    // "LoadScene" is the tail of ORB_LoadScene and so is reserved. "LoadScenes" is not the tail of
    // a listed name and stays free.
    EXPECT_TRUE(isReservedName(rtAction, "LoadScene"));
    EXPECT_FALSE(isReservedName(rtAction, "LoadScenes"));
    EXPECT_TRUE(isReservedName(rtLensFlareSet, "DEFAULT"));
    // "default" is reserved for flare sets and text styles but is an ordinary name for a style.
    EXPECT_FALSE(isReservedName(rtStyle, "default"));

    // The refusal text names the element as spelled in the document. An empty text means the
    // deletion is allowed.
    EXPECT_EQ(res.deleteRefusal(rtAction, 0), "ORB_LoadScene 为系统内定名称，不得删除！");
    // deleteElement applies the same rule itself, so a caller that does not ask first is still
    // refused.
    EXPECT_EQ(res.deleteElement(rtAction, 0).status, EditStatus::Refused);
    EXPECT_EQ(res.deleteRefusal(rtTextStyle, 1), "Default 为系统内定名称，不得删除！");
    EXPECT_EQ(res.deleteElement(rtLensFlareSet, 0).status, EditStatus::Refused);
    ASSERT_TRUE(res.newElement(rtStyle, "default").done());
    // The new style follows bar and Knob, so it has index 2.
    EXPECT_TRUE(res.deleteRefusal(rtStyle, 2).isEmpty());
    EXPECT_TRUE(res.deleteElement(rtStyle, 2).done());

    // An ordinary element goes from the document and the file, wherever it sat.
    const std::string before = saved();
    // A hook that returns false makes the save fail, which shows how a command undoes its change
    // in memory.
    setAtomicWriteInterruption([](const QString&) { return false; });
    EXPECT_EQ(res.deleteElement(rtAction, 1).status, EditStatus::Failed);
    EXPECT_EQ(names(res.elements(rtAction)), QStringList({"ORB_LoadScene", "go"}));  // put back in its place
    // Comparing the whole text also proves that the action returned to its place inside Group.
    // This works because earlier commands have saved the file in the document's own layout, which
    // differs from the hand-written start text.
    EXPECT_EQ(res.document().toBytes().toStdString(), before);
    setAtomicWriteInterruption(nullptr);
    EXPECT_TRUE(res.deleteElement(rtAction, 1).done());
    EXPECT_EQ(names(res.elements(rtAction)), QStringList({"ORB_LoadScene"}));
    EXPECT_EQ(saved().find("lookto"), std::string::npos);
    // The parent stays when its child goes: Group still holds the text style "tip".
    EXPECT_NE(saved().find("<Group>"), std::string::npos);
}

TEST_F(Resources, DeletingFiles)
{
    // A plane-map picture takes its thumbnail and its line of the index with it.
    QString error;
    // Index 1 is Plan.JPG, as hall.png sorts first.
    ASSERT_TRUE(res.deleteFile(rtPicMap, 1, &error)) << ss(error);
    EXPECT_FALSE(file_exists(prj + "files/picmap/Plan.JPG"));
    EXPECT_FALSE(file_exists(prj + "files/picmap/thumb/Plan.JPG"));
    EXPECT_EQ(res.files(rtPicMap), QStringList({"files/picmap/hall.png"}));
    // SetUp makes no such index, so the deletion itself wrote this one, with the remaining picture
    // in it.
    const std::string index = read_file(prj + "include/picmap.xml");
    EXPECT_NE(index.find("%FIRSTXML%/files/picmap/hall.png"), std::string::npos);
    EXPECT_EQ(index.find("plan"), std::string::npos);

    // A file that cannot be deleted stays listed.
    std::filesystem::remove(prj + "files/video/clip.mp4");
    // The file was removed behind the object's back. The deletion fails and the list in memory
    // keeps both entries.
    EXPECT_FALSE(res.deleteFile(rtVideo, 0, &error));
    EXPECT_EQ(res.files(rtVideo).size(), 2);
    EXPECT_TRUE(res.deleteFile(rtSound, 0, &error));
    EXPECT_FALSE(file_exists(prj + "files/sound/wind.mp3"));
    EXPECT_FALSE(res.deleteFile(rtPlugin, 0, &error));  // plugins are not deleted here
    EXPECT_TRUE(file_exists(prj + "plugins/Radar.js"));
}

TEST_F(Resources, TextStyleRowsAndTheirWrites)
{
    const std::unique_ptr<TPropertyNodes> rows = res.rows(rtTextStyle, 0);
    // The element has just two attributes, so the rows come from the full set a text style can
    // have and not from those present.
    ASSERT_EQ(rows->root().childCount(), 21);
    const TPropertyNode* size = rowNamed(*rows, "fontsize");
    EXPECT_EQ(size->data().Value, "14");
    // Each row carries its resource kind as extra data, read through as<>().
    EXPECT_EQ(size->as<TResourceEditorData>()->ResType, rtTextStyle);
    EXPECT_EQ(rowNamed(*rows, "font")->data().Value, "Times");  // the default of a missing attribute
    // Blend mode is typed as an action, so it gets the action editor: a list with shared actions
    // before skin ones.
    EXPECT_EQ(rowNamed(*rows, "blendmode")->data().ValueType, vtAction);

    const TPropertyNode* name = rowNamed(*rows, "name");
    // Another text style's name, and the style's own name in other letters, are taken.
    EXPECT_EQ(res.rowRefusal(rtTextStyle, 0, *name, "DEFAULT"), "该名称已被占用！");
    EXPECT_EQ(res.writeRow(rtTextStyle, 0, *name, "Tip").status, EditStatus::Refused);
    // "bar" is a style, and names need to be unique within one kind only, so it is free for a text
    // style.
    EXPECT_TRUE(res.rowRefusal(rtTextStyle, 0, *name, "bar").isEmpty());
    ASSERT_TRUE(res.writeRow(rtTextStyle, 0, *name, "hint").done());
    // The rows were built before the rename and still serve, because the element is addressed by
    // kind and index and not by its old name.
    ASSERT_TRUE(res.writeRow(rtTextStyle, 0, *rowNamed(*rows, "textcolor"), "0x336699").done());
    // The tag keeps its capitals and just the written attribute is added. Defaults shown in the
    // rows, such as "Times", are not saved.
    EXPECT_NE(saved().find("<TextStyle name=\"hint\" fontsize=\"14\" textcolor=\"0x336699\" />"), std::string::npos);
    EXPECT_EQ(res.entryText(rtTextStyle, 0), "hint");
}

TEST_F(Resources, FlareGroupsAddAndDelete)
{
    std::unique_ptr<TPropertyNodes> rows = res.rows(rtLensFlareSet, 1);
    // One group per flare, in contrast to the flat rows of a text style.
    ASSERT_EQ(rows->root().childCount(), 2);
    const TPropertyNode* second = rows->root().child(1);
    // Captions count from 1 while child indexes count from 0.
    EXPECT_EQ(second->data().Caption, "Flare #2");
    EXPECT_EQ(second->data().ValueType, vtNone);
    ASSERT_EQ(second->childCount(), 6);
    EXPECT_EQ(rowNamed(*rows, "color", 1)->data().Value, "0xFF0000");
    // The first flare has no colour attribute, so its row shows the default.
    EXPECT_EQ(rowNamed(*rows, "color", 0)->data().Value, "0xFFFFFF");

    // A flare row writes into the flare of its group.
    ASSERT_TRUE(res.writeRow(rtLensFlareSet, 1, *rowNamed(*rows, "scale", 1), "0.5").done());
    EXPECT_NE(saved().find("<flare color=\"0xFF0000\" scale=\"0.5\" />"), std::string::npos);

    ASSERT_TRUE(res.addFlare(1).done());
    // The rows are a copy taken when they were built, so they must be fetched again to show the
    // added flare.
    rows = res.rows(rtLensFlareSet, 1);
    EXPECT_EQ(rows->root().child(2)->data().Caption, "Flare #3");
    // Indexes move up after a deletion, so deleting 0 twice removes the first two flares and
    // leaves the added one.
    EXPECT_TRUE(res.deleteFlare(1, 0).done());
    EXPECT_TRUE(res.deleteFlare(1, 0).done());
    // The flare with scale "0.5" is gone, so an empty scale identifies the survivor as the new
    // flare.
    EXPECT_EQ(xmlAttr(xmlChildren(res.element(rtLensFlareSet, 1), "flare")[0], "scale"), "");
    // The last flare stays.
    EXPECT_FALSE(res.canDeleteFlare(1));
    // Refusing to remove the last flare gives Unchanged, with the element left as it is.
    EXPECT_EQ(res.deleteFlare(1, 0).status, EditStatus::Unchanged);
    // The set "default" has a single flare from the start.
    EXPECT_FALSE(res.canDeleteFlare(0));
    EXPECT_EQ(xmlChildren(res.element(rtLensFlareSet, 1), "flare").size(), 1u);
}

TEST_F(Resources, ActionCodeOfSharedAndSkinActions)
{
    // Comments inside the element belong to the code and are returned with it.
    EXPECT_EQ(res.actionCode(ActionOwner::Shared, "GO"), "lookto(0,0);<!-- turn -->");
    // "home" exists in the skin alone. A missing action gives nullopt, so it cannot be confused
    // with one whose code is empty.
    EXPECT_EQ(res.actionCode(ActionOwner::Shared, "home"), std::nullopt);
    EXPECT_EQ(res.actionCode(ActionOwner::Skin, "Home"), "a();");

    QString error;
    ASSERT_TRUE(res.setActionCode(ActionOwner::Shared, "go", "if(a < b, c());\nd();", &error)) << ss(error);
    // The new code replaces all the old content, including the comment, and is stored as text with
    // "<" escaped. The tag and the name keep their spelling.
    EXPECT_NE(saved().find("<ACTION name=\"go\">if(a &lt; b, c());\nd();</ACTION>"), std::string::npos);
    // A skin action is written to the skin's own document.
    ASSERT_TRUE(res.setActionCode(ActionOwner::Skin, "home", "b();", &error)) << ss(error);
    EXPECT_EQ(read_file(prj + "skin/skin.xml").find("<action name=\"home\">b();</action>") != std::string::npos, true);

    // Setting code never creates an action: an unknown name is an error with a message.
    EXPECT_FALSE(res.setActionCode(ActionOwner::Shared, "nothere", "x();", &error));
    EXPECT_FALSE(error.isEmpty());
    // A save that fails keeps the old code in memory as on disk.
    setAtomicWriteInterruption([](const QString&) { return false; });
    EXPECT_FALSE(res.setActionCode(ActionOwner::Shared, "go", "lost();", &error));
    // The earlier code comes back with a plain "<", so the escaping exists just in the file. The
    // interruption is still set here, and TearDown clears it.
    EXPECT_EQ(res.actionCode(ActionOwner::Shared, "go"), "if(a < b, c());\nd();");
}

TEST_F(Resources, MissingAndBrokenDocuments)
{
    // A project without the document starts empty and makes it at the first change.
    std::filesystem::remove(prj + "include/PublicResource.xml");
    QString error;
    // Opening again on the same object replaces the earlier contents: the actions read in SetUp
    // are gone.
    ASSERT_TRUE(res.open(qs(prj), &error));
    EXPECT_TRUE(res.elements(rtAction).empty());
    ASSERT_TRUE(res.newElement(rtStyle, "first").done());
    EXPECT_NE(saved().find("<style name=\"first\" />"), std::string::npos);

    // A broken one is reported and never overwritten.
    write_file(prj + "include/PublicResource.xml", "<spheon><action name=");
    EXPECT_FALSE(res.open(qs(prj), &error));
    EXPECT_FALSE(error.isEmpty());
    // After a failed opening, changes fail too. Saving from an empty document would otherwise
    // destroy the text a user could still repair.
    EXPECT_EQ(res.newElement(rtStyle, "second").status, EditStatus::Failed);
    EXPECT_EQ(saved(), "<spheon><action name=");
    EXPECT_EQ(res.files(rtPicture).size(), 2);  // the files still list
}

// Part of a known name is enough: "idth" counts as a number like "width". "h" occurs in both
// "onhover" and "width" and comes out as an action. Longer forms such as "onclicked" and "heights"
// match nothing and become strings.
TEST(StyleAttributes, KindFromTheName)
{
    struct Case {
        const char* name;
        TORBValueType kind;
    } cases[] = {{"onclick", vtAction}, {"OnHover", vtAction},   {"on", vtAction},     {"width", vtNumber},
                 {"X", vtNumber},       {"h", vtAction},         {"idth", vtNumber},   {"text", vtString},
                 {"url", vtString},     {"onclicked", vtString}, {"heights", vtString}};
    for (const Case& c : cases) EXPECT_EQ(styleAttributeKind(c.name), c.kind) << c.name;
}

TEST(StyleAttributes, AddRenameDeleteAndWrite)
{
    TempDir dir;
    const std::string file = dir / "skin.xml";
    write_file(file, "<spheon><style name=\"bar\" onclick=\"go();\" x=\"1\"/><style name=\"Tab\"/></spheon>");
    XmlDocument doc;
    QString error;
    ASSERT_TRUE(doc.load(qs(file), &error));
    // The sibling styles are passed to writeStyleValue, which needs them to check that a name is
    // unique.
    const std::vector<pugi::xml_node> styles = xmlChildren(doc.root(), "style");
    // This handle is used to the end, so undoing a failed command must restore this same element
    // and not put a copy in its place.
    const pugi::xml_node bar = styles[0];

    // Attribute names are compared exactly, unlike resource names: "x" is taken here, while "X" is
    // accepted below.
    EXPECT_EQ(addStyleAttribute(&doc, bar, "x").message, "x 已被使用!");
    EXPECT_EQ(addStyleAttribute(&doc, bar, "  ").status, EditStatus::Unchanged);
    // An XML attribute name cannot contain a blank, so this is refused, whereas outer blanks are
    // just trimmed.
    EXPECT_EQ(addStyleAttribute(&doc, bar, "two words").status, EditStatus::Refused);
    EXPECT_TRUE(addStyleAttribute(&doc, bar, " X ").done());  // names differ by letter case

    EXPECT_EQ(renameStyleAttribute(&doc, bar, "onclick", "x").message, "重名");
    // The name attribute identifies the style and cannot be renamed. The attempt changes nothing.
    EXPECT_EQ(renameStyleAttribute(&doc, bar, "name", "title").status, EditStatus::Unchanged);
    // The renamed attribute keeps its value and its place right after name, as the saved text
    // below shows.
    EXPECT_TRUE(renameStyleAttribute(&doc, bar, "onclick", "onover").done());
    EXPECT_TRUE(renameStyleAttribute(&doc, bar, "gone", "width").done());  // a missing one is added
    // Position 2 counts from 0 over name, onover, x, X and width.
    EXPECT_TRUE(deleteStyleAttribute(&doc, bar, 2).done());                // x

    EXPECT_EQ(writeStyleValue(&doc, bar, "name", "TAB", styles).message, "该名称已被占用！");
    // Even the style's own name in other letters counts as taken, the same rule as for text
    // styles.
    EXPECT_EQ(writeStyleValue(&doc, bar, "name", "Bar", styles).status, EditStatus::Refused);
    EXPECT_TRUE(writeStyleValue(&doc, bar, "X", "5", styles).done());
    // The expected text is 93 characters long, so taking 100 compares the whole file and would
    // also show something left over at the end.
    EXPECT_EQ(
        read_file(file).substr(0, 100),
        "<spheon>\n\t<style name=\"bar\" onover=\"go();\" X=\"5\" width=\"\" />\n\t<style name=\"Tab\" />\n</spheon>"
        "\n");

    // Each command leaves the element as it was when its save fails.
    setAtomicWriteInterruption([](const QString&) { return false; });
    // The four commands run one after another on the same element, so a change that was not undone
    // would carry over into the next.
    EXPECT_EQ(addStyleAttribute(&doc, bar, "y").status, EditStatus::Failed);
    EXPECT_EQ(renameStyleAttribute(&doc, bar, "X", "y").status, EditStatus::Failed);
    EXPECT_EQ(deleteStyleAttribute(&doc, bar, 1).status, EditStatus::Failed);
    EXPECT_EQ(writeStyleValue(&doc, bar, "width", "3", styles).status, EditStatus::Failed);
    setAtomicWriteInterruption(nullptr);
    // The file dates from the last successful save, the write of X. Equal text shows that the four
    // failures left no change in values or attribute order.
    EXPECT_EQ(doc.toBytes().toStdString(), read_file(file));
}
