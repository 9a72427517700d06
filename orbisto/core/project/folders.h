// Whole-folder operations on project content. Reentrant; symbolic links are never followed.
#pragma once

#include <QString>

// Deletes folder and everything below it; read-only entries are made writable first. A symbolic
// link is removed, not what it points to. False with error when something could not be removed.
bool removeFolderTree(const QString& folder, QString* error);

// Sum of the sizes of all files below folder, recursively; sub-folders whose names begin with "."
// are skipped. 0 for a missing folder.
qint64 folderSize(const QString& folder);
