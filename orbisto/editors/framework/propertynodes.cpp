/*
 * Builds and rearranges the property tree and fills row records from table definitions. Each node
 * is held by a unique_ptr in its parent's vector, so moving it between vectors leaves its address
 * unchanged. Whatever changes a vector must also keep each child's row_ equal to its index and its
 * parent_ equal to the owner.
 */
#include "orbisto/editors/framework/propertynodes.h"

#include "orbisto/editors/framework/rowvalue.h"

TPropertyNode::TPropertyNode(std::unique_ptr<TPropertyData> data, TPropertyNode* parent)
    : data_(std::move(data)), parent_(parent)
{
}

TPropertyNode* TPropertyNode::append(std::unique_ptr<TPropertyData> data)
{
    auto node = std::make_unique<TPropertyNode>(std::move(data), this);
    // Read before push_back, when the count is still the index the new child will get.
    node->row_ = childCount();
    children_.push_back(std::move(node));
    return children_.back().get();
}

void TPropertyNode::removeChildren(int first, int count)
{
    if (first < 0 || count <= 0 || first >= childCount()) return;
    // A count past the end is cut off. With five children, first 1 and count 2, the old rows 3 and
    // 4 become rows 1 and 2 in the loop below.
    const int end = std::min(childCount(), first + count);
    children_.erase(children_.begin() + first, children_.begin() + end);
    for (int i = first; i < childCount(); ++i) children_[size_t(i)]->row_ = i;
}

// from must be another node, since the loop appends to this node's vector while walking that of
// from.
void TPropertyNode::takeChildren(TPropertyNode* from)
{
    for (auto& child : from->children_) {
        child->parent_ = this;
        child->row_ = childCount();
        children_.push_back(std::move(child));
    }
    // Only moved-from null pointers are left there; clearing them brings childCount back to 0.
    from->children_.clear();
}

void fillTableRow(TPropertyData* record, const TPropertyDef& def, pugi::xml_node element)
{
    record->Caption = def.caption();
    record->Hint = def.hint();
    record->Name = def.attribute();
    record->ValueType = def.kind();
    record->Options = def.options();
    // Needs record->Name, so it must follow the assignment above.
    record->Value = rowCurrentValue(element, record->Name, def.defaultValue());
}
