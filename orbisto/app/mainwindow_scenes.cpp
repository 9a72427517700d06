// The scene list and the content list on the "场景" page: opening a row, the start-scene
// commands, deleting, ticking, reordering by drag, the thumbnail face, double clicks, context
// menus, and the entry points of the preview, placement, cube patch and export dialogs.
#include "orbisto/app/dialogs/cubepatchdialog.h"
#include "orbisto/app/htmlpage/htmlpageview.h"
#include "orbisto/app/itemlistview.h"
#include "orbisto/app/mainwindow.h"
#include "orbisto/app/projectpage.h"
#include "orbisto/app/properties/propertymodel.h"
#include "orbisto/app/properties/propertytree.h"
#include "orbisto/app/resources/resourcepage.h"
#include "orbisto/app/scene/scenepropertyeditor.h"
#include "orbisto/app/scenepage.h"
#include "orbisto/app/smallpreviewpanel.h"
#include "orbisto/app/thumbchooser.h"
#include "orbisto/app/webbridge.h"
#include "orbisto/core/assembly/previewdocument.h"
#include "orbisto/core/import/smallpictures.h"
#include "orbisto/core/project/contentops.h"
#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/project/sceneops.h"
#include "orbisto/core/scenes/contentlistmodel.h"
#include "orbisto/core/scenes/scenelistmodel.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Connects the scene and content lists to the scene editor, the models and the commands. A change
// of the current row opens the item in the editor; commands, menus and double clicks ask
// focusedItem which item is meant, then call a project operation or one of the dialog callbacks
// set in connectScenePage. Operations that change project files run first, and models and state_
// follow after success, so a failure leaves the lists showing what was there before. Rows are
// often found again by name, because they can move while an operation runs.
const char kSelectScene[] = "请选择一个场景!";

// The context menu's entries follow the state of the commands they trigger.
void syncMenu(QMenu* menu, const QHash<QString, QAction*>& commands)
{
    // Cuts the "mi_" prefix that connectScenePage puts before the command name:
    // "mi_ac_SceneDelete" looks up "ac_SceneDelete". An entry without a matching command keeps its
    // state.
    for (QAction* item : menu->actions())
        if (QAction* command = commands.value(item->objectName().mid(3))) item->setEnabled(command->isEnabled());
}

}  // namespace

// Call this after the pages, the editor, the bridge, the list models and the commands exist, since
// they are used here without checks.
void TFormMain::connectScenePage()
{
    // The scene editor: element changes go to the small preview, titles to the scene list.
    sceneEditor_->setBridge(bridge_.get());
    connect(sceneEditor_, &TScenePropertyEditor::previewElementFocused, this,
            [this, small = scenePage_->smallPreview()](const SceneNodeFocus& focus) {
                small->showNode(focus, sceneEditor_->document().root());
            });
    connect(sceneEditor_, &TScenePropertyEditor::previewHidden, scenePage_->smallPreview(),
            &SmallPreviewPanel::hidePreview);
    connect(sceneEditor_, &TScenePropertyEditor::titleChanged, this,
            [this](const QString& scene, const QString& title) {
                // The row is looked up when the signal arrives, because scenes may have been moved
                // or removed since the editor opened.
                sceneModel_->setTitle(sceneModel_->rowOf(scene), title);
            });
    SceneListView* scenes = scenePage_->sceneList();
    ItemListView* contents = scenePage_->contentList();
    setDropTarget(DropTarget::SceneList, scenes);
    setDropTarget(DropTarget::ContentList, contents);
    setDropTarget(DropTarget::ResourceTree, projectPage_->resourcePage()->resourceTree());
    // The plane map page is taken by its tab position, so reordering the tabs means changing this
    // index.
    setDropTarget(DropTarget::PlaneMap, pcMain_->widget(2));

    // The lists take part in file drops themselves, and these checks let them apply the same
    // conditions as dropTargetAt.
    scenes->setFileDropCheck([this] { return groupShown() && !isBusy(); });
    contents->setFileDropCheck([this] {
        return state_.projectOpen() && !isBusy() &&
               (state_.contentKind == cf3DObject || state_.contentKind == cfGigaImage);
    });
    connect(scenes, &ItemListView::filesDropped, this, [this](const QStringList& files) {
        // Asked again at the drop, because the group may have been closed since the drag was
        // accepted.
        if (groupShown()) importInto(DropTarget::SceneList, files);
    });
    connect(contents, &ItemListView::filesDropped, this,
            [this](const QStringList& files) { importInto(DropTarget::ContentList, files); });
    connect(scenes, &SceneListView::rowMoved, this, &TFormMain::moveSceneRow);
    // Tied to the selection model of the moment. Giving the view another model later would replace
    // that object and cut the connection. Listening to the current row, not to clicks, covers the
    // keyboard and selection from code too.
    connect(scenes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { openSceneRow(current); });
    connect(contents->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { openContentRow(current); });
    connect(scenes, &QAbstractItemView::clicked, this, &TFormMain::sceneListClicked);
    connect(scenes, &QAbstractItemView::doubleClicked, this, &TFormMain::sceneListDoubleClicked);
    connect(contents, &QAbstractItemView::doubleClicked, this, &TFormMain::contentListDoubleClicked);
    connect(scenePage_->thumbChooser(), &ThumbFaceChooser::faceChosen, this, &TFormMain::chooseThumbFace);
    connect(scenes, &QWidget::customContextMenuRequested, this, &TFormMain::sceneContextPopup);
    connect(contents, &QWidget::customContextMenuRequested, this, &TFormMain::contentContextPopup);

    // The context menus: their own captions, the commands' handlers.
    auto menu = [this](const char* name, std::initializer_list<std::pair<const char*, const char*>> items) {
        auto* m = new QMenu(this);
        m->setObjectName(QLatin1String(name));
        for (const auto& [command, caption] : items) {
            // The name must be a registered command: an unknown one yields a null pointer, which
            // the next line dereferences.
            QAction* target = commands_.value(QLatin1String(command));
            QAction* item = m->addAction(target->icon(), QString::fromUtf8(caption));
            item->setObjectName(QStringLiteral("mi_") + QLatin1String(command));
            // The entry triggers the command itself, so menu and tool bar run the same handler.
            connect(item, &QAction::triggered, target, &QAction::trigger);
        }
        return m;
    };
    sceneMenu_ = menu("pmScene", {{"ac_TourDefaultScene", "设为漫游默认"},
                                  {"ac_GroupDefaultScene", "设为该组默认"},
                                  {"ac_ScenePreview", "预览该场景"},
                                  {"ac_Hotsopt_Add_Image", "添加图像热点"},
                                  {"ac_Hotsopt_Add_Video", "添加视频热点"},
                                  {"ac_Hotsopt_Add_Ploygonal", "添加形状热区"},
                                  {"ac_Plugin_Add", "添加插件"},
                                  {"ac_Plugin_Add_Containe", "添加插件容器"},
                                  {"ac_Lensflare_Add", "添加眩光"},
                                  {"ac_SceneModifyCubeUp", "补天"},
                                  {"ac_SceneModifyCubeDown", "修地"},
                                  {"ac_SceneDelete", "删除"},
                                  {"ac_SceneSelALL", "全选/反选"},
                                  {"ac_SceneExport", "导出该场景到..."}});
    contentMenu_ = menu("pmContent", {{"ac_Plugin_Add", "添加插件"},
                                      {"ac_Plugin_Add_Containe", "添加插件容器"},
                                      {"ac_SceneDelete", "删除"},
                                      {"ac_SceneExport", "导出到..."}});

    // The dialogs behind "补天"/"修地" and "导出到...": the cube patch of the focused scene's top or
    // bottom face, and the export of the focused item into a folder the user chooses.
    setCubePatchDialog([this](const FocusedItem& item, bool top) {
        // The result goes back to the command handler, which reloads the row's pictures when it is
        // true.
        return TFrmModifyUpDown::Execute(this, item.folder, top ? udtUp : udtDown, prompts_);
    });
    setExportDialog([this](const FocusedItem& item) { exportItem(PanoItem{item.kind, item.group, item.name}); });

    // "预览该场景": the item's preview document, shown by scene.html in the page dialog. The
    // scene tree's angles and shapes are placed on the placement page of the same dialog.
    setPreviewDialog([this](const FocusedItem& item) {
        QString error;
        // The document is written before the dialog opens, since the page would otherwise show the
        // item previewed before. The empty look leaves the view at its defaults.
        if (!writePreviewDocument(state_.openProject, PanoItem{item.kind, item.group, item.name}, {}, &error)) {
            prompts_.errorReport(this, error);
            return;
        }
        // The folder and file name are joined directly, so openProject has to end with a
        // separator: "D:/tour/" gives "D:/tour/scene.html".
        TfrmHtmlPageView::Preview(this, QUrl::fromLocalFile(state_.openProject + QStringLiteral("scene.html")));
    });
    sceneEditor_->setPlacementDialog(
        [this](QWidget* parent, const TSceneDocument& doc, const TPlacementRequest& request) {
            return TfrmHtmlPageView::Place(parent, state_.appDir, doc, request, prompts_);
        });
    sceneEditor_->setWebMapDialog([this](QWidget* parent, const TWebMapRequest& request) {
        return TfrmHtmlPageView::PickOnMap(parent, webMapPageUrl(state_.appDir, request, state_.settings.webMapTiles));
    });
}

// Call it whenever the tab, the list shown, the group, the busy state or a dialog callback
// changes. With the content list showing and no job running, page is true and scenes is false:
// delete, preview, export and the plugin commands stay enabled, while hotspots, lens flare, start
// scenes and cube patches are disabled.
void TFormMain::updateSceneCommandStates()
{
    // The pages may not exist yet when this is called, for instance from a dialog setter during
    // construction.
    if (!pcMain_ || !scenePage_) return;
    const bool page = pcMain_->currentWidget() == scenePage_ && !isBusy();
    const bool scenes = page && scenePage_->sceneListShown();
    auto enable = [this](const char* name, bool on) { commands_.value(QLatin1String(name))->setEnabled(on); };
    enable("ac_TourDefaultScene", scenes);
    enable("ac_GroupDefaultScene", scenes);
    enable("ac_SceneSelALL", scenes);
    // Multiresolution works on the ticked scenes of a group, so a visible scene list without a
    // group is not enough.
    enable("ac_tilemill", scenes && groupShown());
    enable("ac_tilemillForce", scenes && groupShown());
    enable("ac_SceneDelete", page);
    enable("ac_ScenePreview", page && bool(previewDialog_));
    enable("ac_SceneModifyCubeUp", scenes && bool(cubePatchDialog_));
    enable("ac_SceneModifyCubeDown", scenes && bool(cubePatchDialog_));
    enable("ac_SceneExport", page && bool(exportDialog_));
    for (const char* name :
         {"ac_Hotsopt_Add_Image", "ac_Hotsopt_Add_Video", "ac_Hotsopt_Add_Ploygonal", "ac_Lensflare_Add"})
        enable(name, scenes);
    enable("ac_Plugin_Add", page);
    enable("ac_Plugin_Add_Containe", page);
}

void TFormMain::setPreviewDialog(std::function<void(const FocusedItem&)> open)
{
    // An empty function is allowed and disables the command, which is why the states are refreshed
    // after the change. The two setters below work the same way.
    previewDialog_ = std::move(open);
    updateSceneCommandStates();
}

void TFormMain::setCubePatchDialog(std::function<bool(const FocusedItem&, bool top)> open)
{
    // The callback returns true when the scene's pictures have to be loaded again.
    cubePatchDialog_ = std::move(open);
    updateSceneCommandStates();
}

void TFormMain::setExportDialog(std::function<void(const FocusedItem&)> open)
{
    exportDialog_ = std::move(open);
    updateSceneCommandStates();
}

// Fills the item from the current row of whichever list is shown. It returns false without
// touching the item if no row is current, no project is open, or the scene list shows no group.
bool TFormMain::focusedItem(FocusedItem* item) const
{
    const bool scenes = scenePage_->sceneListShown();
    const QModelIndex focused =
        scenes ? scenePage_->sceneList()->currentIndex() : scenePage_->contentList()->currentIndex();
    if (!focused.isValid() || !state_.projectOpen()) return false;
    if (scenes) {
        if (!groupShown()) return false;
        item->kind = cfScene;
        item->group = state_.openGroup;
        item->name = sceneModel_->scene(focused.row()).Name;
    } else {
        item->kind = contentModel_->kind();
        // Content items belong to no group. Clearing the field keeps a reused item from carrying
        // an old group into the folder path.
        item->group.clear();
        item->name = contentModel_->item(focused.row()).Name;
    }
    item->folder = resolveProjectPath(state_.openProject, itemFolder(item->kind, item->group, item->name));
    return true;
}

// For commands that make sense on scenes alone: a focused content item is refused with the same
// message as a missing selection.
bool TFormMain::requireFocusedScene(FocusedItem* item)
{
    if (scenePage_->sceneListShown() && focusedItem(item)) return true;
    prompts_.inform(this, QString::fromUtf8(kSelectScene));
    return false;
}

// On failure the target string is left as it was. Callers that ignore the result pass an empty
// string, so an unreadable tour.xml shows as no tour start scene.
bool TFormMain::readTourStartScene(QString* scene) const
{
    XmlDocument tour;
    if (!loadProjectDocument(state_.openProject, QString::fromLatin1(layout::kTourXml), &tour, nullptr)) return false;
    *scene = xmlAttr(tour.root(), "DefaultScene");
    return true;
}

void TFormMain::reloadSceneRow(const QString& name)
{
    // Goes by name, so it finds the right row even if the order changed while a dialog was open.
    sceneModel_->reloadPictures(sceneModel_->rowOf(name));
}

const TSceneDocument& TFormMain::openItemDocument() const
{
    return sceneEditor_->document();
}

void TFormMain::openSceneRow(const QModelIndex& index)
{
    // Closing comes before the checks, so clearing the list or losing the current row also empties
    // the editor.
    sceneEditor_->close();
    if (!index.isValid() || !groupShown()) return;
    const QString name = sceneModel_->scene(index.row()).Name;
    // Set before the document is opened and kept if opening fails. The small preview's document
    // writer reads this name.
    state_.openItem = name;
    QString error;
    if (!sceneEditor_->open(state_.openProject, {cfScene, state_.openGroup, name}, &error)) {
        prompts_.errorReport(this, error);
        return;
    }
    // Sent after a successful open, so receivers can read the document through openItemDocument.
    emit itemOpened();
}

void TFormMain::openContentRow(const QModelIndex& index)
{
    // Same order as for scenes: an invalid row leaves the editor closed.
    sceneEditor_->close();
    if (!index.isValid() || !state_.projectOpen()) return;
    const QString name = contentModel_->item(index.row()).Name;
    state_.openItem = name;
    QString error;
    // The group is passed empty, and the kind comes from the model that supplied the row.
    if (!sceneEditor_->open(state_.openProject, {contentModel_->kind(), QString(), name}, &error)) {
        prompts_.errorReport(this, error);
        return;
    }
    emit itemOpened();
}

void TFormMain::ac_HotspotAddExecute(int tag)
{
    FocusedItem item;
    // The silent checks come first, because requireFocusedScene would put up a message on a page
    // where the command does not apply.
    if (isBusy() || pcMain_->currentWidget() != scenePage_ || !scenePage_->sceneListShown()) return;
    if (!requireFocusedScene(&item)) return;
    sceneEditor_->addHotspot(tag);
}

void TFormMain::ac_PluginAddExecute(int tag)
{
    FocusedItem item;
    if (isBusy() || pcMain_->currentWidget() != scenePage_) return;
    // Plugins can be added to content items too, so this asks focusedItem and not
    // requireFocusedScene, which refuses them.
    if (!focusedItem(&item)) {
        prompts_.inform(this, QString::fromUtf8(kSelectScene));
        return;
    }
    sceneEditor_->addPlugin(tag);
}

void TFormMain::ac_LensflareAddExecute()
{
    FocusedItem item;
    if (isBusy() || pcMain_->currentWidget() != scenePage_ || !scenePage_->sceneListShown()) return;
    if (!requireFocusedScene(&item)) return;
    sceneEditor_->addLensflare();
}

void TFormMain::ac_TourDefaultSceneExecute()
{
    FocusedItem item;
    if (!requireFocusedScene(&item)) return;
    QString error;
    if (!setTourStartScene(state_.openProject, item.group, item.name, &error)) {
        prompts_.errorReport(this, error);
        return;
    }
    // The project file has been written by now. The group's mark is passed along unchanged because
    // setStartScenes sets both.
    sceneModel_->setStartScenes(item.name, state_.groupStartScene);
    emit tourStartSceneChanged();
}

void TFormMain::ac_GroupDefaultSceneExecute()
{
    FocusedItem item;
    if (!requireFocusedScene(&item)) return;
    QString error;
    if (!setGroupStartScene(state_.openProject, item.group, item.name, &error)) {
        prompts_.errorReport(this, error);
        return;
    }
    // Updated after the file was written, so a failed write leaves state and list in agreement
    // with it.
    state_.groupStartScene = item.name;
    QString tourStart;
    // The tour's start scene is not kept in state_, so it is read from tour.xml to set both marks
    // together.
    readTourStartScene(&tourStart);
    sceneModel_->setStartScenes(tourStart, item.name);
}

void TFormMain::ac_ScenePreviewExecute()
{
    FocusedItem item;
    // Calling an empty std::function throws, so the callback is checked here as well as in the
    // command's enabled state.
    if (!previewDialog_ || isBusy()) return;
    if (!focusedItem(&item)) {
        prompts_.inform(this, QString::fromUtf8(kSelectScene));
        return;
    }
    previewDialog_(item);
}

void TFormMain::ac_SceneModifyCubeUpExecute()
{
    FocusedItem item;
    if (!cubePatchDialog_ || isBusy() || !requireFocusedScene(&item)) return;
    // Reloads the row's pictures if the dialog reports a change; a cancelled dialog costs nothing.
    if (cubePatchDialog_(item, true)) reloadSceneRow(item.name);
}

void TFormMain::ac_SceneModifyCubeDownExecute()
{
    FocusedItem item;
    if (!cubePatchDialog_ || isBusy() || !requireFocusedScene(&item)) return;
    if (cubePatchDialog_(item, false)) reloadSceneRow(item.name);
}

void TFormMain::ac_SceneExportExecute()
{
    FocusedItem item;
    if (!exportDialog_ || isBusy()) return;
    // Scenes and content items can both be exported, hence the general focus check.
    if (!focusedItem(&item)) {
        prompts_.inform(this, QString::fromUtf8(kSelectScene));
        return;
    }
    exportDialog_(item);
}

void TFormMain::ac_SceneDeleteExecute()
{
    if (isBusy() || pcMain_->currentWidget() != scenePage_) return;
    FocusedItem item;
    if (scenePage_->sceneListShown()) {
        if (!requireFocusedScene(&item)) return;
        // Taken before the delete, while the current index still points at the scene to be
        // removed.
        const int row = scenePage_->sceneList()->currentIndex().row();
        QString groupStart;
        // A failed delete leaves everything as it was, without a word.
        if (!DeleteFocusedScene(state_.openProject, item.group, item.name, &groupStart, nullptr)) return;
        // Has to be determined before the row goes: removing it can move the current index, and
        // openSceneRow would then put another document into the editor.
        const bool wasOpen =
            openItemDocument().isOpen() && openItemDocument().isScene() && openItemDocument().item().name == item.name;
        sceneModel_->removeScene(row);
        // The delete hands back the group's start scene as it stands afterwards, which may differ
        // if the deleted scene held that place.
        state_.groupStartScene = groupStart;
        QString tourStart;
        readTourStartScene(&tourStart);
        sceneModel_->setStartScenes(tourStart, groupStart);
        // Closes the editor even if the removal made a neighbouring row open, so no item is open
        // after the open scene is deleted.
        if (wasOpen) {
            sceneEditor_->close();
            state_.openItem.clear();
        }
        return;
    }
    if (!focusedItem(&item)) return;
    const int row = scenePage_->contentList()->currentIndex().row();
    // Content kinds have no start scene, so removing the row is enough after a successful delete.
    if (!DeleteFocusedContent(state_.openProject, item.kind, item.name, nullptr)) return;
    contentModel_->removeItem(row);
}

void TFormMain::ac_SceneSelALLExecute()
{
    FocusedItem item;
    // Though every tick in the list is inverted, the command still asks for a focused scene, which
    // rules out an empty list.
    if (!requireFocusedScene(&item)) return;
    sceneModel_->invertChecks();
}

// Here to is the gap where the row is dropped, counted before the row is taken out, from 0 to the
// row count.
void TFormMain::moveSceneRow(int from, int to)
{
    if (isBusy() || !groupShown() || from < 0 || from >= sceneModel_->rowCount()) return;
    QStringList names = sceneModel_->names();
    const QString moved = names.takeAt(from);
    // Taking the row out shifts later gaps down by one. With A B C D, moving 1 to 3 removes B and
    // inserts it at 2, giving A C B D; moving 3 to 1 inserts D at 1, giving A D B C.
    names.insert(to > from ? to - 1 : to, moved);
    QString error;
    // The order is written to the project before the model moves, so a failed write leaves the
    // list as it was.
    if (!reorderScenes(state_.openProject, state_.openGroup, names, &error)) {
        prompts_.errorReport(this, error);
        return;
    }
    sceneModel_->moveScene(from, to);
    // The moved scene becomes current again, found by name because its final row depends on the
    // direction of the move.
    scenePage_->sceneList()->setCurrentIndex(sceneModel_->index(sceneModel_->rowOf(moved), 0));
}

void TFormMain::sceneListClicked(const QModelIndex& index)
{
    ThumbFaceChooser* chooser = scenePage_->thumbChooser();
    // A click outside the thumbnail column, on a row that is not current, or during a job closes
    // an open chooser.
    if (!index.isValid() || index.column() != SceneListModel::ColThumb || isBusy() ||
        index.row() != scenePage_->sceneList()->currentIndex().row() || !groupShown()) {
        chooser->hide();
        return;
    }
    const QString name = sceneModel_->scene(index.row()).Name;
    // The scene's name travels with the chooser, so chooseThumbFace does not depend on the
    // selection or row at the time a face is picked.
    chooser->setProperty("scene", name);
    scenePage_->showThumbChooser(index.row(), sceneModel_->sceneFolder(name));
}

void TFormMain::chooseThumbFace(QChar face)
{
    const QString name = scenePage_->thumbChooser()->property("scene").toString();
    // The scene may have left the list while the chooser was open; then no thumbnails are made.
    if (name.isEmpty() || sceneModel_->rowOf(name) < 0) return;
    QString error;
    if (!makeSceneThumbnails(sceneModel_->sceneFolder(name), face, &error)) {
        prompts_.errorReport(this, error);
        return;
    }
    // The pictures on disk are new, so the row has to load them again.
    reloadSceneRow(name);
}

void TFormMain::sceneListDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid() || isBusy()) return;
    // The handlers act on the current row and not on this index; the two agree because pressing
    // the mouse makes the row current first.
    switch (index.column()) {
        case SceneListModel::ColSmall: ac_ScenePreviewExecute(); break;
        case SceneListModel::ColUp: ac_SceneModifyCubeUpExecute(); break;
        case SceneListModel::ColDown: ac_SceneModifyCubeDownExecute(); break;
        default: break;
    }
}

void TFormMain::contentListDoubleClicked(const QModelIndex& index)
{
    // The other columns of the content list have no double-click action.
    if (index.isValid() && !isBusy() && index.column() == ContentListModel::ColSmall) ac_ScenePreviewExecute();
}

void TFormMain::sceneContextPopup(const QPoint& pos)
{
    QTreeView* list = scenePage_->sceneList();
    const QModelIndex at = list->indexAt(pos);
    if (!at.isValid() || isBusy()) return;
    // The commands work on the focused item, so the row under the cursor must be current before
    // the menu opens. This also opens that scene in the editor.
    if (list->currentIndex().row() != at.row()) list->setCurrentIndex(at);
    // Done at each opening and after the row change, since the entries do not follow their
    // commands by themselves.
    syncMenu(sceneMenu_, commands_);
    // The position is in viewport coordinates, as indexAt expects, so it is mapped from the
    // viewport. popup returns at once and does not wait for a choice.
    sceneMenu_->popup(list->viewport()->mapToGlobal(pos));
}

void TFormMain::contentContextPopup(const QPoint& pos)
{
    QTreeView* list = scenePage_->contentList();
    const QModelIndex at = list->indexAt(pos);
    if (!at.isValid() || isBusy()) return;
    // As in the scene list, the row becomes current first, which opens the item through
    // openContentRow.
    if (list->currentIndex().row() != at.row()) list->setCurrentIndex(at);
    syncMenu(contentMenu_, commands_);
    contentMenu_->popup(list->viewport()->mapToGlobal(pos));
}
