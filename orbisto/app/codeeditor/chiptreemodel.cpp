/*
 * Keeps a private copy of the chip records as a tree of nodes below a hidden root and serves it to
 * Qt views. An index carries the address of its node, and an invalid index stands for the root, so
 * the same code handles the top level and deeper levels. Changes go through setRoots,
 * replaceChildren and setCollection, which wrap each change in the matching begin and end calls so
 * that views and persistent indexes follow.
 */
#include "orbisto/app/codeeditor/chiptreemodel.h"

#include <QFont>

using namespace codechip;

// Children are owned through unique_ptr, so a node's address stays the same when its parent's
// vector grows; the pointers stored in model indexes and in parent depend on that.
struct TChipTreeModel::Node {
    TCodeChipViewerData data;
    bool expanded = false;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;

    // Found by searching the siblings, so the position stays right after a sibling is removed; the
    // cost grows with the number of siblings.
    int row() const
    {
        if (!parent) return 0;
        for (size_t i = 0; i < parent->children.size(); ++i)
            if (parent->children[i].get() == this) return int(i);
        return 0;
    }

    // Copies the record and its whole subtree. The new node is filled before it is moved into
    // children; the move transfers ownership only, so the parent pointers its children took stay
    // right.
    void append(const TChipNode& from)
    {
        auto n = std::make_unique<Node>();
        n->data = from.data;
        n->expanded = from.expanded;
        n->parent = this;
        for (const TChipNode& c : from.children) n->append(c);
        children.push_back(std::move(n));
    }
};

TChipTreeModel::TChipTreeModel(QObject* parent) : QAbstractItemModel(parent), root_(std::make_unique<Node>()) {}

TChipTreeModel::~TChipTreeModel() = default;

TChipTreeModel::Node* TChipTreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

void TChipTreeModel::setRoots(const QList<TChipNode>& roots)
{
    beginResetModel();
    root_->children.clear();
    for (const TChipNode& r : roots) root_->append(r);
    endResetModel();
}

// An invalid parent means the root, so it replaces the whole top level. Removal and insertion are
// announced separately, with inclusive row ranges: three children are rows 0 to 2. An empty range
// cannot be announced, hence the two checks for emptiness.
void TChipTreeModel::replaceChildren(const QModelIndex& parent, const QList<TChipNode>& children)
{
    Node* n = nodeOf(parent);
    if (!n->children.empty()) {
        beginRemoveRows(parent, 0, int(n->children.size()) - 1);
        n->children.clear();
        endRemoveRows();
    }
    if (children.isEmpty()) return;
    beginInsertRows(parent, 0, int(children.size()) - 1);
    for (const TChipNode& c : children) n->append(c);
    endInsertRows();
}

QModelIndex TChipTreeModel::setCollection(const std::optional<TChipNode>& node)
{
    const QString caption = QString::fromUtf8(kChipCollectionCaption);
    const QModelIndex old = topLevel(caption);
    if (old.isValid()) {
        beginRemoveRows(QModelIndex(), old.row(), old.row());
        root_->children.erase(root_->children.begin() + old.row());
        endRemoveRows();
    }
    if (!node) return {};
    // Counted after the old node is gone: with four top-level nodes and the collection at row 3,
    // the new one gets row 3 again.
    const int row = int(root_->children.size());
    beginInsertRows(QModelIndex(), row, row);
    root_->append(*node);
    endInsertRows();
    return index(row, 0);
}

const TCodeChipViewerData* TChipTreeModel::record(const QModelIndex& index) const
{
    return index.isValid() ? &nodeOf(index)->data : nullptr;
}

QModelIndex TChipTreeModel::topLevel(const QString& caption) const
{
    for (size_t i = 0; i < root_->children.size(); ++i) {
        const Node* n = root_->children[i].get();
        // The collection's caption alone is not enough: a top-level node with that caption but
        // another NodeType is passed over, so setCollection does not remove it.
        if (n->data.Caption == caption &&
            (caption != QString::fromUtf8(kChipCollectionCaption) || n->data.NodeType == ntType))
            return index(int(i), 0);
    }
    return {};
}

bool TChipTreeModel::startsExpanded(const QModelIndex& index) const
{
    return index.isValid() && nodeOf(index)->expanded;
}

QModelIndex TChipTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* p = nodeOf(parent);
    if (column != 0 || row < 0 || row >= int(p->children.size())) return {};
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex TChipTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid()) return {};
    const Node* p = nodeOf(child)->parent;
    // The root is never shown, so top-level nodes report an invalid parent.
    if (!p || p == root_.get()) return {};
    return createIndex(p->row(), 0, const_cast<Node*>(p));
}

int TChipTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0) return 0;
    return int(nodeOf(parent)->children.size());
}

int TChipTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TChipTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const Node* n = nodeOf(index);
    switch (role) {
        case Qt::DisplayRole: return n->data.Caption;
        case Qt::ToolTipRole: return n->data.Syntax.isEmpty() ? QVariant() : QVariant(n->data.Syntax);
        case Qt::FontRole:
            if (!index.parent().isValid()) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        default: return {};
    }
}
