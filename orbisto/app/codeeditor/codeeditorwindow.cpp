// The window: layout, opening, text in and out, showing, the confirm button and saving.
#include "orbisto/app/codeeditor/codeeditorwindow.h"

#include "orbisto/app/codeeditor/chiptreemodel.h"
#include "orbisto/app/codeeditor/completionpopup.h"
#include "orbisto/app/codeeditor/spheonlexer.h"
#include "orbisto/app/properties/editlinks.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/editors/codechip/snippets.h"
#include "orbisto/editors/framework/picklists.h"

#include <Qsci/qsciscintilla.h>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

using namespace codechip;

namespace {

// The panel's starting width; the splitter gives the editor the remaining 1024 - 209 = 815 pixels.
constexpr int kChipPanelWidth = 209;

// Settings shared by the editor and the read-only snippet view. UTF-8 has to stay on: the
// completion code decodes the document's bytes as UTF-8 and works out byte positions from it.
void setUpEditor(QsciScintilla* e)
{
    e->setUtf8(true);
    e->setEolMode(QsciScintilla::EolUnix);
    e->setWrapMode(QsciScintilla::WrapWord);
    e->setIndentationsUseTabs(true);
    e->setTabWidth(4);
    e->setFont(codeEditorFont());
    e->setBraceMatching(QsciScintilla::SloppyBraceMatch);
}

}  // namespace

TFormSynEdit::TFormSynEdit(const QString& appDir, Prompts prompts, TCodeEditorHooks hooks, QWidget* parent)
    : QDialog(parent), appDir_(appDir), prompts_(std::move(prompts)), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("FormSynEdit"));
    setWindowTitle(QString::fromUtf8(kCodeEditorTitle));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Creates the widgets and the chip model that every later step in this constructor uses, so it
    // has to come first.
    buildLayout();
    loadChipLibrary();
    // Only the fixed table for now; LoadProjectData replaces it with entries made from the
    // project's data on each showing.
    completionEntries_ = completionTable();
    resize(1024, 768);
    applyEditorLook(SynEdit_, seAction);
    // Remembers the look the editor has, so that showEvent applies another one only when it
    // differs. The snippet view gets its look here once and keeps it.
    shownLook_ = seAction;
    applyEditorLook(snippetViewer_, seAction);
}

TFormSynEdit::~TFormSynEdit() = default;

void TFormSynEdit::buildLayout()
{
    SynEdit_ = new QsciScintilla(this);
    SynEdit_->setObjectName(QStringLiteral("SynEdit"));
    setUpEditor(SynEdit_);
    // Makes the editor report the right click instead of showing QScintilla's own menu, so that
    // the menu built below appears.
    SynEdit_->setContextMenuPolicy(Qt::CustomContextMenu);
    SynEdit_->installEventFilter(this);
    connect(SynEdit_, &QsciScintilla::textChanged, this, &TFormSynEdit::textChanged);
    // A typed character narrows an open list (a "." opens it); moving the cursor or deleting does
    // too, once the editor has moved its cursor.
    connect(SynEdit_, &QsciScintilla::SCN_CHARADDED, this, [this](int ch) {
        if (ch == '.')
            showCompletion();
        else
            narrowCompletion();
    });
    connect(SynEdit_, &QsciScintilla::cursorPositionChanged, this, &TFormSynEdit::narrowCompletion);

    editorMenu_ = new QMenu(this);
    editorMenu_->setObjectName(QStringLiteral("PopupMenu_SynEdit"));
    connect(editorMenu_->addAction(QStringLiteral("复制")), &QAction::triggered, SynEdit_, &QsciScintilla::copy);
    connect(editorMenu_->addAction(QStringLiteral("剪切")), &QAction::triggered, SynEdit_, &QsciScintilla::cut);
    connect(editorMenu_->addAction(QStringLiteral("粘贴")), &QAction::triggered, SynEdit_, &QsciScintilla::paste);
    editorMenu_->addSeparator();
    connect(editorMenu_->addAction(QStringLiteral("收藏")), &QAction::triggered, this, &TFormSynEdit::collectSelection);
    connect(SynEdit_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { editorMenu_->popup(SynEdit_->mapToGlobal(pos)); });

    completion_ = new TCompletionPopup(this);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    split->setChildrenCollapsible(false);
    split->addWidget(SynEdit_);
    split->addWidget(buildChipPanel());
    // When the window grows, the extra width goes to the editor and the chip panel keeps its size.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({1024 - kChipPanelWidth, kChipPanelWidth});

    btnOK_ = new QPushButton(QStringLiteral("确定"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setEnabled(false);
    // Buttons in a QDialog are auto-default, so Enter could press one while the user works in
    // another field. It is switched off for every button of this window.
    btnOK_->setAutoDefault(false);
    connect(btnOK_, &QPushButton::clicked, this, &TFormSynEdit::confirmClicked);
    btnCancel_ = new QPushButton(QStringLiteral("退出"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setAutoDefault(false);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
}

// Builds the right side: the refresh button, the chip tree, and below it the two pages for the
// chosen node. Ownership goes to Qt parents, and the caller puts the returned panel into its
// splitter.
QWidget* TFormSynEdit::buildChipPanel()
{
    auto* panel = new QWidget(this);
    panel->setMinimumWidth(160);

    btnRefresh_ = new QPushButton(QStringLiteral("刷新"), panel);
    btnRefresh_->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh_->setToolTip(QStringLiteral("重新读取项目的动作和元素名称"));
    btnRefresh_->setAutoDefault(false);
    connect(btnRefresh_, &QPushButton::clicked, this, &TFormSynEdit::LoadProjectData);

    chipModel_ = new TChipTreeModel(this);
    vstCodeChipViewer_ = new QTreeView(panel);
    vstCodeChipViewer_->setObjectName(QStringLiteral("vstCodeChipViewer"));
    vstCodeChipViewer_->setModel(chipModel_);
    vstCodeChipViewer_->setHeaderHidden(true);
    vstCodeChipViewer_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstCodeChipViewer_->setExpandsOnDoubleClick(true);
    // The keyboard stays with the text editor while chips are picked.
    vstCodeChipViewer_->setFocusPolicy(Qt::NoFocus);
    vstCodeChipViewer_->setContextMenuPolicy(Qt::CustomContextMenu);
    vstCodeChipViewer_->installEventFilter(this);
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would stay on the old one.
    connect(vstCodeChipViewer_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { chipSelected(current); });
    connect(vstCodeChipViewer_, &QTreeView::doubleClicked, this, &TFormSynEdit::insertBareChip);
    snippetMenu_ = new QMenu(this);
    snippetMenu_->setObjectName(QStringLiteral("PopupMenu_CodeCollect"));
    QAction* del = snippetMenu_->addAction(QStringLiteral("删除"));
    connect(vstCodeChipViewer_, &QWidget::customContextMenuRequested, this, [this, del](const QPoint& pos) {
        const QModelIndex node = vstCodeChipViewer_->indexAt(pos);
        const TCodeChipViewerData* r = chipModel_->record(node);
        // The menu exists for collected snippets only; other nodes and empty space get none.
        if (!r || r->NodeType != ntItemActionCollect) return;
        // Changing the current node runs chipSelected, so the pages below follow the node the menu
        // is about.
        vstCodeChipViewer_->setCurrentIndex(node);
        // exec() waits for the choice and returns null when the menu is dismissed, which does not
        // equal del.
        if (snippetMenu_->exec(vstCodeChipViewer_->viewport()->mapToGlobal(pos)) == del) deleteSnippet(node);
    });

    // Page 0: the chip with its parameters; page 1: a collected snippet. No visible tabs.
    pages_ = new QStackedWidget(panel);
    pages_->setObjectName(QStringLiteral("pcCodeChip"));
    auto* page0 = new QWidget(pages_);
    btnInsert_ = new QPushButton(QStringLiteral("<<"), page0);
    btnInsert_->setObjectName(QStringLiteral("btnInsert"));
    btnInsert_->setToolTip(QStringLiteral("把填好参数的代码插入到光标处"));
    btnInsert_->setAutoDefault(false);
    btnInsert_->setFixedWidth(36);
    connect(btnInsert_, &QPushButton::clicked, this, &TFormSynEdit::insertFilledChip);
    lblChip_ = new QLabel(page0);
    lblChip_->setObjectName(QStringLiteral("lblChip"));
    lblChip_->setWordWrap(true);
    lblChip_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblChip_->setFont(codeEditorFont());
    vstCodeChipEditor_ = new TPropertyTree(page0);
    vstCodeChipEditor_->setObjectName(QStringLiteral("vstCodeChipEditor"));
    vstCodeChipEditor_->setEditLink(new TCodeChipEditLink(vstCodeChipEditor_));
    vstCodeChipEditor_->setPrompts(prompts_);
    vstCodeChipEditor_->installEventFilter(this);
    // Gives no value when there is no hook, the selection was cancelled or the chosen item is
    // empty. Otherwise the item is turned into parameter text with the help of the project
    // directory. The picker captures this, which holds because the tree is a child of the window.
    vstCodeChipEditor_->setPicker(Picker::SceneSelection, [this](const TPickRequest& r) -> std::optional<QString> {
        if (!hooks_.selectScene) return std::nullopt;
        const std::optional<QString> item = hooks_.selectScene(r.dialogParent ? r.dialogParent : this);
        if (!item || item->isEmpty()) return std::nullopt;
        return sceneParameterValue(projectDir(), *item);
    });
    // When a parameter's edit ends, typing goes on in the text editor.
    connect(vstCodeChipEditor_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        // An edit can also end because the window is closing; a hidden window must not ask for the
        // focus.
        if (isVisible()) SynEdit_->setFocus();
    });
    auto* chipLine = new QHBoxLayout;
    chipLine->setContentsMargins(0, 0, 0, 0);
    chipLine->addWidget(btnInsert_, 0, Qt::AlignTop);
    chipLine->addWidget(lblChip_, 1);
    auto* page0Layout = new QVBoxLayout(page0);
    page0Layout->setContentsMargins(0, 0, 0, 0);
    page0Layout->addLayout(chipLine);
    page0Layout->addWidget(vstCodeChipEditor_, 1);
    snippetViewer_ = new QsciScintilla(pages_);
    snippetViewer_->setObjectName(QStringLiteral("SynEditCollect"));
    setUpEditor(snippetViewer_);
    snippetViewer_->setReadOnly(true);
    snippetViewer_->installEventFilter(this);
    // The order fixes the page numbers: chipSelected and showEvent switch to 0 for the parameters
    // and to 1 for the snippet.
    pages_->addWidget(page0);
    pages_->addWidget(snippetViewer_);

    auto* split = new QSplitter(Qt::Vertical, panel);
    split->setObjectName(QStringLiteral("Splitter2"));
    split->setChildrenCollapsible(false);
    split->addWidget(vstCodeChipViewer_);
    split->addWidget(pages_);
    split->setSizes({430, 260});

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(btnRefresh_);
    layout->addWidget(split, 1);
    return panel;
}

// Fills the tree once at construction. If the library cannot be read, its partial content is
// dropped and the tree is built from an empty one, without a message. The project's nodes get
// their children later, when the window is shown.
void TFormSynEdit::loadChipLibrary()
{
    QString error;
    if (!::loadChipLibrary(appDir_ + QString::fromUtf8(kCodeChipFile), &library_, &error)) library_.clear();
    chipModel_->setRoots(chipTreeRoots(TChipProjectData(), library_));
    vstCodeChipViewer_->expand(chipModel_->topLevel(QString::fromUtf8(kChipActionsCaption)));
    // setRoots replaced the whole top level, so the collection node has to be added after it.
    rebuildCollection();
}

// Loads the text and shows the window for one action. A modal call returns true only when the user
// confirmed, and result is written in that case alone. A modeless call returns false at once,
// which means no text is handed back, not that opening failed.
bool TFormSynEdit::OpenCodeEditor(const QString& name, TSynEditType look, TActionType mode, const QString& text,
                                  bool modal, QString* result)
{
    // A window already visible would get no new showEvent, and that handler sets the button's
    // caption, the look and the project data. Hiding it first forces one.
    if (isVisible()) hide();
    SetSynEditText(text);
    // The look and the mode have to be set before show() or exec(), because showEvent reads both.
    sType_ = look;
    actionType_ = mode;
    actionName_ = name;
    setWindowTitle(codeEditorCaption(name));
    if (!modal) {
        show();
        raise();
        activateWindow();
        return false;
    }
    if (exec() != QDialog::Accepted) return false;
    if (result) *result = getSynEditText();
    return true;
}

// Works as a toggle: a visible window is closed, a hidden one opens in the general mode with
// whatever text it held. Without an open project it does not open.
void TFormSynEdit::toolBarCommand()
{
    if (isVisible()) {
        reject();
        return;
    }
    if (projectDir().isEmpty()) return;
    actionType_ = atActions;
    sType_ = seAction;
    show();  // reloads the project data
    raise();
    activateWindow();
}

void TFormSynEdit::projectOpened()
{
    // A hidden window can wait, since showEvent loads the data anyway.
    if (isVisible()) LoadProjectData();
    // An action of the project that was open must not be saved into the new one.
    if (actionType_ == atResource || actionType_ == atSkin) {
        actionType_ = atActions;
        actionName_.clear();
        setWindowTitle(QString::fromUtf8(kCodeEditorTitle));
    }
    // Clears the text and its baseline in every mode, so nothing of the former project counts as
    // an unsaved change.
    SetSynEditText(QString());
}

void TFormSynEdit::skinApplied()
{
    // The data read from the project may differ once a skin is applied; a hidden window picks that
    // up at its next showing.
    if (isVisible()) LoadProjectData();
}

// The one way to load a text that is to count as unchanged. setText emits textChanged, and
// loadingText_ keeps that handler from comparing the new text with the old baseline.
void TFormSynEdit::SetSynEditText(const QString& text)
{
    loadingText_ = true;
    SynEdit_->setText(textForEditor(text));
    loadingText_ = false;
    // Taken back from the editor rather than from the parameter, because textForEditor may have
    // changed the text; later comparisons are between two editor texts.
    strBackup_ = editorText();
    btnOK_->setEnabled(false);
}

// The text in the form callers and hooks get. Comparisons with strBackup_ use editorText()
// instead, so the two must not be mixed.
QString TFormSynEdit::getSynEditText() const
{
    return textFromEditor(editorText());
}

QString TFormSynEdit::editorText() const
{
    return SynEdit_->text();
}

// An empty result stands for no open project, also when the hook is not set.
QString TFormSynEdit::projectDir() const
{
    return hooks_.projectDir ? hooks_.projectDir() : QString();
}

QString TFormSynEdit::collectPath() const
{
    return appDir_ + QString::fromUtf8(kCodeCollectFile);
}

void TFormSynEdit::setPrompts(Prompts prompts)
{
    prompts_ = std::move(prompts);
    // The parameter tree was given its own prompts when it was built, so a later change has to be
    // passed on to it.
    vstCodeChipEditor_->setPrompts(prompts_);
}

void TFormSynEdit::textChanged()
{
    if (loadingText_) return;
    // Compares with the text as last loaded or saved, not with the text before this keystroke.
    btnOK_->setEnabled(confirmEnabled(editorText(), strBackup_));
}

// Prepares each showing from the mode and look set beforehand: button, project data, page, colours
// and position.
void TFormSynEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. They must not reload the data or switch the button off in the middle of an edit.
    if (event->spontaneous()) return;
    btnOK_->setEnabled(false);
    btnOK_->setText(confirmCaption(actionType_));
    LoadProjectData();
    pages_->setCurrentIndex(0);
    // seNone asks for no particular look and leaves the present one.
    if (sType_ != seNone && sType_ != shownLook_) {
        applyEditorLook(SynEdit_, sType_);
        shownLook_ = sType_;
    }
    // Centred over the main window once only, so a place the user chose later is kept. The first
    // showing with a visible parent counts.
    if (QWidget* main = parentWidget(); main && main->isVisible() && !placed_) {
        placed_ = true;
        const QRect frame = frameGeometry();
        // move() places the frame's top left corner: a parent centred at (800, 500) and a frame of
        // 1024 by 768 give (288, 116).
        move(main->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
    }
    SynEdit_->setFocus();
}

void TFormSynEdit::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && hooks_.offerTip)
        hooks_.offerTip(3, vstCodeChipViewer_->mapToGlobal(QPoint(-120, 40)));
    // The completion list goes away with the focus, so it does not stay open over another window.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) completion_->hide();
}

// In the modes that close, accept() ends the exec() in OpenCodeEditor, which then hands the text
// back. In the others the text is saved through the hook and the window stays open.
void TFormSynEdit::confirmClicked()
{
    if (confirmCloses(actionType_)) {
        accept();
        return;
    }
    saveAction();
}

// Empty when there is no hook or the hook gives no code for the current action; saveAction takes
// that as nothing to write to.
std::optional<QString> TFormSynEdit::currentActionCode() const
{
    return hooks_.actionCode ? hooks_.actionCode(actionType_, actionName_) : std::nullopt;
}

// Called by the confirm button and by chipSelected before it loads another action. Does nothing in
// modes that do not save.
void TFormSynEdit::saveAction()
{
    if (!savesAction(actionType_)) return;
    // An action that is no longer there gets nothing written.
    if (hooks_.setActionCode && currentActionCode()) {
        QString error;
        if (!hooks_.setActionCode(actionType_, actionName_, getSynEditText(), &error)) {
            prompts_.errorReport(this, error);
            return;  // the change stays unsaved, and the button stays on to try again
        }
    }
    // The current text becomes the baseline for textChanged and chipSelected. This must stay after
    // the failure return above, or a failed save would look like a finished one.
    strBackup_ = editorText();
    btnOK_->setEnabled(false);
}
