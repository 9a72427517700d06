// The workspace commands: new folder, project and group, rename, delete, copy, paste, refresh,
// and the dialogs of the "系统" menu.
#include "orbisto/app/aboutdialog.h"
#include "orbisto/app/mainwindow.h"
#include "orbisto/app/scene/scenepropertyeditor.h"
#include "orbisto/app/progressdialog.h"
#include "orbisto/app/projectpage.h"
#include "orbisto/app/scenepage.h"
#include "orbisto/app/settingsdialog.h"
#include "orbisto/app/workspaceview.h"
#include "orbisto/core/project/createproject.h"
#include "orbisto/core/project/folders.h"
#include "orbisto/core/project/groupops.h"
#include "orbisto/core/scenes/scenelistmodel.h"
#include "orbisto/core/shell/texts.h"
#include "orbisto/core/workspace/workspaceops.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QTreeView>

// Carries out the workspace commands on the focused tree node. Those that create, rename, delete,
// copy or paste test commandState again before they start, ask through prompts_ where input or
// consent is needed, and touch the tree only after the change on disk has succeeded. state_ holds
// the open project, the open group and the copied path, so renaming and deleting must bring it in
// line as well. BusyCursor marks the window busy for the length of a scope around long work.
TFormMain::BusyCursor::BusyCursor(TFormMain* w) : w_(w)
{
    w_->beginBusy();
}

// Runs on every way out of the scope, also on an early return or an exception, so no beginBusy()
// stays without its endBusy(). The extra braces around its uses end the busy state before a
// message is shown.
TFormMain::BusyCursor::~BusyCursor()
{
    w_->endBusy();
}

// The tree may not exist yet, in which case the index is invalid.
QModelIndex TFormMain::focusedIndex() const
{
    return vstWorkspace_ ? vstWorkspace_->currentIndex() : QModelIndex();
}

// The data belongs to the model, and callers must be ready for null. A handler that changes or
// removes the node copies the data first.
const Tdirdata* TFormMain::focusedNode() const
{
    return model_->node(focusedIndex());
}

// New folders and projects are never put inside a project. With the project "D:/Work/Tour" focused
// the new node goes under "D:/Work", and the same holds for its scenes node, which lies one level
// deeper and so climbs two.
QModelIndex TFormMain::newEntryParentNode(const QModelIndex& focused) const
{
    const Tdirdata* d = model_->node(focused);
    if (!d) return {};
    if (d->NodeType == ntScenes) return focused.parent().parent();
    if (d->NodeType == ntProject) return focused.parent();
    return focused;
}

QModelIndex TFormMain::scenesNodeOf(const QModelIndex& focused) const
{
    const Tdirdata* d = model_->node(focused);
    if (!d) return {};
    if (d->NodeType == ntScenes) return focused;
    if (d->NodeType == ntGroup) return focused.parent();
    // The scenes node is taken to be the first row of a project and can be reached only once the
    // children are listed. For an unlisted project the result is invalid, and ac_NewGroupExecute
    // then leaves the tree alone.
    if (d->NodeType == ntProject && model_->isListed(focused)) return model_->index(0, 0, focused);
    return {};
}

void TFormMain::addFolderNode(const QModelIndex& focused, const QString& folder)
{
    const QModelIndex parent = newEntryParentNode(focused);
    // cleanPath matters for a path ending in a separator, for which QFileInfo gives an empty file
    // name.
    const QModelIndex added = model_->appendNode(parent, entryNode(QFileInfo(QDir::cleanPath(folder)), false));
    vstWorkspace_->expand(parent);
    if (added.isValid()) vstWorkspace_->scrollTo(added);
}

// A refused name gets a message built from the reason, a failure gets the error text. Only Created
// returns true, which is the callers' sign to add the node.
bool TFormMain::reportUnlessCreated(const CreateResult& r, const QString& name)
{
    if (r.status == CreateStatus::Refused) prompts_.inform(this, newNameRefusalMessage(r.refusal, name));
    if (r.status == CreateStatus::Failed) prompts_.errorReport(this, r.error);
    return r.status == CreateStatus::Created;
}

void TFormMain::ac_NewDirExecute()
{
    const QModelIndex focused = focusedIndex();
    const Tdirdata* node = model_->node(focused);
    // The false stands for "nothing copied"; it can be fixed here because only newFolder is read
    // from the result.
    if (!node || !commandState(node->NodeType, false).newFolder) return;
    QString name;
    if (!prompts_.inputText(this, QStringLiteral("新建"), QStringLiteral("请输入名称"), &name)) return;
    name = name.trimmed();
    const CreateResult r = createFolder(newEntryParentFolder(*node), name);
    if (reportUnlessCreated(r, name)) addFolderNode(focused, r.folder);
}

void TFormMain::ac_NewPrjExecute()
{
    const QModelIndex focused = focusedIndex();
    const Tdirdata* node = model_->node(focused);
    if (!node || !commandState(node->NodeType, false).newProject) return;
    QString name;
    if (!prompts_.inputText(this, QStringLiteral("新建"), QStringLiteral("请输入名称"), &name)) return;
    NewProject p{state_.appDir, newEntryParentFolder(*node), name.trimmed(), state_.settings.xWebMap,
                 state_.settings.webMapKey};
    // Declared outside the scope below so that the result outlives the progress window, which
    // closes before the busy state ends and before a message appears.
    CreateResult r;
    {
        BusyCursor busy(this);
        TFormProgress progress(this);
        progress.show();
        // The callback holds the progress window by reference, so it must not be kept beyond this
        // call.
        r = createProject(p, [&progress](const UnpackProgress& u) { progress.setProgress(u); });
    }
    setIdleStatus();
    if (reportUnlessCreated(r, p.name)) addFolderNode(focused, r.folder);
}

void TFormMain::ac_NewGroupExecute()
{
    const QModelIndex focused = focusedIndex();
    const Tdirdata* node = model_->node(focused);
    if (!node || !commandState(node->NodeType, false).newGroup) return;
    const QString projectDir = projectPathOfNode(*node);
    QString caption;
    if (!prompts_.inputText(this, QStringLiteral("新建"), QStringLiteral("请输入名称"), &caption)) return;
    const CreateResult r = createGroup(state_.appDir, projectDir, caption);
    if (!reportUnlessCreated(r, caption)) return;
    // The group exists on disk at this point. If the tree has no scenes node to take it, the
    // method ends without a message.
    const QModelIndex scenes = scenesNodeOf(focused);
    if (!scenes.isValid()) return;
    model_->appendNode(scenes, groupNode(projectDir, r.folder, caption));
    vstWorkspace_->expand(scenes);
}

void TFormMain::ac_RenameDirExecute()
{
    const QModelIndex focused = focusedIndex();
    const Tdirdata* node = model_->node(focused);
    if (!node || !commandState(node->NodeType, false).rename) return;
    if (node->NodeType != ntGroup) {
        renameFolderNode(focused);
        return;
    }
    QString caption = node->Display;
    if (!prompts_.inputText(this, QStringLiteral("改名"), QStringLiteral("请输入新名称"), &caption)) return;
    QString error;
    // A group is addressed by d1, which stays the same; only its caption changes. That is why
    // state_ needs no update here, unlike after the renaming of a folder.
    if (!renameGroup(projectPathOfNode(*node), node->d1, caption, &error)) {
        prompts_.errorReport(this, error);
        return;
    }
    model_->setDisplay(focused, caption);
}

void TFormMain::renameFolderNode(const QModelIndex& index)
{
    // A copy, because renameNode changes the node while the old path is still needed below.
    const Tdirdata node = *model_->node(index);
    QString name = node.Display;
    if (!prompts_.inputText(this, QStringLiteral("改名"), QStringLiteral("请输入新名称"), &name)) return;
    name = name.trimmed();
    // Compared after trimming, so added blanks at the ends do not count as a new name.
    if (name == node.Display) return;
    QString newPath, error;
    if (!renameEntry(node.FullPath, name, &newPath, &error)) {
        prompts_.inform(this, QStringLiteral("重命名失败！请关闭其它打开的程序！"));
        return;
    }
    model_->renameNode(index, newPath, name);
    // Takes the old path from the copy and the new one from renameEntry, so that paths held in
    // state_ follow the folder. It must come before followOpenProject and before the comparison
    // with state_.openProject below.
    applyFolderRename(&state_, node.FullPath, newPath);
    followOpenProject();
    if (node.NodeType == ntProject) {
        // A project also stores its name, which is written at the new path. If that fails the
        // folder stays renamed and the error is reported.
        if (!setProjectName(newPath, name, &error)) prompts_.errorReport(this, error);
        if (state_.openProject == newPath) projectPage_->setProjectName(name);
    }
    setIdleStatus();
}

void TFormMain::removeFocusedNode(const QModelIndex& index)
{
    // The focus moves to the parent without opening anything.
    reselecting_ = true;
    const QModelIndex parent = index.parent();
    vstWorkspace_->setCurrentIndex(parent);
    // The parent was fetched beforehand, and the index is built again for column 0, whichever
    // column had the focus.
    model_->removeNode(model_->index(index.row(), 0, parent));
    // Reset only after the removal, since taking out a row can itself change the current index.
    reselecting_ = false;
    // The focus is now on the parent, whose type allows other commands.
    updateCommandStates();
}

void TFormMain::ac_DelDirExecute()
{
    const QModelIndex focused = focusedIndex();
    const Tdirdata* found = model_->node(focused);
    if (!found || !commandState(found->NodeType, false).remove) return;
    // A copy, because the node's path and caption are read again after dialogs and the original
    // goes away with the node.
    const Tdirdata node = *found;
    if (node.NodeType == ntFile) {
        // Only an empty folder is removed, so no confirmation is asked for.
        const RemoveResult r = removeEmptyFolder(node.FullPath);
        if (r == RemoveResult::NotEmpty) prompts_.inform(this, QStringLiteral("该目录下还有内容，只能删除空目录！"));
        if (r == RemoveResult::Failed) prompts_.inform(this, QStringLiteral("删除失败！请关闭其它打开的程序！"));
        if (r == RemoveResult::Removed) removeFocusedNode(focused);
        return;
    }
    if (node.NodeType == ntProject) {
        if (!prompts_.confirm(this, QStringLiteral("提示"),
                              QStringLiteral("确实要删除漫游项目 ") + node.Display + QStringLiteral(" 吗？")))
            return;
        bool removed = false;
        {
            BusyCursor busy(this);
            removed = removeFolderTree(node.FullPath, nullptr);
        }
        if (!removed) {
            prompts_.inform(this, QStringLiteral("删除项目失败！请关闭其它打开的程序！"));
            return;
        }
        removeFocusedNode(focused);
        leaveProject(&state_);
        followOpenProject();
        clearProjectViews();
        setIdleStatus();
        return;
    }
    // Folders and projects have returned above, so a node that gets here is treated as a group.
    if (!prompts_.confirm(this, QStringLiteral("提示"),
                          QStringLiteral("确实要删除场景分组 ") + node.Display + QStringLiteral(" 吗？")))
        return;
    if (!deleteGroup(projectPathOfNode(node), node.d1, nullptr)) {
        prompts_.inform(this, QStringLiteral("删除分组失败！请关闭其它打开的程序！"));
        return;
    }
    removeFocusedNode(focused);
    // Nothing may go on referring to the deleted group, so the scene list, the shown flag, the
    // open names and the scene editor are all reset.
    sceneModel_->clear();
    setGroupShown(false);
    state_.openGroup.clear();
    state_.groupStartScene.clear();
    state_.openItem.clear();
    sceneEditor_->close();
    setIdleStatus();
}

void TFormMain::ac_CopyDirExecute()
{
    const Tdirdata* node = focusedNode();
    if (!node || !commandState(node->NodeType, false).copy) return;
    // Only the path is remembered. The folder is read when it is pasted, in the state it has then.
    state_.copiedPath = node->FullPath;
    // Paste depends on the copied path, so the commands are set anew.
    updateCommandStates();
}

void TFormMain::ac_PasteDirExecute()
{
    const Tdirdata* node = focusedNode();
    if (!node || !commandState(node->NodeType, !state_.copiedPath.isEmpty()).paste) return;
    QString message;
    PasteStatus status;
    {
        BusyCursor busy(this);
        status = pasteFolder(state_.copiedPath, node->FullPath, copyProgress(), &message);
    }
    setIdleStatus();
    if (status == PasteStatus::Exists) {
        prompts_.inform(this, message);
        return;
    }
    if (status == PasteStatus::Failed) {
        prompts_.errorReport(this, message);
        return;
    }
    // Cleared only after success, so a copy is pasted once. After a name clash or a failure the
    // path stays, and the paste can be tried again elsewhere.
    state_.copiedPath.clear();
    InitVST();
}

void TFormMain::ac_RefreshDirExecute()
{
    InitVST();
}

void TFormMain::miSettingsClick()
{
    TFormSettings dialog(state_.settings, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const AppSettings s = dialog.settings();
    QString error;
    // Written before they are adopted: if the file cannot be written, the running program keeps
    // its former settings.
    if (!writeSettings(settingsPath(state_.appDir), s, &error)) {
        prompts_.errorReport(this, error);
        return;
    }
    state_.settings = s;
    applyEditorSettings();
}

void TFormMain::miAboutClick()
{
    TFormAbout about(QStringLiteral(ORBISTO_VERSION), this);
    about.exec();
}
