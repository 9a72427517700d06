// The tour properties editor on the "常规" tab: the tree vstTourEditor over the open project's
// tour.xml, its commands "添加" and "删除" (PopupMenu_TourProperty), the exchange of custom
// context-menu items by dragging, a custom item's onclick on double-click and the cursor crops.
// Every change is saved at once. Owned by the tree it edits. UI thread only.
#pragma once

#include "orbisto/app/properties/entrypoints.h"
#include "orbisto/editors/tour/tourrows.h"

#include <QObject>
#include <QPersistentModelIndex>

class QAction;
class QMenu;
class TPropertyTree;

class TTourPropertyEditor : public QObject {
    Q_OBJECT
public:
    explicit TTourPropertyEditor(TPropertyTree* tree);

    // Loads the project's tour.xml and shows its fourteen groups, the first two expanded. False
    // with error when it cannot be read; the tree is then empty.
    bool open(const QString& projectDir, QString* error);
    void close();
    // Shows tour.xml again when another command changed it since (the start scene, for one).
    void refresh();

    TTourDocument& document() { return doc_; }
    TPropertyTree* tree() const { return tree_; }
    // The crop dialog of the cursor crop rows (the window's own unless a test answers instead).
    void setCropDialog(TCropDialogEntry entry) { cropDialog_ = std::move(entry); }

    // The popup menu for node, which becomes the focused node; false (and no menu) on nodes that
    // offer none. "添加" and "删除" are enabled as the node allows.
    bool preparePopup(const QModelIndex& node);
    QMenu* popupMenu() const { return menu_; }
    QAction* addCommand() const { return add_; }
    QAction* deleteCommand() const { return delete_; }
    // The commands on the focused node.
    void miAddClick();
    void miDeleteClick();

signals:
    // A mouse button was pressed on the tree (the window offers its tip then).
    void treeClicked();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    TTourRowPlace placeOf(const QModelIndex& index) const;
    void rebuildGroup(int group);
    void contextPopup(const QPoint& pos);
    void doubleClicked(const QModelIndex& index);
    void exchange(TPropertyNode* dragged, TPropertyNode* target);
    std::optional<QString> cropCursor(const TPickRequest& request);
    void showAddition(const TTourAddResult& result, int group);
    void reportLater(const QString& text);

    TPropertyTree* tree_;
    TTourDocument doc_;
    TCropDialogEntry cropDialog_;
    QMenu* menu_;
    QAction* add_;
    QAction* delete_;
};
