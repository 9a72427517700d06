// The code editor window of the main window: made hidden at start, opened by the tool bar, by the
// property trees' action lists and by the editors that edit action code.
#include "orbisto/app/codeeditor/codeeditorwindow.h"
#include "orbisto/app/dialogs/sceneselectdialog.h"
#include "orbisto/app/mainwindow.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/skin/skineditor.h"
#include "orbisto/editors/resources/actioncode.h"
#include "orbisto/editors/resources/publicresources.h"

#include <QAction>

void TFormMain::createCodeEditor()
{
    TCodeEditorHooks hooks;
    hooks.projectDir = [this] { return state_.projectOpen() ? state_.openProject : QString(); };
    // Scene parameters offer the scenes, 3D objects and giga images of the project.
    hooks.selectScene = [this](QWidget* parent) -> std::optional<QString> {
        if (!state_.projectOpen()) return std::nullopt;
        QString group, item;
        if (!TfrmSceneSelect::Execute(parent, state_.openProject, false, prompts_, &group, &item)) return std::nullopt;
        return item;
    };
    // Shared actions through the resources editor and skin actions through the skin editor, which
    // hold their documents (a save behind an editor's back would be undone by its next save); the
    // skin's file when the skin editor could not read it.
    hooks.actionNames = [this]() -> const TPickListSource* { return &resources(); };
    hooks.actionCode = [this](TActionType list, const QString& name) -> std::optional<QString> {
        if (!state_.projectOpen()) return std::nullopt;
        if (list == atSkin) {
            if (skinEditor()->document().isOpen()) return skinEditor()->document().actionCode(ActionOwner::Skin, name);
            return SkinActionFile(state_.openProject).actionCode(ActionOwner::Skin, name);
        }
        return resources().actionCode(ActionOwner::Shared, name);
    };
    hooks.setActionCode = [this](TActionType list, const QString& name, const QString& code, QString* error) {
        if (!state_.projectOpen()) return false;
        if (list == atSkin) {
            TSkinDocument& skin = skinEditor()->document();
            if (skin.isOpen()) return skin.setActionCode(ActionOwner::Skin, name, code, error);
            return SkinActionFile(state_.openProject).setActionCode(ActionOwner::Skin, name, code, error);
        }
        return resources().setActionCode(ActionOwner::Shared, name, code, error);
    };
    hooks.offerTip = [this](int kind, const QPoint& at) { offerTip(kind, at); };
    codeEditor_ = new TFormSynEdit(state_.appDir, prompts_, std::move(hooks), this);
    QAction* command = commands_.value(QStringLiteral("ac_OpenSyneditForm"));
    command->setEnabled(true);
    connect(command, &QAction::triggered, codeEditor_, &TFormSynEdit::toolBarCommand);
    // A double-click on an action in the resources editor edits it in the window, which saves it.
    setActionEditor([this](QWidget*, ActionOwner owner, const QString& name, TActionCodeStore* store) {
        const QString code = store->actionCode(owner, name).value_or(QString());
        codeEditor_->OpenCodeEditor(name, seAction, owner == ActionOwner::Skin ? atSkin : atResource, code, false);
    });
}

std::optional<QString> TFormMain::editCode(const QString& code, const QString& title, TSynEditType look)
{
    QString result;
    if (!codeEditor_->OpenCodeEditor(title, look, atNone, code, true, &result)) return std::nullopt;
    return result;
}
