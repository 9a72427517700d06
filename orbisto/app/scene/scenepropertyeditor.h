// The scene properties editor on the "场景" tab: the tree vstSceneEditor over the scene document
// of the item selected in the scene or content list, its context menus (PopupMenu_HotSpotRoot,
// ..._LensflareItem) with the add and delete commands, the writer that saves each change at once
// and shows element changes in the small preview, the crop and placement pickers, and which
// node the small preview is to show. Owned by the tree it edits. UI thread only.
#pragma once

#include "orbisto/app/properties/entrypoints.h"
#include "orbisto/editors/map/marker.h"
#include "orbisto/editors/map/webmap.h"
#include "orbisto/editors/scene/placement.h"
#include "orbisto/editors/scene/smallpreview.h"

#include <QObject>

class QMenu;
class ScriptBridge;
class TPropertyTree;

// Opens the placement page on the row's request: the page's answers through getValue, or nullopt
// when cancelled.
using TPlacementDialogEntry = std::function<std::optional<TPlacementResult>(QWidget* parent, const TSceneDocument& doc,
                                                                            const TPlacementRequest& request)>;
// Opens the web map at the scene's position: the picked longitude and latitude, or nullopt when
// cancelled.
using TWebMapDialogEntry = std::function<std::optional<std::pair<QString, QString>>(QWidget* parent,
                                                                                     const TWebMapRequest& request)>;

class TScenePropertyEditor : public QObject {
    Q_OBJECT
public:
    explicit TScenePropertyEditor(TPropertyTree* tree);

    // Loads the item's scene.xml and shows its groups. False with error when it cannot be read;
    // the tree is then empty.
    bool open(const QString& projectDir, const TSceneItemRef& item, QString* error);
    void close();
    const TSceneDocument& document() const { return doc_; }
    TPropertyTree* tree() const { return tree_; }
    // The small preview's bridge (element values are pushed into it); null: none.
    void setBridge(ScriptBridge* bridge) { bridge_ = bridge; }
    void setPlacementDialog(TPlacementDialogEntry entry) { placementDialog_ = std::move(entry); }
    void setWebMapDialog(TWebMapDialogEntry entry) { webMapDialog_ = std::move(entry); }

    // The commands. Hotspots: tag 1 image, 2 video, 3 polygonal; plugins: 1 image, 2 container.
    // Each asks for the name ("请输入名称"), refuses a taken one and shows the new element.
    void addHotspot(int tag);
    void addPlugin(int tag);
    void addLensflare();
    // Deletes the focused hotspot, plugin or lens flare, without asking.
    void deleteFocused();

    // The context menu for node, which becomes the focused node; null on nodes that offer none.
    QMenu* preparePopup(const QModelIndex& node);

signals:
    // The scene's title was written: the scene list shows it.
    void titleChanged(const QString& scene, const QString& title);
    // The focused node is an element the small preview shows (focus), or none (hide it).
    void previewElementFocused(const SceneNodeFocus& focus);
    void previewHidden();

private:
    void addElement(TSceneGroupKind kind, int tag);
    void rebuildGroup(int group);
    void contextPopup(const QPoint& pos);
    void focusChanged(const QModelIndex& current);
    bool writeRow(const TPropertyNode& row, const QString& value, QString* error);
    std::optional<QString> placeOnPage(const TPickRequest& request);
    std::optional<QString> cropElement(const TPickRequest& request, TSceneList list);
    // The marker dialog on the scene's plane-map picture; sets both position rows itself.
    std::optional<QString> markOnPlaneMap(const TPickRequest& request);
    // The web map at the scene's position; sets both GPS rows itself.
    std::optional<QString> pickOnWebMap(const TPickRequest& request);
    void reportLater(const QString& text);

    TPropertyTree* tree_;
    TSceneDocument doc_;
    ScriptBridge* bridge_ = nullptr;
    TPlacementDialogEntry placementDialog_;
    TWebMapDialogEntry webMapDialog_;
    QMenu* menus_[7] = {};  // by TSceneMenu
};
