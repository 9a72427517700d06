// The code chip editor's logic: placeholders, text in and out of the editor, modes, the snippet
// collection, the chip sources, the completion table and the script scanner.
#include "orbisto/core/xml/xmldocument.h"
#include "orbisto/editors/codechip/chiptree.h"
#include "orbisto/editors/codechip/completion.h"
#include "orbisto/editors/codechip/editorstate.h"
#include "orbisto/editors/codechip/placeholders.h"
#include "orbisto/editors/codechip/snippets.h"
#include "orbisto/editors/codechip/spheonsyntax.h"
#include "orbisto/editors/framework/picklists.h"
#include "orbisto/testing/qtstrings.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

using namespace codechip;

// Covers the splitter that placeholder texts are cut with. Blanks divide items just as commas do,
// so a default holding a blank needs quotes: t,vtString,"a b" gives three items, without the
// quotes four. Inside quotes a doubled quote stands for one quote, and an unclosed quote runs to
// the end of the text. A trailing comma adds an empty item, while an empty text gives no item at
// all.
TEST(ChipSyntax, CommaTextItems)
{
    struct Case {
        const char* text;
        QStringList items;
    } cases[] = {
        {"h,vtNumber,0", {"h", "vtNumber", "0"}},
        {" h , vtNumber , 0 ", {"h", "vtNumber", "0"}},
        {"t,vtString,\"a b\"", {"t", "vtString", "a b"}},
        {"t,vtString,a b", {"t", "vtString", "a", "b"}},
        {"t,vtString,\"say \"\"hi\"\", ok\"", {"t", "vtString", "say \"hi\", ok"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"\"unclosed, text", {"unclosed, text"}},
        {"", {}},
    };
    // The row's text is streamed into the message because the loop goes on after a mismatch and a
    // bare line number would not tell the rows apart.
    for (const Case& c : cases) EXPECT_EQ(splitCommaText(QString::fromUtf8(c.text)), c.items) << c.text;
}

// Follows one chip from its syntax to the three texts made of it: the label in the tree, the code
// with values filled in, and the bare code with the placeholders emptied.
TEST(ChipSyntax, PlaceholdersLabelFilledAndBare)
{
    const TChipSyntax chip = parseChipSyntax(QStringLiteral("lookto({h,vtNumber,0},{v,vtNumber,0});"));
    ASSERT_TRUE(chip.wellFormed);
    ASSERT_EQ(chip.placeholders.size(), 2);
    // Counted from one, start and end fall on the braces themselves: "lookto(" takes characters 1
    // to 7, so the first "{" is the 8th and its "}" the 21st. The comma between the placeholders
    // is the 22nd, which puts the second pair at 23 and 36.
    EXPECT_EQ(chip.placeholders[0].start, 8);
    EXPECT_EQ(chip.placeholders[0].end, 21);
    EXPECT_EQ(chip.placeholders[1].start, 23);
    EXPECT_EQ(chip.placeholders[1].end, 36);
    EXPECT_EQ(chip.placeholders[0].text, QStringLiteral("h,vtNumber,0"));
    EXPECT_EQ(chip.placeholders[1].name, QStringLiteral("v"));
    EXPECT_EQ(chip.placeholders[1].kind, vtNumber);
    EXPECT_EQ(chip.placeholders[1].defaultValue, QStringLiteral("0"));
    // What stands outside the braces is copied as it is and each placeholder gives way to its
    // name: "lookto(" + h + "," + v + ");".
    EXPECT_EQ(chipLabel(chip), QStringLiteral("lookto(h,v);"));
    EXPECT_EQ(fillChip(chip, {QStringLiteral("0"), QStringLiteral("0")}), QStringLiteral("lookto(0,0);"));
    // The values are taken in placeholder order and put in as text, so a sign or a decimal point
    // comes through unaltered.
    EXPECT_EQ(fillChip(chip, {QStringLiteral("90"), QStringLiteral("-15.5")}), QStringLiteral("lookto(90,-15.5);"));
    // The separating comma belongs to the code and not to a placeholder, so it remains when both
    // placeholders are emptied.
    EXPECT_EQ(bareChip(chip), QStringLiteral("lookto(,);"));

    // Kinds: any letter case; unknown or missing kinds give vtNone without an editor.
    const TChipSyntax kinds =
        parseChipSyntax(QStringLiteral("a({s,VTSCENE,x}{n,vtNoSuch,1}{only}{t,vtString,\"a b\"}{u,vtString,a b})"));
    ASSERT_EQ(kinds.placeholders.size(), 5);
    EXPECT_EQ(kinds.placeholders[0].kind, vtScene);
    // kindKnown records whether the kind word was recognised. The kind alone could not tell an
    // unknown word from vtNone.
    EXPECT_FALSE(kinds.placeholders[1].kindKnown);
    EXPECT_EQ(kinds.placeholders[1].kind, vtNone);
    EXPECT_EQ(kinds.placeholders[2].name, QStringLiteral("only"));
    // Qt treats a null and an empty QString as equal, so this accepts either one as the missing
    // default.
    EXPECT_EQ(kinds.placeholders[2].defaultValue, QString());
    EXPECT_EQ(kinds.placeholders[3].defaultValue, QStringLiteral("a b"));
    // The unquoted blank splits "a b" into two items and the default is the third item alone, so b
    // is lost. The quoted placeholder before it keeps "a b" whole.
    EXPECT_EQ(kinds.placeholders[4].defaultValue, QStringLiteral("a"));
    EXPECT_EQ(chipLabel(kinds), QStringLiteral("a(snonlytu)"));
}

// One brace out of place makes the whole syntax plain text. In "{a}{b" the first placeholder is
// complete and is dropped all the same, so label, filled and bare code equal the input and no
// half-replaced code can reach the editor.
TEST(ChipSyntax, BracesThatDoNotPairUpLeaveTheCodeAsWritten)
{
    for (const char* syntax : {"if(a,{b,vtString,{c}});", "}x{", "set({a,vtString,1)", "a}b", "{{a}}", "{a}{b"}) {
        const TChipSyntax chip = parseChipSyntax(QString::fromUtf8(syntax));
        EXPECT_FALSE(chip.wellFormed) << syntax;
        EXPECT_TRUE(chip.placeholders.isEmpty()) << syntax;
        EXPECT_EQ(chipLabel(chip), QString::fromUtf8(syntax));
        // A value is passed on purpose: with no placeholders to take it, it must have no effect on
        // the text.
        EXPECT_EQ(fillChip(chip, {QStringLiteral("v")}), QString::fromUtf8(syntax));
        EXPECT_EQ(bareChip(chip), QString::fromUtf8(syntax));
    }
    // Code without braces also has an empty placeholder list, so wellFormed is what separates a
    // chip without parameters from one with broken braces.
    const TChipSyntax none = parseChipSyntax(QStringLiteral("stopall();"));
    EXPECT_TRUE(none.wellFormed);
    EXPECT_EQ(bareChip(none), QStringLiteral("stopall();"));
}

// Runs each text through both directions. Loading accepts LF, CR LF and CR as line ends and joins
// the kept lines with LF; getting ends every kept line with CR, the last one too. For example
// "a\n\nb\n\n" becomes "a\nb" in the editor and "a\rb\r" on the way out. A line of blanks alone is
// dropped, but blanks around other text stay.
TEST(CodeEditorText, LoadingDropsBlankLinesAfterTheFirstAndGettingEndsEachLineWithCR)
{
    struct Case {
        const char* loaded;
        const char* inEditor;
        const char* gotten;
    } cases[] = {
        {"a\n\nb\n\n", "a\nb", "a\rb\r"},
        {"a\r\n  \r\nb\r\n", "a\nb", "a\rb\r"},
        {"a\rb\r", "a\nb", "a\rb\r"},  // what the editor gives back loads as it was
        {"\n\na", "\na", "a\r"},       // a blank first line stays on loading, not on getting
        {"  x\t\n\t\n", "  x\t", "  x\t\r"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const QString editor = textForEditor(QString::fromUtf8(c.loaded));
        EXPECT_EQ(editor, QString::fromUtf8(c.inEditor)) << c.loaded;
        // Takes the result of the loading step and not the table's text, so the two functions are
        // checked as the chain they form in use.
        EXPECT_EQ(textFromEditor(editor), QString::fromUtf8(c.gotten)) << c.loaded;
    }
}

TEST(CodeEditorModes, CaptionsConfirmButtonAndChipClicks)
{
    EXPECT_EQ(codeEditorCaption(QStringLiteral("onclick")), QStringLiteral("Orbisto 代码编辑器 当前脚本名称：onclick"));
    EXPECT_EQ(confirmCaption(atNone), QStringLiteral("确定"));
    // In these three modes the confirm button saves and leaves the editor open. A resource action
    // is not inserted as text here, because clicking it is how that action gets loaded; plain
    // items are still inserted.
    for (TActionType m : {atResource, atSkin, atActions}) {
        EXPECT_EQ(confirmCaption(m), QStringLiteral("保存"));
        EXPECT_FALSE(confirmCloses(m));
        EXPECT_FALSE(insertsBare(m, ntItemActionRes));
        EXPECT_TRUE(insertsBare(m, ntItem));
    }
    EXPECT_TRUE(confirmCloses(atNone));
    // With atNone no action is loaded by a click, so a skin action is inserted like any other
    // name. Snippets and folders are not inserted bare in this mode.
    EXPECT_TRUE(insertsBare(atNone, ntItemActionSkin));
    EXPECT_FALSE(insertsBare(atNone, ntItemActionCollect));
    EXPECT_FALSE(insertsBare(atNone, ntType));
    EXPECT_FALSE(confirmEnabled(QStringLiteral("a\nb"), QStringLiteral("a\nb")));
    // The comparison is exact: one added line end is enough to enable the button.
    EXPECT_TRUE(confirmEnabled(QStringLiteral("a\nb\n"), QStringLiteral("a\nb")));
    EXPECT_TRUE(savesAction(atResource) && savesAction(atSkin));
    // atActions shows the save caption but does not save an action, which agrees with the click
    // table below, where a changed text in that mode raises no question.
    EXPECT_FALSE(savesAction(atActions) || savesAction(atNone));

    // The second string is also the reference text handed to chipClick, so "same" and "changed"
    // say how the editor's text compares with it.
    const QString same = QStringLiteral("x"), changed = QStringLiteral("y");
    struct Case {
        TActionType mode;
        codechip::TNodeType node;
        const QString& text;
        bool asks, loads;
        // Looked at just for rows that load an action. In the other rows the value merely fills
        // the column.
        TActionType to;
        bool caption;
    } cases[] = {
        {atResource, ntItemActionSkin, changed, true, true, atSkin, true},
        {atResource, ntItemActionSkin, same, false, true, atSkin, true},
        {atSkin, ntItem, changed, true, false, atNone, true},  // chips and names ask too
        {atActions, ntItemActionRes, changed, false, true, atResource, true},
        {atNone, ntItemActionRes, changed, false, false, atNone, false},
        {atNone, ntItem, changed, false, false, atNone, false},
    };
    // The question and the loading are decided separately. From atResource a click on a skin
    // action switches to atSkin with or without changes, but asks first if the text is "y" against
    // "x". A plain item asks too although it loads nothing, and atNone neither asks nor loads.
    for (const Case& c : cases) {
        const TChipClick click = chipClick(c.mode, c.node, c.text, same);
        EXPECT_TRUE(click.showsParameters);
        EXPECT_EQ(click.asksToSave, c.asks) << c.mode << " " << c.node;
        EXPECT_EQ(click.loadsAction, c.loads) << c.mode << " " << c.node;
        if (c.loads) EXPECT_EQ(click.switchTo, c.to);
        EXPECT_EQ(click.setsCaption, c.caption) << c.mode << " " << c.node;
    }
    // A snippet is shown beside the text being edited, so even a changed text raises no question,
    // unlike a click on an item or an action in this mode.
    const TChipClick snippet = chipClick(atResource, ntItemActionCollect, changed, same);
    EXPECT_TRUE(snippet.showsSnippet);
    EXPECT_FALSE(snippet.showsParameters || snippet.asksToSave || snippet.loadsAction);
    const TChipClick folder = chipClick(atResource, ntType, changed, same);
    EXPECT_FALSE(folder.showsParameters || folder.showsSnippet || folder.asksToSave);
}

// Takes a collection through its life in one file: absent, created by the first snippet, one entry
// replaced, then emptied by deletions. The steps build on one another, so their order matters.
TEST(Snippets, CollectReplaceShowAndDelete)
{
    TempDir dir;
    const QString path = qs(dir / "CodeCollect.xml");
    EXPECT_FALSE(collectionNode(path).has_value());

    QString error;
    ASSERT_TRUE(collectSnippet(path, QStringLiteral("MyCode"), QStringLiteral("lookto(0,0);"), &error)) << ss(error);
    ASSERT_TRUE(collectSnippet(path, QStringLiteral("其它"), QStringLiteral("set(a,\"<b>\");"), &error));
    // Names are compared without regard to letter case, so this replaces "MyCode" instead of
    // adding a third entry. The replaced entry keeps the first place and its name is stored in
    // lower case.
    ASSERT_TRUE(collectSnippet(path, QStringLiteral("MYCODE"), QStringLiteral("lookto(90,0);\rzoomto(60);"), &error));
    const std::string file = read_file(ss(path));
    EXPECT_NE(file.find("name=\"mycode\""), std::string::npos) << file;

    const std::optional<TChipNode> node = collectionNode(path);
    ASSERT_TRUE(node.has_value());
    EXPECT_EQ(node->data.Caption, QStringLiteral("脚本收藏夹"));
    EXPECT_EQ(node->data.NodeType, ntType);
    ASSERT_EQ(node->children.size(), 2);
    EXPECT_EQ(node->children[0].data.Caption, QStringLiteral("mycode"));
    // The node offers the snippet as a call of its name. The code itself is fetched separately
    // through snippetCode.
    EXPECT_EQ(node->children[0].data.Syntax, QStringLiteral("mycode();"));
    EXPECT_EQ(node->children[1].data.NodeType, ntItemActionCollect);
    // The first 13 characters are exactly "lookto(90,0);". Stopping there leaves open which line
    // end comes back after the XML round trip.
    EXPECT_EQ(snippetCode(path, QStringLiteral("mycode")).value_or(QString()).left(13),
              QStringLiteral("lookto(90,0);"));
    // Angle brackets and quotes have a meaning in XML, so this shows that they are escaped on
    // writing and restored on reading.
    EXPECT_EQ(snippetCode(path, QStringLiteral("其它")), QStringLiteral("set(a,\"<b>\");"));
    EXPECT_FALSE(snippetCode(path, QStringLiteral("none")).has_value());

    // Starts as true so that the false expected next must have been written by the call.
    bool deleted = true;
    // An unknown name is no error: the call returns true and reports through the flag that nothing
    // was removed.
    ASSERT_TRUE(deleteSnippet(path, QStringLiteral("none"), &deleted, &error));
    EXPECT_FALSE(deleted);
    ASSERT_TRUE(deleteSnippet(path, QStringLiteral("MyCode"), &deleted, &error));
    EXPECT_TRUE(deleted);
    ASSERT_EQ(collectionNode(path)->children.size(), 1);
    ASSERT_TRUE(deleteSnippet(path, QStringLiteral("其它"), &deleted, &error));
    EXPECT_TRUE(collectionNode(path)->children.isEmpty());  // the file stays: an empty collection
}

// First a UTF-16 collection is extended and must stay UTF-16, then an unreadable one must be
// refused with its bytes untouched.
TEST(Snippets, KeepTheFilesEncodingAndNeverOverwriteABrokenFile)
{
    TempDir dir;
    const QString path = qs(dir / "CodeCollect.xml");
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Root><collect name=\"a\">x</collect></Root>");
    // The byte order mark of little-endian UTF-16. The bytes appended next come in the order of
    // the machine, so the two agree on a little-endian one.
    QByteArray utf16("\xFF\xFE", 2);
    // QString counts 16-bit units, hence two bytes for each unit of its size.
    utf16 += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    write_file(ss(path), utf16.toStdString());
    QString error;
    ASSERT_TRUE(collectSnippet(path, QStringLiteral("b"), QStringLiteral("y"), &error)) << ss(error);
    XmlDocument doc;
    ASSERT_TRUE(doc.load(path, &error));
    EXPECT_EQ(doc.encoding(), XmlEncoding::Utf16LE);
    EXPECT_EQ(collectionNode(path)->children.size(), 2);

    // The root element is not closed, so loading fails. Both changes must stop at that point,
    // since writing a new collection over the file would lose the user's snippets.
    write_file(ss(path), "<Root><collect name=\"a\">x</collect>");
    EXPECT_FALSE(collectSnippet(path, QStringLiteral("b"), QStringLiteral("y"), &error));
    EXPECT_FALSE(error.isEmpty());
    bool deleted = false;
    EXPECT_FALSE(deleteSnippet(path, QStringLiteral("a"), &deleted, &error));
    EXPECT_EQ(read_file(ss(path)), "<Root><collect name=\"a\">x</collect>");
    // An unreadable file gives no node, just as a missing one does, so the result does not tell
    // the two cases apart.
    EXPECT_FALSE(collectionNode(path).has_value());
}

namespace {

// Supplies fixed action names, so the tree test needs no action files on disk. Lists other than
// the two action lists come back empty.
class FixedActions : public TPickListSource {
public:
    QStringList pickList(PickList list) const override
    {
        if (list == PickList::SharedActions) return {QStringLiteral("ORB_LoadScene"), QStringLiteral("myaction")};
        if (list == PickList::SkinActions) return {QStringLiteral("ORB_SkinHome")};
        return {};
    }
};

}  // namespace

// Builds a small project on disk, reads it into one data record, and derives both the chip tree
// and the completion entries from that record. The fixtures are deliberately uneven: scenes out of
// order, an empty title, a group without a scene file and hotspot names differing in case.
TEST(ChipTree, ProjectNodesLibraryAndCompletionNames)
{
    TempDir dir;
    const std::string p = dir.path() + "/";
    write_file(p + "scene/TourGroups.xml",
               "<TourGroups><Tour><Groups><groupitem name=\"G1\" caption=\"一楼\" />"
               "<groupitem name=\"G2\" caption=\"二楼\" /></Groups></Tour></TourGroups>");
    // S2 stands first in the file but carries order 2, so a tree that followed the document
    // instead of the order attribute would show the scenes the wrong way round.
    write_file(p + "scene/G1/GroupScenes.xml",
               "<GroupScenes><Group name=\"G1\"><Scenes><sceneitem order=\"2\" name=\"S2\" title=\"\" />"
               "<sceneitem order=\"1\" name=\"S1\" title=\"大厅\" /></Scenes></Group></GroupScenes>");
    // "door" and "Door" count as one name, and the spelling met first is the one kept.
    write_file(p + "scene/G1/S1/scene.xml",
               "<spheon><hotspot name=\"door\" /><hotspot name=\"Door\" /><hotspot name=\"arrow\" /></spheon>");
    // G2 has no GroupScenes.xml: the group shows, without scenes.
    write_file(p + "skin/skin.xml",
               "<spheon><layer name=\"low\" zorder=\"1\" caption=\"\" /><layer name=\"high\" zorder=\"3\" "
               "caption=\"工具栏\" /></spheon>");
    write_file(p + "CodeChip.xml",
               "<CodeChip><dir Caption=\"视角\"><type Caption=\"转动\"><item Caption=\"转到\" "
               "Syntax=\"lookto({h,vtNumber,0},{v,vtNumber,0});\" /></type></dir></CodeChip>");

    FixedActions actions;
    const TChipProjectData data = readChipProjectData(qs(p), actions);
    QList<TChipNode> library;
    QString error;
    ASSERT_TRUE(loadChipLibrary(qs(p + "CodeChip.xml"), &library, &error)) << ss(error);
    const QList<TChipNode> roots = chipTreeRoots(data, library);
    // The actions and the element names each form one root, and the library's single dir follows
    // them as the third.
    ASSERT_EQ(roots.size(), 3);

    const TChipNode& acts = roots[0];
    EXPECT_EQ(acts.data.Caption, QStringLiteral("动作脚本"));
    EXPECT_TRUE(acts.expanded);
    ASSERT_EQ(acts.children.size(), 2);
    EXPECT_EQ(acts.children[0].data.Caption, QStringLiteral("资源动作"));
    // An action becomes a complete call, while the element names further down are inserted as the
    // bare name, such as G2.
    EXPECT_EQ(acts.children[0].children[1].data.Syntax, QStringLiteral("myaction();"));
    // The node type, and not the caption, tells chipClick whether to switch to resource or to skin
    // mode.
    EXPECT_EQ(acts.children[0].children[1].data.NodeType, ntItemActionRes);
    EXPECT_EQ(acts.children[1].data.Caption, QStringLiteral("皮肤脚本"));
    EXPECT_EQ(acts.children[1].children[0].data.NodeType, ntItemActionSkin);

    const TChipNode& names = roots[1];
    EXPECT_EQ(names.data.Caption, QStringLiteral("元素名称"));
    ASSERT_EQ(names.children.size(), 4);  // 场景组名, 一楼, 二楼, 皮肤图层名
    EXPECT_EQ(names.children[0].children[1].data.Caption, QStringLiteral("二楼"));
    EXPECT_EQ(names.children[0].children[1].data.Syntax, QStringLiteral("G2"));
    const TChipNode& floor1 = names.children[1];
    EXPECT_EQ(floor1.data.Caption, QStringLiteral("一楼"));
    ASSERT_EQ(floor1.children.size(), 2);
    EXPECT_EQ(floor1.children[0].data.Caption, QStringLiteral("大厅"));  // scene list order
    EXPECT_EQ(floor1.children[1].data.Caption, QStringLiteral("S2"));    // no title: its name
    EXPECT_TRUE(names.children[2].children.isEmpty());
    const TChipNode& layers = names.children[3];
    EXPECT_EQ(layers.data.Caption, QStringLiteral("皮肤图层名"));
    ASSERT_EQ(layers.children.size(), 2);
    // The layer with zorder 3 comes before the one with zorder 1, against their order in the file.
    // The empty caption of the second falls back to its name.
    EXPECT_EQ(layers.children[0].data.Caption, QStringLiteral("工具栏"));
    EXPECT_EQ(layers.children[1].data.Caption, QStringLiteral("low"));

    EXPECT_EQ(roots[2].data.NodeType, ntDir);
    EXPECT_EQ(roots[2].children[0].children[0].data.Syntax, QStringLiteral("lookto({h,vtNumber,0},{v,vtNumber,0});"));

    EXPECT_EQ(data.hotspots, (QStringList{QStringLiteral("door"), QStringLiteral("arrow")}));
    const QList<TCompletionEntry> entries = completionEntries(data);
    // Typing "s1" finds "S1" in spite of the case. The entry carries the scene's title as its
    // description, so the user can recognise a scene by more than its technical name.
    const QList<TCompletionEntry> s = completionMatches(entries, QStringLiteral("s1"));
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s[0].category, QStringLiteral("场景名"));
    EXPECT_EQ(s[0].description, QStringLiteral("大厅"));

    EXPECT_FALSE(loadChipLibrary(qs(p + "missing.xml"), &library, &error));
}

// Checks the chip file that ships with the program instead of a fixture. A misspelt kind or an
// unpaired brace in it would load without complaint and then leave a chip without a usable editor
// or with its braces showing.
TEST(ChipLibrary, EveryShippedChipParsesWithKnownKinds)
{
    QList<TChipNode> dirs;
    QString error;
    ASSERT_TRUE(loadChipLibrary(qs(app_dir() + "/CodeChip.xml"), &dirs, &error)) << ss(error);
    int chips = 0;
    for (const TChipNode& d : dirs) {
        EXPECT_FALSE(d.data.Caption.isEmpty());
        for (const TChipNode& t : d.children) {
            EXPECT_FALSE(t.data.Caption.isEmpty());
            for (const TChipNode& i : t.children) {
                ++chips;
                const TChipSyntax chip = parseChipSyntax(i.data.Syntax);
                EXPECT_TRUE(chip.wellFormed) << ss(i.data.Caption);
                EXPECT_FALSE(i.data.Caption.isEmpty());
                for (const TChipPlaceholder& p : chip.placeholders) {
                    EXPECT_TRUE(p.kindKnown) << ss(i.data.Caption) << ": " << ss(p.text);
                    EXPECT_FALSE(p.name.isEmpty()) << ss(i.data.Caption);
                }
            }
        }
    }
    // Without a lower bound an empty library would pass, since none of the loops above would run.
    EXPECT_GE(chips, 30);
}

// Checks the fixed word table by its size and by sample rows, then how typing narrows it and where
// the word being typed begins. The sample rows are addressed by index, so adding or moving a word
// shifts the expectations after it.
TEST(Completion, TableRowsAndNarrowing)
{
    const QList<TCompletionEntry>& t = completionTable();
    ASSERT_EQ(t.size(), 236);
    struct Row {
        int index;
        const char* word;
        const char* category;
        const char* description;
    } rows[] = {
        {0, "spheon", "Xml元素", "Readme"},
        {24, "data", "Xml元素", "Readme"},
        {25, "onenterfullscreen", "事件Event", "Readme"},
        {49, "ORB_OnTourStart", "ORB动作", "Readme"},
        {119, "Math.PI", "Math", "Readme"},
        {134, "image.layer", "Layers(Flash) ", "Readme"},
        {196, "tween", "Value changing ", "Readme"},
        {224, "loadstyle()", "插件/热点动作", "plugin / hotspot[name].loadstyle(name)"},
        {230, "getcenter(,)", "插件/热点动作", "hotspot[name].getcenter(ath,atv)"},
        {235, "error", "调试", "Readme"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(t[r.index].word, QString::fromUtf8(r.word)) << r.index;
        EXPECT_EQ(t[r.index].category, QString::fromUtf8(r.category)) << r.index;
        EXPECT_EQ(t[r.index].description, QString::fromUtf8(r.description)) << r.index;
    }
    EXPECT_EQ(completionMatches(t, QStringLiteral("DEVICE.I")).size(),
              7);  // ios, iosversion, iphone, ipod, ipad, ie, ieversion
    // An empty word matches every row, so the full list is offered before anything is typed.
    EXPECT_EQ(completionMatches(t, QString()).size(), 236);
    EXPECT_EQ(completionMatches(t, QStringLiteral("orb_l")).size(), 2);

    const QString line = QStringLiteral("if(device.fl");
    // Going back from the cursor stops at the bracket, so the word is "device.fl" from position 3.
    // The dot does not stop the search, because table words such as "image.layer" contain one.
    EXPECT_EQ(completionWordStart(line, int(line.size())), 3);
    // Directly behind a blank the start equals the cursor, which means an empty word.
    EXPECT_EQ(completionWordStart(QStringLiteral("a b"), 2), 2);
    // The dot ends a running completion although it does not bound the word searched backwards.
    // The two rules differ and must be changed separately.
    for (QChar c : QStringLiteral("()[]. ")) EXPECT_TRUE(endsCompletion(c));
    EXPECT_FALSE(endsCompletion(QLatin1Char(',')));
}

namespace {

// "kind:text" for each token of a line, tkSpace and tkNull left out.
QStringList tokensOf(const QString& line, TRangeState in, TRangeState* out)
{
    QList<TSpheonToken> tokens;
    *out = scanSpheonLine(line, in, &tokens);
    QStringList shown;
    for (const TSpheonToken& t : tokens) {
        // Blanks and the end token carry nothing the expectations need; the last part of the test
        // below counts them directly.
        if (t.kind == tkSpace || t.kind == tkNull) continue;
        // Giving arg both texts at once fills them in one pass, so a percent sign inside the
        // scanned text is not taken for a place marker.
        shown << QStringLiteral("%1:%2").arg(QString::fromLatin1(spheonAttribute(t.kind).name),
                                             line.mid(t.start, t.length));
    }
    return shown;
}

}  // namespace

// Scans single lines and hands the returned range state on, which is how a comment is carried over
// a line end. The expected texts keep the spelling of the line, while keywords are recognised in
// any case, as "Lookto" shows.
TEST(SpheonSyntax, TokensRangesAndKeywords)
{
    TRangeState r = rsUnKnown;
    EXPECT_EQ(
        tokensOf(QStringLiteral("if(device.flash, Lookto(0,1));"), rsUnKnown, &r),
        (QStringList{"Programming_logic_Flow_control:if", "Identifier:(", "Global_Variables:device", "Identifier:.",
                     "Global_Variables:flash", "Identifier:,", "Actions_Functions_Reference:Lookto", "Identifier:(",
                     "Identifier:0", "Identifier:,", "Identifier:1", "Identifier:)", "Identifier:)", "Identifier:;"}));
    EXPECT_EQ(r, rsUnKnown);
    // The quoted text is one token with its quotes and its blank. "tween2" is taken as one whole
    // word, so the digit is not split off from the letters before it.
    EXPECT_EQ(tokensOf(QStringLiteral("set(a,\"x y\"); ORB_LoadScene(); tween2"), rsUnKnown, &r),
              (QStringList{"Programming_logic_Flow_control:set", "Identifier:(", "Identifier:a", "Identifier:,",
                           "String:\"x y\"", "Identifier:)", "Identifier:;", "Orbisto:ORB_LoadScene", "Identifier:(",
                           "Identifier:)", "Identifier:;", "Identifier:tween2"}));

    // A "//" comment runs to the next ";", also over a line end; so does an XML comment to "-->".
    EXPECT_EQ(tokensOf(QStringLiteral("trace(a); // note"), rsUnKnown, &r),
              (QStringList{"Debugging:trace", "Identifier:(", "Identifier:a", "Identifier:)", "Identifier:;",
                           "Comment:// note"}));
    EXPECT_EQ(r, rsBraceComment);
    // The state goes in by value and comes out through the pointer, so one variable can serve for
    // both. The closing ";" still belongs to the comment and scanning resumes normally after it.
    EXPECT_EQ(tokensOf(QStringLiteral("more; onclick"), r, &r), (QStringList{"Comment:more;", "Event:onclick"}));
    EXPECT_EQ(r, rsUnKnown);
    // Inside an XML comment the ";" has no effect, unlike in a "//" comment, so the state stays
    // open at the line end.
    EXPECT_EQ(tokensOf(QStringLiteral("<!-- a;"), rsUnKnown, &r), (QStringList{"Comment:<!-- a;"}));
    EXPECT_EQ(r, rsXMLComment);
    EXPECT_EQ(tokensOf(QStringLiteral("b --> layer"), r, &r), (QStringList{"Comment:b -->", "Spheon:layer"}));
    EXPECT_EQ(r, rsUnKnown);
    // An unclosed string ends with its line; "/" and "<" alone are identifiers.
    EXPECT_EQ(tokensOf(QStringLiteral("\"open / x"), rsUnKnown, &r), (QStringList{"String:\"open / x"}));
    EXPECT_EQ(r, rsUnKnown);
    EXPECT_EQ(tokensOf(QStringLiteral("a/b<c"), rsUnKnown, &r),
              (QStringList{"Identifier:a", "Identifier:/", "Identifier:b", "Identifier:<", "Identifier:c"}));

    // Here the raw tokens are counted: the blank and the tab form one token, CR LF together
    // another of length 2, and an end token closes the list.
    QList<TSpheonToken> tokens;
    scanSpheonLine(QStringLiteral("a \t\r\n"), rsUnKnown, &tokens);
    ASSERT_EQ(tokens.size(), 4);  // a, blanks, CR LF, end
    EXPECT_EQ(tokens[2].length, 2);
    EXPECT_EQ(tokens[3].kind, tkNull);

    EXPECT_EQ(spheonKeywordKind(u"WheelDelta_Raw"), tkGlobal_Variables);
    EXPECT_EQ(spheonKeywordKind(u"atan2"), tkMath_operators);
    EXPECT_EQ(spheonKeywordKind(u"orb_setthumbs"), tkOrbisto);
    EXPECT_EQ(spheonKeywordKind(u"types"), tkActions_Functions_Reference);
    EXPECT_EQ(QString::fromLatin1(spheonAttribute(tkKey).displayName), QStringLiteral("Reserved Word"));
    EXPECT_EQ(spheonAttribute(tkString).rgb, 0x00FF80);
}
