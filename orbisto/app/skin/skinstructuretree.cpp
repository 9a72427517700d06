/*
 * Limits drag and drop to drags that start in this tree, and turns a drop into one queued
 * layerDropped without moving a row. Drag move and drop both go through ownDrop, which finds the
 * two items and asks the rule given to setDropRule; while no rule is set, it refuses every drop.
 */
#include "orbisto/app/skin/skinstructuretree.h"

#include <QDragMoveEvent>
#include <QDropEvent>

TSkinStructureTree::TSkinStructureTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("vst_SkinLayerViewer"));
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // A copy as far as the drag is concerned: the view must never remove the dragged row itself.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
}

// The edge zones are a quarter of the row's height, at least one pixel. For a row 20 high with top
// 100, bottom() is 119 and the quarter 5: y up to 104 is Above, 105 to 113 On, from 114 Below.
DropPosition TSkinStructureTree::dropPositionAt(QTreeWidgetItem* target, const QPoint& pos) const
{
    const QRect r = visualItemRect(target);
    const int quarter = std::max(1, r.height() / 4);
    if (pos.y() < r.top() + quarter) return DropPosition::Above;
    if (pos.y() >= r.bottom() - quarter) return DropPosition::Below;
    return DropPosition::On;
}

// The dragged row is taken to be the current item, as the tree selects one row at a time. On
// false, either pointer may be null.
bool TSkinStructureTree::ownDrop(QDropEvent* event, QTreeWidgetItem** source, QTreeWidgetItem** target) const
{
    if (event->source() != this) return false;
    *source = currentItem();
    *target = itemAt(event->position().toPoint());
    return *source && *target && canDrop_ && canDrop_(*source, *target);
}

void TSkinStructureTree::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();  // files: the window's
}

void TSkinStructureTree::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    QTreeWidget::dragMoveEvent(event);  // scrolling and the drop indicator
    QTreeWidgetItem *source = nullptr, *target = nullptr;
    // The base class has set its own verdict on the event by now, so this one must come after it.
    if (ownDrop(event, &source, &target)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TSkinStructureTree::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem *source = nullptr, *target = nullptr;
    if (!ownDrop(event, &source, &target)) {
        event->ignore();
        return;
    }
    // The base class is not called here: it would insert a copy of the row itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const DropPosition position = dropPositionAt(target, event->position().toPoint());
    const bool copy = event->modifiers().testFlag(Qt::ShiftModifier);
    // After the drag has ended: the editor rebuilds the tree, the dragged item included.
    const QString from = source->data(0, kNameRole).toString();
    const QString onto = target->data(0, kNameRole).toString();
    // Only names and plain values are captured, as the items may be gone when the call runs.
    QMetaObject::invokeMethod(
        this, [this, from, onto, position, copy] { emit layerDropped(from, onto, position, copy); },
        Qt::QueuedConnection);
}
