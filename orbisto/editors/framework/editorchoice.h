// Which in-place editor a row gets, by link class and value kind, as data: the widget, what its
// list holds, the input mode of its text box and which picker its button opens. Pure. Reentrant.
#pragma once

#include "orbisto/editors/framework/commit.h"
#include "orbisto/editors/framework/tcedit.h"
#include "orbisto/editors/framework/valuetype.h"

#include <QList>
#include <QString>

enum class EditorWidget {
    None,        // read-only row
    TextBox,     // TCedit
    List,        // editable drop-down list
    ClosedList,  // drop-down list of fixed choices, the current value selected
    Toggle,      // button true/false or on/off, written at once
    Colour,      // button opening the colour dialog, written at once
    Picker,      // button opening a dialog of another editor
    Date,        // date picker
};

// The project lists a drop-down list can hold.
enum class PickList {
    Pictures,       // pictures in files/
    PlaneMaps,      // files/picmap/
    HotspotImages,  // files/hotspot/
    Sounds,         // files/sound/
    Videos,         // files/video/
    SkinPictures,   // pictures in skin/
    SharedActions,  // action names of include/PublicResource.xml
    SkinActions,    // action names of skin/skin.xml
    SharedStyles,   // style names of include/PublicResource.xml
    SkinStyles,     // style names of skin/skin.xml
    LensFlareSets,  // lensflareset names of include/PublicResource.xml
    Fonts,          // installed font families
};

// The dialogs a picker button opens; each is provided by the editor that owns it.
enum class Picker {
    None,
    PlacementPage,   // angles, rotation, scale and polygon points on the viewer page
    MarkerDialog,    // position on the plane map
    WebMap,          // longitude and latitude on the web map
    CursorCrop,      // crop inside the tour's cursor image
    PluginCrop,      // crop inside a scene plugin's image
    LayerCrop,       // crop inside a skin layer's image
    HotspotCrop,     // crop inside a hotspot's image
    SceneSelection,  // a scene, object or giga image of the project
};

struct EditorChoice {
    EditorWidget widget = EditorWidget::None;
    // Lists: the row's option list first, then the project lists in order; vtMemo lists only the
    // current value.
    bool optionItems = false;
    QList<PickList> lists;
    bool currentValueItem = false;
    // Text boxes: the input mode, whether a number row's bounds apply, and a fixed tooltip (empty:
    // the row's hint, or the bounds text of a number row).
    TState mode = edtChar;
    bool numberBounds = false;
    QString toolTip;
    Picker picker = Picker::None;
};

// The editor of a row of that kind and attribute in a tree of that link class.
EditorChoice chooseEditor(TLinkClass link, TORBValueType kind, const QString& attribute);

// The list items of an action list end in "();", as the viewer calls them.
QString actionItem(const QString& actionName);
