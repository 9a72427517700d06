// The Qt model of a property tree: two columns, "属性" and "值", over the node records of
// TPropertyNodes. It only adapts the records (captions, values, bold changed rows, tooltips, which
// cells may be edited); building rows and committing values belong to the editors. UI thread only.
#pragma once

#include "orbisto/editors/framework/propertynodes.h"

#include <QAbstractItemModel>
#include <functional>
#include <memory>

class TPropertyTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TPropertyTreeModel(QObject* parent = nullptr);
    ~TPropertyTreeModel() override;

    // Replaces the whole tree with nodes (a rebuild: the Changed marks go with the old records).
    void reset(std::unique_ptr<TPropertyNodes> nodes);
    void clear();
    TPropertyNodes& nodes() { return *nodes_; }

    // The node of an index (either column); the root for an invalid index.
    TPropertyNode* node(const QModelIndex& index) const;
    // The record as the tree's record type; null for the root or a record of another type.
    template <class Record>
    Record* record(const QModelIndex& index) const
    {
        return index.isValid() ? node(index)->as<Record>() : nullptr;
    }
    QModelIndex indexOf(const TPropertyNode* node, int column = 0) const;

    // Removes the children of parent and lets build append new ones (a group rebuilt after an add
    // or a delete). The node itself stays, so do expansion and selection of its siblings.
    void rebuildChildren(const QModelIndex& parent, const std::function<void(TPropertyNode*)>& build);
    // Repaints a node after its record changed (value, mark, caption).
    void nodeChanged(const QModelIndex& index);

    // Column 0 shows Name instead of Caption (the "EngName" setting).
    void setEngName(bool on);
    bool engName() const { return engName_; }
    // Column 1's text of a node; by default its Value. A tree may shorten what it shows.
    void setValueText(std::function<QString(const TPropertyNode&)> text) { valueText_ = std::move(text); }
    // Whether a cell may be edited; by default column 1 of a row (not a top-level node) whose kind
    // is not vtNone. Trees that also rename attributes in column 0 widen it.
    void setEditable(std::function<bool(const TPropertyNode&, int column)> editable);
    static bool defaultEditable(const TPropertyNode& node, int column);
    // Rows that may be dragged onto other rows (not between them): canDrop tells which pairs,
    // drop carries out a drop of dragged onto target. Nothing is removed or inserted by the drag
    // itself. Without rules no row can be dragged.
    void setRowDrops(std::function<bool(const TPropertyNode& dragged, const TPropertyNode& target)> canDrop,
                     std::function<void(TPropertyNode* dragged, TPropertyNode* target)> drop);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }

private:
    void captionsChanged(const QModelIndex& parent);
    // The node a drag of this model carries; null for foreign data or a row that is gone.
    TPropertyNode* draggedNode(const QMimeData* data) const;

    std::unique_ptr<TPropertyNodes> nodes_;
    bool engName_ = false;
    std::function<QString(const TPropertyNode&)> valueText_;
    std::function<bool(const TPropertyNode&, int column)> editable_;
    std::function<bool(const TPropertyNode&, const TPropertyNode&)> canDrop_;
    std::function<void(TPropertyNode*, TPropertyNode*)> drop_;
};
