/*
 * Turns a scene document into a tree of property rows and carries an edited row back into the
 * document. A table group has its rows directly below it; a list group has one node per element,
 * with the element's rows below that. Rows keep no link to their XML: sceneRowPlace works out
 * group and element from the row's position, so the tree must keep the order of sceneGroups and of
 * the document's lists. A write then has two steps, storeSceneRow in memory and finishSceneWrite
 * for the save and the preview, so several rows can be stored before one save.
 */
#include "orbisto/editors/scene/scenerows.h"

#include "orbisto/core/preview/scriptbridge.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/tables/elementtables.h"

namespace {

bool isListGroup(TSceneGroupKind kind)
{
    return kind != TSceneGroupKind::Table;
}

// Kinds without a list fall through to Hotspots, so check isListGroup before relying on the
// result.
TSceneList listOf(TSceneGroupKind kind)
{
    switch (kind) {
        case TSceneGroupKind::Lensflares: return TSceneList::Lensflares;
        case TSceneGroupKind::Plugins: return TSceneList::Plugins;
        default: return TSceneList::Hotspots;
    }
}

// The element node's table and the flag of its rows.
TPropertyTable elementTable(TVstNodeFlag nodeFlag)
{
    switch (nodeFlag) {
        case flag_Hotspot_Name_Image: return imageHotspotTable();
        case flag_Hotspot_Name_Video: return videoHotspotTable();
        case flag_Hotspot_Name_Ploygonal: return polygonHotspotTable();
        case flag_Plugin_Name:
        case flag_Plugin_Name_Container: return pluginTable();
        case flag_Lensflare_Name: return lensFlareTable();
        default: return {};
    }
}

// The url rows of image and video hotspots get flags of their own, which is how sceneValueText
// knows an image url whose folder it shortens. Other rows of an element share one flag per element
// type.
TVstNodeFlag elementRowFlag(TVstNodeFlag nodeFlag, TORBValueType kind)
{
    switch (nodeFlag) {
        case flag_Hotspot_Name_Image:
            return kind == vtHotSpotImageUrl ? flag_HotSpot_ImageUrl : flag_HotSpot_Property_Image;
        case flag_Hotspot_Name_Video:
            return kind == vtHotSpotVideoUrl ? flag_HotSpot_VideoUrl : flag_HotSpot_Property_Video;
        case flag_Hotspot_Name_Ploygonal: return flag_HotSpot_Property_Ploygonal;
        case flag_Plugin_Name:
        case flag_Plugin_Name_Container: return flag_Plugin_Property;
        case flag_Lensflare_Name: return flag_Lensflare_Property;
        default: return flag_None;
    }
}

TVstNodeFlag elementNodeFlag(TSceneList list, pugi::xml_node element)
{
    switch (list) {
        case TSceneList::Hotspots: return hotspotNodeFlag(element);
        case TSceneList::Plugins: return pluginNodeFlag(element);
        case TSceneList::Lensflares: return flag_Lensflare_Name;
    }
    return flag_None;
}

// An element of unknown type gets flag_None, hence no caption and no rows, but its node is still
// appended. Leaving it out would shift the nodes after it: with three hotspots and the second
// unknown, the third must stay at row 2 to match index 2 of the document's list.
void appendElementNode(TPropertyNode* top, TSceneList list, pugi::xml_node element)
{
    TScenePropertyData node;
    node.Flag = elementNodeFlag(list, element);
    if (node.Flag != flag_None) node.Caption = node.Name = xmlAttr(element, "name");
    TPropertyNode* n = top->append(node);
    for (const TPropertyDef& def : elementTable(node.Flag)) {
        TScenePropertyData row = tableRow<TScenePropertyData>(def, element);
        row.Flag = elementRowFlag(node.Flag, row.ValueType);
        n->append(row);
    }
}

// Names for paths into the preview, not XML element names: plugin is lower case here, while the
// document has Plugin.
const char* bridgePrefix(TSceneList list)
{
    switch (list) {
        case TSceneList::Hotspots: return "hotspot";
        case TSceneList::Plugins: return "plugin";
        case TSceneList::Lensflares: return "lensflare";
    }
    return "";
}

}  // namespace

TVstNodeFlag hotspotNodeFlag(pugi::xml_node hotspot)
{
    // Lower-cased, so the Image that addHotspot writes becomes htimage and matches whatever case
    // the file uses.
    const QString type = QStringLiteral("ht") + xmlAttr(hotspot, "type").toLower();
    if (type == QLatin1String("htimage")) return flag_Hotspot_Name_Image;
    if (type == QLatin1String("htvideo")) return flag_Hotspot_Name_Video;
    if (type == QLatin1String("htploygonal")) return flag_Hotspot_Name_Ploygonal;
    return flag_None;
}

TVstNodeFlag pluginNodeFlag(pugi::xml_node plugin)
{
    const QString type = QStringLiteral("pt") + xmlAttr(plugin, "type").toLower();
    if (type == QLatin1String("ptimage")) return flag_Plugin_Name;
    if (type == QLatin1String("ptcontainer")) return flag_Plugin_Name_Container;
    return flag_None;
}

std::unique_ptr<TPropertyNodes> buildSceneTree(const TSceneDocument& doc)
{
    auto nodes = std::make_unique<TPropertyNodes>();
    const int count = int(sceneGroups(doc.item().kind).size());
    // Top-level row g is group g; sceneRowPlace reads the group back from that row number.
    for (int g = 0; g < count; ++g) fillSceneGroup(nodes->root().append(TScenePropertyData()), g, doc);
    return nodes;
}

void fillSceneGroup(TPropertyNode* top, int group, const TSceneDocument& doc)
{
    setSceneGroupRecord(top, group, doc);
    // Lets the same call refill a group already shown. Without it the new children would be added
    // after the old ones.
    top->removeChildren(0, top->childCount());
    appendSceneGroupChildren(top, group, doc);
}

// Needs a node that carries TScenePropertyData and a valid group index; neither is checked.
// Caption and Name are set anew before the count is added, so repeated calls do not pile up
// suffixes: three hotspots always end in "-(3)".
void setSceneGroupRecord(TPropertyNode* top, int group, const TSceneDocument& doc)
{
    const TSceneGroupDef& def = sceneGroups(doc.item().kind)[size_t(group)];
    auto* record = top->as<TScenePropertyData>();
    record->Caption = def.caption();
    record->Name = def.element();
    record->Flag = def.Flag;
    if (!isListGroup(def.Kind)) return;
    const QString count = QStringLiteral("-(%1)").arg(doc.list(listOf(def.Kind)).size());
    record->Caption += count;
    record->Name += count;
}

// Only appends, so the parent should have no children yet; fillSceneGroup clears them first.
void appendSceneGroupChildren(TPropertyNode* parent, int group, const TSceneDocument& doc)
{
    const TSceneGroupDef& def = sceneGroups(doc.item().kind)[size_t(group)];
    if (isListGroup(def.Kind)) {
        const TSceneList list = listOf(def.Kind);
        for (pugi::xml_node element : doc.list(list)) appendElementNode(parent, list, element);
        return;
    }
    const pugi::xml_node element = doc.groupElement(def.element());
    for (const TPropertyDef& rowDef : def.Table) {
        TScenePropertyData row = tableRow<TScenePropertyData>(rowDef, element);
        row.Flag = sceneGroupRowFlag(row.ValueType);
        parent->append(row);
    }
}

// Decides by depth in the tree. Under a list group at row 2, the node at row 1 is an Element with
// index 1, and each row below that node is an ElementRow with the same group 2 and index 1,
// whichever attribute it shows. A node without scene data or parent, or a closed document, gives
// the default place.
TSceneRowPlace sceneRowPlace(const TPropertyNode& node, const TSceneDocument& doc)
{
    if (!node.as<TScenePropertyData>() || !node.parent() || !doc.isOpen()) return {};
    const std::span<const TSceneGroupDef> groups = sceneGroups(doc.item().kind);
    // A row number past the last group counts as a table, so it is not looked up in a list.
    auto groupKind = [&](int g) { return g < int(groups.size()) ? groups[size_t(g)].Kind : TSceneGroupKind::Table; };
    if (node.isTopLevel()) return {TSceneRowPlace::Group, node.row()};
    const TPropertyNode* parent = node.parent();
    if (parent->isTopLevel()) {
        const int g = parent->row();
        if (!isListGroup(groupKind(g))) return {TSceneRowPlace::GroupRow, g};
        return {TSceneRowPlace::Element, g, listOf(groupKind(g)), node.row()};
    }
    const TPropertyNode* top = parent->parent();
    // Anything deeper than an element's rows, or below a table group's rows, has no place in the
    // document.
    if (!top || !top->isTopLevel() || !isListGroup(groupKind(top->row()))) return {};
    return {TSceneRowPlace::ElementRow, top->row(), listOf(groupKind(top->row())), parent->row()};
}

// Changes memory only and adds to effects, which must not be null, so one effects object can
// collect several rows before finishSceneWrite. The row's place is found from the tree, so the
// tree must still match the lists.
bool storeSceneRow(TSceneDocument* doc, const TPropertyNode& row, const QString& value, TSceneWriteEffects* effects,
                   QString* error)
{
    const TSceneRowPlace place = sceneRowPlace(row, *doc);
    const auto* d = row.as<TScenePropertyData>();
    switch (place.kind) {
        case TSceneRowPlace::GroupRow: {
            const TSceneGroupDef& def = sceneGroups(doc->item().kind)[size_t(place.group)];
            // Flagged rows of a scene are also kept in the group's file, so the value goes to both
            // documents; save writes them together.
            if (d->Flag != flag_None && doc->isScene()) {
                doc->setSceneItemAttribute(d->Name, value);
                effects->mirrored = true;
            }
            if (d->Flag == flag_Scene_Title) effects->titleChanged = true;
            doc->setGroupAttribute(def.element(), d->Name, value);
            return true;
        }
        case TSceneRowPlace::ElementRow: {
            const std::vector<pugi::xml_node>& list = doc->list(place.list);
            // Read before the write below, which may change the name itself. Renaming hotspot door
            // to gate gives the path hotspot[door].name with the value gate, so the path still
            // carries the old name.
            const QString name =
                size_t(place.index) < list.size() ? xmlAttr(list[size_t(place.index)], "name") : QString();
            if (!doc->setElementAttribute(place.list, place.index, d->Name, value)) {
                if (error) *error = QStringLiteral("The element of \"%1\" is no longer in scene.xml").arg(d->Caption);
                return false;
            }
            effects->previewValues.emplace_back(
                QStringLiteral("%1[%2].%3").arg(QLatin1String(bridgePrefix(place.list)), name, d->Name), value);
            return true;
        }
        // Group and element nodes land here as well as rows without a place, and d can be null
        // only in this branch.
        default:
            if (error) *error = QStringLiteral("\"%1\" cannot be written").arg(d ? d->Caption : QString());
            return false;
    }
}

bool finishSceneWrite(TSceneDocument* doc, const TSceneWriteEffects& effects, ScriptBridge* bridge, QString* error)
{
    // The preview is told only after the save succeeded, so it does not show a value that failed
    // to reach the files.
    if (!doc->save(error)) return false;
    if (bridge)
        for (const auto& [path, value] : effects.previewValues) bridge->JS_SetValue(Browser::SmallPreview, path, value);
    return true;
}

// Syncs before storing, because a reload replaces the lists that the row's index refers to. A
// store that fails is not followed by a save. A caller passing effects should pass a fresh object,
// since values already in it are pushed to the preview again.
bool writeSceneRow(TSceneDocument* doc, const TPropertyNode& row, const QString& value, ScriptBridge* bridge,
                   QString* error, TSceneWriteEffects* effects)
{
    TSceneWriteEffects own;
    TSceneWriteEffects* e = effects ? effects : &own;
    doc->syncWithDisk();
    return storeSceneRow(doc, row, value, e, error) && finishSceneWrite(doc, *e, bridge, error);
}

// Changes only the element node's Caption and Name in the tree, for use beside a write of the name
// row. The parent must be an element node: a row directly below a group is turned away first, as
// its parent's caption is the group's.
bool followElementRename(const TPropertyNode& row, const QString& value)
{
    const auto* d = row.as<TScenePropertyData>();
    if (!d || !row.parent() || row.parent()->isTopLevel()) return false;
    switch (d->Flag) {
        case flag_HotSpot_ImageUrl:
        case flag_HotSpot_VideoUrl:
        case flag_HotSpot_Property_Image:
        case flag_HotSpot_Property_Video:
        case flag_HotSpot_Property_Ploygonal:
        case flag_Plugin_Property:
        case flag_Lensflare_Property: break;
        default: return false;
    }
    if (d->Name.trimmed().toLower() != QLatin1String("name")) return false;
    TPropertyData& element = row.parent()->data();
    element.Caption = element.Name = value;
    return true;
}

// Shortens the text for display and leaves the row's Value alone. With flag_HotSpot_ImageUrl,
// "%FIRSTXML%/Files/HotSpot/arrow.png" shows as "arrow.png"; a value that does not start with
// exactly that prefix is returned whole.
QString sceneValueText(const TPropertyData& row)
{
    const auto* d = dynamic_cast<const TScenePropertyData*>(&row);
    const char* prefix = nullptr;
    if (d && d->Flag == flag_HotSpot_ImageUrl) prefix = "%FIRSTXML%/Files/HotSpot/";
    if (d && d->Flag == flag_Location_PicMapUrl) prefix = "%FIRSTXML%/Files/PicMap/";
    if (!prefix || !row.Value.startsWith(QLatin1String(prefix))) return row.Value;
    return row.Value.mid(int(qstrlen(prefix)));
}

TSceneMenu sceneMenuFor(const TSceneRowPlace& place, const TSceneDocument& doc)
{
    // Must come before the lookup below, since a default place names no group of its own.
    if (place.kind != TSceneRowPlace::Group && place.kind != TSceneRowPlace::Element) return TSceneMenu::None;
    const TSceneGroupKind kind = sceneGroups(doc.item().kind)[size_t(place.group)].Kind;
    const bool root = place.kind == TSceneRowPlace::Group;
    switch (kind) {
        case TSceneGroupKind::Hotspots: return root ? TSceneMenu::HotSpotRoot : TSceneMenu::HotSpotItem;
        case TSceneGroupKind::Plugins: return root ? TSceneMenu::PluginRoot : TSceneMenu::PluginItem;
        case TSceneGroupKind::Lensflares: return root ? TSceneMenu::LensflareRoot : TSceneMenu::LensflareItem;
        default: return TSceneMenu::None;
    }
}

// Leaves the tree as it is. After deleting index 1 of three elements the former index 2 becomes 1,
// so refill the group before using its rows again, which also brings its count to "-(2)".
bool deleteSceneElement(TSceneDocument* doc, const TSceneRowPlace& place, QString* error)
{
    if (place.kind != TSceneRowPlace::Element) {
        if (error) *error = QStringLiteral("Only a hotspot, plugin or lens flare can be deleted");
        return false;
    }
    return doc->deleteElement(place.list, place.index, error);
}
