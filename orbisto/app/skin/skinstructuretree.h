// The structure tree vst_SkinLayerViewer of the skin tab: the five top nodes with their layers,
// actions, styles, data and pictures, and the dragging of layers onto other layers. The tree only
// tells what was dropped where; the skin editor changes the skin and builds the tree again.
// Files dragged onto it go on to the window, which copies them into the skin folder. UI thread only.
#pragma once

#include "orbisto/editors/skin/skindocument.h"

#include <QTreeWidget>
#include <functional>

class TSkinStructureTree : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kTypeRole = Qt::UserRole;      // TSkinType
    static constexpr int kNameRole = Qt::UserRole + 1;  // element name or picture path; empty on top nodes

    explicit TSkinStructureTree(QWidget* parent = nullptr);

    // Whether the layer of source may be dropped onto target.
    void setDropRule(std::function<bool(QTreeWidgetItem* source, QTreeWidgetItem* target)> rule)
    {
        canDrop_ = std::move(rule);
    }
    // Where over target a drop at pos (viewport coordinates) goes: its upper quarter above it, its
    // lower quarter below it, on it otherwise.
    DropPosition dropPositionAt(QTreeWidgetItem* target, const QPoint& pos) const;

signals:
    // The layer source was dropped on the layer target (names); copy when Shift was held. Sent
    // once the drag has ended.
    void layerDropped(const QString& source, const QString& target, DropPosition position, bool copy);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The dragged layer and the target of an event of this tree's own drag; false otherwise.
    bool ownDrop(QDropEvent* event, QTreeWidgetItem** source, QTreeWidgetItem** target) const;

    std::function<bool(QTreeWidgetItem*, QTreeWidgetItem*)> canDrop_;
};
