/*
 * Assembles the main window and implements its status display, tips, property editor wiring and
 * window events. The constructor reads the settings, then builds actions, tree, pages and status
 * bar, and connects editors and models to them. The first show event fills the workspace tree.
 * Jobs report through the status, gauge, output and busy methods, which share one busy counter
 * that also blocks closing the window. Property trees are kept in a table by message number; a
 * request to edit a node is queued and checked again when it runs.
 */
#include "orbisto/app/mainwindow.h"
#include "orbisto/app/scene/scenepropertyeditor.h"

#include "orbisto/app/busyticker.h"
#include "orbisto/app/codeeditor/codeeditorwindow.h"
#include "orbisto/app/dialogs/sceneselectdialog.h"
#include "orbisto/app/dialogs/tourcheckdialog.h"
#include "orbisto/app/icons.h"
#include "orbisto/app/itemlistview.h"
#include "orbisto/app/planmap/planemappage.h"
#include "orbisto/app/previewpage.h"
#include "orbisto/app/projectpage.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/resources/resourcepage.h"
#include "orbisto/app/scenepage.h"
#include "orbisto/app/skin/skinlibrarypage.h"
#include "orbisto/app/skinpage.h"
#include "orbisto/app/tipwindow.h"
#include "orbisto/app/tour/tourpropertyeditor.h"
#include "orbisto/app/webbridge.h"
#include "orbisto/app/workspaceview.h"
#include "orbisto/core/import/toolrunner.h"
#include "orbisto/core/preview/previewserver.h"
#include "orbisto/core/scenes/contentlistmodel.h"
#include "orbisto/core/scenes/scenelistmodel.h"
#include "orbisto/core/shell/texts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#ifndef ORBISTO_VERSION
// Fallback for builds that do not define the version; the status bar then shows "ver:0.0.0".
#define ORBISTO_VERSION "0.0.0"
#endif

// Members are initialised in their declaration order, so state_ is ready when runner_ takes its
// appDir. The load state probe uses bridge_, which is made later; that works because the lambda
// only runs when the probe is called, so it must not be called among these initialisers.
TFormMain::TFormMain(const QString& appDir, Prompts prompts, QWidget* parent)
    : QMainWindow(parent),
      state_(initialAppState(appDir)),
      prompts_(std::move(prompts)),
      loadState_([this] { return bridge_->JS_GetValue(Browser::Preview, QString::fromLatin1(kLoadStateVariable)); }),
      model_(new WorkspaceViewModel(this)),
      ticker_(new BusyTicker(this)),
      bridge_(std::make_unique<WebBridge>([this](Browser id) { return browser(id); })),
      server_(std::make_unique<PreviewServer>()),
      sceneModel_(new SceneListModel(this)),
      contentModel_(new ContentListModel(this)),
      runner_(std::make_unique<ToolRunner>(state_.appDir, this))
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Orbisto-全景漫游系统制作平台"));
    setWindowIcon(appIcon(IconId::AppLogo));

    // Settings: the workspace root is made when missing; each Config.ini key is read on its own.
    QDir().mkpath(state_.workspaceRoot);
    // Must come before the property trees are registered: registerPropertyTree copies engName from
    // these settings into each tree's model.
    state_.settings = readSettings(settingsPath(state_.appDir));

    createActions();
    createMenus();
    toolBar_ = createToolBar();
    addToolBar(Qt::TopToolBarArea, toolBar_);
    auto* split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("splitWorkspace"));
    split->addWidget(createWorkspaceTree());
    split->addWidget(createPages());
    split->setStretchFactor(1, 1);
    // The widths add up to the 1024 pixels the window is resized to below. The stretch factor
    // gives extra width to the pages, so the tree keeps its own width when the window grows.
    split->setSizes({240, 784});
    split->setChildrenCollapsible(false);
    setCentralWidget(split);
    createStatusBar();
    // The editor works on the tree of the project page, so createPages must have run before this.
    tourEditor_ = new TTourPropertyEditor(projectPage_->tourTree());
    connect(tourEditor_, &TTourPropertyEditor::treeClicked, this, [this] {
        if (state_.projectOpen()) offerTip(2, tourTipPosition());
    });
    // Setting the start scene writes tour.xml behind the editor's back.
    connect(this, &TFormMain::tourStartSceneChanged, tourEditor_, &TTourPropertyEditor::refresh);
    createCodeEditor();
    registerPropertyTree(emTourProperty, projectPage_->tourTree());
    registerPropertyTree(emSceneProperty, scenePage_->scenePropertyTree());
    sceneEditor_ = new TScenePropertyEditor(scenePage_->scenePropertyTree());
    registerPropertyTree(emResourceProperty, projectPage_->resourceTree());
    createBrowsers();
    createSkinEditor();
    connectScenePage();
    setPublishCheckDialog([this](const CheckReport& report) { return TFormTourCheck::askPublishAnyway(this, report); });
    // Files from the desktop's file manager land on the page controls (dropTargetAt).
    setAcceptDrops(true);

    ViewInfoMemo(false);
    projectPage_->showNoProject(true);
    scenePage_->showSceneList(true);
    // The file names are appended directly to appDir, which therefore has to end with a separator;
    // without one the pictures would not load and the pixmaps would be null.
    scenePage_->setEmptyPictures(QPixmap(state_.appDir + QStringLiteral("SceneNullHint_SelectSceneGroup.bmp")),
                                 QPixmap(state_.appDir + QStringLiteral("SceneNullHint_DragPanoPicture.bmp")));
    // The location can be empty. The slash is added only to a real path, since an empty one would
    // otherwise become "/", the file system root.
    desktopFolder_ = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktopFolder_.isEmpty() && !desktopFolder_.endsWith(QLatin1Char('/'))) desktopFolder_ += QLatin1Char('/');
    drives_ = logicalDrives();

    connect(ticker_, &BusyTicker::gauge, gauge_, &QProgressBar::setValue);
    connect(ticker_, &BusyTicker::finished, gauge_, [this] { gauge_->setValue(0); });
    // A listing counts as busy like a job does, but changes only the counter and the cursor;
    // unlike beginBusy it leaves the scene commands as they are.
    connect(model_, &WorkspaceModel::listingStarted, this, [this] {
        ++busyDepth_;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    });
    connect(model_, &WorkspaceModel::listingFinished, this, [this] {
        --busyDepth_;
        QApplication::restoreOverrideCursor();
    });
    connect(model_, &WorkspaceModel::listingFailed, this,
            [this](const QString& message) { prompts_.errorReport(this, message); });

    resize(1024, 768);
    // Centres the window in the area free of task bars. With an area of 1920 x 1040 at the origin
    // the centre is (959, 519), so the window goes to (447, 135). Without a primary screen the
    // placement is left to the window system.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(1024 / 2, 768 / 2));
    setIdleStatus();
    updateCommandStates();
    updateSceneCommandStates();
}

// Defined here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs their full definitions.
TFormMain::~TFormMain() = default;

QWidget* TFormMain::createWorkspaceTree()
{
    vstWorkspace_ = new QTreeView;
    vstWorkspace_->setObjectName(QStringLiteral("vstWorkspace"));
    vstWorkspace_->setModel(model_);
    vstWorkspace_->setHeaderHidden(true);
    // Lets the view measure one row and use its height for the rest, which keeps large folders
    // fast; it requires rows of equal height.
    vstWorkspace_->setUniformRowHeights(true);
    vstWorkspace_->setIconSize(QSize(18, 18));
    vstWorkspace_->setContextMenuPolicy(Qt::CustomContextMenu);
    vstWorkspace_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Files and folders of the tree can be dragged onto the scene and content lists.
    vstWorkspace_->setDragEnabled(true);
    vstWorkspace_->setDragDropMode(QAbstractItemView::DragOnly);
    vstWorkspace_->setMinimumWidth(180);
    // setModel gives the view a new selection model, so this connection has to follow it and would
    // be lost if the model were set again.
    connect(vstWorkspace_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { vstWorkspaceChange(current); });
    connect(vstWorkspace_, &QTreeView::expanded, this, [this](const QModelIndex& i) { model_->setExpanded(i, true); });
    connect(vstWorkspace_, &QTreeView::collapsed, this,
            [this](const QModelIndex& i) { model_->setExpanded(i, false); });
    connect(vstWorkspace_, &QWidget::customContextMenuRequested, this, &TFormMain::vstWorkspaceContextPopup);
    return vstWorkspace_;
}

QWidget* TFormMain::createPages()
{
    pcMain_ = new QTabWidget;
    pcMain_->setObjectName(QStringLiteral("pcMain"));
    pcMain_->setDocumentMode(true);
    projectPage_ = new ProjectPage;
    scenePage_ = new ScenePage(sceneModel_, contentModel_);
    planeMapPage_ = new TPlaneMapPage(prompts_);
    // The chooser reads openProject when it is called, so it follows a change of project without
    // being set again.
    planeMapPage_->setSceneChooser([this](QWidget* parent, QString* groupPath, QString* itemPath) {
        return TfrmSceneSelect::Execute(parent, state_.openProject, true, prompts_, groupPath, itemPath);
    });
    connect(projectPage_->resourcePage(), &TResourcePage::planeMapsChanged, planeMapPage_, &TPlaneMapPage::refresh);
    skinPage_ = new SkinPage;
    previewPage_ = new PreviewPage;
    pcMain_->addTab(projectPage_, QStringLiteral("项目"));
    pcMain_->addTab(scenePage_, QStringLiteral("场景"));
    pcMain_->addTab(planeMapPage_, QStringLiteral("平面图"));
    pcMain_->addTab(skinPage_, QStringLiteral("皮肤"));
    pcMain_->addTab(previewPage_, QStringLiteral("预览"));
    // Connected after the tabs are added: adding the first tab already emits currentChanged, and
    // pcMainChange would then run before the constructor has made the browsers.
    connect(pcMain_, &QTabWidget::currentChanged, this, &TFormMain::pcMainChange);
    connect(projectPage_, &ProjectPage::choosePublishFolderClicked, this, &TFormMain::btnSelectPathClick);
    connect(projectPage_, &ProjectPage::publishClicked, this, &TFormMain::btnBuild2LocalClick);
    connect(projectPage_, &ProjectPage::tourCheckClicked, this, &TFormMain::ac_TourCheckExecute);

    memoInfo_ = new QPlainTextEdit;
    memoInfo_->setObjectName(QStringLiteral("memoInfo"));
    memoInfo_->setReadOnly(true);
    // The box drops its oldest lines beyond 5000, so a long tool run cannot grow it without limit.
    memoInfo_->setMaximumBlockCount(5000);
    auto* split = new QSplitter(Qt::Vertical);
    split->setObjectName(QStringLiteral("splitInfo"));
    split->addWidget(pcMain_);
    split->addWidget(memoInfo_);
    split->setStretchFactor(0, 1);
    split->setSizes({600, 140});
    return split;
}

void TFormMain::createStatusBar()
{
    auto* icon = new QLabel;
    icon->setPixmap(appIcon(IconId::Info).pixmap(16, 16));
    gauge_ = new QProgressBar;
    gauge_->setObjectName(QStringLiteral("pbGauge"));
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    gauge_->setTextVisible(false);
    gauge_->setFixedSize(140, 12);
    statusText_ = new QLabel;
    statusText_->setObjectName(QStringLiteral("lblStatus"));
    // Plain text keeps file names that contain markup characters from being interpreted as rich
    // text.
    statusText_->setTextFormat(Qt::PlainText);
    // An explicit minimum replaces the label's own, which is as wide as its text; a long path is
    // cut off instead of forcing the window wider.
    statusText_->setMinimumWidth(100);
    auto* help = new QLabel;
    help->setPixmap(appIcon(IconId::Help).pixmap(16, 16));
    auto* version = new QLabel(QStringLiteral("ver:") + QStringLiteral(ORBISTO_VERSION));
    version->setObjectName(QStringLiteral("lblVersion"));
    statusBar()->addWidget(icon);
    statusBar()->addWidget(gauge_);
    statusBar()->addWidget(statusText_, 1);
    statusBar()->addPermanentWidget(help);
    statusBar()->addPermanentWidget(version);
}

// Uses desktopFolder_ and drives_ as the constructor found them, so a rebuild does not pick up new
// drives. The node remembered as opened belongs to the old tree and is forgotten.
void TFormMain::InitVST()
{
    model_->InitVST(state_.workspaceRoot, desktopFolder_, drives_);
    const QModelIndex root = model_->index(0, 0);
    vstWorkspace_->expand(model_->myPanoramasIndex());
    vstWorkspace_->expand(model_->index(1, 0, root));
    vstWorkspace_->expand(root);
    openedNode_ = QPersistentModelIndex();
    updateCommandStates();
}

void TFormMain::ViewInfoMemo(bool visible)
{
    memoInfo_->setVisible(visible);
}

void TFormMain::setStatusText(const QString& text)
{
    statusText_->setText(text);
}

// The text is worked out from state_ at the time of the call; after a change of state it has to be
// called again.
void TFormMain::setIdleStatus()
{
    statusText_->setText(idleStatusText(state_));
    gauge_->setValue(0);
}

void TFormMain::setGauge(int percent)
{
    gauge_->setValue(percent);
}

void TFormMain::clearToolOutput()
{
    memoInfo_->clear();
}

void TFormMain::appendToolOutput(const QString& line, bool rewritesLine)
{
    // A progress line the tool rewrites in place replaces the line before it, as on a console.
    if (rewritesLine && !memoInfo_->document()->isEmpty()) {
        // The cursor starts at the beginning of the last block and selects to its end, so
        // insertText replaces that text without adding a line: "10%" followed by a rewriting "20%"
        // leaves the single line "20%".
        QTextCursor cursor(memoInfo_->document()->lastBlock());
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(line);
    } else {
        memoInfo_->appendPlainText(line);
    }
}

// Calls nest and each needs its endBusy, because both the counter and Qt's cursor stack grow by
// one. With a listing inside a job the depth goes 1, 2, 1, and the window stays busy until the job
// ends.
void TFormMain::beginBusy()
{
    ++busyDepth_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    updateSceneCommandStates();
}

void TFormMain::endBusy()
{
    QApplication::restoreOverrideCursor();
    // Lowered before the commands are updated, so that they are judged by the new depth.
    --busyDepth_;
    updateSceneCommandStates();
}

void TFormMain::message(const QString& text)
{
    prompts_.inform(this, text);
}

// Handles user input in the middle of a job, so window methods can be entered while the caller is
// still running; closeEvent relies on isBusy for this case.
void TFormMain::processEvents()
{
    QCoreApplication::processEvents();
}

// The ticker's gauge signal is connected straight to the bar, so a percentage set through setGauge
// while it runs lasts only until the next tick.
void TFormMain::startBusyTicker()
{
    ticker_->start();
}

void TFormMain::stopBusyTicker()
{
    ticker_->stop();
}

// Kinds 0 and 1 ignore topLeft. With the frame at (100, 50) and the tool bar at its left edge,
// they appear at (180, 158) and (800, 115). A picture that cannot be loaded means no tip and no
// message.
void TFormMain::offerTip(int kind, const QPoint& topLeft)
{
    if (!tips_.take(kind, state_.settings)) return;
    const QPixmap picture(state_.appDir + TipBook::pictureName(kind));
    if (picture.isNull()) return;
    QPoint at = topLeft;
    const QRect frame = frameGeometry();
    if (kind == 0) at = QPoint(frame.left() + toolBar_->geometry().left() + 80, frame.top() + 108);
    if (kind == 1) at = QPoint(frame.left() + toolBar_->geometry().left() + 700, frame.top() + 65);
    TFormTip::showTip(picture, at, state_.settings.showTipTime, this);
}

// With the frame at (100, 50) and the tabs 250 pixels into the window, the result is (200, 60).
QPoint TFormMain::tourTipPosition() const
{
    const QWidget* tabs = projectPage_->tourTabs();
    const int left = tabs->mapTo(this, QPoint(0, 0)).x();
    const QRect frame = frameGeometry();
    return {frame.left() + left - 150, frame.top() + 10};
}

// One tree per message: registering another under the same number replaces the first. The table
// does not own the trees, and an entry turns null when its tree is destroyed.
void TFormMain::registerEditorTree(int message, QAbstractItemView* tree)
{
    editorTrees_.insert(message, tree);
}

// The tree gets copies of the boxes and the name setting, so later changes must be passed on by
// setPrompts and applyEditorSettings. The pick lists are a pointer into the resource page, which
// must exist by now.
void TFormMain::registerPropertyTree(int message, TPropertyTree* tree)
{
    registerEditorTree(message, tree);
    tree->setStartPoster([this, message](const QModelIndex& node) { postEditorStart(message, node); });
    tree->setPrompts(prompts_);
    tree->propertyModel()->setEngName(state_.settings.engName);
    // Every tree's lists come from the shared resources of the open project.
    tree->setPickLists(&projectPage_->resourcePage()->resources());
    tree->setCodeEditor([this](QWidget*, const QString& code, const QString& title) { return editCode(code, title); });
}

// Usable only after construction, since the code editor and the plane map page are not checked for
// null. Registered views that are destroyed or are not property trees fail the cast and are
// skipped.
void TFormMain::setPrompts(Prompts prompts)
{
    prompts_ = std::move(prompts);
    codeEditor_->setPrompts(prompts_);
    planeMapPage_->setPrompts(prompts_);
    if (skinPage_) skinPage_->libraryPage()->setPrompts(prompts_);
    for (const QPointer<QAbstractItemView>& view : std::as_const(editorTrees_))
        if (auto* tree = qobject_cast<TPropertyTree*>(view.data())) tree->setPrompts(prompts_);
}

void TFormMain::applyEditorSettings()
{
    for (const QPointer<QAbstractItemView>& view : std::as_const(editorTrees_))
        if (auto* tree = qobject_cast<TPropertyTree*>(view.data()))
            tree->propertyModel()->setEngName(state_.settings.engName);
}

TPublicResources& TFormMain::resources()
{
    return projectPage_->resourcePage()->resources();
}

void TFormMain::setActionEditor(TActionEditorEntry entry)
{
    projectPage_->resourcePage()->setActionEditor(std::move(entry));
}

void TFormMain::postEditorStart(int message, const QModelIndex& node)
{
    // A persistent index follows its node if rows are inserted or removed before the queued call
    // runs, and becomes invalid if the node is removed.
    const QPersistentModelIndex target(node);
    QMetaObject::invokeMethod(
        this, [this, message, target] { editorStart(message, target); }, Qt::QueuedConnection);
}

void TFormMain::editorStart(int message, const QPersistentModelIndex& node)
{
    QAbstractItemView* tree = editorTrees_.value(message);
    // The tree may have gone, or the node been removed or belong to another model, since the
    // request was posted; such a request is dropped silently.
    if (!tree || !node.isValid() || node.model() != tree->model()) return;
    if (auto* propertyTree = qobject_cast<TPropertyTree*>(tree)) {
        propertyTree->startEdit(node);
        return;
    }
    // Other views have no startEdit, so the cell in column 1 of the node's row is made current and
    // edited directly; a row without that column is left alone.
    const QModelIndex cell = node.sibling(node.row(), 1);
    if (!cell.isValid()) return;
    tree->setCurrentIndex(cell);
    tree->edit(cell);
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events come again, for instance after the window was hidden; without this flag each
    // would rebuild the tree and lose its expanded nodes.
    if (treeBuilt_) return;
    treeBuilt_ = true;
    InitVST();
}

void TFormMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Offered once control is back in the event loop: the tip is a window of its own.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QTimer::singleShot(0, this, [this] { offerTip(0); });
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // A job in progress is waiting in its own event loop: the window must stay until it ends.
    if (isBusy()) {
        event->ignore();
        return;
    }
    server_->stop();
    projectPage_->hideServerAddresses();
    // Disconnected before the stop, so that a finished signal caused by it no longer reaches the
    // gauge of a closing window.
    disconnect(ticker_, &BusyTicker::finished, nullptr, nullptr);
    ticker_->stop();
    QMainWindow::closeEvent(event);
}
