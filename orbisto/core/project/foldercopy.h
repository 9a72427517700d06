// Copying a folder tree or single files with a per-file gauge: used by paste in the workspace,
// publishing and single-item export. Reentrant; the caller's progress hook runs on its thread.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct CopyProgress {
    int filesDone = 0, filesTotal = 0;
    QString target;  // the file being copied, in the target folder
};
using CopyProgressFn = std::function<void(const CopyProgress&)>;

enum class LinkPolicy {
    KeepLinks,     // a symbolic link is copied as a link with the same text
    FollowInside,  // copied as what it points to when that lies inside linkRoot; else skipped
};

struct FolderCopyOptions {
    LinkPolicy links = LinkPolicy::KeepLinks;
    QString linkRoot;          // FollowInside: the folder links must stay in (usually the source)
    QStringList skipTopLevel;  // entries directly in the source that are left out (any letter case)
};

// Copies everything below source into target (made with its parents when missing): sub-folders
// whatever their attributes, files under their names; a file that exists in the target already is
// left untouched. Entries are listed before anything is copied and target itself is never copied
// into itself. progress is called before each file (filesDone = files finished) and once at the
// end. Links that are not copied, and entries that are neither files, folders nor links, are
// skipped and named in skipped (may be null). False with error naming the file at the first entry
// that cannot be read or written; what was copied before stays.
bool copyFolderTree(const QString& source, const QString& target, const FolderCopyOptions& options,
                    const CopyProgressFn& progress, QStringList* skipped, QString* error);

// Copies one file, replacing target when it exists (through a temporary file beside it, so a
// failed copy leaves the old target). False with error when source cannot be read or target
// cannot be written.
bool copyFileReplacing(const QString& source, const QString& target, QString* error);
