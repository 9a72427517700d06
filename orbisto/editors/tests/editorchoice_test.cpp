// Which editor each link offers for each value kind, and the items of its lists.
#include "orbisto/editors/framework/picklists.h"
#include "orbisto/testing/qtstrings.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <filesystem>

namespace {

using W = EditorWidget;
using L = PickList;

// The link value is itself the index, so the names must follow the numeric order of the
// enumerators. A new link class needs a name here too. The names serve the failure trace alone.
const char* linkName(TLinkClass l)
{
    static const char* names[] = {"tour", "scene", "skin", "resource", "codechip"};
    return names[l];
}

}  // namespace

// Each row makes one chooseEditor call and checks the whole answer. Link, kind and attribute name
// can all matter: for vtPickString on a scene, "url" brings the Pictures list while "devices" has
// its options and no list.
TEST(EditorChoice, WidgetListsModeAndPickerByLinkAndKind)
{
    // Rows are filled by position and the later members have defaults, so a row stops at its last
    // unusual value. One that names a picker must first spell out {}, false and edtChar to reach
    // it.
    struct Case {
        TLinkClass link;
        TORBValueType kind;
        const char* attribute;
        W widget;
        // The order counts: a skin layer offers skin actions before shared ones, a resource the
        // other way round, and QList comparison tells the two apart.
        QList<L> lists = {};
        // True when the attribute's own option text is to supply items as well as the lists.
        bool options = false;
        // Compared for text boxes alone. In picker rows edtChar is just filler before the last
        // member.
        TState mode = edtChar;
        Picker picker = Picker::None;
    } cases[] = {
        {lcTour, vtString, "x", W::TextBox},
        {lcTour, vtString_Title, "title", W::None},
        {lcScene, vtString_Title, "title", W::TextBox},
        {lcTour, vtPickString, "url", W::List, {}, true},
        {lcScene, vtPickString, "url", W::List, {L::Pictures}, true},
        {lcScene, vtPickString, "devices", W::List, {}, true},
        {lcSkinLayer, vtPickString, "URL", W::List, {L::SkinPictures}, true},
        {lcResource, vtPickString2, "url", W::ClosedList, {L::SkinPictures}, true},
        {lcScene, vtPickString2, "edge", W::ClosedList, {}, true},
        {lcTour, vtNumber, "fps", W::TextBox, {}, false, edtChar},
        {lcScene, vtNumber, "zorder", W::TextBox, {}, false, edtNumber},
        {lcSkinLayer, vtNumber, "x", W::TextBox, {}, false, edtNumber},
        {lcResource, vtNumber, "fontsize", W::TextBox, {}, false, edtNumber},
        {lcTour, vtKeycode, "keycodesleft", W::TextBox, {}, false, edtKeycode},
        {lcScene, vtKeycode, "k", W::None},
        {lcScene, vtPickNumber, "n", W::List},
        {lcTour, vtDate, "d", W::Date},
        {lcTour, vtAction, "onstart", W::List, {L::SharedActions}},
        {lcScene, vtAction, "onclick", W::List, {L::SharedActions}},
        {lcSkinLayer, vtAction, "onclick", W::List, {L::SkinActions, L::SharedActions}},
        {lcResource, vtAction, "blendmode", W::List, {L::SharedActions, L::SkinActions}},
        {lcTour, vtStyle, "style", W::None},
        {lcScene, vtStyle, "style", W::ClosedList, {L::SharedStyles}},
        {lcSkinLayer, vtStyle, "style", W::ClosedList, {L::SharedStyles, L::SkinStyles}},
        {lcResource, vtStyle, "style", W::None},
        {lcScene, vtLensflare_atHV, "ath", W::Picker, {}, false, edtChar, Picker::PlacementPage},
        {lcScene, vtView_fov_Max, "fovmax", W::Picker, {}, false, edtChar, Picker::PlacementPage},
        {lcScene, vtLocation_Heading, "heading", W::Picker, {}, false, edtChar, Picker::PlacementPage},
        {lcTour, vtHotSpot_atHV, "ath", W::None},
        {lcScene, vtHotSpotImageUrl, "url", W::List, {L::HotspotImages}},
        {lcScene, vtHotSpotVideoUrl, "videourl", W::List, {L::Videos}},
        {lcTour, vtPicMapUrl, "DefaultPicMap", W::List, {L::PlaneMaps}},
        {lcSkinLayer, vtPicMapUrl, "u", W::None},
        {lcScene, vtPicMapXY, "picmap_x", W::Picker, {}, false, edtChar, Picker::MarkerDialog},
        {lcScene, vtGPS, "gps_lon", W::Picker, {}, false, edtChar, Picker::WebMap},
        {lcTour, vtCursorsCrop, "crop", W::Picker, {}, false, edtChar, Picker::CursorCrop},
        {lcScene, vtPluginCrop, "crop", W::Picker, {}, false, edtChar, Picker::PluginCrop},
        {lcSkinLayer, vtPluginCrop, "crop", W::Picker, {}, false, edtChar, Picker::LayerCrop},
        {lcScene, vtHotSpotImageCrop, "crop", W::Picker, {}, false, edtChar, Picker::HotspotCrop},
        {lcScene, vtHotSpotVideoCrop, "crop", W::None},
        {lcResource, vtTrueFalse, "bold", W::Toggle},
        {lcScene, vtOnOff, "enabled", W::Toggle},
        {lcSkinLayer, vtOnOff, "enabled", W::None},
        {lcTour, vtMusic, "Url", W::List, {L::Sounds}},
        {lcScene, vtPicture, "alurl", W::List, {L::Pictures}},
        {lcSkinLayer, vtPicture, "alturl", W::List, {L::SkinPictures}},
        {lcResource, vtPicture, "p", W::None},
        {lcResource, vtColor, "textcolor", W::Colour},
        {lcResource, vtFont, "font", W::List, {L::Fonts}},
        {lcScene, vtFont, "font", W::None},
        {lcScene, vtLensFlareSet, "set", W::ClosedList, {L::LensFlareSets}},
        {lcScene, vtNone, "type", W::None},
        {lcScene, vtMask, "mask", W::None},
        {lcScene, vtPlugin, "p", W::None},
        {lcScene, vtScene, "s", W::None},
        // The chip parameter tree.
        {lcCodeChip, vtScene, "scene", W::Picker, {}, false, edtChar, Picker::SceneSelection},
        {lcCodeChip, vtNumber, "n", W::TextBox, {}, false, edtChar},
        {lcCodeChip, vtKeycode, "k", W::TextBox, {}, false, edtChar},
        {lcCodeChip, vtTrueFalse, "b", W::Toggle},
        {lcCodeChip, vtColor, "c", W::None},
        {lcCodeChip, vtAction, "a", W::None},
    };
    for (const Case& c : cases) {
        // A failed EXPECT does not end the loop, so the trace has to say which row it belongs to.
        SCOPED_TRACE(std::string(linkName(c.link)) + " " + ss(valueTypeName(c.kind)) + " " + c.attribute);
        const EditorChoice e = chooseEditor(c.link, c.kind, QString::fromLatin1(c.attribute));
        EXPECT_EQ(e.widget, c.widget);
        EXPECT_EQ(e.lists, c.lists);
        EXPECT_EQ(e.optionItems, c.options);
        EXPECT_EQ(e.picker, c.picker);
        if (c.widget == W::TextBox) {
            EXPECT_EQ(e.mode, c.mode);
        }
    }
    // The tour's fps and the chip's n are both text boxes in edtChar mode, so the table cannot
    // tell them apart. The difference is this flag: fps has number bounds and the chip's number
    // has none.
    EXPECT_TRUE(chooseEditor(lcTour, vtNumber, QStringLiteral("fps")).numberBounds);
    EXPECT_FALSE(chooseEditor(lcCodeChip, vtNumber, QStringLiteral("n")).numberBounds);
    // The attribute name is left null here: link and kind are enough to get the tip asking for a
    // key press.
    EXPECT_EQ(chooseEditor(lcTour, vtKeycode, QString()).toolTip, QStringLiteral("请按下相应的键"));
    // This flag is what makes a memo's present text its one list item, as ListItems checks below.
    EXPECT_TRUE(chooseEditor(lcScene, vtMemo, QString()).currentValueItem);
}

namespace {

// Gives fixed names for three lists and nothing for the rest, so an expected item can be traced to
// its list without a project on disk.
class FakeLists : public TPickListSource {
public:
    QStringList pickList(PickList list) const override
    {
        // The names carry no call syntax. The "();" seen in the expected items is added by
        // editorItems.
        if (list == PickList::SharedActions) return {QStringLiteral("ORB_LoadScene"), QStringLiteral("go")};
        if (list == PickList::SkinActions) return {QStringLiteral("ORB_SkinHome")};
        if (list == PickList::Pictures) return {QStringLiteral("files/a.jpg")};
        return {};
    }
};

}  // namespace

TEST(EditorChoice, ListItems)
{
    FakeLists lists;
    // Runs both halves in turn: chooseEditor decides which sources apply, then editorItems fills
    // them from the option text, the present value and the fake lists.
    const auto items = [&](TLinkClass link, TORBValueType kind, const char* attr, const char* options,
                           const char* value) {
        return editorItems(chooseEditor(link, kind, QString::fromLatin1(attr)), QString::fromLatin1(options),
                           QString::fromLatin1(value), &lists);
    };
    // Skin actions lead because the choice for a skin layer names SkinActions first. Within a list
    // the source's order is kept.
    EXPECT_EQ(items(lcSkinLayer, vtAction, "onclick", "", ""),
              QStringList({"ORB_SkinHome();", "ORB_LoadScene();", "go();"}));
    // The option text is split at "^" and comes before the list's files. The present value "x" is
    // in neither source and is not added.
    EXPECT_EQ(items(lcScene, vtPickString, "url", "a^b", "x"), QStringList({"a", "b", "files/a.jpg"}));
    // Only "^" separates options, so "html5|iphone" stays one item.
    EXPECT_EQ(items(lcScene, vtPickString2, "devices", "all^flash^html5|iphone", "all"),
              QStringList({"all", "flash", "html5|iphone"}));
    EXPECT_EQ(items(lcScene, vtMemo, "text", "", "long text"), QStringList({"long text"}));
    // A pick number gets a list widget but neither options nor a list, so it ends up empty: the
    // value "3" is not offered.
    EXPECT_EQ(items(lcScene, vtPickNumber, "n", "", "3"), QStringList());
}

TEST(EditorChoice, ProjectListsComeFromTheFoldersAndDocuments)
{
    TempDir dir;
    const std::string prj = dir / "p";
    // The capitals here differ from the lower-case folders used elsewhere. The folder must still
    // be found, and the result must keep the spelling on disk.
    std::filesystem::create_directories(prj + "/Files/HotSpot");
    std::filesystem::create_directories(prj + "/include");
    std::filesystem::create_directories(prj + "/skin");
    write_file(prj + "/Files/HotSpot/Arrow.PNG", "x");
    // Sits beside the picture to show that files are filtered by type.
    write_file(prj + "/Files/HotSpot/notes.txt", "x");
    // The Style tag has a capital and the two actions have other elements between them, so this
    // covers case-blind tag matching and document order at once.
    write_file(prj + "/include/PublicResource.xml",
               "<spheon><action name=\"ORB_LoadScene\"/><Style name=\"tip\"/><lensflareset name=\"DEFAULT\"/>"
               "<action name=\"go\"/></spheon>");
    // Holds the same two kinds of element as the shared document, so a mix-up of the shared and
    // skin lists would show.
    write_file(prj + "/skin/skin.xml", "<spheon><action name=\"ORB_SkinHome\"/><style name=\"bar\"/></spheon>");
    const ProjectPickLists lists(qs(prj + "/"));
    EXPECT_EQ(lists.pickList(PickList::HotspotImages), QStringList({"Files/HotSpot/Arrow.PNG"}));
    EXPECT_EQ(lists.pickList(PickList::SharedActions), QStringList({"ORB_LoadScene", "go"}));
    EXPECT_EQ(lists.pickList(PickList::SharedStyles), QStringList({"tip"}));
    EXPECT_EQ(lists.pickList(PickList::LensFlareSets), QStringList({"DEFAULT"}));
    EXPECT_EQ(lists.pickList(PickList::SkinActions), QStringList({"ORB_SkinHome"}));
    EXPECT_EQ(lists.pickList(PickList::SkinStyles), QStringList({"bar"}));
    // The project has no sound folder, which gives an empty list and no failure.
    EXPECT_TRUE(lists.pickList(PickList::Sounds).isEmpty());

    // A broken document gives no names rather than an error.
    write_file(prj + "/skin/skin.xml", "<spheon><action name=");
    // The same object returned ORB_SkinHome a few lines up, so the names are read from the file at
    // each call and not kept from the first one.
    EXPECT_TRUE(lists.pickList(PickList::SkinActions).isEmpty());
}
