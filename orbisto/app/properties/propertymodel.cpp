/*
 * Maps Qt model indexes onto property records by storing the record's pointer in each index, with
 * the invalid index standing for the root; node() and indexOf() convert between the two. Rows
 * change through reset() and rebuildChildren(), which bracket the change with Qt's begin and end
 * signals so that views can drop or shift their indexes. A record edited in place stays unseen
 * until nodeChanged() is called. Row drags use canDrop_ as their switch: flags() offers the drag,
 * mimeData() packs the row's path, and the drop methods resolve that path again against the
 * current tree.
 */
#include "orbisto/app/properties/propertymodel.h"

#include <QDataStream>
#include <QFont>
#include <QIODevice>
#include <QMimeData>

namespace {

// A dragged row travels as the row numbers from the root down to it.
constexpr char kRowMime[] = "application/x-orbisto-property-row";

}  // namespace

TPropertyTreeModel::TPropertyTreeModel(QObject* parent)
    : QAbstractItemModel(parent), nodes_(std::make_unique<TPropertyNodes>()), editable_(&defaultEditable)
{
}

TPropertyTreeModel::~TPropertyTreeModel() = default;

void TPropertyTreeModel::reset(std::unique_ptr<TPropertyNodes> nodes)
{
    beginResetModel();
    // Null becomes an empty tree, so nodes_ is never null and node() can dereference it unchecked.
    // The old records die here, and with them every pointer held in an earlier index.
    nodes_ = nodes ? std::move(nodes) : std::make_unique<TPropertyNodes>();
    endResetModel();
}

void TPropertyTreeModel::clear()
{
    reset(nullptr);
}

TPropertyNode* TPropertyTreeModel::node(const QModelIndex& index) const
{
    if (!index.isValid()) return &nodes_->root();
    return static_cast<TPropertyNode*>(index.internalPointer());
}

QModelIndex TPropertyTreeModel::indexOf(const TPropertyNode* n, int column) const
{
    // The root has no index of its own: it maps to the invalid index, the inverse of node().
    if (!n || !n->parent()) return QModelIndex();
    return createIndex(n->row(), column, const_cast<TPropertyNode*>(n));
}

void TPropertyTreeModel::rebuildChildren(const QModelIndex& parent, const std::function<void(TPropertyNode*)>& build)
{
    // Children hang under column 0 only, so an index from the value column is moved there before
    // it is announced as a parent.
    const QModelIndex at = parent.siblingAtColumn(0);
    TPropertyNode* p = node(at);
    if (p->childCount() > 0) {
        // Qt's row ranges include both ends: three children are removed as 0 to 2.
        beginRemoveRows(at, 0, p->childCount() - 1);
        p->removeChildren(0, p->childCount());
        endRemoveRows();
    }
    // Built aside first, so that the view hears of all new rows at once.
    TPropertyNodes scratch;
    // build receives the scratch root, not the real parent, so it cannot reach the surrounding
    // tree by walking up from its argument.
    build(&scratch.root());
    const int count = scratch.root().childCount();
    // Without new rows the range would be 0 to -1, which beginInsertRows does not accept.
    if (count == 0) return;
    beginInsertRows(at, 0, count - 1);
    p->takeChildren(&scratch.root());
    endInsertRows();
}

void TPropertyTreeModel::nodeChanged(const QModelIndex& index)
{
    if (!index.isValid()) return;
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(1));
}

void TPropertyTreeModel::setEngName(bool on)
{
    if (engName_ == on) return;
    engName_ = on;
    captionsChanged(QModelIndex());
}

void TPropertyTreeModel::captionsChanged(const QModelIndex& parent)
{
    const int rows = rowCount(parent);
    if (rows == 0) return;
    emit dataChanged(index(0, 0, parent), index(rows - 1, 0, parent), {Qt::DisplayRole});
    // One dataChanged covers only siblings under a single parent, so each level with children
    // needs its own signal.
    for (int r = 0; r < rows; ++r) {
        const QModelIndex child = index(r, 0, parent);
        if (node(child)->childCount() > 0) captionsChanged(child);
    }
}

void TPropertyTreeModel::setEditable(std::function<bool(const TPropertyNode&, int column)> editable)
{
    // An empty function restores the default rule, because flags() calls editable_ without testing
    // it.
    editable_ = editable ? std::move(editable) : &defaultEditable;
}

bool TPropertyTreeModel::defaultEditable(const TPropertyNode& n, int column)
{
    return column == 1 && !n.isTopLevel() && n.data().ValueType != vtNone;
}

QModelIndex TPropertyTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column > 1 || row < 0) return QModelIndex();
    const TPropertyNode* p = node(parent.siblingAtColumn(0));
    if (parent.isValid() && parent.column() != 0) return QModelIndex();
    if (row >= p->childCount()) return QModelIndex();
    return createIndex(row, column, p->child(row));
}

QModelIndex TPropertyTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid()) return QModelIndex();
    return indexOf(node(child)->parent());
}

int TPropertyTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0) return 0;
    return node(parent)->childCount();
}

int TPropertyTreeModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant TPropertyTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return QVariant();
    const TPropertyNode& n = *node(index);
    const TPropertyData& d = n.data();
    switch (role) {
        case Qt::DisplayRole:
            // With EngName on, a record without a Name still shows its Caption rather than a blank
            // cell.
            if (index.column() == 0) return engName_ && !d.Name.isEmpty() ? d.Name : d.Caption;
            return valueText_ ? valueText_(n) : d.Value;
        // Editing gets the full Value even where valueText_ shortens the display.
        case Qt::EditRole: return index.column() == 0 ? d.Name : d.Value;
        case Qt::ToolTipRole: return d.Hint.isEmpty() ? QVariant() : QVariant(d.Hint);
        case Qt::FontRole:
            if (d.Changed) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return QVariant();
        default: return QVariant();
    }
}

QVariant TPropertyTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    return section == 0 ? QStringLiteral("属性") : QStringLiteral("值");
}

Qt::ItemFlags TPropertyTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable_(*node(index), index.column())) f |= Qt::ItemIsEditable;
    if (canDrop_ && !node(index)->isTopLevel()) f |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return f;
}

void TPropertyTreeModel::setRowDrops(std::function<bool(const TPropertyNode&, const TPropertyNode&)> canDrop,
                                     std::function<void(TPropertyNode*, TPropertyNode*)> drop)
{
    canDrop_ = std::move(canDrop);
    drop_ = std::move(drop);
}

QStringList TPropertyTreeModel::mimeTypes() const
{
    return {QString::fromLatin1(kRowMime)};
}

QMimeData* TPropertyTreeModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty() || !canDrop_) return nullptr;
    QList<int> path;
    // Walks up from the row and prepends, so the path reads from the top: the second child of the
    // first top-level node gives 0, 1.
    for (const TPropertyNode* n = node(indexes.first()); n && n->parent(); n = n->parent()) path.prepend(n->row());
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << path;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kRowMime), bytes);
    return data;
}

TPropertyNode* TPropertyTreeModel::draggedNode(const QMimeData* data) const
{
    if (!data || !data->hasFormat(QString::fromLatin1(kRowMime))) return nullptr;
    QList<int> path;
    QDataStream in(data->data(QString::fromLatin1(kRowMime)));
    in >> path;
    TPropertyNode* n = &nodes_->root();
    for (int row : path) {
        // The tree may have shrunk since the drag began, so each step is checked against the
        // current child count.
        if (row < 0 || row >= n->childCount()) return nullptr;
        n = n->child(row);
    }
    // An empty path would leave n at the root, which is not a draggable row.
    return path.isEmpty() ? nullptr : n;
}

bool TPropertyTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                         const QModelIndex& parent) const
{
    // Only onto a row: a drop between rows (row >= 0) would mean an insertion.
    if (!canDrop_ || row >= 0 || !parent.isValid()) return false;
    const TPropertyNode* dragged = draggedNode(data);
    const TPropertyNode* target = node(parent);
    return dragged && dragged != target && canDrop_(*dragged, *target);
}

bool TPropertyTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                      const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent)) return false;
    TPropertyNode* dragged = draggedNode(data);
    TPropertyNode* target = node(parent);
    // drop_ must leave both records alive, since both are repainted right after it. It is called
    // untested, so setRowDrops() needs it whenever canDrop is given.
    drop_(dragged, target);
    nodeChanged(indexOf(dragged));
    nodeChanged(indexOf(target));
    return true;
}
