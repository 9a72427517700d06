// The tour properties editor over a real tour.xml: the fourteen groups with their rows and values,
// where each committed value lands, the custom context-menu items, security entries and includes
// (added, refused, deleted, exchanged), and a file that changed on disk or could not be saved.
#include "orbisto/core/xml/atomicfile.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/commit.h"
#include "orbisto/editors/tour/tourrows.h"
#include "orbisto/testing/qtstrings.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <filesystem>

namespace {

// The tests below count on this layout. The allowdomain sits between crossdomain entries, so a
// row's place must come from its own list and not from its position under security. One include is
// nested in a layer, fps is a child element instead of an attribute, and autorotate and control
// are absent, so their rows start from defaults.
constexpr char kTour[] = R"(<?xml version="1.0" encoding="utf-8"?>
<spheon DefaultGroup="G1" DefaultScene="S1" logkey="false" onstart="start();">
	<contextmenu enterfs="全屏">
		<item caption="home" onclick="loadscene(a);" />
		<item caption="关于" onclick="openurl(about.html);" />
		<item caption="帮助" onclick="help();" />
	</contextmenu>
	<display><fps>30</fps></display>
	<security cors="anonymous">
		<crossdomainxml url="http://a.example/crossdomain.xml" />
		<crossdomainxml url="http://b.example/crossdomain.xml" />
		<allowdomain domain="c.example" />
		<crossdomainxml url="http://d.example/crossdomain.xml" />
	</security>
	<include url="include/PublicResource.xml" />
	<cursors url="%FIRSTXML%/skin/cursors.png" move="0|0|16|16" />
	<layer name="x"><include url="skin/skin.xml" /></layer>
</spheon>
)";

}  // namespace

// Gives each test its own temporary project with kTour on disk, a document opened on it and the
// property tree built from that document. The tree is a snapshot: changes made through doc reach
// the file at once, but the tree shows added or deleted rows after rebuild().
class TourEditorTest : public ::testing::Test {
protected:
    // The file has to exist before doc.open reads it, and the tree is built last from the opened
    // document. A fatal assertion here keeps the test body from running on a missing tree.
    void SetUp() override
    {
        // The trailing slash matters because file names are appended to prj directly, as in
        // reread().
        prj = qs(dir.path()) + QStringLiteral("/");
        write_file(dir / "tour.xml", kTour);
        QString error;
        ASSERT_TRUE(doc.open(prj, &error)) << ss(error);
        tree = buildTourTree(doc);
    }
    // The interruption is installed through a free function and outlives the fixture. Clearing it
    // here covers a test that stops at a fatal assertion before it resets the hook itself.
    void TearDown() override { setAtomicWriteInterruption(nullptr); }

    TPropertyNode* group(int g) { return tree->root().child(g); }
    TPropertyNode* row(int g, int r) { return group(g)->child(r); }
    // The first row of group g whose Name is name.
    TPropertyNode* named(int g, const char* name)
    {
        for (int r = 0; r < group(g)->childCount(); ++r)
            if (row(g, r)->data().Name == QString::fromUtf8(name)) return row(g, r);
        // This failure is not fatal and the function must still return a node, so the group's
        // first row stands in and the test goes on, already marked as failed.
        ADD_FAILURE() << "no row " << name << " in group " << g;
        return row(g, 0);
    }
    // Works out the place against the document as it is now. The result holds a list index, so it
    // has to be taken again once an earlier entry of the same list has been removed.
    TTourRowPlace place(const TPropertyNode* n) { return tourRowPlace(*n, doc); }
    // Commits text into a row as the tree does: trim, unchanged writes nothing, else the writer.
    CommitResult commit(TPropertyNode* n, const char* text)
    {
        QString error;
        // The writer is called with the text commitRow has prepared, and writes through the same
        // document the tree was built from.
        const RowWriter writer = [this](const TPropertyNode& r, const QString& v, QString* e) {
            return writeTourRow(&doc, r, v, e);
        };
        const CommitResult result = commitRow(n, lcTour, QString::fromUtf8(text), writer, &error);
        // Puts the writer's error text into the test output. Callers still compare the returned
        // result, which tells Written from Unchanged.
        EXPECT_NE(result, CommitResult::Failed) << ss(error);
        return result;
    }
    // The raw text of the file, for byte comparison and for searches that must not depend on
    // parsing.
    std::string saved() { return read_file(dir / "tour.xml"); }
    // The file as read back, to look at elements.
    XmlDocument reread()
    {
        // Parses the file separately from doc, so a change that exists just in the editor's memory
        // cannot satisfy a check. Callers keep the returned document in a variable because pugi
        // nodes are handles into it and do not keep it alive.
        XmlDocument d;
        QString error;
        EXPECT_TRUE(d.load(prj + QStringLiteral("tour.xml"), &error)) << ss(error);
        return d;
    }
    // Collects one attribute from the direct children of parent with the given name, in document
    // order. Nested elements are left out, so comparing the list checks count, order and content
    // together.
    QStringList attrs(pugi::xml_node parent, const char* child, const char* attr)
    {
        QStringList out;
        for (pugi::xml_node n : xmlChildren(parent, child)) out.append(xmlAttr(n, attr));
        return out;
    }
    // Replaces the tree, so node pointers taken from group(), row() or named() before this call
    // must not be used after it.
    void rebuild() { tree = buildTourTree(doc); }

    TempDir dir;
    QString prj;
    TTourDocument doc;
    std::unique_ptr<TPropertyNodes> tree;
};

TEST_F(TourEditorTest, LoadingGivesTheFourteenGroupsWithTheirRowsAndValues)
{
    struct Group {
        const char* caption;
        const char* element;
        // Where a group mixes fixed and listed rows the count is written as a sum: three custom
        // items plus five fixed rows for contextmenu, and cors plus three crossdomain entries plus
        // one allowed domain for security.
        int rows;
    } groups[] = {
        {"常规", "spheon", 12},
        {"右键菜单", "contextmenu", 3 + 5},
        {"显示", "display", 15},
        {"背景音乐", "tourmusic", 7},
        {"区域/窗口", "area", 10},
        {"控制", "control", 28},
        {"光标", "cursors", 12},
        {"自动旋转", "autorotate", 6},
        {"事件", "events", 18},
        {"进度条", "progress", 4},
        {"网络", "network", 5},
        {"内存", "memory", 1},
        {"安全/保护", "security", 1 + 3 + 1},
        {"引用", "include", 2},
    };
    // Fatal, because the loop below indexes all fourteen groups.
    ASSERT_EQ(tree->root().childCount(), 14);
    for (int g = 0; g < 14; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(group(g)->data().Caption, QString::fromUtf8(groups[g].caption));
        EXPECT_EQ(group(g)->data().Name, QString::fromUtf8(groups[g].element));
        EXPECT_TRUE(group(g)->data().Value.isEmpty());
        EXPECT_EQ(group(g)->childCount(), groups[g].rows);
    }

    // A sample of rows that covers values read from kTour, such as fps 30, and defaults for what
    // it lacks, such as exitfs. Row 3 of group 12 is the third crossdomain entry although it is
    // the fourth child of security: row 0 is cors, so list index 2 lands on row 3.
    struct Row {
        int group, row;
        const char* caption;
        const char* name;
        TORBValueType kind;
        const char* value;
    } rows[] = {
        {0, 0, "在线地图", "xWebMap", vtPickString, "百度地图"},  // default
        {0, 2, "默认分组", "DefaultGroup", vtNone, "G1"},
        {0, 8, "onstart", "onstart", vtAction, "start();"},
        {0, 9, "logkey", "logkey", vtTrueFalse, "false"},
        {1, 0, "home", "home", vtAction, "loadscene(a);"},  // custom items first
        {1, 2, "帮助", "帮助", vtAction, "help();"},
        {1, 3, "fullscreen", "fullscreen", vtTrueFalse, "true"},
        {1, 6, "enterfs", "enterfs", vtString, "全屏"},
        {1, 7, "exitfs", "exitfs", vtString, "Exit Fullscreen"},
        {2, 0, "fps", "fps", vtNumber, "30"},  // a child element's value
        {3, 0, "背景音乐标识", "ID", vtNone, "SYSTEMTOURSOUND"},
        {5, 5, "鼠标加速度", "mouseaccelerate", vtNumber, "1.0"},
        {5, 27, "touchfriction", "touchfriction", vtNumber, "0.87"},
        {6, 2, "move", "move", vtCursorsCrop, "0|0|16|16"},
        {6, 11, "右下", "arrow_rd", vtCursorsCrop, ""},
        {8, 2, "配置文件加载完成时", "onxmlcomplete", vtAction, ""},
        {12, 0, "cors", "cors", vtString, "anonymous"},
        {12, 1, "跨域配置文件", "跨域配置文件", vtString, "http://a.example/crossdomain.xml"},
        {12, 3, "跨域配置文件", "跨域配置文件", vtString, "http://d.example/crossdomain.xml"},
        {12, 4, "allowdomain", "allowdomain", vtString, "c.example"},
        {13, 0, "PublicResource.xml", "PublicResource.xml", vtNone, "include/PublicResource.xml"},
        {13, 1, "skin.xml", "skin.xml", vtNone, "skin/skin.xml"},  // found below the root too
    };
    for (const Row& r : rows) {
        // Names the failing row as group/row, for example 12/3.
        SCOPED_TRACE(std::to_string(r.group) + "/" + std::to_string(r.row));
        const TPropertyData& d = row(r.group, r.row)->data();
        EXPECT_EQ(d.Caption, QString::fromUtf8(r.caption));
        EXPECT_EQ(d.Name, QString::fromUtf8(r.name));
        EXPECT_EQ(d.ValueType, r.kind);
        EXPECT_EQ(d.Value, QString::fromUtf8(r.value));
    }
    EXPECT_EQ(row(1, 0)->data().Hint, QStringLiteral("自定义菜单"));
    EXPECT_EQ(row(2, 0)->data().Options, QStringLiteral("30^100^60"));
    // The row's value keeps the stored relative url, while the hint shows the full path under the
    // project folder.
    EXPECT_EQ(row(13, 1)->data().Hint, prj + QStringLiteral("skin/skin.xml"));
    const int fs[] = {0, 1, 1, 1, 2};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(row(12, r)->as<TTourPropertyData>()->F, fs[r]) << r;

    // A project without tour.xml cannot be opened.
    TTourDocument none;
    QString error;
    // open() sets its open flag after reading and parsing have succeeded, so a failed open leaves
    // the document closed and the reason in error.
    EXPECT_FALSE(none.open(qs(dir / "missing"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(none.isOpen());
}

TEST_F(TourEditorTest, ATableRowWritesExactlyItsAttributeOnItsGroupsElement)
{
    ASSERT_EQ(commit(named(0, "logkey"), "true"), CommitResult::Written);
    ASSERT_EQ(commit(named(1, "enterfs"), "进入全屏"), CommitResult::Written);
    ASSERT_EQ(commit(named(7, "enabled"), "true"), CommitResult::Written);  // autorotate made when missing
    // The value is normalised on its way to the file: lower case, forward slashes and the
    // %FIRSTXML%/ prefix, as checked below. TTourDocument::writeTableRow stores what it is given,
    // so this happens before the document is reached.
    ASSERT_EQ(commit(named(0, "DefaultPicMap"), "Files\\PicMap\\Plan.JPG"), CommitResult::Written);
    // Trimming gives start();, which equals the stored value, so nothing is written.
    EXPECT_EQ(commit(named(0, "onstart"), " start(); "), CommitResult::Unchanged);

    XmlDocument d = reread();
    const pugi::xml_node root = d.root();
    EXPECT_EQ(xmlAttr(root, "logkey"), QStringLiteral("true"));
    EXPECT_EQ(xmlAttr(root, "onstart"), QStringLiteral("start();"));
    EXPECT_EQ(xmlAttr(root, "DefaultPicMap"), QStringLiteral("%FIRSTXML%/files/picmap/plan.jpg"));
    EXPECT_EQ(xmlAttr(xmlChild(root, "contextmenu"), "enterfs"), QStringLiteral("进入全屏"));
    EXPECT_EQ(xmlAttr(xmlChild(root, "autorotate"), "enabled"), QStringLiteral("true"));
    // Nothing else changed: the items and the other attributes of the root are as they were.
    EXPECT_EQ(attrs(xmlChild(root, "contextmenu"), "item", "caption"), QStringList({"home", "关于", "帮助"}));
    EXPECT_EQ(xmlAttr(root, "DefaultScene"), QStringLiteral("S1"));
    // enterfs belongs to contextmenu; finding it on the root would mean the row's group was
    // ignored.
    EXPECT_FALSE(xmlHasAttr(root, "enterfs"));
}

TEST_F(TourEditorTest, CustomItemsAreEditedAddedDeletedAndExchanged)
{
    // Editing the second item changes only its onclick.
    ASSERT_EQ(commit(row(1, 1), "openurl(us.html);"), CommitResult::Written);
    XmlDocument d = reread();
    pugi::xml_node menu = xmlChild(d.root(), "contextmenu");
    // The document finds the item by its caption, so the other two keep their onclick.
    EXPECT_EQ(attrs(menu, "item", "onclick"), QStringList({"loadscene(a);", "openurl(us.html);", "help();"}));

    // Home is refused because the comparison with home ignores case, and the message repeats the
    // typed spelling, not the stored one. The blank caption trims to nothing and gives neither an
    // item nor a message.
    struct Add {
        const char* caption;
        TTourAddResult::Kind kind;
        const char* message;
    } adds[] = {
        {"Home", TTourAddResult::Refused, "右键菜单 Home 已存在！"},
        {"  \t", TTourAddResult::Nothing, ""},
        {" 地图 ", TTourAddResult::Added, ""},
    };
    for (const Add& a : adds) {
        SCOPED_TRACE(a.caption);
        // The onclick is passed with spaces around it as well; the file must hold it trimmed.
        const TTourAddResult r = doc.addContextItem(QString::fromUtf8(a.caption), QStringLiteral(" map(); "));
        EXPECT_EQ(r.kind, a.kind);
        EXPECT_EQ(r.message, QString::fromUtf8(a.message));
    }
    d = reread();
    // Assigning to d replaced the document the old menu handle pointed into, so menu has to be
    // fetched again.
    menu = xmlChild(d.root(), "contextmenu");
    EXPECT_EQ(attrs(menu, "item", "caption"), QStringList({"home", "关于", "帮助", "地图"}));
    EXPECT_EQ(attrs(menu, "item", "onclick").last(), QStringLiteral("map();"));
    // The new item takes row 3 and pushes the fixed fullscreen row from 3 to 4, which shows only
    // after a rebuild.
    rebuild();
    EXPECT_EQ(row(1, 3)->data().Name, QStringLiteral("地图"));
    EXPECT_EQ(row(1, 4)->data().Name, QStringLiteral("fullscreen"));

    // Exchanging the first and the third item swaps elements and rows.
    row(1, 0)->data().Changed = true;
    QString error;
    // No rebuild follows, so the checks below prove that the exchange updates the tree's rows
    // itself as well as the file.
    ASSERT_TRUE(exchangeTourRows(&doc, row(1, 0), row(1, 2), &error)) << ss(error);
    EXPECT_EQ(row(1, 0)->data().Name, QStringLiteral("帮助"));
    EXPECT_EQ(row(1, 0)->data().Value, QStringLiteral("help();"));
    // The Changed flag travels with the row's data: it was set on row 0 and must now be found on
    // row 2.
    EXPECT_FALSE(row(1, 0)->data().Changed);
    EXPECT_TRUE(row(1, 2)->data().Changed);
    d = reread();
    EXPECT_EQ(attrs(xmlChild(d.root(), "contextmenu"), "item", "caption"),
              QStringList({"帮助", "关于", "home", "地图"}));
    // Neighbours exchange too; fixed rows do not take part.
    ASSERT_TRUE(exchangeTourRows(&doc, row(1, 3), row(1, 2), &error)) << ss(error);
    // With four custom items, row 4 is fullscreen, a fixed row with no item element to move.
    EXPECT_FALSE(exchangeTourRows(&doc, row(1, 0), row(1, 4), &error));
    d = reread();
    EXPECT_EQ(attrs(xmlChild(d.root(), "contextmenu"), "item", "caption"),
              QStringList({"帮助", "关于", "地图", "home"}));

    // Deleting asks by caption and removes that item.
    const TTourRowPlace second = place(row(1, 1));
    // A context-menu item is named in the question by its caption, whereas security entries and
    // includes are named by their value.
    EXPECT_EQ(tourDeleteQuestion(*row(1, 1), second), QStringLiteral("确实要删除 关于 吗？"));
    ASSERT_TRUE(deleteTourRow(&doc, second, &error)) << ss(error);
    d = reread();
    EXPECT_EQ(attrs(xmlChild(d.root(), "contextmenu"), "item", "caption"), QStringList({"帮助", "地图", "home"}));
}

TEST_F(TourEditorTest, AnItemAddedToATourWithoutContextMenuMakesIt)
{
    // Replaces the fixture's file and opens the same document again. The tree still shows the old
    // tour and is not used here.
    write_file(dir / "tour.xml", "<spheon />");
    QString error;
    ASSERT_TRUE(doc.open(prj, &error)) << ss(error);
    // The contextmenu element is created on the way, and an empty onclick does not stop the
    // addition.
    EXPECT_EQ(doc.addContextItem(QStringLiteral("A"), QString()).kind, TTourAddResult::Added);
    XmlDocument d = reread();
    EXPECT_EQ(attrs(xmlChild(d.root(), "contextmenu"), "item", "caption"), QStringList({"A"}));
}

TEST_F(TourEditorTest, SecurityEntriesAreAddedDeletedAndEditedInPlace)
{
    // Duplicates are looked for without regard to case and within one list. That is why c.example
    // can enter the crossdomain list while it is already an allowed domain.
    struct Add {
        TSecurityKind kind;
        const char* text;
        TTourAddResult::Kind result;
        const char* message;
    } adds[] = {
        {TSecurityKind::CrossDomain, "HTTP://B.example/crossdomain.xml", TTourAddResult::Refused,
         "HTTP://B.example/crossdomain.xml 已存在！"},
        {TSecurityKind::AllowDomain, "C.EXAMPLE", TTourAddResult::Refused, "C.EXAMPLE 已存在！"},
        {TSecurityKind::AllowDomain, " ", TTourAddResult::Nothing, ""},
        {TSecurityKind::AllowDomain, " e.example ", TTourAddResult::Added, ""},
        {TSecurityKind::CrossDomain, "c.example", TTourAddResult::Added, ""},  // the lists are apart
    };
    for (const Add& a : adds) {
        SCOPED_TRACE(a.text);
        const TTourAddResult r = doc.addSecurityEntry(a.kind, QString::fromUtf8(a.text));
        EXPECT_EQ(r.kind, a.result);
        EXPECT_EQ(r.message, QString::fromUtf8(a.message));
    }
    rebuild();
    // cors, four cross-domain files, two allowed domains.
    ASSERT_EQ(group(12)->childCount(), 7);

    // Deleting the second cross-domain entry removes exactly that element; it asks by value.
    QString error;
    // Row 2 is crossdomain index 1, because cors occupies row 0.
    const TTourRowPlace second = place(row(12, 2));
    EXPECT_EQ(second.kind, TTourRowPlace::CrossDomain);
    EXPECT_EQ(tourDeleteQuestion(*row(12, 2), second),
              QStringLiteral("确实要删除 http://b.example/crossdomain.xml 吗？"));
    ASSERT_TRUE(deleteTourRow(&doc, second, &error)) << ss(error);
    // Needed before the next place is taken. In the old tree row 5 is still c.example, the first
    // allowed domain; after the rebuild it is e.example, the second.
    rebuild();
    // The second allowed domain (row 1 + 3 cross-domain + 1) goes by its own position.
    const TTourRowPlace allowed = place(row(12, 5));
    EXPECT_EQ(allowed.kind, TTourRowPlace::AllowDomain);
    EXPECT_EQ(allowed.index, 1);
    ASSERT_TRUE(deleteTourRow(&doc, allowed, &error)) << ss(error);
    XmlDocument d = reread();
    pugi::xml_node security = xmlChild(d.root(), "security");
    EXPECT_EQ(attrs(security, "crossdomainxml", "url"),
              QStringList({"http://a.example/crossdomain.xml", "http://d.example/crossdomain.xml", "c.example"}));
    EXPECT_EQ(attrs(security, "allowdomain", "domain"), QStringList({"c.example"}));

    // A commit on an entry's row changes that entry, and no attribute appears on security.
    rebuild();
    // The rows are now cors, a.example, d.example, the crossdomain c.example and the allowed
    // c.example, so row 2 edits crossdomain index 1 and row 4 edits allowed index 0.
    ASSERT_EQ(commit(row(12, 2), "https://d.example/cd.xml"), CommitResult::Written);
    ASSERT_EQ(commit(row(12, 4), "f.example"), CommitResult::Written);
    d = reread();
    security = xmlChild(d.root(), "security");
    EXPECT_EQ(attrs(security, "crossdomainxml", "url"),
              QStringList({"http://a.example/crossdomain.xml", "https://d.example/cd.xml", "c.example"}));
    EXPECT_EQ(attrs(security, "allowdomain", "domain"), QStringList({"f.example"}));
    // Writing an entry as an ordinary table row would put a new attribute on security itself; the
    // count shows that this did not happen.
    int attributes = 0;
    for (pugi::xml_attribute a = security.first_attribute(); a; a = a.next_attribute()) ++attributes;
    EXPECT_EQ(attributes, 1);  // cors only
}

TEST_F(TourEditorTest, IncludesAreAcceptedByTheirDocumentElement)
{
    // The outcomes differ by how far each file gets: a missing or malformed file is Failed, a
    // well-formed one with another document element is Refused, and Spheon or SPHEON passes
    // because the name is compared in lower case.
    std::filesystem::create_directories(dir / "include/sub");
    write_file(dir / "include/sub/a.xml", "<?xml version=\"1.0\"?><Spheon><action name=\"a\"/></Spheon>");
    write_file(dir / "page.xml", "<html><body/></html>");
    write_file(dir / "broken.xml", "<spheon><unclosed></spheon>");
    // A second temporary folder lies outside the project, so the project path cannot be cut from
    // its file name.
    TempDir outside;
    write_file(outside / "o.xml", "<SPHEON/>");
    struct Case {
        std::string file;
        TTourAddResult::Kind kind;
        const char* message;  // exact text, or "*" for any error
    } cases[] = {
        {dir / "include/sub/a.xml", TTourAddResult::Added, ""},
        {dir / "page.xml", TTourAddResult::Refused, "Not spheon xml file!"},
        {dir / "broken.xml", TTourAddResult::Failed, "*"},
        {dir / "none.xml", TTourAddResult::Failed, "*"},
        {outside / "o.xml", TTourAddResult::Added, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const TTourAddResult r = doc.addInclude(qs(c.file));
        EXPECT_EQ(r.kind, c.kind);
        // Converted to std::string so that the text is compared and not the two pointers.
        if (std::string(c.message) == "*")
            EXPECT_FALSE(r.message.isEmpty());
        else
            EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    }
    // attrs looks at direct children of the root, so the skin include inside the layer is absent
    // from this list of three, although the tree shows four rows.
    XmlDocument d = reread();
    EXPECT_EQ(attrs(d.root(), "include", "url"),
              QStringList({"include/PublicResource.xml", "include/sub/a.xml", qs(outside / "o.xml")}));
    rebuild();
    ASSERT_EQ(group(13)->childCount(), 4);  // the nested skin include stays second in document order
    EXPECT_EQ(row(13, 2)->data().Caption, QStringLiteral("a.xml"));
    EXPECT_EQ(row(13, 3)->data().Hint, qs(outside / "o.xml"));  // outside the project: its own path

    QString error;
    // Row 1 is the include nested in the layer. Its deletion must reach the node's own parent, not
    // the root.
    const TTourRowPlace skin = place(row(13, 1));
    EXPECT_EQ(tourDeleteQuestion(*row(13, 1), skin), QStringLiteral("确实要删除 skin/skin.xml 吗？"));
    ASSERT_TRUE(deleteTourRow(&doc, skin, &error)) << ss(error);
    EXPECT_EQ(saved().find("skin.xml"), std::string::npos);
    // The layer itself has to survive losing its child. The search text stops before the end of
    // the tag, since an emptied element can be written in self-closing form.
    EXPECT_NE(saved().find("<layer name=\"x\""), std::string::npos);
}

TEST_F(TourEditorTest, CommandsAreOfferedOnTheListGroupsAndTheirRows)
{
    // Adding belongs to the group nodes of the three list groups and deleting to the rows that
    // stand for a list entry. Fixed rows inside those groups, such as fullscreen and cors, offer
    // neither.
    struct Case {
        TPropertyNode* node;
        bool add, del;
    } cases[] = {
        {group(1), true, false},    {group(12), true, false},  {group(13), true, false},  {group(0), false, false},
        {group(6), false, false},   {row(1, 0), false, true},  {row(1, 3), false, false},  // a fixed context-menu row
        {row(12, 0), false, false}, {row(12, 1), false, true}, {row(12, 4), false, true}, {row(13, 0), false, true},
        {row(0, 0), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ss(c.node->data().Caption));
        const TTourRowPlace p = place(c.node);
        EXPECT_EQ(tourCanAdd(p), c.add);
        EXPECT_EQ(tourCanDelete(p), c.del);
        // The menu appears exactly when at least one of its commands applies.
        EXPECT_EQ(tourOffersMenu(p), c.add || c.del);
    }
    // An exchange needs two different custom items: the same row twice is rejected, and so is a
    // pair from different groups.
    EXPECT_TRUE(tourRowsExchangeable(place(row(1, 0)), place(row(1, 2))));
    EXPECT_FALSE(tourRowsExchangeable(place(row(1, 0)), place(row(1, 0))));
    EXPECT_FALSE(tourRowsExchangeable(place(row(1, 0)), place(row(12, 1))));
}

TEST_F(TourEditorTest, CursorCropsGoToTheCursorsElement)
{
    QString error;
    // The url comes back as stored, with %FIRSTXML% unresolved.
    EXPECT_EQ(doc.cursorPictureUrl(&error), QStringLiteral("%FIRSTXML%/skin/cursors.png"));
    // Calls the writer directly, without the trimming and the unchanged test of commitRow.
    ASSERT_TRUE(writeTourRow(&doc, *named(6, "arrow_l"), QStringLiteral("16|0|16|16"), &error)) << ss(error);
    XmlDocument d = reread();
    EXPECT_EQ(xmlAttr(xmlChild(d.root(), "cursors"), "arrow_l"), QStringLiteral("16|0|16|16"));

    // A cursors element without a url must be reported just like a missing one.
    write_file(dir / "tour.xml", "<spheon><cursors type=\"drag\"/></spheon>");
    ASSERT_TRUE(doc.open(prj, &error));
    // Cleared so that the text checked below can come only from cursorPictureUrl.
    error.clear();
    EXPECT_TRUE(doc.cursorPictureUrl(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(TourEditorTest, ChangesOnDiskAreKeptAndAFailedSaveLeavesTheFileAsItWas)
{
    // Another command sets the start scene in the file; the editor's next write keeps it.
    std::string text = saved();
    // 17 is the length of DefaultScene="S1": twelve letters, the equals sign and four characters
    // of quoted value.
    text.replace(text.find("DefaultScene=\"S1\""), 17, "DefaultScene=\"S9\"");
    write_file(dir / "tour.xml", text);
    // doc still holds S1 in memory. The write compares the file with the bytes it last knew, finds
    // them different and loads the file again before it sets debugmode, so both changes end up in
    // the file.
    ASSERT_EQ(commit(named(0, "debugmode"), "true"), CommitResult::Written);
    XmlDocument d = reread();
    EXPECT_EQ(xmlAttr(d.root(), "DefaultScene"), QStringLiteral("S9"));
    EXPECT_EQ(xmlAttr(d.root(), "debugmode"), QStringLiteral("true"));

    const std::string before = saved();
    // From here on every atomic write is made to fail, while reading the file still works.
    setAtomicWriteInterruption([](const QString&) { return false; });
    QString error;
    EXPECT_EQ(doc.addContextItem(QStringLiteral("新"), QString()).kind, TTourAddResult::Failed);
    // kTour has no control element, so this write creates one in memory before its save fails. The
    // search for <control at the end checks that it was dropped again.
    EXPECT_FALSE(writeTourRow(&doc, *named(5, "mousetype"), QStringLiteral("drag2d"), &error));
    EXPECT_FALSE(deleteTourRow(&doc, place(row(1, 0)), &error));
    EXPECT_EQ(saved(), before);
    // The lists are checked apart from the file because a failed addition or deletion must not
    // leave its mark there either.
    EXPECT_EQ(doc.contextItems().size(), 3u);
    // Memory is the file again: the next save carries none of the failed changes.
    setAtomicWriteInterruption(nullptr);
    // A save writes the whole document, so anything left over from the three failed changes would
    // reach the file with this one.
    ASSERT_TRUE(writeTourRow(&doc, *named(0, "showerrors"), QStringLiteral("false"), &error)) << ss(error);
    EXPECT_EQ(saved().find("新"), std::string::npos);
    EXPECT_EQ(saved().find("<control"), std::string::npos);
    EXPECT_EQ(doc.contextItems().size(), 3u);
}
