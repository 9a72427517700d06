// The edit links: how a property tree edits a row in place. Each link class chooses the widget per
// value kind (chooseEditor of its TLinkClass), and carries out the protocol the tree drives:
//   PrepareEdit  createEditor: the widget for the row's kind with the current value, or none
//                (then the row is not edited);
//   SetBounds    updateEditorGeometry: the value cell, two pixels higher at the top;
//   BeginEdit    the view shows the widget and gives it the focus;
//   EndEdit      setModelData: the commit (trim, unchanged text writes nothing, file references in
//                URL form, the tree's writer, the row marked Changed; a failed write is reported
//                and leaves the row as it was); buttons commit nothing here, their clicks wrote;
//   CancelEdit   closeEditor without commit;
//   column 0     where the model lets it be edited and the tree has a renamer: a text box whose
//                commit renames the row's attribute;
//   ProcessMessage  eventFilter: Enter ends the edit, Escape cancels it (on release), Up and Down
//                move the tree's selection unless a list or calendar is dropped down.
// One editor exists at a time per tree; the view frees it when the edit ends. UI thread only.
#pragma once

#include "orbisto/editors/framework/editorchoice.h"

#include <QPointer>
#include <QStyledItemDelegate>

class TPropertyNode;
class TPropertyTree;

class TTourPropertyEditLink : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TTourPropertyEditLink(TPropertyTree* tree) : TTourPropertyEditLink(tree, lcTour) {}

    TLinkClass linkClass() const { return link_; }
    TPropertyTree* tree() const { return tree_; }
    // The widget of the running edit; null when none.
    QWidget* activeEditor() const { return editor_; }

    // The editor of a row; links of later trees may refine it (style rows, renamed attributes).
    virtual EditorChoice editorFor(const TPropertyNode& node) const;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    TTourPropertyEditLink(TPropertyTree* tree, TLinkClass link);
    bool eventFilter(QObject* object, QEvent* event) override;
    // Code confirmed in the code editor from an action list: the tour and scene links commit it at
    // once and end the edit; the others put it into the list for the normal commit.
    virtual bool actionCodeCommitsAtOnce() const { return true; }

private:
    class DialogScope;

    QWidget* makeList(QWidget* parent, const EditorChoice& choice, const TPropertyNode& node,
                      const QModelIndex& index) const;
    QWidget* makeTextBox(QWidget* parent, const EditorChoice& choice, const TPropertyNode& node) const;
    QWidget* makeButton(QWidget* parent, const EditorChoice& choice, const TPropertyNode& node,
                        const QModelIndex& index) const;
    QWidget* makeDate(QWidget* parent, const TPropertyNode& node) const;
    QWidget* makeNameBox(QWidget* parent, const QModelIndex& index) const;
    void renameRow(QWidget* editor, const QModelIndex& index) const;
    // Repaints a written row, reports a failed write, tells a refusal; true unless it failed.
    bool settle(CommitResult result, const QModelIndex& index, const QString& message) const;
    void buttonClicked(QWidget* button, const EditorChoice& choice, const QPersistentModelIndex& index);
    void editActionCode(QWidget* list, const QPersistentModelIndex& index);
    // Stores value in the row through the tree's writer at once; false (reported) when it failed.
    bool storeAtOnce(const QModelIndex& index, const QString& value) const;
    void report(const QString& reason) const;
    // Shows a refusal once the view has finished closing the editor.
    void tell(const QString& message) const;
    void inform(const QString& message);
    QWidget* editorOf(QObject* object) const;
    bool dropDownOpen(QWidget* editor) const;
    void forwardToTree(QKeyEvent* event, QWidget* editor);

    TPropertyTree* tree_;
    TLinkClass link_;
    mutable QPointer<QWidget> editor_;
    int dialogDepth_ = 0;  // a dialog of the edit is open: losing the focus to it ends nothing
};

class TScenePropertyEditLink : public TTourPropertyEditLink {
    Q_OBJECT
public:
    explicit TScenePropertyEditLink(TPropertyTree* tree) : TTourPropertyEditLink(tree, lcScene) {}
    // The current item's folder relative to the project ("scene/<G>/<S>").
    QString FSceneXmlPath;
};

class TSkinLayerEditLink : public TTourPropertyEditLink {
    Q_OBJECT
public:
    explicit TSkinLayerEditLink(TPropertyTree* tree) : TTourPropertyEditLink(tree, lcSkinLayer) {}

protected:
    bool actionCodeCommitsAtOnce() const override { return false; }
};

class TResourceEditLink : public TTourPropertyEditLink {
    Q_OBJECT
public:
    explicit TResourceEditLink(TPropertyTree* tree) : TTourPropertyEditLink(tree, lcResource) {}

protected:
    bool actionCodeCommitsAtOnce() const override { return false; }
};

// The code editor's chip parameters: its own editors, nothing written to a document.
class TCodeChipEditLink : public TTourPropertyEditLink {
    Q_OBJECT
public:
    explicit TCodeChipEditLink(TPropertyTree* tree) : TTourPropertyEditLink(tree, lcCodeChip) {}
};
