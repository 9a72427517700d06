/*
 * Picks the editor of a tree row from the link class, the value kind and, for pick strings, the
 * attribute name. chooseEditor sends code chips to their own short table, then tries the kinds
 * whose editor is the same in every tree, then the placement kinds, and last a switch in which the
 * tree can decide. The small builders set a few fields of an EditorChoice and leave the others at
 * their defaults, so a combination without an editor comes back with widget None, a read-only row.
 * Nothing is kept between calls.
 */
#include "orbisto/editors/framework/editorchoice.h"

#include <optional>

namespace {

EditorChoice widgetOf(EditorWidget w)
{
    EditorChoice c;
    c.widget = w;
    return c;
}

// The order of lists matters: editorItems appends the project lists in this order, so the first
// one given here stands higher in the drop-down.
EditorChoice listOf(EditorWidget w, QList<PickList> lists)
{
    EditorChoice c = widgetOf(w);
    c.lists = std::move(lists);
    return c;
}

EditorChoice pickerOf(Picker p)
{
    EditorChoice c = widgetOf(EditorWidget::Picker);
    c.picker = p;
    return c;
}

// Kinds that get the same editor in every tree that edits them.
std::optional<EditorChoice> sharedEditor(TORBValueType kind)
{
    switch (kind) {
        case vtPickNumber: return widgetOf(EditorWidget::List);
        case vtMemo: {
            EditorChoice c = widgetOf(EditorWidget::List);
            c.currentValueItem = true;
            return c;
        }
        case vtDate: return widgetOf(EditorWidget::Date);
        case vtTrueFalse: return widgetOf(EditorWidget::Toggle);
        // An empty optional means "not settled here" and lets the caller go on to its own switch;
        // an EditorChoice with widget None would end the search with a read-only row.
        default: return std::nullopt;
    }
}

// The chip parameter tree has its own short list of editors.
EditorChoice codeChipEditor(TORBValueType kind)
{
    if (const std::optional<EditorChoice> shared = sharedEditor(kind)) return *shared;
    switch (kind) {
        case vtScene: return pickerOf(Picker::SceneSelection);
        case vtString:
        case vtNumber:
        // Numbers and key codes of a chip stay at the default input mode edtChar without bounds,
        // unlike the same kinds in chooseEditor.
        case vtKeycode: return widgetOf(EditorWidget::TextBox);
        default: return {};
    }
}

}  // namespace

EditorChoice chooseEditor(TLinkClass link, TORBValueType kind, const QString& attribute)
{
    // Has to come before the rest: a chip's vtScene or vtKeycode row would end up read-only in the
    // switch below.
    if (link == lcCodeChip) return codeChipEditor(kind);
    const bool tour = link == lcTour;
    const bool scene = link == lcScene;
    const bool skin = link == lcSkinLayer;
    const bool resource = link == lcResource;
    const bool url = attribute.compare(QLatin1String("url"), Qt::CaseInsensitive) == 0;

    // The shared kinds have no case in the switch below, so without this step they would fall to
    // its default and become read-only.
    if (const std::optional<EditorChoice> shared = sharedEditor(kind)) return *shared;
    if (isPlacementKind(kind)) return scene ? pickerOf(Picker::PlacementPage) : EditorChoice();
    switch (kind) {
        case vtString: return widgetOf(EditorWidget::TextBox);
        case vtString_Title: return tour ? EditorChoice() : widgetOf(EditorWidget::TextBox);
        case vtPickString:
        case vtPickString2: {
            // The row's own options come first, then a project list if the row is a url. A
            // vtPickString row with options "a^b" offers a, b and the project pictures for url in
            // a scene tree, but just a and b for url in the tour tree.
            EditorChoice c = widgetOf(kind == vtPickString ? EditorWidget::List : EditorWidget::ClosedList);
            c.optionItems = true;
            if (url && scene) c.lists = {PickList::Pictures};
            if (url && (skin || resource)) c.lists = {PickList::SkinPictures};
            return c;
        }
        case vtNumber: {
            EditorChoice c = widgetOf(EditorWidget::TextBox);
            // Tour numbers are typed in edtChar mode, so tceditKeyPress does not filter their
            // keys; numberBounds is still set for them.
            c.mode = tour ? edtChar : edtNumber;
            c.numberBounds = true;
            return c;
        }
        case vtKeycode: {
            if (!tour) return {};
            EditorChoice c = widgetOf(EditorWidget::TextBox);
            c.mode = edtKeycode;
            c.toolTip = QString::fromUtf8(kKeycodeToolTip);
            return c;
        }
        case vtAction:
            // The skin tree puts its own actions ahead of the shared ones; the resource tree,
            // next, uses the reverse order.
            if (skin) return listOf(EditorWidget::List, {PickList::SkinActions, PickList::SharedActions});
            if (resource) return listOf(EditorWidget::List, {PickList::SharedActions, PickList::SkinActions});
            return listOf(EditorWidget::List, {PickList::SharedActions});
        case vtStyle:
            if (scene) return listOf(EditorWidget::ClosedList, {PickList::SharedStyles});
            if (skin) return listOf(EditorWidget::ClosedList, {PickList::SharedStyles, PickList::SkinStyles});
            return {};
        case vtHotSpotImageUrl: return scene ? listOf(EditorWidget::List, {PickList::HotspotImages}) : EditorChoice();
        case vtHotSpotVideoUrl: return scene ? listOf(EditorWidget::List, {PickList::Videos}) : EditorChoice();
        case vtPicMapUrl: return tour || scene ? listOf(EditorWidget::List, {PickList::PlaneMaps}) : EditorChoice();
        case vtPicMapXY: return scene ? pickerOf(Picker::MarkerDialog) : EditorChoice();
        case vtGPS: return scene ? pickerOf(Picker::WebMap) : EditorChoice();
        case vtCursorsCrop: return tour ? pickerOf(Picker::CursorCrop) : EditorChoice();
        case vtPluginCrop:
            // One kind, two dialogs: the scene tree crops a plugin's image, the skin tree a
            // layer's.
            if (scene) return pickerOf(Picker::PluginCrop);
            if (skin) return pickerOf(Picker::LayerCrop);
            return {};
        case vtHotSpotImageCrop: return scene ? pickerOf(Picker::HotspotCrop) : EditorChoice();
        case vtOnOff: return tour || scene ? widgetOf(EditorWidget::Toggle) : EditorChoice();
        case vtMusic: return tour || scene ? listOf(EditorWidget::List, {PickList::Sounds}) : EditorChoice();
        case vtPicture:
            if (tour || scene) return listOf(EditorWidget::List, {PickList::Pictures});
            if (skin) return listOf(EditorWidget::List, {PickList::SkinPictures});
            return {};
        case vtColor: return widgetOf(EditorWidget::Colour);
        case vtFont: return resource ? listOf(EditorWidget::List, {PickList::Fonts}) : EditorChoice();
        case vtLensFlareSet:
            return scene ? listOf(EditorWidget::ClosedList, {PickList::LensFlareSets}) : EditorChoice();
        default: return {};  // vtNone, vtScene, vtMask, vtPlugin, vtHotSpotVideoCrop
    }
}

QString actionItem(const QString& actionName)
{
    // The ending is added without looking at the name, so pass the bare name: "go" becomes
    // "go();".
    return actionName + QStringLiteral("();");
}
