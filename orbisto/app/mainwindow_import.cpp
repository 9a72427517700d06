// Files dropped on the window become project content: the drop targets of the pages, the imports
// they run with the window as the jobs' host, and "层分处理" on the ticked scenes.
#include "orbisto/app/categorydialog.h"
#include "orbisto/app/itemlistview.h"
#include "orbisto/app/mainwindow.h"
#include "orbisto/app/planmap/planemappage.h"
#include "orbisto/app/projectpage.h"
#include "orbisto/app/resources/resourcepage.h"
#include "orbisto/app/scene/scenepropertyeditor.h"
#include "orbisto/app/scenepage.h"
#include "orbisto/app/skin/skineditor.h"
#include "orbisto/core/import/contentimport.h"
#include "orbisto/core/import/multires.h"
#include "orbisto/core/import/resourceimport.h"
#include "orbisto/core/import/sceneimport.h"
#include "orbisto/core/scenes/contentlistmodel.h"
#include "orbisto/core/scenes/scenelistmodel.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTabWidget>
#include <QTreeView>

// Turns a drop into an import in two stages. While the drag moves and again at the drop,
// dropTargetAt maps the cursor position to a target; importInto then branches on that target and
// checks the project and busy state once more, because the drop event merely queues it. The jobs
// get their paths, runner and host from importContext, and the scene and content imports add list
// rows through its itemRecorded callback. The scene page's lists are asked for directly, while the
// other targets are looked up among the widgets registered here.
void TFormMain::setDropTarget(DropTarget target, QWidget* control)
{
    dropTargets_.insert(int(target), control);
}

bool TFormMain::groupShown() const
{
    // The flag alone is not enough: it records what was last shown, so the open project, the group
    // name and the visible list are checked with it.
    return groupShown_ && state_.projectOpen() && !state_.openGroup.isEmpty() && scenePage_->sceneListShown();
}

void TFormMain::setGroupShown(bool shown)
{
    groupShown_ = shown;
    scenePage_->setGroupOpen(shown);
}

// Gives None while a job runs or no project is open, so callers need no check of their own. For
// the scene page the two lists are tested directly; on other pages a registered control counts if
// it lies on the current page under the cursor.
TFormMain::DropTarget TFormMain::dropTargetAt(const QPoint& pos, bool fromWorkspace) const
{
    if (!state_.projectOpen() || isBusy()) return DropTarget::None;
    QWidget* under = childAt(pos);
    // childAt returns the deepest widget, for a list its viewport, so an ancestor test is needed
    // besides the plain comparison.
    auto over = [under](QWidget* control) {
        return control && under && control->isVisible() && (control == under || control->isAncestorOf(under));
    };
    QWidget* page = pcMain_->currentWidget();
    if (page == scenePage_) {
        // Scenes are imported into a group, so the list refuses files while no group is shown.
        if (over(scenePage_->sceneList())) return groupShown() ? DropTarget::SceneList : DropTarget::None;
        if (over(scenePage_->contentList()) && (state_.contentKind == cf3DObject || state_.contentKind == cfGigaImage))
            return DropTarget::ContentList;
        return DropTarget::None;
    }
    // Items dragged out of the workspace tree are accepted on the scene page's lists and nowhere
    // else.
    if (fromWorkspace) return DropTarget::None;
    for (const DropTarget t : {DropTarget::ResourceTree, DropTarget::PlaneMap, DropTarget::SkinTree}) {
        QWidget* control = dropTargets_.value(int(t));
        if (control && page->isAncestorOf(control) && over(control)) return t;
    }
    return DropTarget::None;
}

void TFormMain::dropFiles(const QStringList& files, const QPoint& pos)
{
    importInto(dropTargetAt(pos, false), files);
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepts at any position, since Qt sends no move events after a refused enter; dragMoveEvent
    // then decides by position.
    if (!droppedFiles(event->mimeData()).isEmpty() && state_.projectOpen() && !isBusy())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFormMain::dragMoveEvent(QDragMoveEvent* event)
{
    const bool fromWorkspace = event->source() == vstWorkspace_;
    if (dropTargetAt(event->position().toPoint(), fromWorkspace) != DropTarget::None) {
        // Forcing a copy keeps the drag source from treating the drop as a move and removing its
        // files.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TFormMain::dropEvent(QDropEvent* event)
{
    const DropTarget target = dropTargetAt(event->position().toPoint(), event->source() == vstWorkspace_);
    if (target == DropTarget::None) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // After the drag has ended: a long import must not keep the other program's drag waiting.
    const QStringList files = droppedFiles(event->mimeData());
    // Target and file list are captured by value because the event and its mime data are gone when
    // the queued call runs. Passing the window as context drops the call if the window is
    // destroyed first.
    QMetaObject::invokeMethod(
        this, [this, target, files] { importInto(target, files); }, Qt::QueuedConnection);
}

ImportContext TFormMain::importContext()
{
    ImportContext ctx;
    ctx.appDir = state_.appDir;
    ctx.projectDir = state_.openProject;
    // The runner stays owned by the window; the context just borrows it for the job.
    ctx.runner = runner_.get();
    ctx.host = this;
    return ctx;
}

void TFormMain::importInto(DropTarget target, const QStringList& files)
{
    // Repeated here because a queued drop may arrive after a job has started or the project was
    // closed.
    if (files.isEmpty() || isBusy() || !state_.projectOpen()) return;
    switch (target) {
        case DropTarget::SceneList: importScenes(files); break;
        case DropTarget::ContentList: importContent(files); break;
        case DropTarget::ResourceTree: importResources(files); break;
        case DropTarget::PlaneMap:
            ::importResources(importContext(), ResourceCategory::PicMap, files);
            projectPage_->resourcePage()->refreshFiles();
            planeMapPage_->refresh();
            planeMapPage_->refresh();
            break;
        case DropTarget::SkinTree:
            importSkinImages(importContext(), files);
            skinEditor()->refresh();
            break;
        case DropTarget::None: break;
    }
}

void TFormMain::importScenes(const QStringList& files)
{
    if (!groupShown()) return;
    ImportContext ctx = importContext();
    const QString group = state_.openGroup;
    // New rows carry just the name and appear as the import reports them, so the list is not
    // reloaded.
    ctx.itemRecorded = [this](const QString& name) {
        sceneModel_->appendScene(SceneItem{QString(), name, QString(), {}, {}, {}, {}, {}});
    };
    const SceneImportResult r = AddSceneFromStrList(ctx, group, files);
    // An empty result means no new start scene, and the one in the state stays.
    if (!r.groupStartScene.isEmpty()) state_.groupStartScene = r.groupStartScene;
    if (!r.scenes.isEmpty()) {
        // setStartScenes replaces both marks at once, so the tour's start scene is read back from
        // its file. If that read fails the string stays empty.
        QString tourStart;
        readTourStartScene(&tourStart);
        sceneModel_->setStartScenes(tourStart, state_.groupStartScene);
        updateSceneCommandStates();
    }
}

void TFormMain::importContent(const QStringList& files)
{
    const TContentFlag kind = state_.contentKind;
    if (kind != cf3DObject && kind != cfGigaImage) return;
    ImportContext ctx = importContext();
    ctx.itemRecorded = [this](const QString& name) {
        contentModel_->appendItem(ContentItem{QString(), name, QString(), QString(), QString()});
    };
    ::importContent(ctx, kind, files);
}

void TFormMain::importResources(const QStringList& files)
{
    // Without a chosen category nothing is imported.
    const std::optional<ResourceCategory> category = TFormSelectCategory::ask(this);
    if (!category) return;
    ::importResources(importContext(), *category, files);
    projectPage_->resourcePage()->refreshFiles();
}

void TFormMain::ac_tilemillExecute()
{
    runMultiresolution(false);
}

void TFormMain::ac_tilemillForceExecute()
{
    runMultiresolution(true);
}

void TFormMain::runMultiresolution(bool force)
{
    // The command works on ticked rows of a visible group, so it returns silently anywhere else
    // and prompts just when nothing is ticked.
    if (isBusy() || pcMain_->currentWidget() != scenePage_ || !scenePage_->sceneListShown() || !groupShown()) return;
    const QStringList scenes = sceneModel_->checkedNames();
    if (scenes.isEmpty()) {
        prompts_.inform(this, QStringLiteral("请先勾选要层分处理的场景。"));
        return;
    }
    const MultiresResult r = makeMultiresolution(importContext(), state_.openGroup, scenes, force);
    // The rows of the ticked scenes are reloaded whatever the result says, while the editor below
    // is reopened just for a scene listed as done.
    for (const QString& scene : scenes) reloadSceneRow(scene);
    // The open scene's document changed on disk: what the editor holds must not overwrite it.
    const TSceneDocument& open = sceneEditor_->document();
    if (open.isOpen() && open.isScene() && r.done.contains(open.item().name, Qt::CaseInsensitive))
        openSceneRow(scenePage_->sceneList()->currentIndex());
}
