// Zipping a folder into an archive (skins saved to the library). The counterpart of
// unpackArchive (templatearchive.h), which reads what this writes.
#pragma once

#include <QString>

// Writes every regular file below folder (sub-folders included, links skipped) into a new zip
// archive at archive, with "/"-separated paths relative to folder. The archive is written beside
// its final name first: false with error leaves no archive behind.
bool zipFolder(const QString& folder, const QString& archive, QString* error);
