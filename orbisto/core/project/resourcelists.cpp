/*
 * Pairs a list kind with one fixed folder and its extensions, then scans that folder afresh on
 * each call, so no result is cached.
 */
#include "orbisto/core/project/resourcelists.h"

#include "orbisto/core/project/mediafiles.h"
#include "orbisto/core/project/projectpaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct ListFolder {
    const char* folder;
    QStringList extensions;  // lower case with the dot
};

ListFolder folderOf(ResourceList list)
{
    const QStringList& pictures = pictureExtensions();
    switch (list) {
        case ResourceList::Pictures: return {"files", pictures};
        case ResourceList::PlaneMaps: return {"files/picmap", pictures};
        case ResourceList::MapMarkers: return {"files/spotmark", pictures};
        case ResourceList::HotspotImages: return {"files/hotspot", pictures};
        case ResourceList::Sounds: return {"files/sound", {QStringLiteral(".mp3")}};
        case ResourceList::Videos: return {"files/video", videoExtensions()};
        case ResourceList::Plugins: return {"plugins", {QStringLiteral(".swf"), QStringLiteral(".js")}};
        case ResourceList::SkinImages: break;
    }
    // Skin images leave the switch by break and land here, so the function returns on every path.
    return {"skin", pictures};
}

}  // namespace

QStringList listResourceFiles(const QString& projectDir, ResourceList list)
{
    const ListFolder where = folderOf(list);
    const QString folder = resolveProjectPath(projectDir, QString::fromLatin1(where.folder));
    const QString relFolder = QDir(projectDir).relativeFilePath(folder);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    QStringList found;
    for (const QFileInfo& f : files) {
        // Just the text after the last dot counts: "Song.v2.MP3" gives ".mp3" and passes for
        // Sounds.
        if (!where.extensions.contains(QLatin1Char('.') + f.suffix().toLower())) continue;
        if (list == ResourceList::Plugins) {
            // A plugin with both "radar.swf" and "radar.js" is listed once, as "radar". The check
            // is case-sensitive, so "Radar" would be a second entry.
            if (!found.contains(f.completeBaseName())) found.append(f.completeBaseName());
        } else {
            found.append(relFolder + QLatin1Char('/') + f.fileName());
        }
    }
    // This sort is case-sensitive, unlike the directory order above: "Zoom" comes before "alpha".
    if (list == ResourceList::Plugins) found.sort();
    return found;
}
