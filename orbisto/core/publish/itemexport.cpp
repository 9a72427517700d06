/*
 * Turns a command-line item argument into a group, name and kind, and writes such an item out as a
 * viewer folder. exportItem assembles the export document in memory first, then creates the
 * folder, copies the tiles or cube faces, the resources, pano.xml and last the page files. It
 * stops at the first step that fails and does not remove what earlier steps wrote.
 */
#include "orbisto/core/publish/itemexport.h"

#include "orbisto/core/assembly/exportdocument.h"
#include "orbisto/core/project/names.h"
#include "orbisto/core/project/projectpaths.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

namespace {

// Returns false so that a caller can set the message and leave in one statement; a null error
// drops the message.
bool fail(QString* error, const QString& message)
{
    if (error) *error = message;
    return false;
}

struct FileCopy {
    QString source, target;
};

// The files beside the document: each replaces what the export folder holds, a missing one is
// left out (a project without a Flash viewer exports none).
QList<FileCopy> pageFiles(const QString& appDir, const QString& projectDir, const PanoItem& item, const QString& x)
{
    const QString itemDir = withTrailingSlash(projectDir) + itemFolderOnDisk(projectDir, item) + QLatin1Char('/');
    const auto project = [&](const char* rel) { return resolveProjectPath(projectDir, QLatin1String(rel)); };
    // Two files change their name on the way: pano_index.html becomes index.html and spheon.swf
    // becomes pano.swf. The page is taken from the application folder, the rest from the item or
    // the project.
    QList<FileCopy> files = {
        {resolveProjectPath(itemDir, QStringLiteral("preview.jpg")), x + QStringLiteral("preview.jpg")},
        {withTrailingSlash(appDir) + QStringLiteral("Command/html/pano_index.html"), x + QStringLiteral("index.html")},
        {project("spheon.swf"), x + QStringLiteral("pano.swf")},
        {project("swfspheon.js"), x + QStringLiteral("swfspheon.js")},
        {project("spheoniphone.js"), x + QStringLiteral("spheoniphone.js")},
        {project("skin/buttons.png"), x + QStringLiteral("skin/buttons.png")},
        {project("skin/SkinPano.xml"), x + QStringLiteral("skin/SkinPano.xml")},
    };
    if (item.kind == cf3DObject) files.append({project("include/object.xml"), x + QStringLiteral("object.xml")});
    return files;
}

// Reports before each file and once more after the last one. With three files the hook sees
// filesDone 0, 1, 2 and then 3; an empty list gives a single call with 0 of 0.
bool copyFiles(const QList<FileCopy>& files, const CopyProgressFn& progress, QString* error)
{
    CopyProgress p;
    p.filesTotal = int(files.size());
    for (const FileCopy& f : files) {
        p.target = f.target;
        if (progress) progress(p);
        // The isFile test comes first, so a missing source is passed over and still counted as
        // done, while a copy that fails ends the loop.
        if (QFileInfo(f.source).isFile() && !copyFileReplacing(f.source, f.target, error)) return false;
        ++p.filesDone;
    }
    if (progress) progress(p);
    return true;
}

}  // namespace

// Accepts both slash directions and needs exactly two plain names, so "object\Car" gives a 3D
// object named Car without a group, and "a/b/c" is refused. On failure item is left as it was.
bool parsePanoItem(const QString& text, PanoItem* item, QString* error)
{
    const QStringList parts = QString(text).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    if (parts.size() == 2 && isPlainName(parts[0]) && isPlainName(parts[1])) {
        // Lower-cased for the comparison only; a scene's group keeps the letter case it was typed
        // in.
        const QString first = parts[0].toLower();
        // The caller's item may hold an older group, and objects and giga images have none.
        item->group.clear();
        item->name = parts[1];
        if (first == QLatin1String(layout::kObjectFolder)) {
            item->kind = cf3DObject;
            return true;
        }
        if (first == QLatin1String(layout::kGigaImageFolder)) {
            item->kind = cfGigaImage;
            return true;
        }
        item->kind = cfScene;
        item->group = parts[0];
        return true;
    }
    return fail(error,
                QStringLiteral("\"%1\" names no item: give GROUP/SCENE, object/NAME or gigaimage/NAME").arg(text));
}

bool exportItem(const QString& appDir, const QString& projectDir, const PanoItem& item, const QString& chosenFolder,
                const CopyProgressFn& progress, ExportResult* result, QString* error)
{
    XmlDocument scene;
    ExportDocument plan;
    if (!loadItemDocument(projectDir, item, &scene, error) ||
        !assembleExportDocument(projectDir, scene, item.kind, &plan, error))
        return false;

    const QString x = withTrailingSlash(withTrailingSlash(chosenFolder) + item.name);
    result->folder = x;
    // Creating skin also creates x above it, and the page files copied last need both.
    if (!QDir().mkpath(x + QStringLiteral("skin")))
        return fail(error, QStringLiteral("Cannot create the folder \"%1\"").arg(x + QStringLiteral("skin")));

    const QString itemDir = withTrailingSlash(projectDir) + itemFolderOnDisk(projectDir, item) + QLatin1Char('/');
    const QString tiles = resolveProjectPath(itemDir, QStringLiteral("tiles"));
    // A tiles folder wins over cube; the copy keeps the name of the one that was chosen.
    const bool tiled = QFileInfo(tiles).isDir();
    FolderCopyOptions options;
    options.links = LinkPolicy::FollowInside;
    options.linkRoot = projectDir;
    if (!copyFolderTree(tiled ? tiles : resolveProjectPath(itemDir, QStringLiteral("cube")),
                        x + (tiled ? QStringLiteral("tiles") : QStringLiteral("cube")), options, progress,
                        &result->skipped, error))
        return false;

    QList<FileCopy> resources;
    for (const ResourceCopy& r : plan.resources) resources.append({r.source, x + QStringLiteral("res/") + r.fileName});
    // The res folder is made only when the document has resources to put there.
    if (!plan.resources.isEmpty() && !QDir().mkpath(x + QStringLiteral("res")))
        return fail(error, QStringLiteral("Cannot create the folder \"%1\"").arg(x + QStringLiteral("res")));
    // pano.xml is written only after the resources were copied without error.
    if (!copyFiles(resources, progress, error) || !plan.doc.save(x + QStringLiteral("pano.xml"), error)) return false;
    // Progress starts again at 0 here, because each copyFiles call counts its own list.
    return copyFiles(pageFiles(appDir, projectDir, item, x), progress, error);
}
