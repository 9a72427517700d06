// The chip side of the window: project data, choosing a chip, its parameters, inserting it, and
// the snippet collection.
#include "orbisto/app/codeeditor/chiptreemodel.h"
#include "orbisto/app/codeeditor/codeeditorwindow.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/editors/codechip/snippets.h"
#include "orbisto/editors/framework/commit.h"
#include "orbisto/editors/framework/picklists.h"

#include <Qsci/qsciscintilla.h>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeView>

using namespace codechip;

namespace {

// Walks every level, also below nodes that stay closed, so a marked node deeper down is already
// expanded when the user opens its parent.
void expandMarked(QTreeView* tree, const TChipTreeModel* model, const QModelIndex& parent)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex child = model->index(row, 0, parent);
        if (model->startsExpanded(child)) tree->expand(child);
        expandMarked(tree, model, child);
    }
}

}  // namespace

// Rebuilds the project's part of the tree and the completion list together. Without an open
// project the data stays empty, and the nodes of an earlier project are replaced by what empty
// data gives.
void TFormSynEdit::LoadProjectData()
{
    TChipProjectData data;
    const QString dir = projectDir();
    if (!dir.isEmpty()) {
        // The hook's list of action names is preferred; without the hook, or when it returns null,
        // the lists come from the project directory.
        const TPickListSource* names = hooks_.actionNames ? hooks_.actionNames() : nullptr;
        const ProjectPickLists files(dir);
        data = readChipProjectData(dir, names ? *names : files);
    }
    // Both captions must exist at the top level, because replaceChildren takes an invalid index
    // for the root. Changing the rows below one of the nodes leaves the index of the other valid,
    // so both can be looked up first.
    const QModelIndex actions = chipModel_->topLevel(QString::fromUtf8(kChipActionsCaption));
    const QModelIndex elements = chipModel_->topLevel(QString::fromUtf8(kChipElementsCaption));
    chipModel_->replaceChildren(actions, projectActionNodes(data));
    chipModel_->replaceChildren(elements, elementNameNodes(data));
    vstCodeChipViewer_->expand(actions);
    expandMarked(vstCodeChipViewer_, chipModel_, actions);
    completionEntries_ = completionEntries(data);
}

// Reads the snippet file again and replaces the whole node, which ends the life of every record
// pointer and index below it.
void TFormSynEdit::rebuildCollection()
{
    const QModelIndex node = chipModel_->setCollection(collectionNode(collectPath()));
    if (node.isValid()) vstCodeChipViewer_->expand(node);
}

// Runs whenever the tree's current node changes. The previous chip is cleared first, so a node
// without parameters leaves nothing behind that insertFilledChip could insert.
void TFormSynEdit::chipSelected(const QModelIndex& node)
{
    vstCodeChipEditor_->propertyModel()->clear();
    chip_ = TChipSyntax();
    lblChip_->clear();
    const TCodeChipViewerData* r = chipModel_->record(node);
    if (!r) return;
    // The decision is made once, before anything changes, from the current mode, the node's type
    // and the text compared with strBackup_; the steps below only carry it out.
    const TChipClick click = chipClick(actionType_, r->NodeType, editorText(), strBackup_);
    if (click.showsSnippet) {
        pages_->setCurrentIndex(1);
        snippetViewer_->setText(snippetCode(collectPath(), r->Caption).value_or(QString()));
        return;
    }
    if (!click.showsParameters) return;
    const TCodeChipViewerData record = *r;  // the tree may be rebuilt by what follows
    pages_->setCurrentIndex(0);
    showParameters(record.Syntax);
    // Saving has to come before the switch: saveAction writes to the action named by actionType_
    // and actionName_, which still belong to the text in the editor.
    if (click.asksToSave && prompts_.confirm(this, QStringLiteral("提示"), QStringLiteral("内容已改变，是否保存？")))
        saveAction();
    if (click.loadsAction) {
        actionType_ = click.switchTo;
        actionName_ = record.Caption;
        // currentActionCode now reads the newly chosen action; one without code gives an empty
        // text. SetSynEditText also makes the loaded text the new baseline.
        SetSynEditText(currentActionCode().value_or(QString()));
    }
    if (click.setsCaption) setWindowTitle(codeEditorCaption(actionName_));
}

void TFormSynEdit::showParameters(const QString& syntax)
{
    chip_ = parseChipSyntax(syntax);
    lblChip_->setText(::chipLabel(chip_));
    // The rows sit below one hidden node: only rows below a group are edited by the tree.
    auto nodes = std::make_unique<TPropertyNodes>();
    TCodeChipEditorData group;
    group.Caption = group.Name = lblChip_->text();
    TPropertyNode* holder = nodes->root().append(group);
    for (const TChipPlaceholder& p : chip_.placeholders) {
        TCodeChipEditorData row;
        row.Caption = row.Name = p.name;
        row.ValueType = p.kind;
        // Each row starts with the placeholder's default, so a chip inserted without any editing
        // is filled with the defaults.
        row.Value = row.Hint = p.defaultValue;
        holder->append(row);
    }
    TPropertyTreeModel* model = vstCodeChipEditor_->propertyModel();
    model->reset(std::move(nodes));
    // Must follow reset(), which replaces the rows. With the group as the view's root, only the
    // parameter rows show.
    vstCodeChipEditor_->setRootIndex(model->index(0, 0));
}

void TFormSynEdit::insertFilledChip()
{
    // Ends an edit still in progress before the rows are read, so that its value can reach them.
    vstCodeChipEditor_->endEdit();
    if (chip_.syntax.isEmpty()) return;
    QStringList values;
    TPropertyTreeModel* model = vstCodeChipEditor_->propertyModel();
    const QModelIndex holder = model->index(0, 0);
    // Rows were appended in the order of chip_.placeholders, so the value at position n belongs to
    // placeholder n.
    for (int row = 0; row < model->rowCount(holder); ++row)
        values << model->node(model->index(row, 0, holder))->data().Value;
    SynEdit_->replaceSelectedText(fillChip(chip_, values));
    SynEdit_->setFocus();
}

void TFormSynEdit::insertBareChip(const QModelIndex& node)
{
    const TCodeChipViewerData* r = chipModel_->record(node);
    if (!r || !insertsBare(actionType_, r->NodeType)) return;
    // Replaces the selection; with nothing selected the text goes in at the cursor.
    SynEdit_->replaceSelectedText(bareChip(parseChipSyntax(r->Syntax)));
    SynEdit_->setFocus();
}

void TFormSynEdit::collectSelection()
{
    const QString code = trimControl(SynEdit_->selectedText());
    if (code.isEmpty()) return;
    QString name;
    if (!prompts_.inputText(this, QStringLiteral("请输入"), QStringLiteral("该段代码名称"), &name)) return;
    QString error;
    if (!collectSnippet(collectPath(), name, code, &error)) prompts_.errorReport(this, error);
    // Runs after a failure too, so the tree shows what the file really holds.
    rebuildCollection();
}

void TFormSynEdit::deleteSnippet(const QModelIndex& node)
{
    const TCodeChipViewerData* r = chipModel_->record(node);
    if (!r || r->NodeType != ntItemActionCollect) return;
    bool deleted = false;
    QString error;
    if (!::deleteSnippet(collectPath(), r->Caption, &deleted, &error)) prompts_.errorReport(this, error);
    // Frees the node that r points to, so r must not be used after this call.
    rebuildCollection();
}
