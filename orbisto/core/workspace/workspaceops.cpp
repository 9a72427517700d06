/*
 * Carries out the folder commands on disk and decides which commands a node offers. Renaming,
 * removing and pasting report through a return value, with text for the user in an output string
 * where there is one. They change neither the tree model nor AppState, so after a rename the
 * caller passes the old and new paths to applyFolderRename and to the model. Paths arrive with or
 * without a trailing slash, and the shared prefix helpers strip it before comparing. The menu
 * functions work from the node kind and whether a path was copied, without reading the disk.
 */
#include "orbisto/core/workspace/workspaceops.h"

#include "orbisto/core/project/indexfiles.h"
#include "orbisto/core/project/names.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/xmlnodes.h"

#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Stops at one character, so the root "/" stays "/" instead of becoming empty.
QString withoutTrailingSlash(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\')))) p.chop(1);
    return p;
}

// Returns false so that a caller can store the message and leave in one statement; a null error
// drops the text.
bool fail(QString* error, const QString& message)
{
    if (error) *error = message;
    return false;
}

// rename(2) that refuses to replace an existing entry (it would silently replace an empty folder).
bool renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return true;
    // Other error codes, such as EEXIST for a taken name, are real refusals and end here. In the
    // fallback the symlink test is needed because exists() follows links and reports false for a
    // dangling one.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without RENAME_NOREPLACE: check, then rename.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) return false;
    return ::rename(a.constData(), b.constData()) == 0;
}

}  // namespace

bool isSameOrInside(const QString& path, const QString& folder)
{
    const QString p = withoutTrailingSlash(path), f = withoutTrailingSlash(folder);
    if (f.isEmpty() || p.isEmpty()) return false;
    if (p == f) return true;
    // The added slash stops "/w/tour2" from counting as inside "/w/tour". The root is used as it
    // is, because "//" would match no normal path.
    return p.startsWith(f == QStringLiteral("/") ? f : f + QLatin1Char('/'));
}

QString rewritePathPrefix(const QString& path, const QString& oldFolder, const QString& newFolder)
{
    if (!isSameOrInside(path, oldFolder)) return path;
    const QString o = withoutTrailingSlash(oldFolder), n = withoutTrailingSlash(newFolder);
    // The rest of the path keeps its own slashes: with "/w/a/" renamed to "/w/b/", "/w/a/x/" gives
    // "/w/b" + "/x/", and "/w/a/" itself gives "/w/b/".
    return n + path.mid(o.size());
}

void applyFolderRename(AppState* state, const QString& oldFolder, const QString& newFolder)
{
    // The preview address follows the open project, so it is rewritten just when that project lies
    // in the renamed folder. The copied path is independent and is checked on its own; an empty
    // one stays empty.
    if (isSameOrInside(state->openProject, oldFolder)) {
        state->openProject = rewritePathPrefix(state->openProject, oldFolder, newFolder);
        state->previewUrl = rewritePathPrefix(state->previewUrl, oldFolder, newFolder);
    }
    state->copiedPath = rewritePathPrefix(state->copiedPath, oldFolder, newFolder);
}

bool renameEntry(const QString& path, const QString& newName, QString* newPath, QString* error)
{
    const QString from = withoutTrailingSlash(path);
    const QFileInfo info(from);
    if (!isPlainName(newName)) return fail(error, QStringLiteral("\"%1\" is not a valid name").arg(newName));
    // The symlink test lets a dangling link be renamed, although exists() reports false for it.
    if (!info.exists() && !info.isSymLink()) return fail(error, QStringLiteral("\"%1\" does not exist").arg(from));
    const QString to = info.path() + QLatin1Char('/') + newName;
    // Worked out while the old path still exists. A link to a folder counts as a plain entry here,
    // so its new path gets no trailing slash.
    const bool folder = info.isDir() && !info.isSymLink();
    // An unchanged name skips the rename and succeeds; RENAME_NOREPLACE would refuse it because
    // the target exists. newPath is written on success alone and must not be null.
    if (to != from && !renameNoReplace(from, to))
        return fail(error, QStringLiteral("Cannot rename \"%1\" to \"%2\": %3")
                               .arg(from, newName, QString::fromLocal8Bit(std::strerror(errno))));
    *newPath = folder ? to + QLatin1Char('/') : to;
    return true;
}

bool setProjectName(const QString& projectDir, const QString& name, QString* error)
{
    XmlDocument doc;
    // The name is changed in memory and written by save, so a document that cannot be loaded
    // leaves the file as it was.
    if (!loadProjectDocument(projectDir, QString::fromLatin1(layout::kProjectXml), &doc, error)) return false;
    xmlSetAttr(doc.root(), "name", name);
    return doc.save(error);
}

RemoveResult removeEmptyFolder(const QString& folder)
{
    const QString path = withoutTrailingSlash(folder);
    const QFileInfo info(path);
    // isDir() follows links, so a link to a folder has to be ruled out separately.
    if (!info.isDir() || info.isSymLink() || info.isRoot()) return RemoveResult::Failed;
    // Hidden and System make dot files, sockets and dangling links count as content, so the user
    // is told that the folder is not empty.
    if (!QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return RemoveResult::NotEmpty;
    // rmdir takes empty folders alone, so an entry that appears after the check gives Failed and
    // is not deleted.
    return QDir().rmdir(path) ? RemoveResult::Removed : RemoveResult::Failed;
}

QString pasteTargetName(const QString& copiedPath)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    static const QRegularExpression leading(QStringLiteral("^[ #.]+"));
    // Both slash kinds separate and empty parts are dropped, so a trailing slash does not matter.
    // "/w/#. tour/" gives "#. tour", and stripping the leading characters leaves "tour"; the same
    // characters further on are kept.
    const QStringList parts = copiedPath.split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty()) return QString();
    return QString(parts.last()).remove(leading);
}

QString pasteExistsMessage(const QString& name)
{
    return QStringLiteral("目标文件夹已存在 ") + name + QStringLiteral(" !");
}

QString newNameRefusalMessage(NewNameCheck check, const QString& name)
{
    switch (check) {
        case NewNameCheck::Ok: return QString();
        case NewNameCheck::Empty: return QStringLiteral("名称不能为空！");
        case NewNameCheck::NotAllowed:
            return QStringLiteral("名称 ") + name + QStringLiteral(" 不可用：名称中不能有 / 或 \\，也不能是 . 或 ..！");
        // A taken name reuses the paste text, so both commands word the conflict alike.
        case NewNameCheck::Taken: return pasteExistsMessage(name);
    }
    return QString();
}

bool copyFolderContent(const QString& source, const QString& target, const CopyProgressFn& progress, QString* error)
{
    return copyFolderTree(source, target, FolderCopyOptions(), progress, nullptr, error);
}

PasteStatus pasteFolder(const QString& copiedPath, const QString& targetFolder, const CopyProgressFn& progress,
                        QString* message)
{
    const QString name = pasteTargetName(copiedPath);
    const QString target = withTrailingSlash(targetFolder) + name;
    // Checked before the source, so a taken name gives Exists even when the copied folder is gone.
    // An empty name makes the target the destination folder itself, which also ends here if that
    // folder exists.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        *message = pasteExistsMessage(name);
        return PasteStatus::Exists;
    }
    const QFileInfo source(withoutTrailingSlash(copiedPath));
    if (!source.isDir()) {
        *message = QStringLiteral("Cannot copy \"%1\": it is not a folder").arg(copiedPath);
        return PasteStatus::Failed;
    }
    // mkdir creates one level, so a destination folder that has disappeared gives Failed instead
    // of being created again.
    if (!QDir().mkdir(target)) {
        *message = QStringLiteral("Cannot create the folder \"%1\"").arg(target);
        return PasteStatus::Failed;
    }
    // message doubles as the error output of the copy, so it must not be null.
    return copyFolderContent(source.filePath(), target, progress, message) ? PasteStatus::Pasted : PasteStatus::Failed;
}

ContextMenuState contextMenuState(int nodeType, bool pathCopied)
{
    ContextMenuState s;
    s.offered = nodeType == ntFile || nodeType == ntProject || nodeType == ntGroup || nodeType == ntScenes ||
                nodeType == ntMyPanoramas;
    if (!s.offered) return s;
    s.rename = s.remove = nodeType == ntFile || nodeType == ntProject || nodeType == ntGroup;
    s.copy = nodeType == ntFile || nodeType == ntProject;
    // A project does not take a paste, while the other offered kinds do once a path was copied.
    s.paste = pathCopied && nodeType != ntProject;
    s.newGroup = nodeType == ntScenes;
    s.newFolder = s.newProject = nodeType == ntFile || nodeType == ntMyPanoramas;
    return s;
}

ContextMenuState commandState(int nodeType, bool pathCopied)
{
    ContextMenuState s = contextMenuState(nodeType, pathCopied);
    // Both flags get the same value. The kinds that allow them here are the four for which
    // newEntryParentFolder returns a folder, so the two functions must change together.
    s.newFolder = s.newProject = s.newFolder || nodeType == ntProject || nodeType == ntScenes;
    s.newGroup = s.newGroup || nodeType == ntProject || nodeType == ntGroup;
    return s;
}

QString newEntryParentFolder(const Tdirdata& focused)
{
    switch (focused.NodeType) {
        case ntProject:
        // A new entry goes beside the project, not into it. The scenes node carries the project's
        // path, so both kinds turn "/w/tour1/" into "/w/". The slash must go first, or path()
        // would return the project folder itself.
        case ntScenes: return withTrailingSlash(QFileInfo(withoutTrailingSlash(focused.FullPath)).path());
        case ntMyPanoramas:
        case ntFile: return withTrailingSlash(focused.FullPath);
        default: return QString();
    }
}
