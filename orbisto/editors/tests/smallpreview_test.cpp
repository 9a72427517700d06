// The small preview's choice of element and look-at point, and when it loads again.
#include "orbisto/editors/scene/smallpreview.h"
#include "orbisto/testing/qtstrings.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace {

// A scene with two image hotspots, a polygon with points, a polygon without, a lens flare.
constexpr char kScene[] = R"(<spheon>
  <view hlookat="0" vlookat="0" />
  <hotspot name="a" type="Image" ath="10" atv="-5" />
  <hotspot name="b" type="Image" ath="120.5" atv="7" />
  <hotspot name="p" type="Ploygonal"><point ath="33" atv="44" /><point ath="35" atv="40" /></hotspot>
  <hotspot name="q" type="Ploygonal" />
  <lensflare name="sun" ath="-60" atv="-30" />
  <Plugin name="logo" />
</spheon>)";

// Runs one scene through each kind of focused node. The expected index counts hotspots of every
// type together in document order, so the first polygon "p" has index 2, after the images "a" and
// "b".
TEST(SmallPreview, ElementAndLookAtOfTheFocusedNode)
{
    // The node handles taken from this document point into it, so it has to outlive every use of
    // the scene below.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(kScene));
    const pugi::xml_node scene = doc.document_element();
    struct Case {
        // Which of the two numbers becomes the index depends on the flag. An image or polygon name
        // node uses the first, so {1, 7} gives 1; the url and property nodes use the second, so
        // {3, 0} gives 0.
        SceneNodeFocus focus;
        int index;
        const char* h;  // null: no look-at point
        // Null exactly when h is null, because the loop below tests only h before it compares both
        // values.
        const char* v;
    } cases[] = {
        {{flag_Hotspot_Name_Image, 1, 7}, 1, "120.5", "7"},
        {{flag_HotSpot_ImageUrl, 3, 0}, 0, "10", "-5"},
        {{flag_HotSpot_Property_Image, 12, 1}, 1, "120.5", "7"},
        {{flag_HotSpot_VideoUrl, 0, 1}, 1, "120.5", "7"},
        {{flag_HotSpot_Property_Video, 5, 0}, 0, "10", "-5"},
        {{flag_Hotspot_Name_Ploygonal, 2, 7}, 2, "33", "44"},
        {{flag_HotSpot_Property_Ploygonal, 4, 2}, 2, "33", "44"},
        {{flag_Hotspot_Name_Ploygonal, 3, 7}, 3, nullptr, nullptr},  // no point
        {{flag_Lensflare_Name, 0, 5}, 0, "-60", "-30"},
        {{flag_Lensflare_Property, 6, 0}, 0, "-60", "-30"},
        {{flag_Hotspot_Name_Image, 9, 7}, 9, nullptr, nullptr},  // beyond the list
        {{flag_Plugin_Name, 0, 6}, 0, nullptr, nullptr},
        {{flag_Hotspot_Name_Video, 1, 7}, 0, nullptr, nullptr},
        {{flag_None, 4, 2}, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const SmallPreviewTarget t = smallPreviewTarget(c.focus, scene);
        // The flag comes back unchanged even where no look-at point is found, as for flag_None.
        EXPECT_EQ(t.kind, c.focus.flag);
        EXPECT_EQ(t.index, c.index) << c.focus.flag;
        EXPECT_EQ(t.look.hlookat.has_value(), c.h != nullptr) << c.focus.flag;
        EXPECT_EQ(t.look.vlookat.has_value(), c.v != nullptr) << c.focus.flag;
        if (c.h) {
            EXPECT_EQ(ss(*t.look.hlookat), c.h) << c.focus.flag;
            EXPECT_EQ(ss(*t.look.vlookat), c.v) << c.focus.flag;
        }
    }
}

// The steps share one rule object and depend on their order, since each decision is made against
// what the earlier calls left remembered.
TEST(SmallPreview, TheSameElementIsNotShownTwice)
{
    using D = SmallPreviewRule::Decision;
    SmallPreviewRule rule;
    QStringList written;
    bool fail = false;
    // Captures by reference, so flipping fail later changes the outcome of the same writer, and
    // written records each successful write.
    const PreviewDocumentWriter write = [&](const LookAt& look, QString* error) {
        if (fail) {
            *error = QStringLiteral("no view");
            return false;
        }
        written << look.hlookat.value_or(QStringLiteral("-"));
        return true;
    };
    SmallPreviewTarget a{flag_Hotspot_Name_Image, 0, {QStringLiteral("10"), QStringLiteral("0")}};
    // Same index and look-at point as a, so only the node kind can make the rule show it.
    SmallPreviewTarget aRow{flag_HotSpot_Property_Image, 0, {QStringLiteral("10"), QStringLiteral("0")}};
    SmallPreviewTarget b{flag_Hotspot_Name_Image, 1, {QStringLiteral("20"), QStringLiteral("0")}};
    QString error;
    EXPECT_EQ(rule.beforeNavigation(a, write, &error), D::Show);
    EXPECT_EQ(rule.beforeNavigation(a, write, &error), D::Cancel);
    EXPECT_EQ(rule.beforeNavigation(aRow, write, &error), D::Show);  // another node kind
    EXPECT_EQ(rule.beforeNavigation(b, write, &error), D::Show);
    // Drops the remembered element; without this call the repeated b would give Cancel like the
    // repeated a.
    rule.forget();
    EXPECT_EQ(rule.beforeNavigation(b, write, &error), D::Show);
    // Five calls but four entries: Cancel returns without running the writer.
    EXPECT_EQ(written, QStringList({"10", "10", "20", "20"}));

    // The last element shown is b, so a is not cancelled as a repeat and the call reaches the
    // failing writer.
    fail = true;
    EXPECT_EQ(rule.beforeNavigation(a, write, &error), D::Failed);
    EXPECT_EQ(ss(error), "no view");
    fail = false;
    EXPECT_EQ(rule.beforeNavigation(a, write, &error), D::Show);  // the failure was not remembered
}

}  // namespace
