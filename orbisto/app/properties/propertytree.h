// The property tree every editor shows: a QTreeView over TPropertyTreeModel with columns "属性"
// and "值", changed rows in bold, and editing column 1 of a row as soon as it is selected (a
// deferred start, as the main window's editor start messages do). The tree is also where an editor
// plugs in its parts: the edit link (which editors rows get), the writer of committed values, the
// pick lists, the dialogs of picker buttons and the code editor, and the message boxes.
//
// Building a tree: make the nodes (TPropertyNodes, appendTableRows) and hand them to
// propertyModel()->reset(); set a writer that writes a row's value into its document and saves.
// UI thread only.
#pragma once

#include "orbisto/app/prompts.h"
#include "orbisto/app/properties/entrypoints.h"
#include "orbisto/app/properties/propertymodel.h"
#include "orbisto/editors/framework/commit.h"
#include "orbisto/editors/framework/picklists.h"

#include <QHash>
#include <QTreeView>
#include <functional>

class TTourPropertyEditLink;

class TPropertyTree : public QTreeView {
    Q_OBJECT
public:
    explicit TPropertyTree(QWidget* parent = nullptr);
    ~TPropertyTree() override;

    TPropertyTreeModel* propertyModel() const { return model_; }

    // The edit link class of the tree; the tree owns it. A tour link until set.
    void setEditLink(TTourPropertyEditLink* link);
    TTourPropertyEditLink* editLink() const { return link_; }

    // Writes a committed value into the row's document and saves it; empty: rows alone change.
    void setWriter(RowWriter writer) { writer_ = std::move(writer); }
    const RowWriter& writer() const { return writer_; }
    // Checks a value before the writer gets it; a refusal is shown to the user and writes nothing.
    void setValidator(RowValidator validator) { validator_ = std::move(validator); }
    const RowValidator& validator() const { return validator_; }
    // Renames a row's attribute from column 0 (where the model lets column 0 be edited).
    void setRenamer(RowRenamer renamer) { renamer_ = std::move(renamer); }
    const RowRenamer& renamer() const { return renamer_; }
    // The items of project lists (not owned; must outlive the tree or be reset). Null: lists hold
    // only the rows' own option lists.
    void setPickLists(const TPickListSource* source) { pickLists_ = source; }
    const TPickListSource* pickLists() const { return pickLists_; }
    void setPicker(Picker picker, TPickerEntry entry);
    TPickerEntry picker(Picker picker) const { return pickers_.value(int(picker)); }
    void setCodeEditor(TCodeEditorEntry entry) { codeEditor_ = std::move(entry); }
    const TCodeEditorEntry& codeEditor() const { return codeEditor_; }
    // inform shows the input rules' messages; errorReport the values that could not be written.
    void setPrompts(Prompts prompts) { prompts_ = std::move(prompts); }
    const Prompts& prompts() const { return prompts_; }

    // How a selection change asks for the deferred start of editing; by default the tree queues
    // startEdit itself. The main window routes it through its editor start messages.
    void setStartPoster(std::function<void(const QModelIndex& node)> post) { post_ = std::move(post); }
    // Makes node current and starts editing its column 1; false when the row has no editor.
    bool startEdit(const QModelIndex& node);
    // Commits a running edit and closes its editor (before a command acts on the tree's rows).
    void endEdit();
    // The editor widget of the running edit; null when none runs.
    QWidget* activeEditor() const;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // In a narrow pane the name column gives up to half the width, so values stay readable.
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitNameColumn();

    TPropertyTreeModel* model_;
    TTourPropertyEditLink* link_ = nullptr;
    RowWriter writer_;
    RowValidator validator_;
    RowRenamer renamer_;
    const TPickListSource* pickLists_ = nullptr;
    QHash<int, TPickerEntry> pickers_;
    TCodeEditorEntry codeEditor_;
    Prompts prompts_;
    std::function<void(const QModelIndex&)> post_;
    bool updating_ = false;
    bool starting_ = false;  // startEdit moves the current row itself
    bool nameColumnDragged_ = false;  // the user set the width: it is kept
    bool fittingNameColumn_ = false;
};
