/*
 * Maps project-relative paths in any letter case and with either separator to entries on disk, and
 * converts between such paths and the URL form. resolveProjectPath does the central work: it
 * splits the path, looks up one component after another and falls back to a default spelling from
 * the first missing one on. The folder maker, the project test, the URL reader and the item
 * document lookup go through it, so they agree on one spelling. No lookup result is kept, so each
 * call reflects the disk at that moment.
 */
#include "orbisto/core/project/projectpaths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Fixed folders (and the one fixed file) by their lower-case path: created in this spelling.
bool isFixedEntry(const QString& lowerPath)
{
    static const QStringList fixed = {
        QStringLiteral("scene"),         QStringLiteral("include"),        QStringLiteral("skin"),
        QStringLiteral("files"),         QStringLiteral("files/picmap"),   QStringLiteral("files/picmap/thumb"),
        QStringLiteral("files/hotspot"), QStringLiteral("files/spotmark"), QStringLiteral("files/sound"),
        QStringLiteral("files/video"),   QStringLiteral("files/res"),      QStringLiteral("object"),
        QStringLiteral("gigaimage"),     QStringLiteral("panovideo"),      QStringLiteral("plugins"),
        QStringLiteral("project.xml"),
    };
    // The comparison is case-sensitive, so the caller must pass a lower-case path joined with "/".
    return fixed.contains(lowerPath);
}

// The entry of folder named like name without regard to case; empty when there is none.
QString findEntry(const QString& folder, const QString& name)
{
    if (QFileInfo::exists(folder + name)) return name;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QString found;
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) != 0) continue;
        if (e == e.toLower()) return e;  // two spellings on disk: the canonical one wins
        // Without an all-lower-case entry the first match in name order wins, which keeps the
        // choice stable between calls.
        if (found.isEmpty()) found = e;
    }
    return found;
}

QStringList components(const QString& relPath)
{
    // Empty and "." parts vanish: "Files//.\a.jpg" gives "Files" and "a.jpg". A ".." stays in the
    // list for the caller to judge.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList parts = relPath.split(separators, Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    return parts;
}

}  // namespace

QString withTrailingSlash(const QString& folder)
{
    // The chopping stops at one character, so the root "/" stays "/" instead of becoming empty.
    QString f = folder;
    while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
    return f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}

QString resolveProjectPath(const QString& projectDir, const QString& relPath)
{
    const QStringList parts = components(relPath);
    // Refused before the disk is read, even when the path would end up inside the project, as
    // "a/../b" would.
    if (parts.contains(QStringLiteral(".."))) return {};
    QString path = withTrailingSlash(projectDir);
    QString lowerSoFar;
    bool onDisk = true;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        lowerSoFar += (lowerSoFar.isEmpty() ? QString() : QStringLiteral("/")) + part.toLower();
        QString name = onDisk ? findEntry(path, part) : QString();
        // Nothing can exist below a missing component, so the disk is not asked again. With
        // "files" present but no sound folder, "Files/Sound/New.mp3" becomes
        // "files/sound/New.mp3": found, fixed, kept as given.
        if (name.isEmpty()) {
            onDisk = false;
            name = isFixedEntry(lowerSoFar) ? part.toLower() : part;
        }
        path += name;
        if (i + 1 < parts.size()) path += QLatin1Char('/');
    }
    return path;
}

bool makeProjectFolder(const QString& projectDir, const QString& relFolder, QString* folder, QString* error)
{
    const QString path = resolveProjectPath(projectDir, relFolder);
    // mkpath also succeeds when the folder is already there, so repeated calls do no harm.
    if (path.isEmpty() || !QDir().mkpath(path)) {
        if (error) *error = QStringLiteral("Cannot create the folder \"%1\" in \"%2\"").arg(relFolder, projectDir);
        return false;
    }
    if (folder) *folder = withTrailingSlash(path);
    return true;
}

bool isProjectFolder(const QString& folder)
{
    return QFileInfo(resolveProjectPath(folder, QString::fromLatin1(layout::kTourXml))).isFile();
}

QString pathToUrl(const QString& relPath)
{
    if (relPath.contains(QStringLiteral("%FIRSTXML%"), Qt::CaseInsensitive)) return relPath;
    // "Files\PicMap\A.jpg" becomes "%FIRSTXML%/files/picmap/a.jpg".
    QString url = relPath;
    url.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QStringLiteral("%FIRSTXML%/") + url.toLower();
}

QString urlToPath(const QString& projectDir, const QString& url)
{
    QString path = url.toLower();
    for (const QString& placeholder : {QStringLiteral("%swfpath%"), QStringLiteral("%firstxml%")}) {
        const qsizetype at = path.indexOf(placeholder);
        if (at >= 0) path.remove(at, placeholder.size());
    }
    // The "/" left in front by a removed placeholder is dropped when the path is split. An
    // existing file is still found under its mixed-case name, although the URL was lower-cased.
    return resolveProjectPath(projectDir, path);
}

QString itemFolder(TContentFlag kind, const QString& group, const QString& item)
{
    switch (kind) {
        case cfScene: return QStringLiteral("%1/%2/%3").arg(QLatin1String(layout::kSceneFolder), group, item);
        case cf3DObject: return QStringLiteral("%1/%2").arg(QLatin1String(layout::kObjectFolder), item);
        case cfGigaImage: return QStringLiteral("%1/%2").arg(QLatin1String(layout::kGigaImageFolder), item);
        // Leaves the switch for the return below, which also serves a value outside the
        // enumeration. Only scenes use the group.
        case cfPanoVideo: break;
    }
    return QStringLiteral("%1/%2").arg(QLatin1String(layout::kPanoVideoFolder), item);
}

QString itemDocumentPath(const QString& projectDir, TContentFlag kind, const QString& group, const QString& item)
{
    return resolveProjectPath(projectDir,
                              itemFolder(kind, group, item) + QLatin1Char('/') + QLatin1String(layout::kSceneDocument));
}
