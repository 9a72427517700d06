// The tour check in the window: "检查漫游" with its findings window, going to a finding's scene,
// and the check before publishing.
#include "orbisto/app/dialogs/tourcheckdialog.h"
#include "orbisto/app/itemlistview.h"
#include "orbisto/app/mainwindow.h"
#include "orbisto/app/projectpage.h"
#include "orbisto/app/scenepage.h"
#include "orbisto/app/workspaceview.h"
#include "orbisto/core/check/tourcheck.h"
#include "orbisto/core/scenes/contentlistmodel.h"
#include "orbisto/core/scenes/scenelistmodel.h"

#include <QDir>
#include <QTabWidget>
#include <QTreeView>

namespace {

// Checks the open project's tour, shows the findings and takes the user to the place of a finding.
// checkOpenProject makes the report both for the menu command, which keeps one findings window in
// checkWindow_, and for publishCheckPassed, which decides whether publishing goes on. A place
// chosen in the window arrives in showFindingPlace, which finds the tree node through
// openProjectNode, makes it current so that its page opens, and then selects the row of the item.
bool sameFolder(const QString& a, const QString& b)
{
    // cleanPath drops a trailing separator, so "D:/a/" equals "D:/a". Letter case still counts.
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

}  // namespace

CheckReport TFormMain::checkOpenProject()
{
    BusyCursor busy(this);
    setStatusText(QStringLiteral("正在检查漫游..."));
    // Lets the status text appear before checkTour holds up the event loop. The busy state is
    // already set, so a second ac_TourCheckExecute arriving here returns at its first test.
    processEvents();
    const CheckReport report = checkTour(state_.openProject);
    setIdleStatus();
    return report;
}

void TFormMain::ac_TourCheckExecute()
{
    if (!state_.projectOpen() || isBusy()) return;
    if (!checkWindow_) {
        checkWindow_ = new TFormTourCheck(TFormTourCheck::Purpose::Review, this);
        // Closing destroys the window, so checkWindow_ has to be null after that for the next
        // check to make a new one.
        checkWindow_->setAttribute(Qt::WA_DeleteOnClose);
        // A recheck comes back into this method, which finds the window in place and only gives it
        // a new report.
        connect(checkWindow_, &TFormTourCheck::recheckRequested, this, &TFormMain::ac_TourCheckExecute);
        connect(checkWindow_, &TFormTourCheck::placeChosen, this,
                [this](const FindingPlace& place) { showFindingPlace(place); });
    }
    checkedProject_ = state_.openProject;
    checkWindow_->setReport(checkOpenProject());
    checkWindow_->show();
    checkWindow_->raise();
    checkWindow_->activateWindow();
}

// Null while there is no findings window. The pointer should not be kept, since the window deletes
// itself on close.
TFormTourCheck* TFormMain::tourCheckWindow() const
{
    return checkWindow_;
}

void TFormMain::setPublishCheckDialog(std::function<bool(const CheckReport&)> ask)
{
    publishCheck_ = std::move(ask);
}

bool TFormMain::publishCheckPassed()
{
    const CheckReport report = checkOpenProject();
    if (!report.hasErrors()) return true;
    // With errors the answer is left to the function given to setPublishCheckDialog. If none is
    // set the result is false, and the test also avoids the exception an empty std::function
    // throws when called.
    return publishCheck_ && publishCheck_(report);
}

// Groups lie two levels below the project, under its ntScenes node, and are matched by d1 without
// regard to case. Other types are looked for directly below the project, and the group argument is
// then ignored. A missing level gives an invalid index.
QModelIndex TFormMain::openProjectNode(int nodeType, const QString& group)
{
    auto childWhere = [this](const QModelIndex& parent, const std::function<bool(const Tdirdata&)>& match) {
        // Children are read on demand. Without the fetch, a project not yet expanded would have no
        // rows to compare.
        if (model_->canFetchMore(parent)) model_->fetchMore(parent);
        for (int row = 0; row < model_->rowCount(parent); ++row) {
            const QModelIndex child = model_->index(row, 0, parent);
            if (const Tdirdata* d = model_->node(child); d && match(*d)) return child;
        }
        return QModelIndex();
    };
    const QModelIndex project = model_->findNode([this](const Tdirdata& d) {
        return d.NodeType == ntProject && sameFolder(projectPathOfNode(d), state_.openProject);
    });
    if (!project.isValid()) return {};
    if (nodeType != ntGroup)
        return childWhere(project, [nodeType](const Tdirdata& d) { return d.NodeType == nodeType; });
    const QModelIndex scenes = childWhere(project, [](const Tdirdata& d) { return d.NodeType == ntScenes; });
    if (!scenes.isValid()) return {};
    return childWhere(scenes, [&group](const Tdirdata& d) {
        return d.NodeType == ntGroup && d.d1.compare(group, Qt::CaseInsensitive) == 0;
    });
}

// Returns true only when the place is really shown. After each switch the current page or node is
// read back, because a request to change it need not be followed.
bool TFormMain::showFindingPlace(const FindingPlace& place)
{
    if (!state_.projectOpen() || isBusy()) return false;
    switch (place.area) {
        case FindingArea::None: return false;
        case FindingArea::Tour:
            pcMain_->setCurrentWidget(projectPage_);
            return pcMain_->currentWidget() == projectPage_;
        case FindingArea::Skin:
            pcMain_->setCurrentIndex(int(PageTab::Skin));
            return pcMain_->currentIndex() == int(PageTab::Skin);
        case FindingArea::Group:
        case FindingArea::Item: break;
    }
    const bool scene = place.kind == cfScene;
    // The last branch is provisional: a kind that is neither a scene, a 3D object nor a giga image
    // also gets ntGigaImages here and is turned away by the next test.
    const int nodeType = scene ? ntGroup : place.kind == cf3DObject ? ntObjects : ntGigaImages;
    if (!scene && place.kind != cf3DObject && place.kind != cfGigaImage) return false;
    const QModelIndex node = openProjectNode(nodeType, place.group);
    if (!node.isValid()) return false;
    // Starts at the parent, so the ancestors are opened and the node itself stays as it was.
    for (QModelIndex up = node.parent(); up.isValid(); up = up.parent()) vstWorkspace_->expand(up);
    vstWorkspace_->scrollTo(node);
    if (vstWorkspace_->currentIndex() != node) vstWorkspace_->setCurrentIndex(node);
    // The node opens unless a page still loading keeps the previous one.
    if (openedNode_ != QPersistentModelIndex(node)) return false;
    pcMain_->setCurrentWidget(scenePage_);
    if (place.area == FindingArea::Group) return true;
    QAbstractItemView* list = scene ? static_cast<QAbstractItemView*>(scenePage_->sceneList())
                                    : static_cast<QAbstractItemView*>(scenePage_->contentList());
    // The item may have gone since the report was made. A negative row then ends the search with
    // false, though the node is already open.
    const int row = scene ? sceneModel_->rowOf(place.item) : contentModel_->rowOf(place.item);
    if (row < 0) return false;
    const QModelIndex index = list->model()->index(row, 0);
    list->setCurrentIndex(index);
    list->scrollTo(index);
    return true;
}
