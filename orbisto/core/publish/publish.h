// Publishing a tour: the project folder copied to <base>/<name>/ without what only serves
// authoring. Reentrant; the progress hook runs on the caller's thread before each file.
#pragma once

#include "orbisto/core/project/foldercopy.h"

#include <QString>
#include <QStringList>

enum class PublishStatus {
    NoTarget,  // no base folder chosen: nothing happens
    Published,
    Exists,  // the target is there already: message = "目标文件夹已存在 <name> !", nothing copied
    Failed,  // message names what failed; a half-made target folder has been removed
};

struct PublishResult {
    PublishStatus status = PublishStatus::Failed;
    QString target;  // <base>/<name>/
    QString message;
    QStringList skipped;  // links and special files left out, one text each
};

// The files left out of a published copy (top level of the project, any letter case).
const QStringList& publishRemovalList();

// The name of the published folder: the project folder's last component without leading spaces,
// "#" and ".".
QString publishedName(const QString& projectDir);

// Copies projectDir into <baseFolder>/<publishedName>/ (made with its parents), leaving out the
// removal list. Links are copied as what they point to when that stays inside the project and
// skipped otherwise. A copy that fails part-way removes the target folder again.
PublishResult publishProject(const QString& projectDir, const QString& baseFolder, const CopyProgressFn& progress);
