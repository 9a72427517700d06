// The main window "Orbisto-全景漫游系统制作平台": tool bar, menus, the workspace tree, the five
// pages, the tool-output box and the status bar; it owns the application state and runs the
// workspace commands. Input and message boxes go through Prompts. UI thread only.
#pragma once

#include "orbisto/app/prompts.h"
#include "orbisto/app/properties/entrypoints.h"
#include "orbisto/core/assembly/panoitem.h"
#include "orbisto/core/import/importjob.h"
#include "orbisto/core/preview/navigation.h"
#include "orbisto/core/preview/scriptbridge.h"
#include "orbisto/core/project/foldercopy.h"
#include "orbisto/core/scenes/itemrows.h"
#include "orbisto/core/shell/appstate.h"
#include "orbisto/core/shell/projectopen.h"
#include "orbisto/editors/codechip/editorstate.h"

#include <QHash>
#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class BusyTicker;
class ContentListModel;
class PreviewPage;
class PreviewServer;
class SceneListModel;
class ToolRunner;
class ProjectPage;
class QAbstractItemView;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QToolBar;
class QTreeView;
class ScenePage;
class SkinPage;
class TSkinEditor;
class TPlaneMapPage;
class SmallPreviewPanel;
class TFormSynEdit;
class TWebBrowser;
class WebBridge;
class TPropertyTree;
class TSceneDocument;
class TScenePropertyEditor;
class TPublicResources;
class TTourPropertyEditor;
class WorkspaceViewModel;
struct CreateResult;
struct Tdirdata;

// Posted by the property editors so that editing column 1 of a node starts after their selection
// change has finished.
enum EditorStartMessage {
    emTourProperty = 0x8001,
    emSceneProperty = 0x8002,
    emSkinLayerProperty = 0x8003,
    emResourceProperty = 0x8004,
};

// An item of the scene or content list, as the dialogs of later parts get it.
struct FocusedItem {
    TContentFlag kind = cfScene;
    QString group;   // the scene's group; empty for objects and giga images
    QString name;    // the item's folder name
    QString folder;  // the item's folder, absolute, without a trailing "/"
};

class TFormTourCheck;
struct CheckReport;
struct FindingPlace;

class TFormMain : public QMainWindow, public JobHost {
    Q_OBJECT
public:
    explicit TFormMain(const QString& appDir, Prompts prompts = standardPrompts(), QWidget* parent = nullptr);
    ~TFormMain() override;

    AppState& state() { return state_; }
    WorkspaceViewModel* workspaceModel() const { return model_; }
    QTreeView* workspaceTree() const { return vstWorkspace_; }
    // A command by its name ("ac_NewDir", "ac_tilemill", ...); null when there is none.
    QAction* command(const QString& name) const;
    // Also the boxes of the property trees.
    void setPrompts(Prompts prompts);
    // What the preview page answers for ide.loadstate (through the bridge unless replaced);
    // "Loading" blocks opening nodes and leaving the "预览" tab.
    void setLoadStateProbe(std::function<QString()> probe) { loadState_ = std::move(probe); }

    // The script bridge to the pages of the four browsers, for the editors.
    ScriptBridge& bridge();
    TWebBrowser* browser(Browser id) const;
    // The small preview under the scene list; the scene editor shows its nodes there.
    SmallPreviewPanel* smallPreview() const;
    PreviewServer& previewServer() { return *server_; }
    QTabWidget* pages() const { return pcMain_; }
    TPlaneMapPage* planeMapPage() const { return planeMapPage_; }
    // The "WebServer" button: starts the server and shows its addresses, or stops it.
    void btnWebServerClick();

    // Rebuilds the workspace tree from scratch.
    void InitVST();
    // Shows or hides the tool-output box.
    void ViewInfoMemo(bool visible);
    bool isBusy() const { return busyDepth_ > 0; }

    // What an import job shows (the window is its host): status bar, gauge, tool-output box,
    // ticker, busy cursor and message boxes.
    void setStatusText(const QString& text) override;
    void setToolProgress(const QString& text) override { setStatusText(text); }
    // Idle status text and the gauge at 0.
    void setIdleStatus() override;
    void setGauge(int percent) override;
    void showToolOutput(bool visible) override { ViewInfoMemo(visible); }
    void clearToolOutput() override;
    void appendToolOutput(const QString& line, bool rewritesLine) override;
    void startBusyTicker() override;
    void stopBusyTicker() override;
    void beginBusy() override;
    void endBusy() override;
    void message(const QString& text) override;
    void processEvents() override;

    // The lists of the "场景" page and the document of the item they opened.
    SceneListModel* sceneModel() const { return sceneModel_; }
    ContentListModel* contentModel() const { return contentModel_; }
    const TSceneDocument& openItemDocument() const;
    TScenePropertyEditor* sceneEditor() const { return sceneEditor_; }
    // The focused row of the list shown; false when no row has the focus.
    bool focusedItem(FocusedItem* item) const;

    // Files dropped on the window at pos (window coordinates), as the drop handler gets them:
    // imported when pos lies over the target control of the active page.
    void dropFiles(const QStringList& files, const QPoint& pos);

    // The controls that take dropped files, by page. The "场景" lists are set; the others are the
    // whole page until the page's own control is registered.
    enum class DropTarget { None, SceneList, ContentList, ResourceTree, PlaneMap, SkinTree };
    void setDropTarget(DropTarget target, QWidget* control);

    // The dialogs of later parts, one entry point each; their commands stay disabled until set.
    // The cube patch dialog answers whether the face changed (the row's pictures are then reloaded).
    void setPreviewDialog(std::function<void(const FocusedItem&)> open);
    void setCubePatchDialog(std::function<bool(const FocusedItem&, bool top)> open);
    void setExportDialog(std::function<void(const FocusedItem&)> open);
    // Tip kind 0..3, once per run while ShowTip is on. Kinds 2 and 3 take their screen position
    // from the editor that offers them; 0 and 1 are placed against the tool bar.
    void offerTip(int kind, const QPoint& topLeft = QPoint());
    // Where tip 2 (the tour properties) shows: 150 pixels left of the property tabs, near the top.
    QPoint tourTipPosition() const;

    // The property tree that handles an editor start message.
    void registerEditorTree(int message, QAbstractItemView* tree);
    // The same for a property tree, which then also posts its auto-edit through that message, asks
    // through the window's boxes and follows the "EngName" setting.
    void registerPropertyTree(int message, TPropertyTree* tree);
    // Starts editing column 1 of node in the message's tree once control is back in the event loop.
    void postEditorStart(int message, const QModelIndex& node);

    // The shared resources of the open project: name lookup, action code and every tree's lists.
    TPublicResources& resources();
    // The code editor's entry for editing an action's code (double-click on an action).
    void setActionEditor(TActionEditorEntry entry);
    // The code editor, one for the run (hidden until opened).
    TFormSynEdit* codeEditor() const { return codeEditor_; }
    // Opens the code editor modally on code titled title (plain mode): the edited code when the
    // user confirms. What every action-row list and the skin's data elements call.
    std::optional<QString> editCode(const QString& code, const QString& title, TSynEditType look = seAction);

    // The workspace commands (also reachable through command()).
    void ac_NewDirExecute();
    void ac_NewPrjExecute();
    void ac_NewGroupExecute();
    void ac_RenameDirExecute();
    void ac_DelDirExecute();
    void ac_CopyDirExecute();
    void ac_PasteDirExecute();
    void ac_RefreshDirExecute();
    void miSettingsClick();
    void miAboutClick();

    // Publishing and export (the "项目" tab's publishing box and the lists' export commands).
    void btnSelectPathClick();
    void btnBuild2LocalClick();
    // Exports item of the open project into a folder the user chooses; cancel ends it.
    void exportItem(const PanoItem& item);

    // The skin tab's editor and library ("当前皮肤", "皮肤选择").
    TSkinEditor* skinEditor() const;
    SkinPage* skinPage() const { return skinPage_; }
    // "导出" of the skin editor: "皮肤保存" with the capture of the skin browser, then the library.
    void exportSkin();

    // The tour properties editor of the "常规" tab.
    TTourPropertyEditor* tourEditor() const { return tourEditor_; }

    // The tour check: "检查漫游" shows the findings of the open project in a window of their own;
    // "发布" checks first and, when there is an error, asks through the publish check dialog
    // (true publishes anyway; the standard one shows the findings modally).
    void ac_TourCheckExecute();
    TFormTourCheck* tourCheckWindow() const;
    void setPublishCheckDialog(std::function<bool(const CheckReport&)> ask);
    // Opens the scene, group, item, tour or skin a finding belongs to; false when there is none
    // or it cannot be shown now.
    bool showFindingPlace(const FindingPlace& place);

    // The scene commands (also reachable through command()).
    void ac_TourDefaultSceneExecute();
    void ac_GroupDefaultSceneExecute();
    void ac_ScenePreviewExecute();
    void ac_SceneModifyCubeUpExecute();
    void ac_SceneModifyCubeDownExecute();
    void ac_SceneDeleteExecute();
    void ac_SceneSelALLExecute();
    void ac_tilemillExecute();
    // "强制重新处理": multi-resolution processing of the ticked scenes, unchanged ones included.
    void ac_tilemillForceExecute();
    void ac_SceneExportExecute();
    // The add commands of the scene editor; tags as its menus.
    void ac_HotspotAddExecute(int tag);
    void ac_PluginAddExecute(int tag);
    void ac_LensflareAddExecute();

signals:
    // A scene, object or giga image was opened from the lists: openItemDocument() holds it.
    void itemOpened();
    // The tour's start scene changed (the tour property tree shows it).
    void tourStartSceneChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The busy cursor around a long job; the workspace ignores selection changes meanwhile.
    class BusyCursor {
    public:
        explicit BusyCursor(TFormMain* w);
        ~BusyCursor();
        BusyCursor(const BusyCursor&) = delete;
        BusyCursor& operator=(const BusyCursor&) = delete;

    private:
        TFormMain* w_;
    };

    void createActions();
    void createMenus();
    QToolBar* createToolBar();
    QWidget* createWorkspaceTree();
    QWidget* createPages();
    void createStatusBar();
    void createCodeEditor();
    void updateCommandStates();
    void connectScenePage();
    void updateSceneCommandStates();
    void sceneContextPopup(const QPoint& pos);
    void contentContextPopup(const QPoint& pos);
    void vstWorkspaceContextPopup(const QPoint& pos);

    void vstWorkspaceChange(const QModelIndex& current);
    bool openProject(const QString& projectDir);
    void openNodeContent(const Tdirdata& node);
    void refreshProjectSummary();
    void clearProjectViews();
    void pcMainChange(int index);
    // What showing the current tab does to the browsers (also the preview's refresh button).
    void applyTabChange();
    void skinSubTabChange(int index);
    void createSkinEditor();
    // The skin browser shows the project's SkinView.html anew (when the skin tab is shown).
    void reloadSkinView();
    // A library skin replaced the project's: the editor, the browser and the code editor follow.
    void skinApplied();
    // The page of "网络资源": the Config.ini address, else the local page that says where to set it.
    QUrl skinSiteUrl() const;
    void createBrowsers();
    // The server and the project pages follow the open project.
    void followOpenProject();

    // Gauge, ">>Copying：" status text and a responsive window during a copy.
    CopyProgressFn copyProgress();
    // Tells the user which links a copy left out.
    void reportSkipped(const QStringList& skipped);
    // The tour check of the open project, with the busy cursor.
    CheckReport checkOpenProject();
    // True when publishing may go on: no error found, or the user chose to publish anyway.
    bool publishCheckPassed();
    // The workspace node of the open project's scene group, 3D objects or giga images (listing the
    // nodes on the way); invalid when there is none.
    QModelIndex openProjectNode(int nodeType, const QString& group);
    void runMultiresolution(bool force);

    const Tdirdata* focusedNode() const;
    QModelIndex focusedIndex() const;
    // Where a new folder or project node goes: the focused node, or for a project or its scenes
    // node the project's parent node.
    QModelIndex newEntryParentNode(const QModelIndex& focused) const;
    QModelIndex scenesNodeOf(const QModelIndex& focused) const;
    void addFolderNode(const QModelIndex& focused, const QString& folder);
    // True when the folder, project or group was made; otherwise says why and returns false.
    bool reportUnlessCreated(const CreateResult& result, const QString& name);
    void removeFocusedNode(const QModelIndex& index);
    void renameFolderNode(const QModelIndex& index);
    void editorStart(int message, const QPersistentModelIndex& node);
    void applyEditorSettings();

    // Drops and imports.
    DropTarget dropTargetAt(const QPoint& pos, bool fromWorkspace) const;
    void importInto(DropTarget target, const QStringList& files);
    ImportContext importContext();
    void importScenes(const QStringList& files);
    void importContent(const QStringList& files);
    void importResources(const QStringList& files);
    // The scene list: opening a row, reordering, thumbnails, double clicks.
    void openSceneRow(const QModelIndex& index);
    void openContentRow(const QModelIndex& index);
    void moveSceneRow(int from, int to);
    void sceneListClicked(const QModelIndex& index);
    void chooseThumbFace(QChar face);
    void sceneListDoubleClicked(const QModelIndex& index);
    void contentListDoubleClicked(const QModelIndex& index);
    // The focused scene of the scene list; shows "请选择一个场景!" and is false when there is none.
    bool requireFocusedScene(FocusedItem* item);
    bool groupShown() const;
    void setGroupShown(bool shown);
    void reloadSceneRow(const QString& name);
    // DefaultScene of the open project's tour.xml root; false when tour.xml cannot be read.
    bool readTourStartScene(QString* scene) const;

    AppState state_;
    Prompts prompts_;
    std::function<QString()> loadState_;
    TipBook tips_;
    QString desktopFolder_;
    QString exportFolder_;  // where the last export went, offered again
    QStringList drives_;
    int busyDepth_ = 0;
    bool treeBuilt_ = false;
    bool reselecting_ = false;
    QPersistentModelIndex openedNode_;
    QHash<int, QPointer<QAbstractItemView>> editorTrees_;

    WorkspaceViewModel* model_;
    QTreeView* vstWorkspace_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QTabWidget* pcMain_ = nullptr;
    ProjectPage* projectPage_ = nullptr;
    ScenePage* scenePage_ = nullptr;
    TTourPropertyEditor* tourEditor_ = nullptr;
    QPlainTextEdit* memoInfo_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QLabel* statusText_ = nullptr;
    BusyTicker* ticker_ = nullptr;
    TFormSynEdit* codeEditor_ = nullptr;
    QHash<QString, QAction*> commands_;
    QMenu* workspaceMenu_ = nullptr;
    QHash<QString, QAction*> menuItems_;  // the context menu's own entries by command name

    PreviewPage* previewPage_ = nullptr;
    SkinPage* skinPage_ = nullptr;
    TPlaneMapPage* planeMapPage_ = nullptr;
    std::unique_ptr<WebBridge> bridge_;
    std::unique_ptr<PreviewServer> server_;
    PageTab shownTab_ = PageTab::Project;
    bool revertingTab_ = false;
    SceneListModel* sceneModel_;
    ContentListModel* contentModel_;
    std::unique_ptr<ToolRunner> runner_;
    TScenePropertyEditor* sceneEditor_ = nullptr;  // holds the open item's scene.xml
    std::function<void(const FocusedItem&)> previewDialog_, exportDialog_;
    std::function<bool(const FocusedItem&, bool)> cubePatchDialog_;
    QHash<int, QPointer<QWidget>> dropTargets_;
    bool groupShown_ = false;  // the scene list shows the open group
    QMenu* sceneMenu_ = nullptr;
    QMenu* contentMenu_ = nullptr;
    QPointer<TFormTourCheck> checkWindow_;
    QString checkedProject_;  // the project the check window shows
    std::function<bool(const CheckReport&)> publishCheck_;
};
