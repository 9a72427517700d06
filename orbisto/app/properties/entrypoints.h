// The entry points through which a property tree opens the dialogs of other editors: one per
// picker kind (placement page, crops, marker dialog, web map, scene selection) and the code
// editor (modal on a row's value, or non-modal on an action of the project). The editors that own those dialogs provide
// them; a tree without one leaves the button without effect and the row as it is. UI thread only.
#pragma once

#include "orbisto/editors/framework/editorchoice.h"
#include "orbisto/editors/resources/actioncode.h"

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

// Opens the crop dialog on picture (a full path) starting from crop ("x|y|w|h", empty for the whole
// picture); the new crop text when the user confirms.
using TCropDialogEntry =
    std::function<std::optional<QString>(QWidget* parent, const QString& picture, const QString& crop)>;

// Opens the code editor modally on code, titled title; the edited code when the user confirms.
using TCodeEditorEntry =
    std::function<std::optional<QString>(QWidget* parent, const QString& code, const QString& title)>;

// Opens the code editor non-modally on the code of the named action, titled with its name (shared
// actions in action mode); it reads and saves the code through store, which outlives the window.
using TActionEditorEntry =
    std::function<void(QWidget* parent, ActionOwner owner, const QString& name, TActionCodeStore* store)>;
