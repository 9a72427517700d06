// The chip tree's Qt model over TChipNode records: the captions, top-level captions in bold,
// and the node records for the window. Subtrees are replaced whole (project data, the snippet
// collection); node pointers stay valid until their subtree is replaced. UI thread only.
#pragma once

#include "orbisto/editors/codechip/chiptree.h"

#include <QAbstractItemModel>
#include <memory>
#include <vector>

class TChipTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TChipTreeModel(QObject* parent = nullptr);
    ~TChipTreeModel() override;

    // The top-level nodes, replacing everything.
    void setRoots(const QList<TChipNode>& roots);
    // Replaces the children of the node at parent (top level when invalid).
    void replaceChildren(const QModelIndex& parent, const QList<TChipNode>& children);
    // Removes an earlier collection node and appends node (when given) as the last top-level node.
    // Returns its index (invalid without one).
    QModelIndex setCollection(const std::optional<TChipNode>& node);

    // The record of a node; null for an invalid index.
    const TCodeChipViewerData* record(const QModelIndex& index) const;
    // The top-level node with that caption; invalid when none.
    QModelIndex topLevel(const QString& caption) const;
    // Whether the record asked for the node to be shown expanded.
    bool startsExpanded(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Node;
    Node* nodeOf(const QModelIndex& index) const;
    std::unique_ptr<Node> root_;
};
