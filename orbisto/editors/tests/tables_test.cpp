// The element tables as data: sizes, rows at their positions, the differences between the image
// and video hotspot tables, and kinds and number options that the trees can use.
#include "orbisto/editors/framework/propertynodes.h"
#include "orbisto/editors/tables/elementtables.h"
#include "orbisto/testing/qtstrings.h"

#include <gtest/gtest.h>

namespace {

struct NamedTable {
    // Labels the failure trace and is also the key into the expected sizes, so the spelling has to
    // match there.
    const char* name;
    TPropertyTable rows;
};

// A table added here also needs an entry in the sizes map of the row count test, where at() throws
// for a name it does not find.
std::vector<NamedTable> allTables()
{
    return {{"image hotspot", imageHotspotTable()},
            {"video hotspot", videoHotspotTable()},
            {"polygon hotspot", polygonHotspotTable()},
            {"plugin", pluginTable()},
            {"lens flare", lensFlareTable()},
            {"text style", textStyleTable()},
            {"flare", flareTable()}};
}

}  // namespace

// Checks both directions between names and ordinals, then the lookup of names that differ in case,
// are misspelled or are empty.
TEST(ValueType, NamesAndOrdinals)
{
    // These four values are spread over the enumeration, so a member inserted before one of them
    // shows up here: one placed ahead of vtNumber would turn 6 into 7.
    EXPECT_EQ(int(vtNumber), 6);
    EXPECT_EQ(int(vtHotspot_rXYZ_Scale_Points), 25);
    EXPECT_EQ(int(vtTrueFalse), 37);
    EXPECT_EQ(int(vtLensFlareSet), 43);
    // Walks every ordinal from 0 up to the count, so the members have to be contiguous and each
    // needs a name of its own to survive the round trip.
    for (int i = 0; i < kValueTypeCount; ++i) {
        const auto t = static_cast<TORBValueType>(i);
        // Starts false so that the lookup itself has to report success.
        bool known = false;
        EXPECT_EQ(valueTypeFromName(valueTypeName(t), &known), t);
        EXPECT_TRUE(known);
    }
    // Starts true for the opposite reason: the failed lookups below have to clear it.
    bool known = true;
    EXPECT_EQ(valueTypeFromName(u"vtnumber", &known), vtNumber);  // chip files are typed by hand
    // The whole name has to match. vtNone is also the kind of real rows, so the returned value
    // alone cannot tell a failed lookup from a valid one; the flag does.
    EXPECT_EQ(valueTypeFromName(u"vtNumbers", &known), vtNone);
    EXPECT_FALSE(known);
    EXPECT_EQ(valueTypeFromName(u"", &known), vtNone);
    EXPECT_FALSE(known);
}

TEST(ElementTables, RowCountsAndEveryKindIsAMember)
{
    const std::map<std::string, size_t> sizes = {{"image hotspot", 54}, {"video hotspot", 55}, {"polygon hotspot", 34},
                                                 {"plugin", 51},        {"lens flare", 9},     {"text style", 21},
                                                 {"flare", 6}};
    for (const NamedTable& t : allTables()) {
        SCOPED_TRACE(t.name);
        // Counts are pinned because other code and tests address rows by position, as the next
        // test does with row 53 of the 54 image hotspot rows.
        EXPECT_EQ(t.rows.size(), sizes.at(t.name));
        for (const TPropertyDef& row : t.rows) {
            bool known = false;
            // The result is dropped on purpose, since vtNone is a legitimate kind and only the
            // flag shows whether the name exists.
            valueTypeFromName(QString::fromLatin1(row.Kind), &known);
            EXPECT_TRUE(known) << row.Attribute << " " << row.Kind;
            // Compares the characters; a plain inequality on two C strings would compare their
            // addresses.
            EXPECT_STRNE(row.Attribute, "");
            // Number options are either empty or min^max^default that convert.
            if (row.kind() == vtNumber && *row.Options) {
                // For the font size row, "1^20^12" splits into minimum 1, maximum 20 and default
                // 12.
                const QStringList parts = row.options().split(QLatin1Char('^'));
                // Has to stop the test here, because the indexing below would run past a shorter
                // list.
                ASSERT_EQ(parts.size(), 3) << row.Attribute;
                bool ok1 = false;
                bool ok2 = false;
                parts[0].toDouble(&ok1);
                parts[1].toDouble(&ok2);
                EXPECT_TRUE(ok1 && ok2) << row.Attribute;
            }
        }
    }
}

// Samples rows near the start, middle and end of each table, so a row inserted, dropped or moved
// shows up as a mismatch at a later position.
TEST(ElementTables, RowsAtTheirPositions)
{
    const std::string blend =
        "NORMAL^LAYER^MULTIPLY^SCREEN^LIGHTEN^DARKEN^DIFFERENCE^ADD^SUBTRACT^INVERT^ALPHA^ERASE^OVERLAY^HARDLIGHT";
    // Used unchanged for the plugin's align row, and with "cursor^" put in front for the text
    // style's origin row.
    const std::string edges = "lefttop^left^leftbottom^top^center^bottom^righttop^right^rightbottom";
    struct Spot {
        TPropertyTable table;
        size_t row;
        // All six are strings, so swapping two values in an entry still compiles; keep this order.
        // Being std::string, they also make the comparisons below look at the text and not at
        // pointers.
        std::string caption, hint, kind, defaultValue, options, attribute;
    } spots[] = {
        {imageHotspotTable(), 0, "名称", "热点名称", "vtString", "", "", "name"},
        {imageHotspotTable(), 2, "热点文件地址", "部件文件地址", "vtHotSpotImageUrl", "", "", "url"},
        {imageHotspotTable(), 7, "X 轴偏角", "仅在 distorted=\"true\" 时起作用", "vtHotspot_rXYZ_Scale_Points", "0.0",
         "", "rx"},
        {imageHotspotTable(), 10, "替代图片", "替代图片地址", "vtPicture", "", "", "alurl"},
        {imageHotspotTable(), 12, "支持设备", "", "vtPickString", "all", "all^flash^html5|iphone|ipad|android",
         "devices"},
        {imageHotspotTable(), 21, "混合模式", "叠加部件的混合显示效果(Flash only)", "vtPickString2", "NORMAL", blend,
         "blendmode"},
        {imageHotspotTable(), 29, "飞行", "自动插入 ath/atv 和 scall 值到当前 viewing 值\r\n取值范围 0.0~1.0",
         "vtNumber", "0.0", "", "flying"},
        {imageHotspotTable(), 41, "crop", "", "vtHotSpotImageCrop", "", "", "crop"},
        {imageHotspotTable(), 45, "遮罩", "(Flash only)", "vtMask", "", "", "mask"},
        {imageHotspotTable(), 53, "onloaded", "", "vtAction", "", "", "onloaded"},
        {videoHotspotTable(), 1, "类型", "热点类型", "vtNone", "Video", "", "type"},
        {videoHotspotTable(), 2, "视频播放器", "", "vtNone", "", "", "url"},
        {videoHotspotTable(), 3, "视频文件地址", "部件文件地址", "vtHotSpotVideoUrl", "", "", "videourl"},
        {videoHotspotTable(), 7, "随场景扭曲", "跟随场景扭曲", "vtPickString", "false", "", "distorted"},
        {videoHotspotTable(), 11, "替代图片", "替代图片地址", "vtPicture", "", "", "alurl"},
        {videoHotspotTable(), 42, "crop", "", "vtString", "", "", "crop"},
        {videoHotspotTable(), 54, "onloaded", "", "vtAction", "", "", "onloaded"},
        {polygonHotspotTable(), 1, "类型", "热点类型", "vtNone", "Ploygonal", "", "type"},
        {polygonHotspotTable(), 2, "热区描述点", "当Type=Ploygonal时，用来绘制热区边线的点",
         "vtHotspot_rXYZ_Scale_Points", "0", "", "idePointCount"},
        {polygonHotspotTable(), 7, "zorder", "", "vtNumber", "0", "-1000^1^1000", "zorder"},
        {polygonHotspotTable(), 26, "淡出曲线", "", "vtNumber", "0.7", "0.0^1.0^1.0", "fadeoutcurve"},
        {pluginTable(), 1, "type", "", "vtNone", "image", "", "type"},
        {pluginTable(), 2, "url", "", "vtPickString", "", "", "url"},
        {pluginTable(), 3, "alturl", "", "vtPicture", "", "", "alturl"},
        {pluginTable(), 12, "zorder", "显示层序，顶层数字最大。", "vtNumber", "0", "", "zorder"},
        {pluginTable(), 18, "布局", "", "vtPickString2", "", edges, "align"},
        {pluginTable(), 35, "crop", "", "vtPluginCrop", "", "", "crop"},
        {pluginTable(), 41, "bgcolor", "only available when type=\"container\"", "vtColor", "0x000000", "", "bgcolor"},
        {pluginTable(), 50, "onloaded", "", "vtAction", "", "", "onloaded"},
        {lensFlareTable(), 1, "set", "", "vtLensFlareSet", "DEFAULT", "", "set"},
        {lensFlareTable(), 4, "水平显示位置", "-180度到+180度", "vtLensflare_atHV", "0.0", "", "ath"},
        {lensFlareTable(), 8, "blindcurve", "", "vtNumber", "4.0", "", "blindcurve"},
        {textStyleTable(), 1, "font", "", "vtFont", "Times", "", "font"},
        {textStyleTable(), 2, "fontsize", "", "vtNumber", "12", "1^20^12", "fontsize"},
        {textStyleTable(), 10, "blendmode", "", "vtAction", "normal", "", "blendmode"},
        {textStyleTable(), 12, "origin", "", "vtPickString2", "cursor", "cursor^" + edges, "origin"},
        {textStyleTable(), 20, "noclip", "", "vtTrueFalse", "true", "", "noclip"},
        {flareTable(), 3, "color", "", "vtColor", "0xFFFFFF", "", "color"},
        {flareTable(), 5, "scale", "", "vtNumber", "0.1", "", "scale"},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.attribute + " at " + std::to_string(s.row));
        // Guards the index below, which would read past the end of a table that has become too
        // short.
        ASSERT_LT(s.row, s.table.size());
        const TPropertyDef& d = s.table[s.row];
        EXPECT_EQ(d.Caption, s.caption);
        EXPECT_EQ(d.Hint, s.hint);
        EXPECT_EQ(d.Kind, s.kind);
        EXPECT_EQ(d.Default, s.defaultValue);
        EXPECT_EQ(d.Options, s.options);
        EXPECT_EQ(d.Attribute, s.attribute);
    }
}

// Derives each expected video row from its image row, so a change to a shared row has to be made
// in both tables or this test fails.
TEST(ElementTables, VideoHotspotIsTheImageTableWithItsDifferences)
{
    const TPropertyTable image = imageHotspotTable();
    const TPropertyTable video = videoHotspotTable();
    // The index mapping below holds only if the video table is exactly one row longer, 55 against
    // 54; otherwise it could run past the image table.
    ASSERT_EQ(video.size(), image.size() + 1);
    for (size_t v = 0; v < video.size(); ++v) {
        if (v == 3) continue;  // the new videourl row
        // Rows before the inserted one share their index and later ones are shifted by one: video
        // row 2 pairs with image row 2, row 4 with row 3, and the crop row 42 with row 41.
        const TPropertyDef& a = image[v < 3 ? v : v - 1];
        const TPropertyDef& b = video[v];
        const std::string attr = a.Attribute;
        SCOPED_TRACE(attr);
        EXPECT_EQ(std::string(b.Attribute), attr);
        // The url row keeps its attribute, default and options but differs in caption, hint and
        // kind.
        const bool player = attr == "url";
        EXPECT_EQ(std::string(b.Caption), player ? "视频播放器" : a.Caption);
        EXPECT_EQ(std::string(b.Hint), player ? "" : a.Hint);
        EXPECT_EQ(std::string(b.Default), attr == "type" ? "Video" : a.Default);
        // Starts from the image row's kind and is overridden for the exceptions only, so crop goes
        // from vtHotSpotImageCrop to vtString while a row not named here has to be equal.
        std::string kind = a.Kind;
        if (player) kind = "vtNone";
        if (attr == "distorted") kind = "vtPickString";
        if (attr == "crop" || attr == "onovercrop" || attr == "ondowncrop") kind = "vtString";
        EXPECT_EQ(std::string(b.Kind), kind);
        EXPECT_EQ(std::string(b.Options), a.Options);
    }
}

// The hotspot tables spell the attribute "alurl" and the plugin table "alturl". The attribute is
// the name looked up in the scene, so making the spellings uniform would change which values are
// found.
TEST(ElementTables, EachTableKeepsItsOwnSubstitutePictureAttribute)
{
    // An exact, case-sensitive comparison of the text, so the two spellings can never match each
    // other.
    auto has = [](TPropertyTable t, const char* attribute) {
        return std::any_of(t.begin(), t.end(),
                           [&](const TPropertyDef& d) { return std::string(d.Attribute) == attribute; });
    };
    EXPECT_TRUE(has(imageHotspotTable(), "alurl"));
    EXPECT_TRUE(has(videoHotspotTable(), "alurl"));
    EXPECT_FALSE(has(imageHotspotTable(), "alturl"));
    EXPECT_TRUE(has(pluginTable(), "alturl"));
    EXPECT_FALSE(has(pluginTable(), "alurl"));
}

// Follows a row's value through its sources: a filled attribute, a child element of that name, and
// otherwise the table's default.
TEST(TableRows, RecordsTakeTheCurrentValueOrTheDefault)
{
    pugi::xml_document doc;
    // One element covers the cases: NAME differs in case from the table, Scale is present but
    // empty, and onclick is a child element instead of an attribute.
    doc.load_string("<hotspot NAME=\"arrow\" Scale=\"\" keep=\"true\"><onclick>loadscene(2);</onclick></hotspot>");
    TPropertyNodes tree;
    TPropertyNode* group = tree.root().append(TScenePropertyData());
    // The template argument chooses the record type of the new rows, which is what lets the
    // as<TScenePropertyData>() check below succeed.
    appendTableRows<TScenePropertyData>(group, imageHotspotTable(), doc.first_child());
    // Stops here on a wrong count, since the checks below reach up to child 50.
    ASSERT_EQ(group->childCount(), 54);
    const TPropertyNode* name = group->child(0);
    EXPECT_EQ(name->data().Value, QStringLiteral("arrow"));  // attribute names match in any case
    EXPECT_EQ(name->data().Caption, QStringLiteral("名称"));
    EXPECT_EQ(name->data().Name, QStringLiteral("name"));
    EXPECT_NE(name->as<TScenePropertyData>(), nullptr);
    EXPECT_EQ(group->child(5)->data().Value, QStringLiteral("1.0"));  // empty attribute: the default
    EXPECT_EQ(group->child(11)->data().Value, QStringLiteral("true"));
    EXPECT_EQ(group->child(50)->data().Value, QStringLiteral("loadscene(2);"));  // a child element
    EXPECT_EQ(group->child(12)->data().Options, QStringLiteral("all^flash^html5|iphone|ipad|android"));
    EXPECT_FALSE(group->child(0)->isTopLevel());
    EXPECT_TRUE(group->isTopLevel());

    // A missing element shows the defaults; removing rows renumbers the rest.
    TPropertyNode* flare = tree.root().append(TScenePropertyData());
    // A null pugixml node can be queried like any other and yields empty results, so each row
    // falls back to its default.
    appendTableRows(flare, lensFlareTable(), pugi::xml_node());
    EXPECT_EQ(flare->child(1)->data().Value, QStringLiteral("DEFAULT"));
    // Takes out rows 0 and 1, leaving 7 of 9. The former row 2, "visible", becomes row 0, and the
    // last row's number drops from 8 to 6.
    flare->removeChildren(0, 2);
    ASSERT_EQ(flare->childCount(), 7);
    EXPECT_EQ(flare->child(0)->row(), 0);
    EXPECT_EQ(flare->child(6)->row(), 6);
    EXPECT_EQ(flare->child(0)->data().Name, QStringLiteral("visible"));
    // The group is the second one under the root, and removing its own children leaves its
    // position there alone.
    EXPECT_EQ(flare->row(), 1);
}
