#include "orbisto/core/publish/publish.h"

#include "orbisto/core/project/folders.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/workspace/workspaceops.h"

#include <QDir>
#include <QFileInfo>

const QStringList& publishRemovalList()
{
    static const QStringList list = {
        QStringLiteral("Project.xml"), QStringLiteral("SkinView.html"), QStringLiteral("SkinView.xml"),
        QStringLiteral("Scene.html"),  QStringLiteral("pano.xml"),      QStringLiteral("spheon.swf"),
    };
    return list;
}

QString publishedName(const QString& projectDir)
{
    return pasteTargetName(projectDir);
}

PublishResult publishProject(const QString& projectDir, const QString& baseFolder, const CopyProgressFn& progress)
{
    PublishResult r;
    if (baseFolder.trimmed().isEmpty()) {
        r.status = PublishStatus::NoTarget;
        return r;
    }
    const QString name = publishedName(projectDir);
    r.target = withTrailingSlash(withTrailingSlash(baseFolder) + name);
    const QFileInfo existing(r.target.chopped(1));
    if (name.isEmpty() || existing.exists() || existing.isSymLink()) {
        r.status = PublishStatus::Exists;
        r.message = pasteExistsMessage(name);
        return r;
    }
    if (!QDir().mkpath(r.target)) {
        r.message = QStringLiteral("Cannot create the folder \"%1\"").arg(r.target);
        return r;
    }
    FolderCopyOptions options;
    options.links = LinkPolicy::FollowInside;
    options.linkRoot = projectDir;
    // Left out while copying rather than deleted afterwards: the result is the same, and a file of
    // the list that cannot be read does not fail the publish.
    options.skipTopLevel = publishRemovalList();
    QString error;
    if (!copyFolderTree(projectDir, r.target, options, progress, &r.skipped, &error)) {
        QString removeError;
        // A half-copied tour must not be handed on, nor block the next publish as "exists".
        if (!removeFolderTree(r.target, &removeError)) error += QLatin1Char('\n') + removeError;
        r.message = error;
        return r;
    }
    r.status = PublishStatus::Published;
    return r;
}
