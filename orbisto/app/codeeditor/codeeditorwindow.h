// The code editor "Orbisto 代码编辑器" (TFormSynEdit): viewer script (or a style sheet) in an editor
// with highlighting and completion, beside the chip tree (chip library, the project's actions and
// element names, the snippet collection) and the parameter tree of the chosen chip. One instance
// lives for the whole run, hidden until opened: modally for a caller that takes the text back, or
// non-modally on a shared or skin action, which the window then saves itself. UI thread only.
#pragma once

#include "orbisto/app/prompts.h"
#include "orbisto/editors/codechip/completion.h"
#include "orbisto/editors/codechip/editorstate.h"
#include "orbisto/editors/codechip/placeholders.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTreeView;
class QsciScintilla;
class TChipTreeModel;
class TCompletionPopup;
class TPickListSource;
class TPropertyTree;

// What the window needs from the rest of the application. Every hook may be left empty.
struct TCodeEditorHooks {
    // The open project folder with "/"; empty while none is open.
    std::function<QString()> projectDir;
    // The project's action names as the resources editor holds them; null: read from the files.
    std::function<const TPickListSource*()> actionNames;
    // The code of the named action of the list (atResource: shared actions, atSkin: skin
    // actions); nullopt when the list has no such action.
    std::function<std::optional<QString>(TActionType list, const QString& name)> actionCode;
    // Replaces the action's code and saves its file; false with error when it was not written.
    std::function<bool(TActionType list, const QString& name, const QString& code, QString* error)> setActionCode;
    // The scene selection dialog with its three roots: the chosen item path ("Scene/<G>/<S>",
    // "Object/<S>", "GigaImage/<S>"), nullopt when cancelled.
    std::function<std::optional<QString>(QWidget* parent)> selectScene;
    // Offers the one-time tip kind at a screen position.
    std::function<void(int kind, const QPoint& at)> offerTip;
};

class TFormSynEdit : public QDialog {
    Q_OBJECT
public:
    // Reads <appDir>CodeChip.xml (once) and the collection <appDir>CodeCollect.xml.
    TFormSynEdit(const QString& appDir, Prompts prompts, TCodeEditorHooks hooks, QWidget* parent = nullptr);
    ~TFormSynEdit() override;

    // Opens the editor on text titled with name. Modal: waits; true with the edited text in
    // *result when the user confirmed. Non-modal: shows the window and returns false at once.
    // Another text in the window is replaced without a question.
    bool OpenCodeEditor(const QString& name, TSynEditType look, TActionType mode, const QString& text, bool modal,
                        QString* result = nullptr);
    // The tool bar's "代理编辑器": closes the window when it is visible; otherwise, while a project
    // is open, shows it in atActions mode without touching its text.
    void toolBarCommand();
    // A project was opened: the project data is reloaded when visible; the text is cleared.
    void projectOpened();
    // A skin was applied to the project: the project data is reloaded when visible.
    void skinApplied();

    void SetSynEditText(const QString& text);
    QString getSynEditText() const;
    // Rebuilds the project's actions and element names and the completion entries.
    void LoadProjectData();

    void setPrompts(Prompts prompts);
    void setHooks(TCodeEditorHooks hooks) { hooks_ = std::move(hooks); }

    TActionType actionType() const { return actionType_; }
    const QString& actionName() const { return actionName_; }
    TSynEditType sType() const { return sType_; }
    const QString& strBackup() const { return strBackup_; }

    // Parts for the tests and the screenshots.
    QsciScintilla* SynEdit() const { return SynEdit_; }
    QsciScintilla* snippetViewer() const { return snippetViewer_; }
    QTreeView* chipTree() const { return vstCodeChipViewer_; }
    TChipTreeModel* chipModel() const { return chipModel_; }
    TPropertyTree* parameterTree() const { return vstCodeChipEditor_; }
    QStackedWidget* pages() const { return pages_; }
    QLabel* chipLabel() const { return lblChip_; }
    QPushButton* insertButton() const { return btnInsert_; }
    QPushButton* confirmButton() const { return btnOK_; }
    QPushButton* exitButton() const { return btnCancel_; }
    QMenu* editorMenu() const { return editorMenu_; }
    TCompletionPopup* completion() const { return completion_; }

    // The commands, also reachable through the buttons and menus.
    void insertFilledChip();                       // "<<"
    void insertBareChip(const QModelIndex& node);  // double-click on a chip node
    void collectSelection();                       // "收藏"
    void deleteSnippet(const QModelIndex& node);   // "删除" on a collected snippet
    void saveAction();                             // "保存"
    void showCompletion();                         // Ctrl+J, or after "."

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void buildLayout();
    QWidget* buildChipPanel();
    void loadChipLibrary();
    void rebuildCollection();
    void chipSelected(const QModelIndex& node);
    void showParameters(const QString& syntax);
    void confirmClicked();
    void textChanged();
    void narrowCompletion();
    void completeWith(const QString& word);
    bool completionKey(QKeyEvent* key);
    QString editorText() const;
    // The code of actionName in the list of the mode.
    std::optional<QString> currentActionCode() const;
    QString projectDir() const;
    QString collectPath() const;

    QString appDir_;
    Prompts prompts_;
    TCodeEditorHooks hooks_;
    QList<TChipNode> library_;
    QList<TCompletionEntry> completionEntries_;

    QString actionName_;
    TActionType actionType_ = atNone;
    TSynEditType sType_ = seAction;
    TSynEditType shownLook_ = seNone;
    QString strBackup_;
    TChipSyntax chip_;
    bool loadingText_ = false;
    bool placed_ = false;  // centred on the main window at the first show

    QsciScintilla* SynEdit_ = nullptr;
    QsciScintilla* snippetViewer_ = nullptr;
    QTreeView* vstCodeChipViewer_ = nullptr;
    TChipTreeModel* chipModel_ = nullptr;
    TPropertyTree* vstCodeChipEditor_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* lblChip_ = nullptr;
    QPushButton* btnInsert_ = nullptr;
    QPushButton* btnRefresh_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QMenu* editorMenu_ = nullptr;
    QMenu* snippetMenu_ = nullptr;
    TCompletionPopup* completion_ = nullptr;
};
