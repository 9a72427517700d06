// The rows of the scene property tree over a TSceneDocument: building the groups and the element
// nodes of hotspots, plugins and lens flares, telling where a node sits, writing a committed value
// where its flag says (the group's element, the scene's index entry, an element, and the small
// preview through the script bridge), the display of picture rows, and the context menu a node
// offers. The nodes read the document when built; rebuild a list group after an add or a delete.
// Not thread-safe.
#pragma once

#include "orbisto/editors/framework/propertynodes.h"
#include "orbisto/editors/scene/scenedocument.h"
#include "orbisto/editors/scene/scenetables.h"

#include <memory>
#include <vector>

class ScriptBridge;

// The whole tree: one top node per group of the item's kind (Caption the group's caption, Name its
// element, list groups with "-(<count>)" after both).
std::unique_ptr<TPropertyNodes> buildSceneTree(const TSceneDocument& doc);
// Sets a top node's caption and name and makes its children again from the document.
void fillSceneGroup(TPropertyNode* top, int group, const TSceneDocument& doc);
// The two halves: the top node's record (list groups count their elements), and its children
// appended below parent.
void setSceneGroupRecord(TPropertyNode* top, int group, const TSceneDocument& doc);
void appendSceneGroupChildren(TPropertyNode* parent, int group, const TSceneDocument& doc);

// The node flag of an element node: by the hotspot's or plugin's type ("Image", "Video",
// "Ploygonal"; "image", "container", any letter case), flag_None for a type that is none of them.
TVstNodeFlag hotspotNodeFlag(pugi::xml_node hotspot);
TVstNodeFlag pluginNodeFlag(pugi::xml_node plugin);

struct TSceneRowPlace {
    enum Kind { None, Group, GroupRow, Element, ElementRow } kind = None;
    int group = -1;                          // the top-level position
    TSceneList list = TSceneList::Hotspots;  // Element, ElementRow: the element's list
    int index = -1;                          // Element, ElementRow: the element's position in it
};
TSceneRowPlace sceneRowPlace(const TPropertyNode& node, const TSceneDocument& doc);

// What a write did besides the document.
struct TSceneWriteEffects {
    bool titleChanged = false;                               // the scene list shows the new title
    bool mirrored = false;                                   // GroupScenes.xml and the flat lists were written too
    std::vector<std::pair<QString, QString>> previewValues;  // "hotspot[<name>].<attribute>", value
};

// Sets the row's value in memory where its flag says: element rows on their element (and a preview
// value for the element under its name before the write), the title and the location rows that the
// scene list shows on the scene's index entry and on their group's element, other rows on their
// group's element. False with error when the row's element is gone.
bool storeSceneRow(TSceneDocument* doc, const TPropertyNode& row, const QString& value, TSceneWriteEffects* effects,
                   QString* error);
// Saves what was stored, then pushes the preview values into the small preview (bridge may be null).
bool finishSceneWrite(TSceneDocument* doc, const TSceneWriteEffects& effects, ScriptBridge* bridge, QString* error);
// The writer of the scene tree: store, then finish.
bool writeSceneRow(TSceneDocument* doc, const TPropertyNode& row, const QString& value, ScriptBridge* bridge,
                   QString* error, TSceneWriteEffects* effects = nullptr);
// After value was written into a name row of an element, the element node's caption follows it.
// True when the caption changed.
bool followElementRename(const TPropertyNode& row, const QString& value);

// Column 1 of a row: picture rows drop the project's picture folder prefix ("%FIRSTXML%/Files/HotSpot/",
// "%FIRSTXML%/Files/PicMap/"); the stored value keeps it.
QString sceneValueText(const TPropertyData& row);

// The context menu of a node.
enum class TSceneMenu { None, HotSpotRoot, HotSpotItem, PluginRoot, PluginItem, LensflareRoot, LensflareItem };
TSceneMenu sceneMenuFor(const TSceneRowPlace& place, const TSceneDocument& doc);

// Removes the element of an element node from the document and saves it; the caller rebuilds the
// group (fillSceneGroup) so that the count follows.
bool deleteSceneElement(TSceneDocument* doc, const TSceneRowPlace& place, QString* error);
