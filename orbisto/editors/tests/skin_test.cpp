// The skin editor's document (structure tree, layer commands with renumbering, drag and drop,
// styles, rows) and the skin library (save, list, use, delete) on small skins in temporary projects.
#include "orbisto/core/xml/atomicfile.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/skin/skindocument.h"
#include "orbisto/editors/skin/skinlibrary.h"
#include "orbisto/testing/qtstrings.h"
#include "testsupport/testsupport.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <filesystem>

namespace {

// Three top layers (bar holds two buttons; zorder ties keep file order), actions, styles, data.
constexpr char kSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<spheon>
	<layer name="logo" zorder="1" caption="标志" url="%FIRSTXML%/skin/logo.png"/>
	<layer name="bar" parent="" zorder="3" caption="工具栏"/>
	<layer name="zoomin" parent="bar" zorder="1" caption="放大" x="4"/>
	<layer name="zoomout" parent="bar" zorder="2"/>
	<layer name="title" zorder="2" caption=""/>
	<Action name="home">lookto(0,0);</Action>
	<style name="btn" width="40" onclick="home();" text="a"/>
	<style name="Knob"/>
	<data name="css">.a{}</data>
</spheon>
)";

// One line per node: indentation, shown text and, for layers, zorder and parent.
std::string dump(const TSkinNode* node, int depth = 0)
{
    // The node passed in is never printed itself, only its children and what hangs below them. Two
    // levels of indentation in the result therefore mean a real parent and child in the tree,
    // while the bracketed parent shows what the element itself says. An expected string checks
    // order, nesting and attributes at once.
    std::string out;
    for (const auto& c : node->children) {
        out += std::string(size_t(depth) * 2, ' ') + ss(c->text());
        // Other kinds get no suffix, so the actions of kSkin dump as plain "home\n".
        if (c->data.SkinType == stLayer) out += " " + std::to_string(c->data.ZOrder) + " [" + ss(c->data.Parent) + "]";
        out += "\n" + dump(c.get(), depth + 1);
    }
    return out;
}

// Writes an archive with libarchive directly, entry by entry in the given order and with the names
// as passed in. That lets a test build archives that saving a project's skin would not give, such
// as one with an entry named "../x".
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
        // The size belongs to the entry's header, so it has to be set before archive_write_header.
        archive_entry_set_size(e, la_int64_t(data.size()));
        archive_write_header(a, e);
        archive_write_data(a, data.data(), data.size());
        archive_entry_free(e);
    }
    // Closing writes the zip's central directory behind the last entry; only then is the file a
    // complete archive.
    archive_write_close(a);
    archive_write_free(a);
}

}  // namespace

// Every test starts from its own temporary project holding kSkin and a few picture files, already
// opened in skin. Tests compare layers(), the tree in memory, with saved(), the tree built from
// the file, to show that a command changed both alike.
class Skin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trailing slash matters: file names are appended to prj without a separator
        // throughout.
        prj = dir.path() + "/Tour/";
        std::filesystem::create_directories(prj + "skin/sub");
        write_file(prj + "skin/skin.xml", kSkin);
        // The mix is chosen for the picture list: an upper-case extension, a text file and a
        // picture in a sub-folder. Their content is just "x", so listing must not depend on
        // decoding them.
        for (const char* f : {"skin/logo.png", "skin/b.JPG", "skin/a.gif", "skin/notes.txt", "skin/sub/deep.png"})
            write_file(prj + f, "x");
        QString error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // document that did not open.
        ASSERT_TRUE(skin.open(qs(prj), &error)) << ss(error);
    }
    // The interruption is not tied to the fixture object, so it would outlast a test that stops at
    // a failed ASSERT and make saves fail in the tests after it.
    void TearDown() override { setAtomicWriteInterruption(nullptr); }

    std::string layers() const { return dump(skin.top(stLayer)); }
    // The file on disk as loaded afresh.
    std::string saved() const
    {
        // A second document is used so that nothing held by skin can hide a change that never
        // reached the disk.
        TSkinDocument again;
        again.open(qs(prj), nullptr);
        return dump(again.top(stLayer));
    }
    // Finds by the name attribute, not by the text shown: "logo" finds the node displayed as 标志.
    // Tests look nodes up anew for each command instead of keeping a pointer across a change to
    // the tree.
    TSkinNode* layer(const char* name) const { return skin.find(stLayer, QString::fromUtf8(name)); }

    TempDir dir;
    std::string prj;
    TSkinDocument skin;
};

TEST_F(Skin, StructureNestsLayersByParentInDescendingZorderAndListsTheRest)
{
    // File order is logo, bar, title, so the order 3, 2, 1 comes from zorder. zoomout has no
    // caption and title an empty one; both fall back to their name.
    EXPECT_EQ(layers(),
              "工具栏 3 []\n"
              "  zoomout 2 [bar]\n"
              "  放大 1 [bar]\n"
              "title 2 []\n"
              "标志 1 []\n");
    EXPECT_EQ(dump(skin.top(stAction)), "home\n");
    EXPECT_EQ(dump(skin.top(stStyle)), "btn\nKnob\n");
    EXPECT_EQ(dump(skin.top(stData)), "css\n");
    // Pictures directly in skin/ only, as project paths.
    EXPECT_EQ(dump(skin.top(stResFile)), "skin/a.gif\nskin/b.JPG\nskin/logo.png\n");
    EXPECT_EQ(ss(skin.top(stLayer)->text()), "显示图层");
    EXPECT_EQ(ss(skin.top(stResFile)->text()), "素材文件");
}

TEST_F(Skin, CommandEnablingFollowsTheFocusedNode)
{
    const SkinCommands none = skinCommandsFor(nullptr);
    EXPECT_FALSE(none.newLayer || none.remove || none.changeCaption || none.newAction);
    // A top node stands for a whole group and has no element of its own to delete or caption, so
    // only adding is on.
    const SkinCommands top = skinCommandsFor(skin.top(stLayer));
    EXPECT_TRUE(top.newLayer);
    EXPECT_FALSE(top.remove || top.changeCaption);
    const SkinCommands lay = skinCommandsFor(layer("bar"));
    EXPECT_TRUE(lay.newLayer && lay.remove && lay.changeCaption);
    // children[0] is "home", the only action in kSkin. Adding is offered for the focused node's
    // own kind alone, hence no new layer or style here.
    const SkinCommands act = skinCommandsFor(skin.top(stAction)->children[0].get());
    EXPECT_TRUE(act.newAction && act.remove);
    EXPECT_FALSE(act.newLayer || act.newStyle || act.changeCaption);
}

TEST_F(Skin, NewLayerGoesFirstAndTheSiblingsAreRenumbered)
{
    QString name;
    // The caption is trimmed before use, and the generated element name comes back through the
    // last argument.
    ASSERT_TRUE(skin.newLayer(skin.top(stLayer), QStringLiteral("  新按钮 "), &name).done());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z]{15}$")).match(name).hasMatch()) << ss(name);
    // Three top layers: the new one gets 4 and goes first; the others keep 3, 2, 1.
    EXPECT_EQ(layers(), "新按钮 4 []\n工具栏 3 []\n  zoomout 2 [bar]\n  放大 1 [bar]\ntitle 2 []\n标志 1 []\n");
    EXPECT_EQ(saved(), layers());
    // Blank answers create nothing.
    EXPECT_FALSE(skin.newLayer(skin.top(stLayer), QStringLiteral("  ")).done());
    // Five layers from kSkin plus the new one. Layers lie flat below the document element, with
    // nesting expressed only by the parent attribute, so the two buttons count here too.
    EXPECT_EQ(xmlChildren(skin.document().root(), "layer").size(), 6u);
}

TEST_F(Skin, DeletingALayerReparentsItsChildrenAndRenumbers)
{
    EXPECT_EQ(ss(TSkinDocument::removeQuestion(layer("bar"))), "确定要删除 工具栏 吗?");
    // Without bar the top level holds zoomout and title with zorder 2, and logo and zoomin with 1.
    // File order puts zoomout before title and logo before zoomin, which gives 4, 3, 2, 1.
    ASSERT_TRUE(skin.remove(layer("bar")).done());
    // The children join the top layers by their old zorder (ties in file order), then 4..1.
    EXPECT_EQ(layers(), "zoomout 4 []\ntitle 3 []\n标志 2 []\n放大 1 []\n");
    EXPECT_EQ(saved(), layers());
    ASSERT_TRUE(skin.remove(skin.find(stStyle, QStringLiteral("Knob"))).done());
    EXPECT_EQ(dump(skin.top(stStyle)), "btn\n");
}

TEST_F(Skin, DeletingAPictureRemovesTheFileFirst)
{
    // Picture nodes have no element in skin.xml; they are found by their project path, and
    // deleting one acts on the file itself.
    ASSERT_TRUE(skin.remove(skin.find(stResFile, QStringLiteral("skin/b.JPG"))).done());
    EXPECT_FALSE(file_exists(prj + "skin/b.JPG"));
    EXPECT_EQ(dump(skin.top(stResFile)), "skin/a.gif\nskin/logo.png\n");
    // Gone already: the list keeps it until it is read again.
    std::filesystem::remove(prj + "skin/a.gif");
    EXPECT_FALSE(skin.remove(skin.find(stResFile, QStringLiteral("skin/a.gif"))).done());
    EXPECT_NE(skin.find(stResFile, QStringLiteral("skin/a.gif")), nullptr);
}

TEST_F(Skin, DragAndDropMovesOrCopiesLayers)
{
    // Above "title": logo becomes the second top layer.
    ASSERT_TRUE(skin.drop(layer("logo"), layer("title"), DropPosition::Above, false).done());
    // The order is now bar, logo, title, renumbered 3, 2, 1; the children of bar are a separate
    // group and keep their numbers.
    EXPECT_EQ(layers(), "工具栏 3 []\n  zoomout 2 [bar]\n  放大 1 [bar]\n标志 2 []\ntitle 1 []\n");
    // On "bar": title becomes its last child.
    ASSERT_TRUE(skin.drop(layer("title"), layer("bar"), DropPosition::On, false).done());
    // Both groups are renumbered: the one title left shrinks to 2, 1 and the one it joined grows
    // to 3, 2, 1. As the last child, title gets the lowest number.
    EXPECT_EQ(layers(), "工具栏 2 []\n  zoomout 3 [bar]\n  放大 2 [bar]\n  title 1 [bar]\n标志 1 []\n");
    // A layer cannot go inside itself.
    EXPECT_FALSE(skin.drop(layer("bar"), layer("zoomin"), DropPosition::On, false).done());
    // Shift: a copy below "logo" still becomes its child, captioned " 复件".
    QString copy;
    // The source stays where it was, so the numbers under bar do not change. The copy's own name
    // is returned in copy.
    ASSERT_TRUE(skin.drop(layer("zoomin"), layer("logo"), DropPosition::Below, true, &copy).done());
    EXPECT_EQ(layers(),
              "工具栏 2 []\n  zoomout 3 [bar]\n  放大 2 [bar]\n  title 1 [bar]\n标志 1 []\n  放大 复件 1 [logo]\n");
    const pugi::xml_node e = skin.layerElement(copy);
    // The x value was never set on the copy by the test; it comes from zoomin, so the other
    // attributes are copied along.
    EXPECT_EQ(ss(xmlAttr(e, "x")), "4");
    EXPECT_EQ(saved(), layers());
    // Only layers below the top node take part.
    EXPECT_FALSE(TSkinDocument::canDrop(skin.top(stLayer), layer("bar")));
    EXPECT_FALSE(TSkinDocument::canDrop(layer("bar"), skin.top(stAction)->children[0].get()));
}

TEST_F(Skin, NamedElementsAndCaptions)
{
    // Names are compared without regard to case within their kind, so "HOME" collides with "home",
    // and each kind has its own message.
    EXPECT_EQ(ss(skin.newElement(stAction, QStringLiteral("HOME")).message), "该名称已被其它动作使用！");
    EXPECT_EQ(ss(skin.newElement(stStyle, QStringLiteral("knob")).message), "该名称已被其它风格使用！");
    EXPECT_EQ(ss(skin.newElement(stData, QStringLiteral("CSS")).message), "该名称已被其它数据使用！");
    ASSERT_TRUE(skin.newElement(stData, QStringLiteral(" list ")).done());
    EXPECT_EQ(dump(skin.top(stData)), "css\nlist\n");
    // title had an empty caption and showed its name until now; the trimmed caption takes over. A
    // blank one is refused below.
    ASSERT_TRUE(skin.changeCaption(layer("title"), QStringLiteral(" 标题 ")).done());
    EXPECT_EQ(ss(layer("title")->text()), "标题");
    EXPECT_FALSE(skin.changeCaption(layer("title"), QStringLiteral(" ")).done());
}

TEST_F(Skin, LayerRowsAndTheirWrites)
{
    const auto rows = skin.rows(layer("zoomin"));
    // zoomin has only five attributes, so the rows do not mirror the element: attributes it lacks
    // get a row as well. Rows 0 and 6 are checked by position, so a changed row order shows up
    // here.
    ASSERT_EQ(rows->root().childCount(), 51);
    EXPECT_EQ(ss(rows->root().child(0)->data().Value), "zoomin");
    EXPECT_EQ(ss(rows->root().child(6)->data().Name), "parent");
    EXPECT_EQ(ss(rows->root().child(6)->data().Value), "bar");
    // A url is written as a project URL.
    ASSERT_TRUE(
        skin.writeLayerValue(QStringLiteral("logo"), QStringLiteral("url"), QStringLiteral("skin/New.png")).done());
    // Besides gaining the %FIRSTXML%/ prefix, the path is lower-cased: "skin/New.png" is stored as
    // "skin/new.png".
    EXPECT_EQ(ss(xmlAttr(skin.layerElement(QStringLiteral("logo")), "url")), "%FIRSTXML%/skin/new.png");
    // Renaming a layer takes its children along.
    bool reload = false;
    ASSERT_TRUE(
        skin.writeLayerValue(QStringLiteral("bar"), QStringLiteral("name"), QStringLiteral("dock"), &reload).done());
    // reload started as false, so the rename must have set it. The dump below nests both buttons
    // under the renamed layer, which works only if their parent attributes changed with it.
    EXPECT_TRUE(reload);
    EXPECT_EQ(saved(), "工具栏 3 []\n  zoomout 2 [dock]\n  放大 1 [dock]\ntitle 2 []\n标志 1 []\n");
}

TEST_F(Skin, StyleRowsKindsAndAttributeCommands)
{
    const auto rows = skin.rows(skin.find(stStyle, QStringLiteral("btn")));
    // Unlike a layer, a style has one row per attribute it carries, in their order: name, width,
    // onclick, text.
    ASSERT_EQ(rows->root().childCount(), 4);
    EXPECT_EQ(rows->root().child(1)->data().ValueType, vtNumber);  // width
    EXPECT_EQ(rows->root().child(2)->data().ValueType, vtAction);  // onclick
    EXPECT_EQ(rows->root().child(3)->data().ValueType, vtString);  // text
    EXPECT_EQ(
        ss(skin.renameStyleAttribute(QStringLiteral("btn"), QStringLiteral("text"), QStringLiteral("width")).message),
        "重名");
    EXPECT_EQ(ss(skin.addStyleAttribute(QStringLiteral("btn"), QStringLiteral("text")).message), "text 已被使用!");
    // Style names must differ by more than case, so "KNOB" is taken because of "Knob".
    EXPECT_EQ(ss(skin.writeStyleValue(QStringLiteral("btn"), QStringLiteral("name"), QStringLiteral("KNOB")).message),
              "该名称已被占用！");
    ASSERT_TRUE(skin.addStyleAttribute(QStringLiteral("btn"), QStringLiteral("height")).done());
    // The index counts all attributes including name at 0, so 1 removes width. With height added
    // first, the count goes from 4 to 5 and back to 4.
    ASSERT_TRUE(skin.deleteStyleAttribute(QStringLiteral("btn"), 1).done());
    EXPECT_EQ(skin.rows(skin.find(stStyle, QStringLiteral("btn")))->root().childCount(), 4);
    // This searches the raw file text, so attribute order and spacing matter too: a new attribute
    // goes last, with an empty value.
    EXPECT_NE(read_file(prj + "skin/skin.xml").find(R"(<style name="btn" onclick="home();" text="a" height="" />)"),
              std::string::npos);
}

TEST_F(Skin, AFailedSaveLeavesDocumentAndTreeAsTheyWere)
{
    const std::string before = layers();
    // Returning false from the callback makes the atomic write fail, which stands in for a disk
    // error at the moment of saving.
    setAtomicWriteInterruption([](const QString&) { return false; });
    EXPECT_EQ(skin.remove(layer("bar")).status, EditStatus::Failed);
    EXPECT_EQ(skin.newLayer(skin.top(stLayer), QStringLiteral("x")).status, EditStatus::Failed);
    setAtomicWriteInterruption(nullptr);
    EXPECT_EQ(layers(), before);
    // The tree comparison above cannot show an element left over in the XML, so the elements are
    // counted as well.
    EXPECT_EQ(xmlChildren(skin.document().root(), "layer").size(), 5u);
}

TEST_F(Skin, ABrokenSkinFileIsReportedAndNeverOverwritten)
{
    // SetUp has already opened the good file with the same object, so this also checks that a
    // failed open clears the earlier tree.
    write_file(prj + "skin/skin.xml", "<spheon><layer");
    QString error;
    EXPECT_FALSE(skin.open(qs(prj), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(skin.top(stLayer)->children.size(), 0u);
    // An edit after a failed open has to fail: saving it would replace the user's damaged but
    // perhaps repairable file with a nearly empty document.
    EXPECT_EQ(skin.newElement(stAction, QStringLiteral("a")).status, EditStatus::Failed);
    EXPECT_EQ(read_file(prj + "skin/skin.xml"), "<spheon><layer");
}

// Uses the project from Skin as the source of saved skins and keeps the library in a folder beside
// it, inside the same temporary directory.
class SkinLibrary : public Skin {
protected:
    // Only names the folder. Saving creates it when missing; a test that writes archives by hand
    // has to create it first.
    std::string lib() const { return dir.path() + "/app/Skins/"; }
    std::vector<std::string> libraryFiles() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(lib())) out.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order; sorting lets tests compare whole lists and rely
        // on files[0].
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(SkinLibrary, SaveWritesFourFilesUnderOneIdentifierAndListsTheSkin)
{
    SkinDescription d;
    d.name = QStringLiteral("蓝色");
    d.author = QStringLiteral("me");
    d.category = 2;
    QImage capture(800, 600, QImage::Format_RGB32);
    capture.fill(Qt::blue);
    ASSERT_TRUE(saveSkinToLibrary(qs(lib()), qs(prj), d, capture).done());
    const auto files = libraryFiles();
    ASSERT_EQ(files.size(), 4u);
    // d.id was left empty, so the identifier was generated; it is read back from the part of a
    // file name before the dot.
    const std::string id = files[0].substr(0, files[0].find('.'));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{18}$")).match(qs(id)).hasMatch()) << id;
    EXPECT_EQ(files, (std::vector<std::string>{id + ".jpg", id + ".json", id + ".png", id + ".skin"}));
    // The large capture is brought to exactly this size, without keeping its 4:3 shape: 162 high
    // would then be 216 wide.
    EXPECT_EQ(QImage(qs(lib() + id + ".png")).size(), QSize(219, 162));
    SkinDescription back;
    ASSERT_TRUE(parseSkinJson(QByteArray::fromStdString(read_file(lib() + id + ".json")), &back));
    EXPECT_EQ(ss(back.id), id);
    EXPECT_EQ(back.category, 2);

    const QList<SkinEntry> list = listSkinLibrary(qs(lib()));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(ss(list[0].caption), "蓝色");
    EXPECT_EQ(ss(list[0].preview), lib() + id + ".png");

    // The same identifier again is refused once the pictures are written.
    d.id = qs(id);
    EXPECT_EQ(ss(saveSkinToLibrary(qs(lib()), qs(prj), d, capture).message), "该名称已被占用！");

    // A small capture is kept as it is; a skin without PNG and JSON shows the fallbacks.
    EXPECT_EQ(skinPreview(QImage(100, 50, QImage::Format_RGB32)).size(), QSize(100, 50));
    std::filesystem::remove(lib() + id + ".png");
    std::filesystem::remove(lib() + id + ".json");
    const SkinEntry bare = listSkinLibrary(qs(lib()))[0];
    EXPECT_EQ(ss(bare.preview), lib() + "null.preview");
    EXPECT_EQ(ss(bare.caption), id);
    // Only the .jpg and .skin files remain at this point, so the missing two must not stop the
    // deletion.
    deleteLibrarySkin(bare);
    EXPECT_TRUE(libraryFiles().empty());
}

TEST_F(SkinLibrary, UseThisSkinReplacesTheSkinFolderWithTheArchive)
{
    // An empty description and a null image are enough to save, as the archive is made from the
    // project's skin folder.
    ASSERT_TRUE(saveSkinToLibrary(qs(lib()), qs(prj), SkinDescription(), QImage()).done());
    const QString archive = listSkinLibrary(qs(lib()))[0].archive;
    // Another project with another skin takes this one whole, sub-folders included.
    const std::string other = dir.path() + "/Other/";
    std::filesystem::create_directories(other + "skin");
    write_file(other + "skin/skin.xml", "<spheon/>");
    write_file(other + "skin/old.png", "x");
    QString error;
    ASSERT_TRUE(useSkin(archive, qs(other), &error)) << ss(error);
    EXPECT_EQ(read_file(other + "skin/skin.xml"), kSkin);
    EXPECT_TRUE(file_exists(other + "skin/sub/deep.png"));
    EXPECT_FALSE(file_exists(other + "skin/old.png"));
    // The one entry left is skin/ itself; a forgotten unpacking or backup folder would make it
    // two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other), {}), 1);  // no leftovers
}

TEST_F(SkinLibrary, ADamagedOrUnsafeArchiveLeavesTheOldSkin)
{
    std::filesystem::create_directories(lib());
    // The file starts with the zip signature but holds no archive, so a check of the first bytes
    // alone would accept it.
    write_file(lib() + "broken.skin", "PK\x03\x04 not really");
    // The good skin.xml comes first, so the refusal must hold even when a valid entry was met
    // before the bad one.
    writeZip(lib() + "climb.skin", {{"skin.xml", "<spheon/>"}, {"../x", "evil"}});
    writeZip(lib() + "abs.skin", {{"/tmp/x", "evil"}});
    for (const char* name : {"broken.skin", "climb.skin", "abs.skin"}) {
        QString error;
        EXPECT_FALSE(useSkin(qs(lib() + name), qs(prj), &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
        EXPECT_EQ(read_file(prj + "skin/skin.xml"), kSkin) << name;
    }
    // This is where "../x" would land if it were unpacked relative to skin/.
    EXPECT_FALSE(file_exists(prj + "x"));
    EXPECT_FALSE(file_exists(dir.path() + "/Tour/x"));
    // Only skin/ may remain in the project, so a refused archive leaves no working folder behind
    // either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(prj), {}), 1);
}
