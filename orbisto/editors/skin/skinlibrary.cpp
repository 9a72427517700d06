/*
 * Manages a library folder of saved skins and puts a chosen one into a project. A saved skin is a
 * set of files sharing one base name, its id: a JSON description, a full picture, a small preview
 * and an archive of the project's skin folder. The archive is what makes an entry: listing
 * searches for it and treats the description and preview as optional. Applying a skin unpacks the
 * archive beside the current folder and swaps the two by renaming, with a way back if the second
 * rename fails.
 */
#include "orbisto/editors/skin/skinlibrary.h"

#include "orbisto/core/project/folderarchive.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/project/templatearchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// QSaveFile writes to a temporary file and replaces the target on commit(), so an open, write or
// commit that fails leaves an existing file as it was. A short write counts as a failure.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.commit()) return true;
    if (error) *error = QStringLiteral("%1: %2").arg(path, f.errorString());
    return false;
}

bool saveImage(const QImage& image, const QString& path, const char* format, QString* error)
{
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && image.save(&f, format) && f.commit()) return true;
    if (error) *error = QStringLiteral("%1: %2").arg(path, f.errorString());
    return false;
}

}  // namespace

QStringList skinCategories()
{
    return {QStringLiteral("旅游风光"), QStringLiteral("房产装饰"), QStringLiteral("地标街景"),
            QStringLiteral("商场店铺"), QStringLiteral("其它")};
}

// The description is wrapped as the single element of a "skin" array, the shape that
// parseSkinJson() expects.
QByteArray skinJson(const SkinDescription& d)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), d.id);
    o.insert(QStringLiteral("name"), d.name);
    o.insert(QStringLiteral("author"), d.author);
    o.insert(QStringLiteral("category"), d.category);
    o.insert(QStringLiteral("time"), d.time);
    o.insert(QStringLiteral("readme"), d.readme);
    QJsonObject top;
    top.insert(QStringLiteral("skin"), QJsonArray{o});
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

// Malformed text yields an empty array and so returns false with d untouched. Missing keys are
// tolerated: strings become empty and the category becomes -1.
bool parseSkinJson(const QByteArray& text, SkinDescription* d)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    const QJsonArray skins = doc.object().value(QStringLiteral("skin")).toArray();
    if (skins.isEmpty() || !skins.first().isObject()) return false;
    const QJsonObject o = skins.first().toObject();
    d->id = o.value(QStringLiteral("id")).toString();
    d->name = o.value(QStringLiteral("name")).toString();
    d->author = o.value(QStringLiteral("author")).toString();
    d->category = o.value(QStringLiteral("category")).toInt(-1);
    d->time = o.value(QStringLiteral("time")).toString();
    d->readme = o.value(QStringLiteral("readme")).toString();
    return true;
}

// Fourteen digits of time plus a random number padded to four, so 42 is appended as 0042. The
// fixed width of 18 characters makes ids sort by time.
QString newSkinId(const QDateTime& now)
{
    return now.toString(QStringLiteral("yyyyMMddhhmmss")) +
           QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(10000), 4, 10, QLatin1Char('0'));
}

// A capture that fits in both directions is returned as it is and not enlarged. A larger one is
// stretched to the exact preview size, so its proportions can change.
QImage skinPreview(const QImage& capture)
{
    if (capture.width() <= kSkinPreviewWidth && capture.height() <= kSkinPreviewHeight) return capture;
    return capture.scaled(kSkinPreviewWidth, kSkinPreviewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

EditResult saveSkinToLibrary(const QString& library, const QString& projectDir, SkinDescription description,
                             const QImage& capture)
{
    // The description was passed by value, so the caller does not see an id that is made up here.
    if (description.id.isEmpty()) description.id = newSkinId();
    if (!QDir().mkpath(library)) return EditResult::failed(library);
    const QDir dir(library);
    const QString base = dir.filePath(description.id);
    QString error;
    if (!writeFileAtomically(base + QStringLiteral(".json"), skinJson(description), &error))
        return EditResult::failed(error);
    // Without a capture a black picture takes its place, so the two image files are written either
    // way. The fill is needed because a new QImage has undefined pixels.
    QImage picture = capture.isNull() ? QImage(kSkinPreviewWidth, kSkinPreviewHeight, QImage::Format_RGB32) : capture;
    if (capture.isNull()) picture.fill(Qt::black);
    if (!saveImage(picture.convertToFormat(QImage::Format_RGB32), base + QStringLiteral(".jpg"), "JPG", &error) ||
        !saveImage(skinPreview(picture), base + QStringLiteral(".png"), "PNG", &error))
        return EditResult::failed(error);
    // The archive comes last because listSkinLibrary() goes by it: a new skin whose description or
    // pictures could not be written does not appear in the list.
    const QString archive = base + QStringLiteral(".skin");
    if (QFileInfo::exists(archive)) return EditResult::refused(QStringLiteral("该名称已被占用！"));
    const QString skin = resolveProjectPath(withTrailingSlash(projectDir), QStringLiteral("skin"));
    if (!zipFolder(skin, archive, &error)) return EditResult::failed(error);
    return EditResult::ok();
}

QList<SkinEntry> listSkinLibrary(const QString& library)
{
    QList<SkinEntry> out;
    const QDir dir(library);
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& fi : files) {
        if (fi.suffix().compare(QLatin1String("skin"), Qt::CaseInsensitive) != 0) continue;
        SkinEntry e;
        e.archive = fi.absoluteFilePath();
        // Cuts off just the last suffix, so "a.b.skin" gives "a.b" and the files beside it are
        // found under that name.
        e.name = fi.completeBaseName();
        const QString png = dir.filePath(e.name + QStringLiteral(".png"));
        e.preview = QFileInfo::exists(png) ? png : dir.filePath(QStringLiteral("null.preview"));
        e.caption = e.name;
        QFile json(dir.filePath(e.name + QStringLiteral(".json")));
        SkinDescription d;
        // The file name set above stays as the caption when the description is missing or cannot
        // be parsed.
        if (json.open(QIODevice::ReadOnly) && parseSkinJson(json.readAll(), &d)) e.caption = d.name;
        out.append(e);
    }
    return out;
}

bool useSkin(const QString& archive, const QString& projectDir, QString* error)
{
    const QString prj = withTrailingSlash(projectDir);
    const QString skin = resolveProjectPath(prj, QStringLiteral("skin"));
    if (skin.isEmpty()) {
        if (error) *error = projectDir;
        return false;
    }
    // Unpacked beside skin/ so that the swap is a rename on the same file system.
    QTemporaryDir fresh(prj + QStringLiteral(".skin-new-XXXXXX"));
    if (!fresh.isValid()) {
        if (error) *error = fresh.errorString();
        return false;
    }
    // The project's skin folder is still untouched here, and the temporary folder removes itself
    // on return, so a failed unpacking leaves the project as it was.
    if (!unpackArchive(archive, fresh.path(), {}, error, kMaxSkinBytes)) return false;
    const QString old = prj + QStringLiteral(".skin-old-") + QString::number(QRandomGenerator::global()->generate());
    // Remembered now, because after the rename below the folder no longer exists under its name. A
    // project without a skin folder skips the steps for the old one.
    const bool hadSkin = QFileInfo::exists(skin);
    if (hadSkin && !QDir().rename(skin, old)) {
        if (error) *error = QStringLiteral("Cannot replace \"%1\"").arg(skin);
        return false;
    }
    if (!QDir().rename(fresh.path(), skin)) {
        // Puts the previous skin back under its name, so that the project does not end up without
        // one.
        if (hadSkin) QDir().rename(old, skin);
        if (error) *error = QStringLiteral("Cannot replace \"%1\"").arg(skin);
        return false;
    }
    // The folder has become the project's skin, so the temporary object must no longer try to
    // delete it.
    fresh.setAutoRemove(false);
    // The old skin goes only after the new one is in place. The result is ignored: leftovers do
    // not make the change of skin a failure.
    if (hadSkin) QDir(old).removeRecursively();
    return true;
}

// Missing side files do no harm, as the results of the removals are not looked at. If the archive
// itself cannot be deleted, the skin stays listed, with its file name as caption.
void deleteLibrarySkin(const SkinEntry& entry)
{
    const QDir dir = QFileInfo(entry.archive).dir();
    for (const char* ext : {".jpg", ".png", ".json"}) QFile::remove(dir.filePath(entry.name + QLatin1String(ext)));
    QFile::remove(entry.archive);
}
