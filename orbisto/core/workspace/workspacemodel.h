// The workspace tree as an item model over Tdirdata records: InitVST, lazy listing of folders and
// projects when a node is expanded, and the node edits of the folder commands. Owns its nodes;
// indexes stay valid until their node is removed or InitVST runs. UI thread only.
#pragma once

#include "orbisto/core/workspace/dirdata.h"

#include <QAbstractItemModel>
#include <functional>
#include <memory>

class WorkspaceModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Roles { NodeTypeRole = Qt::UserRole + 1, FullPathRole };

    explicit WorkspaceModel(QObject* parent = nullptr);
    ~WorkspaceModel() override;

    // Rebuilds the tree: "项目管理" > "我的全景" (the workspace root's folders and media files) and
    // "我的电脑" > "桌面" and one node per drive root.
    void InitVST(const QString& workspaceRoot, const QString& desktopFolder, const QStringList& drives);

    // The record of index; null for an invalid index.
    const Tdirdata* node(const QModelIndex& index) const;
    // The first node (depth first, listed nodes only) for which match is true.
    QModelIndex findNode(const std::function<bool(const Tdirdata&)>& match) const;
    QModelIndex myPanoramasIndex() const;
    // Whether the node's children have been listed (expanded once).
    bool isListed(const QModelIndex& index) const;

    // Adds a child at the end. When parent has children not listed yet only its HasChildren is set
    // (the new entry appears when it is listed) and the result is invalid.
    QModelIndex appendNode(const QModelIndex& parent, const Tdirdata& data);
    void removeNode(const QModelIndex& index);
    void setDisplay(const QModelIndex& index, const QString& display);
    // New FullPath and Display of a renamed folder; every descendant's FullPath is rewritten.
    void renameNode(const QModelIndex& index, const QString& newPath, const QString& newDisplay);

    // The order folder children are listed in.
    void setSortOrder(Qt::SortOrder order) { sortOrder_ = order; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // Around listing a folder or project (the window shows the busy cursor).
    void listingStarted();
    void listingFinished();
    // A project's TourGroups.xml could not be read or saved.
    void listingFailed(const QString& message);

private:
    struct Node;
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(Node* n) const;
    void insertChildren(Node* parent, const QList<Tdirdata>& children);

    std::unique_ptr<Node> root_;  // invisible; its one child is "项目管理"
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};
