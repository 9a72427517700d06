/*
 * Holds the workspace tree as heap nodes and serves it to Qt views, reading folders and projects
 * when they are expanded. A QModelIndex carries a pointer to its Node, and nodeOf and indexOf
 * convert between the two, with the invisible root standing for the invalid index. The listed flag
 * drives lazy loading: canFetchMore offers a node that is not listed but claims children, and
 * fetchMore sets the flag and inserts what the disk listing returns. Changes to the tree's
 * structure run between Qt's begin and end calls, because attached views track rows through them.
 */
#include "orbisto/core/workspace/workspacemodel.h"

#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/workspace/workspaceops.h"

#include <QFileInfo>
#include <vector>

// Each node is allocated on its own, so its address survives when the children vector grows or a
// sibling is erased. The pointers kept in model indexes depend on that.
struct WorkspaceModel::Node {
    Tdirdata data;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    // While false, an empty children vector means "not read yet"; once true, the vector is the
    // full answer and data.HasChildren no longer counts.
    bool listed = false;

    // The row is searched for, not stored, so inserting or erasing siblings leaves nothing to
    // renumber. The cost grows with the number of siblings.
    int row() const
    {
        if (!parent) return 0;
        for (size_t i = 0; i < parent->children.size(); ++i)
            if (parent->children[i].get() == this) return int(i);
        return 0;
    }
    // Sends no signals; callers wrap it in beginInsertRows or a model reset.
    Node* add(const Tdirdata& d)
    {
        auto n = std::make_unique<Node>();
        n->data = d;
        n->parent = this;
        children.push_back(std::move(n));
        return children.back().get();
    }
};

WorkspaceModel::WorkspaceModel(QObject* parent) : QAbstractItemModel(parent), root_(std::make_unique<Node>())
{
    root_->listed = true;
}

// Defined here, where Node is complete, because destroying root_ needs its full type.
WorkspaceModel::~WorkspaceModel() = default;

void WorkspaceModel::InitVST(const QString& workspaceRoot, const QString& desktopFolder, const QStringList& drives)
{
    // The reset must begin before the old root is replaced, since that frees the nodes to which
    // existing indexes point.
    beginResetModel();
    root_ = std::make_unique<Node>();
    root_->listed = true;
    Node* top = root_->add(fixedNode(ntRoot, workspaceRoot));
    top->listed = true;
    Node* panoramas = top->add(fixedNode(ntMyPanoramas, workspaceRoot));
    panoramas->listed = true;
    for (const Tdirdata& d : listFolderNodes(workspaceRoot, false, sortOrder_)) panoramas->add(d);
    Node* computer = top->add(fixedNode(ntComputer, QString()));
    computer->listed = true;
    computer->add(fixedNode(ntDesktop, desktopFolder));
    for (const QString& drive : drives) {
        Tdirdata d;
        d.FullPath = drive;
        d.Display = drive;
        d.Attributes = shellAttributes(QFileInfo(drive));
        // Drives keep the default kind ntFile, so fetchMore lists them like folders. They claim
        // children without being read, which keeps building the tree from listing each drive.
        d.HasChildren = true;
        computer->add(d);
    }
    endResetModel();
}

WorkspaceModel::Node* WorkspaceModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

QModelIndex WorkspaceModel::indexOf(Node* n) const
{
    // The root maps to the invalid index, which is how Qt names the parent of top-level rows.
    if (!n || n == root_.get()) return {};
    return createIndex(n->row(), 0, n);
}

const Tdirdata* WorkspaceModel::node(const QModelIndex& index) const
{
    return index.isValid() ? &nodeOf(index)->data : nullptr;
}

QModelIndex WorkspaceModel::findNode(const std::function<bool(const Tdirdata&)>& match) const
{
    std::vector<Node*> stack{root_.get()};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (n != root_.get() && match(n->data)) return indexOf(n);
        // Children are pushed in reverse so that the first is popped first. With A holding a1,
        // followed by B, the visit order is A, a1, B.
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(it->get());
    }
    return {};
}

QModelIndex WorkspaceModel::myPanoramasIndex() const
{
    return findNode([](const Tdirdata& d) { return d.NodeType == ntMyPanoramas; });
}

bool WorkspaceModel::isListed(const QModelIndex& index) const
{
    return nodeOf(index)->listed;
}

QModelIndex WorkspaceModel::appendNode(const QModelIndex& parent, const Tdirdata& data)
{
    Node* p = nodeOf(parent);
    // A node known to be empty has nothing to list: the new child is all it holds.
    if (!p->listed && !p->data.HasChildren) p->listed = true;
    if (!p->listed) {
        p->data.HasChildren = true;
        emit dataChanged(parent, parent);
        return {};
    }
    const int row = int(p->children.size());
    // The range is inclusive, so one new row at the end has the same first and last number, taken
    // before the child is added.
    beginInsertRows(parent, row, row);
    Node* n = p->add(data);
    endInsertRows();
    return indexOf(n);
}

void WorkspaceModel::removeNode(const QModelIndex& index)
{
    if (!index.isValid()) return;
    Node* n = nodeOf(index);
    // A valid index does not refer to the root, so the parent is not null here. Erasing frees the
    // node with its whole subtree, and the row must be worked out before that.
    Node* p = n->parent;
    const int row = n->row();
    beginRemoveRows(index.parent(), row, row);
    p->children.erase(p->children.begin() + row);
    endRemoveRows();
}

void WorkspaceModel::setDisplay(const QModelIndex& index, const QString& display)
{
    if (!index.isValid()) return;
    nodeOf(index)->data.Display = display;
    emit dataChanged(index, index);
}

void WorkspaceModel::renameNode(const QModelIndex& index, const QString& newPath, const QString& newDisplay)
{
    if (!index.isValid()) return;
    Node* n = nodeOf(index);
    // The old path is copied before it is overwritten, because each descendant is matched against
    // it. Renaming "/w/a/" to "/w/b/" turns "/w/a/scene/G/" into "/w/b/scene/G/".
    const QString oldPath = n->data.FullPath;
    n->data.FullPath = newPath;
    n->data.Display = newDisplay;
    std::vector<Node*> stack;
    for (auto& c : n->children) stack.push_back(c.get());
    while (!stack.empty()) {
        Node* d = stack.back();
        stack.pop_back();
        d->data.FullPath = rewritePathPrefix(d->data.FullPath, oldPath, newPath);
        for (auto& c : d->children) stack.push_back(c.get());
    }
    emit dataChanged(index, index);
}

QModelIndex WorkspaceModel::index(int row, int column, const QModelIndex& parent) const
{
    Node* p = nodeOf(parent);
    if (column != 0 || row < 0 || row >= int(p->children.size())) return {};
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex WorkspaceModel::parent(const QModelIndex& child) const
{
    if (!child.isValid()) return {};
    return indexOf(nodeOf(child)->parent);
}

int WorkspaceModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention for trees, children hang from column 0.
    if (parent.column() > 0) return 0;
    return int(nodeOf(parent)->children.size());
}

int WorkspaceModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant WorkspaceModel::data(const QModelIndex& index, int role) const
{
    const Tdirdata* d = node(index);
    if (!d) return {};
    switch (role) {
        case Qt::DisplayRole: return d->Display;
        case NodeTypeRole: return d->NodeType;
        case FullPathRole: return d->FullPath;
        default: return {};
    }
}

bool WorkspaceModel::hasChildren(const QModelIndex& parent) const
{
    const Node* n = nodeOf(parent);
    // Before listing, the HasChildren estimate shows the expander; afterwards real children
    // decide, so a folder that listed nothing loses it.
    return !n->children.empty() || (!n->listed && n->data.HasChildren);
}

bool WorkspaceModel::canFetchMore(const QModelIndex& parent) const
{
    const Node* n = nodeOf(parent);
    return !n->listed && n->data.HasChildren;
}

void WorkspaceModel::fetchMore(const QModelIndex& parent)
{
    Node* n = nodeOf(parent);
    if (n->listed) return;
    // Set before rows are inserted, because views may query the model during the insertion
    // signals. It stays set when listing fails or finds nothing, so expanding again does not
    // retry.
    n->listed = true;
    emit listingStarted();
    const Tdirdata& d = n->data;
    if (d.NodeType == ntProject) {
        QList<Tdirdata> kinds, groups;
        QString error;
        // tour.xml may have gone since the node was made; the project then ends up without
        // children and without a failure signal.
        if (isProjectFolder(d.FullPath)) {
            if (listProjectNodes(d.FullPath, &kinds, &groups, &error)) {
                insertChildren(n, kinds);
                Node* scenes = n->children.empty() ? nullptr : n->children.front().get();
                if (scenes) {
                    scenes->listed = true;
                    insertChildren(scenes, groups);
                }
                // The kind nodes are complete now. Marking them listed also lets appendNode insert
                // a new child under them at once.
                for (auto& c : n->children) c->listed = true;
            } else {
                emit listingFailed(error);
            }
        }
    } else if (d.NodeType == ntFile || d.NodeType == ntDesktop) {
        insertChildren(n, listFolderNodes(d.FullPath, true, sortOrder_));
    }
    emit listingFinished();
}

void WorkspaceModel::insertChildren(Node* parent, const QList<Tdirdata>& children)
{
    // An empty list would give beginInsertRows a last row below the first. With 2 children present
    // and 3 new ones, the range is 2 to 4.
    if (children.isEmpty()) return;
    const int first = int(parent->children.size());
    beginInsertRows(indexOf(parent), first, first + int(children.size()) - 1);
    for (const Tdirdata& c : children) parent->add(c);
    endInsertRows();
}
