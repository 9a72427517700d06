// The entry points through which a property tree opens the dialogs of other editors: one per
// picker kind (placement page, crops, marker dialog, web map, scene selection) and the code
// editor. The editors that own those dialogs provide them; a tree without one leaves the button
// without effect and the row as it is. UI thread only.
#pragma once

#include "orbisto/editors/framework/editorchoice.h"

#include <QModelIndex>
#include <QString>
#include <functional>
#include <optional>

class QWidget;
class TPropertyNode;
class TPropertyTree;

// What a picker button asks for.
struct TPickRequest {
    Picker picker = Picker::None;
    TPropertyTree* tree = nullptr;
    QModelIndex index;              // the row (column 1)
    TPropertyNode* node = nullptr;  // its record: Value is the starting value
    QWidget* dialogParent = nullptr;
};

// Returns the value the row is to take (written at once, as a colour is), or nullopt when nothing
// is to be stored: the dialog was cancelled, or it wrote its rows itself (the placement page sets
// several rows through the tree's model and writer). The edit ends either way.
using TPickerEntry = std::function<std::optional<QString>(const TPickRequest& request)>;

// Opens the code editor modally on code, titled title; the edited code when the user confirms.
using TCodeEditorEntry =
    std::function<std::optional<QString>(QWidget* parent, const QString& code, const QString& title)>;
