// A property tree as records: an invisible root whose children are the top-level (group) nodes,
// each with its rows below. A node owns its record and its children; pointers to a node stay valid
// until it or an ancestor is removed. Built by the editors, shown by a Qt model. Not thread-safe.
#pragma once

#include "orbisto/editors/framework/noderecords.h"
#include "orbisto/editors/framework/propertydef.h"

#include <memory>
#include <pugixml.hpp>
#include <type_traits>
#include <vector>

class TPropertyNode {
public:
    explicit TPropertyNode(std::unique_ptr<TPropertyData> data, TPropertyNode* parent = nullptr);
    TPropertyNode(const TPropertyNode&) = delete;
    TPropertyNode& operator=(const TPropertyNode&) = delete;

    TPropertyData& data() { return *data_; }
    const TPropertyData& data() const { return *data_; }
    // The record as the tree's own record type; null when it is of another type.
    template <class Record>
    Record* as()
    {
        return dynamic_cast<Record*>(data_.get());
    }
    template <class Record>
    const Record* as() const
    {
        return dynamic_cast<const Record*>(data_.get());
    }

    TPropertyNode* parent() const { return parent_; }
    // Position among its siblings.
    int row() const { return row_; }
    // A top-level (group) node: a child of the root. Group nodes are never edited.
    bool isTopLevel() const { return parent_ && !parent_->parent_; }
    int childCount() const { return int(children_.size()); }
    TPropertyNode* child(int row) const { return children_[size_t(row)].get(); }

    // Appends a child with that record; returns it.
    TPropertyNode* append(std::unique_ptr<TPropertyData> data);
    template <class Record>
    requires std::is_base_of_v<TPropertyData, Record> TPropertyNode* append(Record record)
    {
        return append(std::unique_ptr<TPropertyData>(std::make_unique<Record>(std::move(record))));
    }
    // Removes count children from first on.
    void removeChildren(int first, int count);
    // Moves every child of from (with its subtree) to the end of this node's children.
    void takeChildren(TPropertyNode* from);

private:
    std::unique_ptr<TPropertyData> data_;
    TPropertyNode* parent_;
    int row_ = 0;
    std::vector<std::unique_ptr<TPropertyNode>> children_;
};

// The tree: an empty record at the root.
class TPropertyNodes {
public:
    TPropertyNodes() : root_(std::make_unique<TPropertyData>()) {}
    TPropertyNode& root() { return root_; }
    const TPropertyNode& root() const { return root_; }

private:
    TPropertyNode root_;
};

// A row made from a table row and the element it edits: Caption, Hint, Name = the attribute, the
// kind, and Value = the current value (rowCurrentValue). element may be null: the default shows.
template <class Record = TPropertyData>
Record tableRow(const TPropertyDef& def, pugi::xml_node element);
void fillTableRow(TPropertyData* record, const TPropertyDef& def, pugi::xml_node element);

// One row per table row below parent, in table order; returns the first one made (null for an
// empty table).
template <class Record = TPropertyData>
TPropertyNode* appendTableRows(TPropertyNode* parent, TPropertyTable table, pugi::xml_node element)
{
    TPropertyNode* first = nullptr;
    for (const TPropertyDef& def : table) {
        TPropertyNode* n = parent->append(tableRow<Record>(def, element));
        if (!first) first = n;
    }
    return first;
}

template <class Record>
Record tableRow(const TPropertyDef& def, pugi::xml_node element)
{
    static_assert(std::is_base_of_v<TPropertyData, Record>);
    Record r;
    fillTableRow(&r, def, element);
    return r;
}
