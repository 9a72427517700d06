// Whole files: reads with the project's error texts, and writes that never leave half a file (the
// bytes go to a temporary file beside the target, which then replaces it by rename). Functions are
// reentrant; the test seam is global.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Reads the whole file. False with error set ("Cannot read ...") when it is missing or unreadable.
bool readWholeFile(const QString& path, QByteArray* bytes, QString* error);

// Writes bytes to path atomically; the folder must exist. False with error set when anything
// failed: path then still holds its old content (or does not exist) and no temporary file stays.
// A successful save also removes the temporary files that cut-off saves of path left beside it.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error);

// Test seam: called after the temporary file is complete and before the rename. Returning false
// makes that write fail as an interrupted save would. Pass nullptr to remove it.
void setAtomicWriteInterruption(std::function<bool(const QString& path)> beforeRename);
