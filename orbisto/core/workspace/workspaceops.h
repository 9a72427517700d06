// What the folder commands of the workspace do on disk and to the application state: rename with
// path rewriting, deleting empty folders, copy and paste, and which commands a node offers.
// Reentrant; file operations never follow symbolic links out of the folders they work on.
#pragma once

#include "orbisto/core/project/foldercopy.h"
#include "orbisto/core/project/names.h"
#include "orbisto/core/shell/appstate.h"
#include "orbisto/core/workspace/dirdata.h"

#include <QString>
#include <functional>

// True when path is folder or lies inside it (trailing "/" of either does not matter).
bool isSameOrInside(const QString& path, const QString& folder);
// path with its leading oldFolder replaced by newFolder; unchanged when it is not inside oldFolder.
QString rewritePathPrefix(const QString& path, const QString& oldFolder, const QString& newFolder);
// After oldFolder was renamed to newFolder: the open project and the preview URL (and a
// remembered copy path) that lay in it follow it.
void applyFolderRename(AppState* state, const QString& oldFolder, const QString& newFolder);

// Renames folder (or file) to newName in the same parent, never replacing an existing entry.
// newFolder receives the new path (folders with "/"). False with error when newName is not a
// plain name, is taken, or the rename failed.
bool renameEntry(const QString& path, const QString& newName, QString* newPath, QString* error);
// Writes name into the project's project.xml.
bool setProjectName(const QString& projectDir, const QString& name, QString* error);

enum class RemoveResult { Removed, NotEmpty, Failed };
// Removes folder when it is empty. A file, a drive root or a folder that cannot be read fails.
RemoveResult removeEmptyFolder(const QString& folder);

// The folder name a paste makes from the remembered path: its last component (split at "/" and
// "\") without leading spaces, "#" and ".".
QString pasteTargetName(const QString& copiedPath);
// "目标文件夹已存在 " + name + " !".
QString pasteExistsMessage(const QString& name);
// Why a typed name for a new folder, project or group was refused: the paste message for a
// taken name, else a line saying what is wrong with it. Empty for NewNameCheck::Ok.
QString newNameRefusalMessage(NewNameCheck check, const QString& name);

// Copies everything below source into the existing folder target (sub-folders, files, links as
// links). The list is taken before anything is copied, so a target inside source is not copied
// into itself. False with error at the first entry that cannot be copied.
bool copyFolderContent(const QString& source, const QString& target, const CopyProgressFn& progress, QString* error);

enum class PasteStatus { Pasted, Exists, Failed };
// Paste: <targetFolder><pasteTargetName>/ made and the remembered folder's content copied into it.
// Exists (message = pasteExistsMessage) when an entry of that name is there; Failed with message
// when the folder cannot be made or a copy failed.
PasteStatus pasteFolder(const QString& copiedPath, const QString& targetFolder, const CopyProgressFn& progress,
                        QString* message);

// Which workspace commands a focused node kind enables. The context menu is offered on kinds
// 25, 26, 27, 32 and -1 only and enables new folder / project on -1 and 32, new group on 27; the
// tool bar and main menu also take a project or its scenes node for new folder / project (made
// beside the project) and a project or group node for new group (made in that project).
struct ContextMenuState {
    bool offered = false;  // the menu is shown at all
    bool newFolder = false, newProject = false, newGroup = false;
    bool rename = false, remove = false, copy = false, paste = false;
    bool refresh = true;
};
ContextMenuState contextMenuState(int nodeType, bool pathCopied);
ContextMenuState commandState(int nodeType, bool pathCopied);

// The folder a new folder or project goes into for a focused node (kinds 25, 27, 32, -1): beside
// a project, else into the node's folder. Empty for other kinds.
QString newEntryParentFolder(const Tdirdata& focused);
