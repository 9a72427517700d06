#include "orbisto/app/scene/scenepropertyeditor.h"

#include "orbisto/app/dialogs/cropdialog.h"
#include "orbisto/app/planmap/markspotdialog.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/core/xml/xmlnodes.h"
#include "orbisto/editors/framework/commit.h"

#include <QMenu>

namespace {

// The nodes whose element the small preview shows.
bool previewShows(TVstNodeFlag flag)
{
    // Group nodes and all other rows fall to the default, which makes focusChanged() hide the
    // preview. A new element flag has to be listed here to be previewed.
    switch (flag) {
        case flag_Hotspot_Name_Image:
        case flag_Hotspot_Name_Ploygonal:
        case flag_HotSpot_ImageUrl:
        case flag_HotSpot_VideoUrl:
        case flag_HotSpot_Property_Image:
        case flag_HotSpot_Property_Video:
        case flag_HotSpot_Property_Ploygonal:
        case flag_Plugin_Name:
        case flag_Plugin_Name_Container:
        case flag_Plugin_Property:
        case flag_Lensflare_Name:
        case flag_Lensflare_Property: return true;
        default: return false;
    }
}

}  // namespace

TScenePropertyEditor::TScenePropertyEditor(TPropertyTree* tree) : QObject(tree), tree_(tree)
{
    auto menu = [this](TSceneMenu which, const char* name,
                       std::initializer_list<std::pair<const char*, std::function<void()>>> items) {
        auto* m = new QMenu(tree_);
        m->setObjectName(QLatin1String(name));
        for (const auto& [caption, run] : items) m->addAction(QString::fromUtf8(caption), this, run);
        menus_[int(which)] = m;
    };
    menu(TSceneMenu::HotSpotRoot, "PopupMenu_HotSpotRoot",
         {{"添加图像热点", [this] { addHotspot(1); }},
          {"添加视频热点", [this] { addHotspot(2); }},
          {"添加区域热点", [this] { addHotspot(3); }}});
    menu(TSceneMenu::HotSpotItem, "PopupMenu_HotSpotItem", {{"删除热点", [this] { deleteFocused(); }}});
    menu(TSceneMenu::PluginRoot, "PopupMenu_PluginRoot",
         {{"添加插件", [this] { addPlugin(1); }}, {"添加插件容器", [this] { addPlugin(2); }}});
    menu(TSceneMenu::PluginItem, "PopupMenu_PluginItem", {{"删除插件", [this] { deleteFocused(); }}});
    menu(TSceneMenu::LensflareRoot, "PopupMenu_LensflareRoot", {{"添加眩光", [this] { addLensflare(); }}});
    menu(TSceneMenu::LensflareItem, "PopupMenu_LensflareItem", {{"删除眩光", [this] { deleteFocused(); }}});

    tree_->setWriter(
        [this](const TPropertyNode& row, const QString& value, QString* error) { return writeRow(row, value, error); });
    tree_->propertyModel()->setValueText([](const TPropertyNode& node) { return sceneValueText(node.data()); });
    tree_->setPicker(Picker::PlacementPage, [this](const TPickRequest& r) { return placeOnPage(r); });
    tree_->setPicker(Picker::HotspotCrop,
                     [this](const TPickRequest& r) { return cropElement(r, TSceneList::Hotspots); });
    tree_->setPicker(Picker::PluginCrop, [this](const TPickRequest& r) { return cropElement(r, TSceneList::Plugins); });
    tree_->setPicker(Picker::MarkerDialog, [this](const TPickRequest& r) { return markOnPlaneMap(r); });
    tree_->setPicker(Picker::WebMap, [this](const TPickRequest& r) { return pickOnWebMap(r); });
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, &TScenePropertyEditor::contextPopup);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { focusChanged(current); });
}

bool TScenePropertyEditor::open(const QString& projectDir, const TSceneItemRef& item, QString* error)
{
    // Closing first ends an edit that belongs to the old document, and means the early return
    // below leaves none of its rows behind.
    close();
    if (!doc_.open(projectDir, item, error)) return false;
    TPropertyTreeModel* model = tree_->propertyModel();
    model->reset(buildSceneTree(doc_));
    const std::span<const TSceneGroupDef> groups = sceneGroups(item.kind);
    // Top-level row g stands for sceneGroups()[g]. rebuildGroup(), addElement() and
    // deleteFocused() use a group number as a row in the same way, so both orders must agree.
    for (size_t g = 0; g < groups.size(); ++g)
        if (groups[g].Expanded) tree_->expand(model->index(int(g), 0));
    tree_->setEnabled(true);
    return true;
}

void TScenePropertyEditor::close()
{
    // The edit has to end while the document and the row under the editor still exist; the calls
    // below remove both.
    tree_->endEdit();
    doc_.close();
    tree_->propertyModel()->clear();
    emit previewHidden();
}

bool TScenePropertyEditor::writeRow(const TPropertyNode& row, const QString& value, QString* error)
{
    TSceneWriteEffects effects;
    if (!writeSceneRow(&doc_, row, value, bridge_, error, &effects)) return false;
    // A row that renames its element also changes the node above it, so the parent is refreshed
    // too.
    if (followElementRename(row, value))
        tree_->propertyModel()->nodeChanged(tree_->propertyModel()->indexOf(row.parent()));
    // Sent only after the write succeeded, so a failed one never reaches the scene list.
    if (effects.titleChanged) emit titleChanged(doc_.item().name, value);
    return true;
}

void TScenePropertyEditor::rebuildGroup(int group)
{
    TPropertyTreeModel* model = tree_->propertyModel();
    const QModelIndex top = model->index(group, 0);
    // After close() the model has no rows, the index is invalid and nothing is rebuilt.
    if (!top.isValid()) return;
    model->rebuildChildren(top,
                           [this, group](TPropertyNode* parent) { appendSceneGroupChildren(parent, group, doc_); });
    // rebuildChildren() deals with the rows below the group only; the group node's own record is
    // renewed separately.
    setSceneGroupRecord(model->node(top), group, doc_);
    model->nodeChanged(top);
}

void TScenePropertyEditor::addHotspot(int tag)
{
    addElement(TSceneGroupKind::Hotspots, tag);
}

void TScenePropertyEditor::addPlugin(int tag)
{
    addElement(TSceneGroupKind::Plugins, tag);
}

void TScenePropertyEditor::addLensflare()
{
    // addElement() ignores the tag for lens flares; 1 only fills the parameter.
    addElement(TSceneGroupKind::Lensflares, 1);
}

void TScenePropertyEditor::addElement(TSceneGroupKind kind, int tag)
{
    // An open editor would otherwise sit on a row that rebuildGroup() is about to replace.
    tree_->endEdit();
    const int group = sceneGroupIndex(doc_.item().kind, kind);
    // A negative group means that items of this kind have no such group.
    if (!doc_.isOpen() || group < 0) return;
    const Prompts& prompts = tree_->prompts();
    QString name;
    // A missing prompt counts as a cancelled one: without a name nothing is added.
    if (!prompts.inputText ||
        !prompts.inputText(tree_->window(), QStringLiteral("请输入名称"), QStringLiteral("名称"), &name))
        return;
    TSceneAddResult result;
    switch (kind) {
        case TSceneGroupKind::Hotspots: result = doc_.addHotspot(tag, name); break;
        case TSceneGroupKind::Plugins: result = doc_.addPlugin(tag, name); break;
        default: result = doc_.addLensflare(name); break;
    }
    // Only Added touches the tree. Refused is told as information and Failed as an error, both
    // with the document's own message; Nothing ends silently.
    switch (result.kind) {
        case TSceneAddResult::Added: {
            rebuildGroup(group);
            TPropertyTreeModel* model = tree_->propertyModel();
            const QModelIndex top = model->index(group, 0);
            tree_->expand(top);
            // Relies on the new element being the group's last child: if the add makes three,
            // rowCount() is 3 and row 2 gets the focus. That in turn runs focusChanged().
            tree_->setCurrentIndex(model->index(model->rowCount(top) - 1, 0, top));
            break;
        }
        case TSceneAddResult::Refused: prompts.inform(tree_, result.message); break;
        case TSceneAddResult::Failed: prompts.errorReport(tree_, result.message); break;
        case TSceneAddResult::Nothing: break;
    }
}

void TScenePropertyEditor::deleteFocused()
{
    tree_->endEdit();
    const QModelIndex current = tree_->currentIndex();
    if (!current.isValid() || !doc_.isOpen()) return;
    const TSceneRowPlace place = sceneRowPlace(*tree_->propertyModel()->node(current), doc_);
    // Only an element's own node qualifies. With the focus on a property row inside the element
    // the place is an ElementRow, and nothing is deleted.
    if (place.kind != TSceneRowPlace::Element) return;
    QString error;
    if (!deleteSceneElement(&doc_, place, &error)) tree_->prompts().errorReport(tree_, error);
    // Done after a failure as well, so that the rows show what the document holds now. The old
    // index is not used again; place carries the group number by itself, and the focus goes to the
    // group node.
    rebuildGroup(place.group);
    tree_->setCurrentIndex(tree_->propertyModel()->index(place.group, 0));
}

QMenu* TScenePropertyEditor::preparePopup(const QModelIndex& node)
{
    if (!node.isValid() || !doc_.isOpen()) return nullptr;
    const TSceneMenu which = sceneMenuFor(sceneRowPlace(*tree_->propertyModel()->node(node), doc_), doc_);
    if (which == TSceneMenu::None) return nullptr;
    // The menu's commands act on the current index, so the clicked node must take the focus before
    // the menu is handed out. Column 0 is chosen whichever cell was hit.
    tree_->setCurrentIndex(node.siblingAtColumn(0));
    return menus_[int(which)];
}

void TScenePropertyEditor::contextPopup(const QPoint& pos)
{
    // popup() returns at once, and the chosen action runs later from the event loop. Both
    // indexAt() and the position count from the viewport, hence its mapToGlobal().
    if (QMenu* menu = preparePopup(tree_->indexAt(pos))) menu->popup(tree_->viewport()->mapToGlobal(pos));
}

void TScenePropertyEditor::focusChanged(const QModelIndex& current)
{
    const auto* record = tree_->propertyModel()->record<TScenePropertyData>(current);
    if (!record || !doc_.isOpen() || !previewShows(record->Flag)) {
        emit previewHidden();
        return;
    }
    const QModelIndex parent = current.parent();
    // What the two numbers mean depends on the depth of the node: element and group for an
    // element's node, row and element for a row inside it. The third row of a group's second
    // element gives 2 and 1. A top-level node sends 0 for its missing parent.
    emit previewElementFocused({record->Flag, current.row(), parent.isValid() ? parent.row() : 0});
}

std::optional<QString> TScenePropertyEditor::placeOnPage(const TPickRequest& request)
{
    if (!placementDialog_ || !doc_.isOpen()) return std::nullopt;
    const TPlacementRequest placement = placementRequest(doc_, *request.node);
    const std::optional<TPlacementResult> result = placementDialog_(request.dialogParent, doc_, placement);
    if (!result) return std::nullopt;
    bool ok = true;
    QString error;
    TPropertyTreeModel* model = tree_->propertyModel();
    // The rows handed back are refreshed even if ok turned false, so the tree keeps up with a
    // placement that was written only in part.
    for (TPropertyNode* row : applyPlacement(&doc_, request.node, *result, bridge_, &ok, &error))
        model->nodeChanged(model->indexOf(row, 1));
    if (!ok) reportLater(writeFailedMessage(error));
    return std::nullopt;  // the rows are written
}

std::optional<QString> TScenePropertyEditor::cropElement(const TPickRequest& request, TSceneList list)
{
    const TSceneRowPlace place = sceneRowPlace(*request.node, doc_);
    const std::vector<pugi::xml_node>& elements = doc_.list(list);
    // The element is found by its position in the list, so the index is checked first. A negative
    // one becomes a huge size_t and fails the same test.
    if (place.kind != TSceneRowPlace::ElementRow || size_t(place.index) >= elements.size()) return std::nullopt;
    const QString url = xmlAttr(elements[size_t(place.index)], "url");
    return cropElementPicture(request.dialogParent, doc_.projectDir(), url, request.node->data().Value,
                              tree_->prompts());
}

std::optional<QString> TScenePropertyEditor::markOnPlaneMap(const TPickRequest& request)
{
    if (!doc_.isOpen()) return std::nullopt;
    // Comes before markerRequest() so that the picture and the starting position are taken from
    // the synchronised document.
    doc_.syncWithDisk();
    const TMarkerRequest marker = markerRequest(doc_);
    if (marker.picture.isEmpty()) {
        tree_->prompts().errorReport(
            tree_, QStringLiteral("The scene has no plane-map picture to mark on: choose one in \"平面布局图\" first"));
        return std::nullopt;
    }
    const auto point = TFrmMarkSpot::Mark(request.dialogParent, marker.picture, marker.x, marker.y, tree_->prompts());
    if (!point) return std::nullopt;
    bool ok = true;
    QString error;
    TPropertyTreeModel* model = tree_->propertyModel();
    for (TPropertyNode* row : applyMarker(&doc_, request.node, point->first, point->second, &ok, &error))
        model->nodeChanged(model->indexOf(row, 1));
    if (!ok) reportLater(writeFailedMessage(error));
    return std::nullopt;  // the rows are written
}

std::optional<QString> TScenePropertyEditor::pickOnWebMap(const TPickRequest& request)
{
    if (!doc_.isOpen() || !webMapDialog_) return std::nullopt;
    doc_.syncWithDisk();
    const auto picked = webMapDialog_(request.dialogParent, webMapRequest(doc_));
    if (!picked) return std::nullopt;
    bool ok = true;
    QString error;
    TPropertyTreeModel* model = tree_->propertyModel();
    for (TPropertyNode* row : applyWebMap(&doc_, request.node, picked->first, picked->second, &ok, &error))
        model->nodeChanged(model->indexOf(row, 1));
    if (!ok) reportLater(writeFailedMessage(error));
    return std::nullopt;  // the rows are written
}

void TScenePropertyEditor::reportLater(const QString& text)
{
    // Not from inside the view's own event handling (a closing editor).
    TPropertyTree* tree = tree_;
    // The tree is the context object: if it is destroyed before the queued call runs, Qt drops the
    // call. The lambda holds its own copy of the text and does not need this editor.
    QMetaObject::invokeMethod(
        tree, [tree, text] { tree->prompts().errorReport(tree, text); }, Qt::QueuedConnection);
}
