/*
 * Resolves a path one part at a time against folder listings instead of asking the file system for
 * it, which makes the result independent of whether that system ignores letter case. Each listing
 * is read at first need and kept, so later changes on disk to a listed folder go unnoticed.
 */
#include "orbisto/core/check/exactfiles.h"

#include <QDirIterator>
#include <QFileInfo>

ExactFiles::ExactFiles(const QString& root) : root_(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')) {}

const ExactFiles::Listing& ExactFiles::listing(const QString& relFolder)
{
    auto it = listings_.find(relFolder);
    if (it != listings_.end()) return *it;
    Listing l;
    QDirIterator dir(root_ + relFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (dir.hasNext()) {
        dir.next();
        const QString name = dir.fileName();
        l.names.insert(name, dir.fileInfo().isDir());
        // Of names differing only in case, the last one read is kept.
        l.lowered.insert(name.toLower(), name);
    }
    // A later insertion may move the entries, so find uses the reference within one step only. A
    // folder that cannot be read is kept as an empty listing.
    return *listings_.insert(relFolder, l);
}

ExactFiles::Found ExactFiles::find(const QString& relPath)
{
    Found found;
    const QString clean = normalizedRelPath(relPath);
    if (clean.isEmpty()) return found;
    const QStringList parts = clean.split(QLatin1Char('/'));
    QString diskFolder;  // the path so far as spelled on disk
    bool exact = true;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const Listing& l = listing(diskFolder);
        const bool last = i + 1 == parts.size();
        QString name = parts[i];
        auto e = l.names.constFind(name);
        if (e == l.names.cend()) {
            const auto lower = l.lowered.constFind(name.toLower());
            if (lower == l.lowered.cend()) return found;
            // The walk goes on with the disk spelling: Scene/A.jpg can yield scene/a.jpg as
            // OtherCase.
            name = *lower;
            e = l.names.constFind(name);
            exact = false;
        }
        if (last ? *e : !*e) return found;  // a folder where a file is asked for, or the reverse
        diskFolder += (diskFolder.isEmpty() ? QString() : QStringLiteral("/")) + name;
    }
    found.match = exact ? Match::Exact : Match::OtherCase;
    found.onDisk = diskFolder;
    return found;
}

QString normalizedRelPath(const QString& path)
{
    QStringList out;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            // "a/../../b" ends here, while "a/../b" gives "b".
            if (out.isEmpty()) return QString();
            out.removeLast();
            continue;
        }
        out.append(part);
    }
    return out.join(QLatin1Char('/'));
}
