// Unpacking the project template archive (zip, or any format libarchive reads) into a project
// folder. Entries are placed through the project path resolver; unsafe entries are refused.
#pragma once

#include <QString>
#include <functional>

struct UnpackProgress {
    qint64 archiveDone = 0, archiveTotal = 0;  // bytes of all entries
    qint64 fileDone = 0, fileTotal = 0;        // bytes of the current entry
    QString fileName;                          // the entry's path in the archive
};

// Called after each block written; may be empty.
using UnpackProgressFn = std::function<void(const UnpackProgress&)>;

// Unpacks every entry of archive into targetDir, overwriting. Folders and regular files only;
// an entry with an absolute path, "..", or a link makes the whole unpack fail before anything is
// written. False with error when the archive is missing, unreadable or unsafe, or a write failed.
// maxBytes > 0 bounds the unpacked size (for archives from other people): an archive whose entries
// declare more fails before anything is written, one whose data turns out larger fails when it
// passes the bound (what was written stays for the caller to remove).
bool unpackArchive(const QString& archive, const QString& targetDir, const UnpackProgressFn& progress, QString* error,
                   qint64 maxBytes = 0);
