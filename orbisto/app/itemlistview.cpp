/*
 * Tells two kinds of drag apart in the enter, move and drop handlers: the view's own rows, if
 * takesOwnRows allows them, and local files that the optional check accepts. Neither changes the
 * model here; a drop ends in rowMoved or filesDropped, and the receiver does the work.
 * SceneListView adds row dragging and paints a hint picture while there are no rows.
 */
#include "orbisto/app/itemlistview.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

// Keeps the drag's order and skips URLs that are not local; null data or data without URLs gives
// an empty list.
QStringList droppedFiles(const QMimeData* mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) files.append(url.toLocalFile());
    return files;
}

ItemListView::ItemListView(QWidget* parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Rows may differ in height, so the view has to measure each one.
    setUniformRowHeights(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
}

// With no check set, files are always taken. The check is asked anew on each drag event, so its
// answer may change during a drag.
bool ItemListView::carriesFiles(const QMimeData* mime) const
{
    return !droppedFiles(mime).isEmpty() && (!acceptsFiles_ || acceptsFiles_());
}

void ItemListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this && takesOwnRows()) {
        QTreeView::dragEnterEvent(event);
    } else if (carriesFiles(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ItemListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() == this && takesOwnRows()) {
        // The base class does the scrolling and the drop indicator, but may also settle the action
        // and acceptance, so both are set after it.
        QTreeView::dragMoveEvent(event);
        event->setDropAction(Qt::CopyAction);  // the view must not remove the dragged row itself
        event->accept();
    } else if (carriesFiles(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// QTreeView's own handler is not called, as it would pass the data to the model; the clean-up it
// normally does is therefore repeated at the end.
void ItemListView::dropEvent(QDropEvent* event)
{
    if (event->source() == this && takesOwnRows()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        ownRowsDropped(event->position().toPoint());
    } else if (carriesFiles(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // Handled once the drag has ended, so that a long import does not hold the drag open.
        const QStringList files = droppedFiles(event->mimeData());
        // The list is captured by value because the mime data may be gone when the call runs; with
        // this as context, the call is dropped if the view is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, files] { emit filesDropped(files); }, Qt::QueuedConnection);
    } else {
        event->ignore();
    }
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

SceneListView::SceneListView(QWidget* parent) : ItemListView(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
}

void SceneListView::setHintPictures(const QPixmap& selectGroup, const QPixmap& dropPanoramas)
{
    selectGroup_ = selectGroup;
    dropPanoramas_ = dropPanoramas;
    viewport()->update();
}

void SceneListView::setGroupOpen(bool open)
{
    groupOpen_ = open;
    viewport()->update();
}

// The dragged row is the selected one, or else the current one; with neither, from is -1 and
// nothing is emitted. Of five rows, row 1 dropped on blank space gives (1, 5), and the last row
// gives (4, 5), so receivers must cope with a move that changes nothing.
void SceneListView::ownRowsDropped(const QPoint& pos)
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    const int from = selected.isEmpty() ? currentIndex().row() : selected.front().row();
    const QModelIndex at = indexAt(pos);
    const int to = at.isValid() ? at.row() : model()->rowCount();
    if (from >= 0 && to != from) emit rowMoved(from, to);
}

void SceneListView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (model() && model()->rowCount() > 0) return;
    // Centred in the list whatever its size: painted from the current viewport each time.
    const QPixmap& pm = groupOpen_ ? dropPanoramas_ : selectGroup_;
    if (pm.isNull()) return;
    QPainter p(viewport());
    // Size in logical pixels: a 400x200 pixmap with device pixel ratio 2 covers 200x100, so it is
    // centred correctly on scaled screens too.
    const QSize s = pm.deviceIndependentSize().toSize();
    p.drawPixmap(QRect(viewport()->rect().center() - QPoint(s.width() / 2, s.height() / 2), s), pm);
}
