/*
 * Deletes and measures whole folder trees while staying out of whatever symbolic links point to.
 * Deletion first widens the permissions across the tree, then hands the removal to Qt. The size is
 * summed by plain recursion and shares no state with it.
 */
#include "orbisto/core/project/folders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Owner write (and search for folders) on the whole tree, so that removal is not refused.
void makeTreeWritable(const QString& folder)
{
    // The iterator does not return the top folder itself, and that folder must be readable and
    // searchable before it can be listed.
    QFile::setPermissions(
        folder, QFile::permissions(folder) | QFileDevice::WriteOwner | QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // Setting permissions on a link would change its target, which may lie outside the tree.
        if (info.isSymLink()) continue;
        QFileDevice::Permissions p = info.permissions() | QFileDevice::WriteOwner;
        if (info.isDir()) p |= QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        QFile::setPermissions(info.filePath(), p);
    }
}

}  // namespace

bool removeFolderTree(const QString& folder, QString* error)
{
    const QFileInfo info(folder);
    // Tested before isDir(), which is also true for a link to a folder.
    if (info.isSymLink()) {
        if (QFile::remove(folder)) return true;
    } else if (info.isDir()) {
        makeTreeWritable(folder);
        if (QDir(folder).removeRecursively()) return true;
    } else if (!info.exists()) {
        if (error) *error = QStringLiteral("Cannot delete \"%1\": the folder does not exist").arg(folder);
        return false;
    }
    if (error) *error = QStringLiteral("Cannot delete the folder \"%1\"").arg(folder);
    return false;
}

qint64 folderSize(const QString& folder)
{
    qint64 total = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        if (e.isSymLink()) continue;
        if (e.isDir()) {
            // With a.txt of 10 bytes, .b of 5 and .c/d of 7 the sum is 15: the dot rule covers
            // folders, not files.
            if (!e.fileName().startsWith(QLatin1Char('.'))) total += folderSize(e.filePath());
        } else {
            total += e.size();
        }
    }
    return total;
}
