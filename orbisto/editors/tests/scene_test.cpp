// The scene properties editor over a real project and a small scene.xml: the groups and element
// nodes with their rows, flags and values, where each written value lands (the group's element,
// the scene's index entry, an element by position, the small preview), adding and deleting
// elements, and the placement page's document and results.
#include "../../core/tests/fixture.h"
#include "orbisto/core/preview/scriptbridge.h"
#include "orbisto/core/xml/atomicfile.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/commit.h"
#include "orbisto/editors/map/marker.h"
#include "orbisto/editors/map/webmap.h"
#include "orbisto/editors/scene/placement.h"

#include <map>

namespace {

// The letter case is mixed: Plugin and plugin both land in the plugin group, and the type "video"
// is taken as a video hotspot. There is no view or events element, and location lacks gps_lat and
// picmap_x, so the tests can see defaults and elements made on first write. In document order the
// hotspots are arrow, door, area and odd.
constexpr char kScene[] = R"(<?xml version="1.0" encoding="utf-8"?>
<spheon>
	<this scenename="S1" title="大厅" time_pano="2026-01-02" />
	<location gps_lon="120.5" picmap_url="%FIRSTXML%/Files/PicMap/floor.jpg" />
	<scenemusic Enabled="on" />
	<image type="CUBE" multires="false"><cube url="cube/cube_%s.jpg" /></image>
	<hotspot name="arrow" type="Image" url="%FIRSTXML%/Files/HotSpot/arrow.png" ath="10" atv="5" />
	<hotspot name="door" type="video" videourl="%FIRSTXML%/files/video/a.mp4" />
	<layer name="l"><hotspot name="area" type="Ploygonal"><point ath="1" atv="2" /></hotspot></layer>
	<hotspot name="odd" type="Sound" />
	<Plugin name="logo" type="image" url="%FIRSTXML%/files/plugin/logo.png" />
	<plugin name="box" type="Container" />
	<lensflare name="sun" ath="30" atv="-10" />
</spheon>
)";

// Stands in for the preview browsers: reads and calls answer with a null string, and writes are
// remembered instead of being sent, so a test can compare what the preview would have been told.
class RecordingBridge : public ScriptBridge {
public:
    QString JS_GetValue(Browser, const QString&) override { return {}; }
    QString JS_SetValue(Browser browser, const QString& path, const QString& value) override
    {
        // An entry reads like "hotspot[area].fillcolor=0xFF0000". Writes to another browser are
        // dropped here, so a list compared as a whole speaks for the small preview alone.
        if (browser == Browser::SmallPreview) set.append(path + QLatin1Char('=') + value);
        return {};
    }
    QString JS_Call(Browser, const QString&) override { return {}; }
    // Grows over the whole test, since commit() resets effects but not this list; a comparison
    // therefore covers every earlier write too, in order.
    QStringList set;
};

}  // namespace

// Each test starts from an imported scene S1 whose scene.xml is replaced by kScene. Edits go
// through commit() or straight to doc, and results are read back from the rows, from the files on
// disk and from the recording bridge.
class SceneEditorTest : public ProjectTest {
protected:
    // The order matters: the import creates S1 with its entry in the group's index, then kScene
    // overwrites its scene.xml, and only then is the document opened. A failed ASSERT inside a
    // called function returns from that function alone, hence the HasFatalFailure checks between
    // the steps.
    void SetUp() override
    {
        ProjectTest::SetUp();
        if (HasFatalFailure()) return;
        importScenes(group, {"S1"});
        if (HasFatalFailure()) return;
        write_file(path(sceneRel()), kScene);
        open({cfScene, group, QStringLiteral("S1")});
    }
    // The interruption is set through a free function and not on the fixture, so a test that stops
    // early at a failed ASSERT would otherwise leave it on for the next one.
    void TearDown() override { setAtomicWriteInterruption(nullptr); }

    std::string sceneRel() const { return "scene/" + ss(group) + "/S1/scene.xml"; }
    // Replaces the tree, which destroys the old one: node pointers taken before a second open()
    // must not be used after it. ASSERT_TRUE needs a function returning void, so callers that care
    // have to check for a fatal failure themselves.
    void open(const TSceneItemRef& item)
    {
        QString error;
        ASSERT_TRUE(doc.open(project, item, &error)) << ss(error);
        tree = buildSceneTree(doc);
    }
    // g is the group's position, which depends on the kind of item: plugins are group 6 in a scene
    // but group 4 in an object.
    TPropertyNode* top(int g) { return tree->root().child(g); }
    // The row of node whose Name is name.
    TPropertyNode* named(TPropertyNode* node, const char* name)
    {
        for (int r = 0; r < node->childCount(); ++r)
            if (node->child(r)->data().Name == QString::fromUtf8(name)) return node->child(r);
        // ADD_FAILURE marks the test as failed but does not return, so the first row is handed
        // back and the test goes on with that.
        ADD_FAILURE() << "no row " << name;
        return node->child(0);
    }
    TVstNodeFlag flag(const TPropertyNode* n) { return n->as<TScenePropertyData>()->Flag; }
    // Sends text through commitRow as an edit in the grid would, with a writer that saves the row
    // and then updates the tree. effects is cleared first, so afterwards it describes this commit
    // alone. A Failed result fails the test, which is why the test of a failing save calls
    // commitRow itself.
    CommitResult commit(TPropertyNode* n, const QString& text)
    {
        QString error;
        effects = {};
        const RowWriter writer = [this](const TPropertyNode& r, const QString& v, QString* e) {
            // The rename is followed only after the write succeeded. On failure the element's
            // caption in the tree keeps the old name, in step with the file.
            if (!writeSceneRow(&doc, r, v, &bridge, e, &effects)) return false;
            followElementRename(r, v);
            return true;
        };
        const CommitResult result = commitRow(n, lcScene, text, writer, &error);
        EXPECT_NE(result, CommitResult::Failed) << ss(error);
        return result;
    }
    // Reads the saved file and not doc, so it proves that a value reached the disk. An absent
    // attribute comes back as "<missing>".
    std::string sceneAttr(const char* xpath, const char* name) { return attr(sceneRel(), xpath, name); }
    // The scene's entry in the group's index, where titles, GPS and plane-map values are mirrored.
    // The name S1 is fixed, so this does not serve other items.
    std::string itemAttr(const char* name)
    {
        return attr(groupScenes(group), "/GroupScenes/Group/Scenes/sceneitem[@name='S1']", name);
    }

    // This member hides the base class function of the same name, so tests that load a file as a
    // separate document have to write ProjectTest::doc(...).
    TSceneDocument doc;
    std::unique_ptr<TPropertyNodes> tree;
    RecordingBridge bridge;
    TSceneWriteEffects effects;
};

// For the first five groups children counts attribute rows; for the last three it counts elements,
// the same number that stands in the caption.
TEST_F(SceneEditorTest, AScenesTreeHasItsEightGroupsElementNodesRowsAndFlags)
{
    struct Group {
        const char* caption;
        const char* name;
        TVstNodeFlag flag;
        int children;
    } groups[] = {
        {"常规", "this", flag_None, 7},
        {"位置信息", "location", flag_Location_Root, 6},
        {"视区/视角", "view", flag_None, 9},
        {"背景音乐", "scenemusic", flag_Music_Root, 11},
        {"事件", "events", flag_None, 8},
        {"眩光-(1)", "lensflare-(1)", flag_Lensflare_Root, 1},
        {"插件-(2)", "Plugin-(2)", flag_Plugin_Root, 2},
        {"热点-(4)", "hotspot-(4)", flag_Hotspot_Root, 4},
    };
    // An ASSERT, because the loop below indexes all eight groups and must not run on a shorter
    // tree.
    ASSERT_EQ(tree->root().childCount(), 8);
    for (int g = 0; g < 8; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(top(g)->data().Caption, QString::fromUtf8(groups[g].caption));
        EXPECT_EQ(top(g)->data().Name, QString::fromUtf8(groups[g].name));
        EXPECT_EQ(flag(top(g)), groups[g].flag);
        EXPECT_EQ(top(g)->childCount(), groups[g].children);
    }
    // Values from the file, defaults where the attribute or the whole element is missing.
    EXPECT_EQ(named(top(0), "title")->data().Value, QStringLiteral("大厅"));
    EXPECT_EQ(flag(named(top(0), "title")), flag_Scene_Title);
    EXPECT_EQ(flag(named(top(0), "scenename")), flag_None);
    EXPECT_EQ(named(top(1), "gps_lon")->data().Value, QStringLiteral("120.5"));
    EXPECT_EQ(named(top(1), "picmap_x")->data().Value, QStringLiteral("0"));
    EXPECT_EQ(flag(named(top(1), "gps_lat")), flag_Location_GPS);
    EXPECT_EQ(flag(named(top(1), "picmap_url")), flag_Location_PicMapUrl);
    EXPECT_EQ(flag(named(top(1), "picmap_y")), flag_Location_PicMapXY);
    EXPECT_EQ(flag(named(top(1), "heading")), flag_None);
    // The file has no view element at all, so 179 is the row's default.
    EXPECT_EQ(named(top(2), "fovmax")->data().Value, QStringLiteral("179"));
    EXPECT_EQ(named(top(3), "Enabled")->data().Value, QStringLiteral("on"));
    EXPECT_EQ(named(top(3), "ID")->data().Value, QStringLiteral("SYSTEMSCENESOUND"));
    EXPECT_EQ(named(top(3), "Volume")->data().Hint, QStringLiteral("(Flash only)"));

    // index is the element's place in document order, and rows matches the row tables: 54 for
    // image, 55 for video, 34 for polygon, 51 for a plugin and 9 for a lens flare. The "Sound"
    // hotspot has neither caption nor rows but keeps its place, so tree positions still agree with
    // positions in the document.
    struct Element {
        int group, index;
        const char* caption;
        TVstNodeFlag flag;
        int rows;
    } elements[] = {
        {5, 0, "sun", flag_Lensflare_Name, 9},
        {6, 0, "logo", flag_Plugin_Name, 51},
        {6, 1, "box", flag_Plugin_Name_Container, 51},
        {7, 0, "arrow", flag_Hotspot_Name_Image, 54},
        {7, 1, "door", flag_Hotspot_Name_Video, 55},
        {7, 2, "area", flag_Hotspot_Name_Ploygonal, 34},  // inside a layer: still found
        {7, 3, "", flag_None, 0},                         // a type that is no hotspot kind
    };
    for (const Element& e : elements) {
        SCOPED_TRACE(e.caption);
        const TPropertyNode* n = top(e.group)->child(e.index);
        EXPECT_EQ(n->data().Caption, QString::fromUtf8(e.caption));
        EXPECT_EQ(flag(n), e.flag);
        EXPECT_EQ(n->childCount(), e.rows);
    }
    TPropertyNode* arrow = top(7)->child(0);
    // Picture and video rows carry flags of their own; the other rows checked here get one flag
    // chosen by the kind of element they belong to.
    EXPECT_EQ(flag(named(arrow, "url")), flag_HotSpot_ImageUrl);
    EXPECT_EQ(flag(named(arrow, "ath")), flag_HotSpot_Property_Image);
    EXPECT_EQ(named(arrow, "ath")->data().Value, QStringLiteral("10"));
    EXPECT_EQ(flag(named(top(7)->child(1), "videourl")), flag_HotSpot_VideoUrl);
    EXPECT_EQ(flag(named(top(7)->child(2), "name")), flag_HotSpot_Property_Ploygonal);
    EXPECT_EQ(flag(named(top(6)->child(1), "name")), flag_Plugin_Property);
    EXPECT_EQ(flag(named(top(5)->child(0), "ath")), flag_Lensflare_Property);

    // Picture rows drop the project's picture folder from what they show, exact case only.
    EXPECT_EQ(sceneValueText(named(arrow, "url")->data()), QStringLiteral("arrow.png"));
    EXPECT_EQ(sceneValueText(named(top(1), "picmap_url")->data()), QStringLiteral("floor.jpg"));
    EXPECT_EQ(sceneValueText(named(top(6)->child(0), "url")->data()),
              QStringLiteral("%FIRSTXML%/files/plugin/logo.png"));

    // The menus follow the node.
    auto menu = [&](const TPropertyNode* n) { return sceneMenuFor(sceneRowPlace(*n, doc), doc); };
    EXPECT_EQ(menu(top(7)), TSceneMenu::HotSpotRoot);
    EXPECT_EQ(menu(arrow), TSceneMenu::HotSpotItem);
    EXPECT_EQ(menu(top(6)), TSceneMenu::PluginRoot);
    EXPECT_EQ(menu(top(6)->child(1)), TSceneMenu::PluginItem);
    EXPECT_EQ(menu(top(5)), TSceneMenu::LensflareRoot);
    EXPECT_EQ(menu(top(5)->child(0)), TSceneMenu::LensflareItem);
    EXPECT_EQ(menu(named(arrow, "ath")), TSceneMenu::None);
    EXPECT_EQ(menu(top(2)), TSceneMenu::None);
}

TEST_F(SceneEditorTest, ObjectsAndGigaImagesHaveFiveGroupsAndMirrorNothing)
{
    // The same content as for the scene, so its hotspots and lens flare are in the file but get no
    // group in an object's tree.
    write_file(path("object/O1/scene.xml"), kScene);
    // Kept to compare byte for byte after the title is changed: an object has no entry in the
    // group's index, so that file must stay as it was.
    const std::string groupScenesBefore = bytes(groupScenes(group));
    open({cf3DObject, QString(), QStringLiteral("O1")});
    const char* captions[] = {"常规", "位置信息", "背景音乐", "事件", "插件-(2)"};
    // Location has 2 rows here against 6 in a scene, and music 7 against 11.
    const int rows[] = {7, 2, 7, 8, 2};
    ASSERT_EQ(tree->root().childCount(), 5);
    for (int g = 0; g < 5; ++g) {
        EXPECT_EQ(top(g)->data().Caption, QString::fromUtf8(captions[g]));
        EXPECT_EQ(top(g)->childCount(), rows[g]);
    }
    EXPECT_EQ(top(2)->child(6)->data().Name, QStringLiteral("OnComplete"));

    EXPECT_EQ(commit(named(top(0), "title"), QStringLiteral("新")), CommitResult::Written);
    EXPECT_EQ(attr("object/O1/scene.xml", "/spheon/this", "title"), "新");
    EXPECT_EQ(bytes(groupScenes(group)), groupScenesBefore);
    // Hotspots and lens flares are for scenes; plugins for every item.
    EXPECT_EQ(doc.addHotspot(1, QStringLiteral("h")).kind, TSceneAddResult::Nothing);
    EXPECT_EQ(doc.addPlugin(2, QStringLiteral("c")).kind, TSceneAddResult::Added);
    // The tree does not follow doc by itself, so the group is filled again. 4 is the position of
    // the plugin group in an object; its caption goes from 2 to 3.
    fillSceneGroup(top(4), 4, doc);
    EXPECT_EQ(top(4)->data().Caption, QStringLiteral("插件-(3)"));
}

TEST_F(SceneEditorTest, EachRowIsWrittenWhereItsFlagSays)
{
    // A group whose element is missing gets it on the first write.
    EXPECT_EQ(commit(named(top(2), "fov"), QStringLiteral("100")), CommitResult::Written);
    EXPECT_EQ(sceneAttr("/spheon/view", "fov"), "100");
    EXPECT_EQ(commit(named(top(4), "onclick"), QStringLiteral("loadscene(S2);")), CommitResult::Written);
    EXPECT_EQ(sceneAttr("/spheon/events", "onclick"), "loadscene(S2);");
    // effects describes the last commit, the onclick row, which has no counterpart in the index.
    EXPECT_FALSE(effects.mirrored);

    // The title goes to the scene's index entry and to this; the flat lists follow.
    EXPECT_EQ(commit(named(top(0), "title"), QStringLiteral("前厅")), CommitResult::Written);
    EXPECT_EQ(sceneAttr("/spheon/this", "title"), "前厅");
    EXPECT_EQ(itemAttr("title"), "前厅");
    EXPECT_TRUE(effects.titleChanged);
    EXPECT_NE(bytes("scene/SceneList_Scene.json").find("前厅"), std::string::npos);

    // A plane-map picture is stored in URL form in both places; a position typed in both too.
    write_file(path("files/picmap/Hall.jpg"), "jpg");
    EXPECT_EQ(commit(named(top(1), "picmap_url"), QStringLiteral("files/picmap/Hall.jpg")), CommitResult::Written);
    // The picked "files/picmap/Hall.jpg" gets the %FIRSTXML%/ prefix and is turned to lower case,
    // so the stored text is not the text typed.
    EXPECT_EQ(sceneAttr("/spheon/location", "picmap_url"), "%FIRSTXML%/files/picmap/hall.jpg");
    EXPECT_EQ(itemAttr("picmap_url"), "%FIRSTXML%/files/picmap/hall.jpg");
    EXPECT_EQ(commit(named(top(1), "gps_lat"), QStringLiteral("30.25")), CommitResult::Written);
    EXPECT_EQ(itemAttr("gps_lat"), "30.25");
    EXPECT_EQ(sceneAttr("/spheon/location", "gps_lat"), "30.25");
    EXPECT_NE(bytes("scene/SceneList_Gps.json").find("30.25"), std::string::npos);
    // None of the five commits above reached the preview: those were rows of groups, and only
    // element rows are passed on.
    EXPECT_TRUE(bridge.set.isEmpty());

    // Element rows: the element by its position (the third hotspot sits in a layer), and the
    // preview gets the value under the name the element had.
    EXPECT_EQ(commit(named(top(7)->child(2), "fillcolor"), QStringLiteral("0xFF0000")), CommitResult::Written);
    EXPECT_EQ(sceneAttr("/spheon/layer/hotspot", "fillcolor"), "0xFF0000");
    TPropertyNode* logo = top(6)->child(0);
    // The rename has to address the preview by the old name, "plugin[logo].name=brand", because
    // the preview still knows the element as logo at that moment.
    EXPECT_EQ(commit(named(logo, "name"), QStringLiteral("brand")), CommitResult::Written);
    EXPECT_EQ(logo->data().Caption, QStringLiteral("brand"));
    EXPECT_EQ(sceneAttr("/spheon/Plugin", "name"), "brand");
    EXPECT_EQ(commit(named(top(5)->child(0), "atv"), QStringLiteral("-20")), CommitResult::Written);
    EXPECT_EQ(bridge.set,
              (QStringList{QStringLiteral("hotspot[area].fillcolor=0xFF0000"),
                           QStringLiteral("plugin[logo].name=brand"), QStringLiteral("lensflare[sun].atv=-20")}));
    // A renamed element may take a name already used.
    EXPECT_EQ(commit(named(top(7)->child(1), "name"), QStringLiteral("ARROW")), CommitResult::Written);
    // XPath counts from 1 and sees direct children here, so hotspot[2] is child(1) of the group.
    EXPECT_EQ(attr(sceneRel(), "/spheon/hotspot[2]", "name"), "ARROW");
    // A video picked for videourl is stored as picked.
    EXPECT_EQ(commit(named(top(7)->child(1), "videourl"), QStringLiteral("files/video/B.mp4")), CommitResult::Written);
    // Unlike picmap_url, the path gets no prefix and keeps its upper case B.
    EXPECT_EQ(attr(sceneRel(), "/spheon/hotspot[2]", "videourl"), "files/video/B.mp4");
}

TEST_F(SceneEditorTest, AMissingIndexEntryIsSkippedAndAFailedSaveKeepsTheFile)
{
    // Another name in the index: the mirrored write is skipped, the scene document still written.
    XmlDocument index = ProjectTest::doc(groupScenes(group));
    // S1 is the only scene imported, so the first sceneitem is its entry. After the rename,
    // looking up S1 in the index finds nothing.
    xmlSetAttr(xmlFind(index.root(), "sceneitem"), "name", QStringLiteral("SX"));
    QString error;
    ASSERT_TRUE(index.save(&error)) << ss(error);
    const std::string indexBytes = bytes(groupScenes(group));
    EXPECT_EQ(commit(named(top(0), "title"), QStringLiteral("新")), CommitResult::Written);
    EXPECT_EQ(sceneAttr("/spheon/this", "title"), "新");
    EXPECT_EQ(bytes(groupScenes(group)), indexBytes);

    const std::string before = bytes(sceneRel());
    // With a callback that returns false the atomic write does not complete, so every save fails
    // until the callback is removed.
    setAtomicWriteInterruption([](const QString&) { return false; });
    TPropertyNode* ath = named(top(7)->child(0), "ath");
    // Called directly because commit() treats Failed as a test failure.
    EXPECT_EQ(commitRow(
                  ath, lcScene, QStringLiteral("99"),
                  [this](const TPropertyNode& r, const QString& v, QString* e) {
                      return writeSceneRow(&doc, r, v, &bridge, e);
                  },
                  &error),
              CommitResult::Failed);
    // The name is free and the tag valid, so Failed can only come from the save.
    EXPECT_EQ(doc.addHotspot(1, QStringLiteral("new")).kind, TSceneAddResult::Failed);
    setAtomicWriteInterruption(nullptr);
    EXPECT_EQ(bytes(sceneRel()), before);
    // A failed save is undone in memory as well: the row still shows 10, the list still has 4
    // hotspots and ath in the document is 10. Otherwise the next successful save would write the
    // rejected change.
    EXPECT_EQ(ath->data().Value, QStringLiteral("10"));
    EXPECT_EQ(doc.list(TSceneList::Hotspots).size(), 4u);
    EXPECT_EQ(xmlAttr(doc.list(TSceneList::Hotspots)[0], "ath"), QStringLiteral("10"));
    // The preview is told only after the save succeeded, so it cannot show a value the file lacks.
    EXPECT_TRUE(bridge.set.isEmpty());
}

TEST_F(SceneEditorTest, ElementsAreAddedWithUniqueNamesAndDeleted)
{
    // The name is trimmed and compared without regard to case, so " Arrow " clashes with arrow. A
    // name of nothing but spaces is empty after trimming and counts as no input: Nothing, without
    // a message.
    EXPECT_EQ(doc.addHotspot(1, QStringLiteral(" Arrow ")).kind, TSceneAddResult::Refused);
    EXPECT_EQ(doc.addHotspot(1, QStringLiteral(" Arrow ")).message, QStringLiteral("该名称已被占用！"));
    EXPECT_EQ(doc.addHotspot(1, QStringLiteral("  ")).kind, TSceneAddResult::Nothing);
    EXPECT_EQ(doc.addLensflare(QStringLiteral("SUN")).kind, TSceneAddResult::Refused);
    EXPECT_EQ(doc.addPlugin(1, QStringLiteral("Box")).kind, TSceneAddResult::Refused);
    // Names only clash within their own list.
    EXPECT_EQ(doc.addPlugin(1, QStringLiteral("arrow")).kind, TSceneAddResult::Added);

    // tag selects the type; a video hotspot also starts with the path of the player as its url.
    struct Add {
        int tag;
        const char* name;
        const char* type;
        const char* url;
        TVstNodeFlag flag;
    } adds[] = {
        {1, "去卧室", "Image", "", flag_Hotspot_Name_Image},
        {2, "film", "Video", "/%SWFPATH%/plugins/videoplayer.swf", flag_Hotspot_Name_Video},
        {3, "zone", "Ploygonal", "", flag_Hotspot_Name_Ploygonal},
    };
    for (const Add& a : adds) EXPECT_EQ(doc.addHotspot(a.tag, QString::fromUtf8(a.name)).kind, TSceneAddResult::Added);
    EXPECT_EQ(doc.addLensflare(QStringLiteral("moon")).kind, TSceneAddResult::Added);
    // Adding changed doc only. Filling the group again rebuilds its nodes and the caption: 4 from
    // the file and 3 added give 7.
    fillSceneGroup(top(7), 7, doc);
    EXPECT_EQ(top(7)->data().Caption, QStringLiteral("热点-(7)"));
    const XmlDocument saved = ProjectTest::doc(sceneRel());
    // xmlChildren sees direct children only, so area inside the layer is not among them: arrow,
    // door, odd and the three new ones make 6. The new ones thus start at 3 here but at 4 in the
    // tree.
    const std::vector<pugi::xml_node> direct = xmlChildren(saved.root(), "hotspot");
    ASSERT_EQ(direct.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(xmlAttr(direct[size_t(3 + i)], "name"), QString::fromUtf8(adds[i].name));
        EXPECT_EQ(xmlAttr(direct[size_t(3 + i)], "type"), QString::fromUtf8(adds[i].type));
        EXPECT_EQ(xmlAttr(direct[size_t(3 + i)], "url"), QString::fromUtf8(adds[i].url));
        EXPECT_EQ(flag(top(7)->child(4 + i)), adds[i].flag);
    }
    EXPECT_EQ(named(top(7)->child(5), "url")->data().Value, QStringLiteral("/%SWFPATH%/plugins/videoplayer.swf"));
    EXPECT_EQ(xmlChildren(saved.root(), "lensflare").size(), 2u);

    // Deleting the plugins one by one leaves the group with a count of 0.
    QString error;
    // Starts with logo, box and arrow and deletes the first each time. The group must be filled
    // again after each deletion, because elements are found by position and the old nodes would
    // point one place too far.
    for (int left = 2; left >= 0; --left) {
        ASSERT_TRUE(deleteSceneElement(&doc, sceneRowPlace(*top(6)->child(0), doc), &error)) << ss(error);
        fillSceneGroup(top(6), 6, doc);
        EXPECT_EQ(top(6)->childCount(), left);
    }
    EXPECT_EQ(top(6)->data().Caption, QStringLiteral("插件-(0)"));
    EXPECT_TRUE(xmlFindAll(ProjectTest::doc(sceneRel()).root(), "plugin").empty());
    // The hotspot in the layer is removed from its layer.
    ASSERT_TRUE(deleteSceneElement(&doc, sceneRowPlace(*top(7)->child(2), doc), &error));
    EXPECT_EQ(sceneAttr("/spheon/layer", "name"), "l");
    EXPECT_FALSE(xmlFind(xmlFind(ProjectTest::doc(sceneRel()).root(), "layer"), "hotspot"));
    EXPECT_EQ(xmlFindAll(ProjectTest::doc(sceneRel()).root(), "hotspot").size(), 6u);
}

TEST_F(SceneEditorTest, ThePlacementPageDocumentHoldsTheCubeTheCrossTheViewAndTheShape)
{
    TPropertyNode* arrow = top(7)->child(0);
    // The clicked row only selects the element and the kind of request; ath and url come from the
    // hotspot itself, with %FIRSTXML%/ resolved to the project folder and the path in lower case.
    const TPlacementRequest request = placementRequest(doc, *named(arrow, "rx"));
    EXPECT_EQ(request.ath, QStringLiteral("10"));
    EXPECT_EQ(request.url, project + QStringLiteral("files/hotspot/arrow.png"));
    const std::string tmp = ss(project) + "tmp.xml";
    QString error;
    ASSERT_TRUE(writePlacementDocument(qs(tmp), doc, request, &error)) << ss(error);
    const std::string xml = read_file(tmp);
    // Searched for as a part of the file, so what precedes <spheon> is left open. The cube url
    // becomes a full path, since the document is not in the scene's folder. The view opens at 10
    // and 5, the hotspot's own ath and atv, and the copy is named ide, the name its results are
    // later read under.
    const std::string expected =
        "<spheon>\n"
        "\t<image type=\"CUBE\" multires=\"false\">\n"
        "\t\t<cube url=\"" +
        ss(project) + "scene/" + ss(group) +
        "/S1/cube/cube_%s.jpg\" />\n"
        "\t</image>\n"
        "\t<plugin name=\"cross\" url=\"images/cross.gif\" align=\"center\" x=\"0\" y=\"0\" "
        "scale=\"1.5\" edge=\"center\" blendmode=\"INVERT\" onclick=\"tween(view.vlookat,0);\" />\n"
        "\t<view fovtype=\"DFOV\" hlookat=\"10\" vlookat=\"5\" />\n"
        "\t<hotspot Type=\"Image\" Name=\"ide\" blendmode=\"NORMAL\" devices=\"All\" zorder=\"0\" "
        "url=\"" +
        ss(project) +
        "files/hotspot/arrow.png\" ath=\"10\" atv=\"5\" distorted=\"true\" rx=\"0\" ry=\"0\" "
        "rz=\"0\" />\n"
        "\t<plugin Name=\"editor\" url=\"editor.swf\" keep=\"true\" />\n"
        "</spheon>\n";
    EXPECT_NE(xml.find(expected), std::string::npos) << xml;

    // Other rows open on the view only, with empty angles.
    const TPlacementRequest view = placementRequest(doc, *named(top(2), "hlookat"));
    const std::string viewXml = ss(QString::fromUtf8(placementDocument(doc, view).toBytes()));
    EXPECT_NE(viewXml.find("<view fovtype=\"DFOV\" hlookat=\"\" vlookat=\"\" />"), std::string::npos);
    EXPECT_EQ(viewXml.find("hotspot"), std::string::npos);
    // A lens flare has a position as well, so its request carries the angles that a view row
    // leaves empty.
    EXPECT_EQ(placementRequest(doc, *named(top(5)->child(0), "ath")).atv, QStringLiteral("-10"));

    // The copy starts as the hotspot is: its turn and scale, a polygon's points.
    TPlacementRequest turned = request;
    turned.rx = QStringLiteral("15");
    turned.scale = QStringLiteral("2");
    const std::string turnedXml = ss(QString::fromUtf8(placementDocument(doc, turned).toBytes()));
    EXPECT_NE(turnedXml.find("distorted=\"true\" rx=\"15\" ry=\"0\" rz=\"0\" scale=\"2\" />"), std::string::npos)
        << turnedXml;
    // A polygon has no url, ath or turn in the copy; its shape is carried by the point children.
    const TPlacementRequest area = placementRequest(doc, *named(top(7)->child(2), "idePointCount"));
    const std::string areaXml = ss(QString::fromUtf8(placementDocument(doc, area).toBytes()));
    EXPECT_NE(areaXml.find("<hotspot Type=\"Ploygonal\" Name=\"ide\" blendmode=\"NORMAL\" devices=\"All\" "
                           "zorder=\"0\">\n\t\t<point ath=\"1\" atv=\"2\" />\n\t</hotspot>"),
              std::string::npos)
        << areaXml;
}

TEST_F(SceneEditorTest, PlacementResultsChangeTheRowsOfTheClickedKind)
{
    // Plays the page: each key is a name the editor asks for. The point count has spaces around it
    // and must still be read as 4. The drawn polygon is read under hs1, while the turned copy is
    // ide.
    std::map<QString, QString> page = {
        {QStringLiteral("view.hlookat"), QStringLiteral("45.5")},
        {QStringLiteral("view.vlookat"), QStringLiteral("-12")},
        {QStringLiteral("view.fov"), QStringLiteral("80")},
        {QStringLiteral("hotspot[ide].rx"), QStringLiteral("15")},
        {QStringLiteral("hotspot[ide].ry"), QStringLiteral("0")},
        {QStringLiteral("hotspot[ide].rz"), QStringLiteral("-5")},
        {QStringLiteral("hotspot[ide].scale"), QStringLiteral("2")},
        {QStringLiteral("hotspot[hs1].point.count"), QStringLiteral(" 4 ")},
    };
    for (int i = 0; i < 4; ++i) {
        // The points become (0, 0), (10, -1), (20, -2) and (30, -3).
        page[QStringLiteral("hotspot[hs1].point[%1].ath").arg(i)] = QString::number(10 * i);
        page[QStringLiteral("hotspot[hs1].point[%1].atv").arg(i)] = QString::number(-i);
    }
    // Checks count first, because operator[] would add a missing name to the map; an unknown name
    // gives a null string.
    const auto getValue = [&](const QString& name) { return page.count(name) ? page[name] : QString(); };
    // The row's ValueType decides which names are read from the page, and applyPlacement then
    // writes the rows that kind covers. The changed rows come back as "name=value" in the order
    // they were handled.
    auto place = [&](TPropertyNode* row) {
        bool ok = false;
        QString error;
        const TPlacementResult r = readPlacementResult(row->data().ValueType, getValue);
        std::vector<TPropertyNode*> changed = applyPlacement(&doc, row, r, &bridge, &ok, &error);
        EXPECT_TRUE(ok) << ss(error);
        QStringList names;
        for (TPropertyNode* n : changed) names.append(n->data().Name + QLatin1Char('=') + n->data().Value);
        return names;
    };

    // A view row takes just its own value, although the page also has a vlookat; fovmin below
    // takes the page's view.fov.
    EXPECT_EQ(place(named(top(2), "hlookat")), QStringList{QStringLiteral("hlookat=45.5")});
    EXPECT_EQ(sceneAttr("/spheon/view", "hlookat"), "45.5");
    EXPECT_EQ(sceneAttr("/spheon/view", "vlookat"), "<missing>");  // the view element is new: only hlookat
    EXPECT_TRUE(named(top(2), "hlookat")->data().Changed);
    EXPECT_EQ(place(named(top(2), "fovmin")), QStringList{QStringLiteral("fovmin=80")});

    TPropertyNode* arrow = top(7)->child(0);
    // For a hotspot the position is the centre of the view, so view.hlookat and view.vlookat
    // become ath and atv, and clicking either row sets both.
    EXPECT_EQ(place(named(arrow, "ath")), (QStringList{QStringLiteral("ath=45.5"), QStringLiteral("atv=-12")}));
    EXPECT_EQ(sceneAttr("/spheon/hotspot", "atv"), "-12");
    EXPECT_EQ(bridge.set,
              (QStringList{QStringLiteral("hotspot[arrow].ath=45.5"), QStringLiteral("hotspot[arrow].atv=-12")}));
    // Unchanged values are not written again.
    EXPECT_TRUE(place(named(arrow, "atv")).isEmpty());

    // A click on scale takes over the turn as well. ry=0 is reported too: arrow had no ry
    // attribute until now.
    EXPECT_EQ(place(named(arrow, "scale")), (QStringList{QStringLiteral("scale=2"), QStringLiteral("rx=15"),
                                                         QStringLiteral("ry=0"), QStringLiteral("rz=-5")}));
    EXPECT_EQ(sceneAttr("/spheon/hotspot", "rx"), "15");

    TPropertyNode* area = top(7)->child(2);
    EXPECT_EQ(place(named(area, "idePointCount")), QStringList{QStringLiteral("idePointCount=4")});
    const XmlDocument saved = ProjectTest::doc(sceneRel());
    const pugi::xml_node hotspot = xmlFind(saved.root(), "layer").child("hotspot");
    const std::vector<pugi::xml_node> points = xmlChildren(hotspot, "point");
    ASSERT_EQ(points.size(), 4u);
    // Counts every child node, so the original point must have been replaced and not added to.
    EXPECT_EQ(std::distance(hotspot.children().begin(), hotspot.children().end()), 4);
    EXPECT_EQ(xmlAttr(points[3], "ath"), QStringLiteral("30"));
    EXPECT_EQ(xmlAttr(points[3], "atv"), QStringLiteral("-3"));
    EXPECT_EQ(xmlAttr(hotspot, "idePointCount"), QStringLiteral("4"));

    // Moved points with the same count are still saved.
    page[QStringLiteral("hotspot[hs1].point[0].ath")] = QStringLiteral("7");
    // An empty list does not mean nothing was saved: the count row still says 4, but the moved
    // point is in the file.
    EXPECT_TRUE(place(named(area, "idePointCount")).isEmpty());
    EXPECT_EQ(attr(sceneRel(), "/spheon/layer/hotspot/point[1]", "ath"), "7");
}

TEST_F(SceneEditorTest, TheMarkerDialogOpensOnThePictureAndSetsBothPlaneMapRows)
{
    const TMarkerRequest request = markerRequest(doc);
    EXPECT_EQ(request.picture, project + "files/picmap/floor.jpg");
    EXPECT_EQ(request.x, QStringLiteral("0"));  // not in the document
    EXPECT_EQ(request.y, QStringLiteral("0"));

    TPropertyNode* x = named(top(1), "picmap_x");
    bool ok = false;
    QString error;
    // Called with the x row, yet it finds and sets the y row beside it, so both come back.
    const std::vector<TPropertyNode*> changed =
        applyMarker(&doc, x, QStringLiteral("15"), QStringLiteral("25"), &ok, &error);
    ASSERT_TRUE(ok) << ss(error);
    EXPECT_EQ(changed.size(), 2u);
    EXPECT_EQ(x->data().Value, QStringLiteral("15"));
    EXPECT_EQ(named(top(1), "picmap_y")->data().Value, QStringLiteral("25"));
    for (const char* a : {"picmap_x", "picmap_y"}) {
        EXPECT_EQ(sceneAttr("/spheon/location", a), a == std::string("picmap_x") ? "15" : "25");
        EXPECT_EQ(itemAttr(a), sceneAttr("/spheon/location", a));
        // The flat scene list holds a third copy, next to the scene's location element and the
        // group's index, and all three must agree.
        EXPECT_EQ(attr("scene/SceneList.xml", "/spheon/scenelist[@name='S1']", a), itemAttr(a));
    }
    // The same point again writes nothing.
    EXPECT_TRUE(applyMarker(&doc, x, QStringLiteral("15"), QStringLiteral("25"), &ok, &error).empty());
    // An empty result with ok true means there was nothing to do; a failure is told apart by ok.
    EXPECT_TRUE(ok);
}

TEST_F(SceneEditorTest, TheWebMapOpensAtTheSceneAndSetsBothGpsRows)
{
    TWebMapRequest request = webMapRequest(doc);
    EXPECT_EQ(request.lon, QStringLiteral("120.5"));
    EXPECT_EQ(request.lat, QStringLiteral("0"));  // not in the document
    // & and = inside the key would split the query if they were not encoded; they must arrive as
    // %26 and %3D.
    request.key = QStringLiteral("k&y=1");
    request.lon = QStringLiteral("120.15");
    request.lat = QStringLiteral("-30.5");
    // The tile template is trimmed and then encoded. Pairs are joined with "&&", and provider
    // stays in the query even when empty, while tiles is left out for an empty template.
    const QUrl page = webMapPageUrl(QStringLiteral("/app/"), request, QStringLiteral(" https://t.example/{z}/{x}/{y}.png "));
    EXPECT_EQ(page.path(), QStringLiteral("/app/HtmlPageView/WebMap.html"));
    EXPECT_EQ(page.query(QUrl::FullyEncoded),
              QStringLiteral("key=k%26y%3D1&&lon=120.15&&lat=-30.5&&provider=&&tiles=https%3A%2F%2Ft.example%2F%7Bz%7D%2F%7Bx%7D%2F%7By%7D.png"));
    EXPECT_FALSE(webMapPageUrl(QStringLiteral("/app/"), request, QString()).query().contains(QStringLiteral("tiles")));

    TPropertyNode* lon = named(top(1), "gps_lon");
    bool ok = false;
    QString error;
    // A page that did not answer, or answered nonsense, changes nothing.
    for (const auto& [lng, lat] : {std::pair{"", "30"}, {"200", "30"}, {"120", "-91"}, {"east", "1"}}) {
        // Four ways to be rejected: no longitude, 200 beyond 180, -91 beyond -90, and text that is
        // no number. One bad value discards the pair, so latitude 30 is not stored alone. ok stays
        // true, as this is no failed save.
        EXPECT_TRUE(applyWebMap(&doc, lon, QString::fromUtf8(lng), QString::fromUtf8(lat), &ok, &error).empty()) << lng;
        EXPECT_TRUE(ok);
    }
    // Spaces around the numbers are dropped: " -70.25" is stored as "-70.25". Both rows change,
    // and the new values go to the scene, the index and the GPS list.
    EXPECT_EQ(applyWebMap(&doc, lon, QStringLiteral(" -70.25"), QStringLiteral("-33.45 "), &ok, &error).size(), 2u);
    ASSERT_TRUE(ok) << ss(error);
    EXPECT_EQ(lon->data().Value, QStringLiteral("-70.25"));
    EXPECT_EQ(sceneAttr("/spheon/location", "gps_lat"), "-33.45");
    EXPECT_EQ(itemAttr("gps_lon"), "-70.25");
    EXPECT_NE(read_file(ss(project) + "scene/SceneList_Gps.json").find("-33.45"), std::string::npos);
}
