// Opening what the user selects in the workspace tree: projects, groups and the content kinds,
// and keeping the "项目" page's summary current.
#include "orbisto/app/codeeditor/codeeditorwindow.h"
#include "orbisto/app/mainwindow.h"
#include "orbisto/app/planmap/planemappage.h"
#include "orbisto/app/projectpage.h"
#include "orbisto/app/resources/resourcepage.h"
#include "orbisto/app/scene/scenepropertyeditor.h"
#include "orbisto/app/scenepage.h"
#include "orbisto/app/skin/skineditor.h"
#include "orbisto/app/smallpreviewpanel.h"
#include "orbisto/app/thumbchooser.h"
#include "orbisto/app/tour/tourpropertyeditor.h"
#include "orbisto/app/webbrowser.h"
#include "orbisto/app/workspaceview.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/scenes/contentlistmodel.h"
#include "orbisto/core/scenes/scenelistmodel.h"

#include <QApplication>
#include <QTabWidget>
#include <QTreeView>

namespace {

// Follows the selection in the workspace tree. vstWorkspaceChange opens the node's project if it
// is not the open one, then the node's content, and keeps the node in openedNode_ so that a
// refused change can go back to it. openProject enters the project in state_ first and then points
// browsers, lists and editors at it, holding error texts back until the loading is over.
// clearProjectViews empties the same views again. The range test for openable nodes relies on the
// node type constants from ntProject to ntPanoVideos staying contiguous.
bool opensContent(int nodeType)
{
    return nodeType >= ntProject && nodeType <= ntPanoVideos;
}

}  // namespace

void TFormMain::vstWorkspaceChange(const QModelIndex& current)
{
    updateCommandStates();
    // Setting the index back below triggers this handler again; the flag stops that inner call
    // after the command update.
    if (reselecting_ || isBusy()) return;
    const Tdirdata* found = model_->node(current);
    if (found && opensContent(found->NodeType)) {
        // A copy, because the pointer leads into the model and opening a project can take long
        // enough for the tree to change.
        const Tdirdata node = *found;
        scenePage_->smallPreview()->hidePreview();
        // A document still loading in the preview keeps the previous node open.
        if (isLoadingState(loadState_())) {
            reselecting_ = true;
            // The persistent index turns invalid when its row is removed, and then the selection
            // is cleared instead.
            if (openedNode_.isValid())
                vstWorkspace_->setCurrentIndex(openedNode_);
            else
                vstWorkspace_->selectionModel()->clearCurrentIndex();
            reselecting_ = false;
            updateCommandStates();
            return;
        }
        scenePage_->thumbChooser()->hide();
        const QString projectDir = projectPathOfNode(node);
        // A node of the project already open skips the reload. If openProject returns false, no
        // content is opened and the node is not remembered.
        if (projectDir != state_.openProject && !openProject(projectDir)) return;
        if (node.NodeType != ntProject) openNodeContent(node);
        setIdleStatus();
        openedNode_ = QPersistentModelIndex(current);
    }
    if (state_.projectOpen()) offerTip(1);
}

// Returns whether the summary could be read. Failures of the resource, tour and skin documents do
// not change the result.
bool TFormMain::openProject(const QString& projectDir)
{
    BusyCursor busy(this);
    startBusyTicker();
    projectPage_->showNoProject(false);
    // Must come before followOpenProject and the loads below, which read the project folder and
    // preview address from state_.
    enterProject(&state_, projectDir);
    codeEditor_->projectOpened();
    followOpenProject();
    // Each browser goes there once its tab is shown; the preview remembers the address now.
    browser(Browser::Preview)->open(previewPageUrl(state_.previewUrl));
    browser(Browser::Skin)
        ->open(QUrl::fromLocalFile(resolveProjectPath(state_.openProject, QStringLiteral("SkinView.html"))));
    // Rows of the previous project must not stay selectable under the new folder.
    sceneModel_->clear();
    contentModel_->clear();
    setGroupShown(false);
    ProjectSummary summary;
    QString error;
    const bool ok = readProjectSummary(state_.appDir, state_.openProject, &summary, &error);
    projectPage_->setSummary(summary);
    // A broken resource document is reported; the project opens all the same.
    QString resourceError;
    const bool resourcesRead = projectPage_->resourcePage()->openProject(state_.openProject, &resourceError);
    QString tourError;
    const bool tourRead = tourEditor_->open(state_.openProject, &tourError);
    planeMapPage_->openProject(state_.openProject);
    QString skinError;
    const bool skinRead = skinEditor()->openProject(state_.openProject, &skinError);
    stopBusyTicker();
    setIdleStatus();
    if (!ok) prompts_.errorReport(this, error);
    if (!resourcesRead) prompts_.errorReport(this, resourceError);
    // Tour and skin errors are shown just when the summary was read. If all four reads fail, the
    // user gets two messages: summary and resources.
    if (ok && !tourRead) prompts_.errorReport(this, tourError);
    if (ok && !skinRead) prompts_.errorReport(this, skinError);
    return ok;
}

void TFormMain::openNodeContent(const Tdirdata& node)
{
    NodeContent content;
    QString error;
    const bool ok = ::openNodeContent(&state_, node, &content, &error);
    // The old item is forgotten and its editor closed before the lists are refilled.
    state_.openItem.clear();
    sceneEditor_->close();
    scenePage_->showSceneList(content.sceneListShown);
    if (content.sceneListShown) {
        // Other nodes that show the scene list, and a group that failed to open, get an empty list
        // without a group start scene.
        const bool group = ok && node.NodeType == ntGroup;
        if (group)
            sceneModel_->setScenes(state_.openProject, state_.openGroup, content.scenes);
        else
            sceneModel_->clear();
        sceneModel_->setStartScenes(content.tourStartScene, group ? state_.groupStartScene : QString());
        setGroupShown(group);
    } else {
        contentModel_->setItems(state_.openProject, content.kind, content.items);
        contentModel_->setGroupStartScene(state_.groupStartScene);
    }
    for (Browser b : {Browser::Preview, Browser::Skin, Browser::SkinSite}) browser(b)->blank();
    pcMain_->setCurrentWidget(scenePage_);
    // Needed although a tab change updates the commands too: if the scene page is already current,
    // setCurrentWidget signals nothing.
    updateSceneCommandStates();
    if (!ok) prompts_.errorReport(this, error);
}

void TFormMain::refreshProjectSummary()
{
    if (!state_.projectOpen()) return;
    ProjectSummary summary;
    QString error;
    // A failed read keeps the summary on screen and reports nothing.
    if (readProjectSummary(state_.appDir, state_.openProject, &summary, &error)) projectPage_->setSummary(summary);
}

// Empties the pages by opening an empty path in them, with no error text requested.
// state_.openProject itself is not changed here.
void TFormMain::clearProjectViews()
{
    projectPage_->clearSummary();
    projectPage_->resourcePage()->openProject(QString(), nullptr);
    tourEditor_->close();
    planeMapPage_->openProject(QString());
    skinEditor()->openProject(QString(), nullptr);
    projectPage_->showNoProject(true);
    sceneModel_->clear();
    contentModel_->clear();
    setGroupShown(false);
    scenePage_->showSceneList(true);
    state_.openItem.clear();
    sceneEditor_->close();
    // With no node remembered, a later refused change clears the selection.
    openedNode_ = QPersistentModelIndex();
}
