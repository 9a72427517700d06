#include "orbisto/editors/dialogs/cubepatch.h"

#include "orbisto/core/import/smallpictures.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/atomicfile.h"

#include <unistd.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <cstdio>

namespace {

bool fail(QString* error, const QString& message)
{
    if (error) *error = message;
    return false;
}

QString faceOf(const QString& sceneFolder, QChar letter)
{
    return withTrailingSlash(sceneFolder) + QStringLiteral("cube/cube_") + letter + QStringLiteral(".jpg");
}

QSize pictureSize(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);  // faces are used as stored, never turned
    return reader.size();
}

// Whether JPEG data runs to its end marker. The decoder fills a cut-off file with grey and only
// warns, so this is what tells a half-copied picture from a whole one. Scan data stuffs every
// 0xFF, so neither marker can occur inside it.
bool jpegComplete(const QByteArray& data)
{
    return data.lastIndexOf("\xFF\xD9") > data.lastIndexOf("\xFF\xDA");
}

// Lifts Qt's cap on decoded picture size (256 MB by default, a face of 8000 x 8000 pixels) while
// it lives: faces of large panoramas must decode. The cap is process-wide, so it is put back.
class NoAllocationLimit {
public:
    NoAllocationLimit() : saved_(QImageReader::allocationLimit()) { QImageReader::setAllocationLimit(0); }
    ~NoAllocationLimit() { QImageReader::setAllocationLimit(saved_); }
    NoAllocationLimit(const NoAllocationLimit&) = delete;
    NoAllocationLimit& operator=(const NoAllocationLimit&) = delete;

private:
    int saved_;
};

// The picture as face data: the file's own bytes when it is a JPEG that needs no scaling (no
// second compression), otherwise decoded, scaled to size when given, and encoded as JPEG.
bool faceBytes(const QString& source, const QSize& scaleTo, QByteArray* bytes, QString* error)
{
    QByteArray data;
    if (!readWholeFile(source, &data, error)) return false;
    const NoAllocationLimit large;
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QString unreadable = QStringLiteral("无法读取图片“%1”：%2");
    const bool jpeg = reader.format() == "jpeg";
    if (jpeg && !jpegComplete(data)) return fail(error, unreadable.arg(source, QStringLiteral("文件不完整")));
    if (!scaleTo.isValid() && jpeg) {
        // A small decode still reads every scan, so damaged data shows up without the cost of
        // decoding a face of many megapixels.
        reader.setScaledSize(reader.size().scaled(QSize(256, 256), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        if (reader.read().isNull()) return fail(error, unreadable.arg(source, reader.errorString()));
        *bytes = data;
        return true;
    }
    if (scaleTo.isValid()) {
        reader.setScaledSize(scaleTo);
        reader.setQuality(100);  // the smooth filter for what the decoder leaves to scale
    }
    QImage image = reader.read();
    if (image.isNull()) return fail(error, unreadable.arg(source, reader.errorString()));
    if (scaleTo.isValid() && image.size() != scaleTo)
        image = image.scaled(scaleTo, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    bytes->clear();
    QBuffer out(bytes);
    out.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_RGB32).save(&out, "JPEG", 95))
        return fail(error, QStringLiteral("Cannot encode the picture \"%1\" as JPEG").arg(source));
    return true;
}

}  // namespace

QString jpegFileName(const QString& chosen)
{
    const QFileInfo info(chosen);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    return chosen.left(chosen.size() - name.size()) + base + QStringLiteral(".jpg");
}

CubePatch::CubePatch(const QString& sceneFolder, TUpDownType type) : scene_(withTrailingSlash(sceneFolder)), type_(type)
{
    if (type == udtUp) face_ = faceOf(scene_, QLatin1Char('u'));
    if (type == udtDown) face_ = faceOf(scene_, QLatin1Char('d'));
}

bool CubePatch::hasFace() const
{
    return !face_.isEmpty() && QFileInfo(face_).isFile();
}

QSize CubePatch::faceSize() const
{
    if (hasFace()) {
        const QSize own = pictureSize(face_);
        if (own.isValid()) return own;
    }
    for (const char letter : {'f', 'b', 'l', 'r', 'u', 'd'}) {
        const QSize other = pictureSize(faceOf(scene_, QLatin1Char(letter)));
        if (other.isValid()) return other;
    }
    return QSize();
}

bool CubePatch::exportFace(const QString& chosen, QString* written, QString* error) const
{
    if (!hasFace()) return fail(error, QStringLiteral("该场景没有这一面的图片，无法导出。"));
    const QString target = jpegFileName(chosen);
    QByteArray bytes;
    if (!readWholeFile(face_, &bytes, error) || !writeFileAtomically(target, bytes, error)) return false;
    if (written) *written = target;
    return true;
}

bool CubePatch::importFace(const QString& source, bool* resized, QString* error)
{
    if (resized) *resized = false;
    if (face_.isEmpty()) return fail(error, QStringLiteral("No cube face chosen to patch"));
    const QSize size = pictureSize(source);
    if (!size.isValid() || size.isEmpty()) return fail(error, QStringLiteral("无法读取图片“%1”。").arg(source));
    const QSize want = faceSize();
    const bool scale = want.isValid() && size != want;
    // A face of other proportions would be stretched out of shape, so only the size may differ.
    if (scale && qint64(size.width()) * want.height() != qint64(size.height()) * want.width())
        return fail(error, QStringLiteral("导入的图片为 %1 × %2，与该面的 %3 × %4 比例不同，未导入。")
                               .arg(size.width())
                               .arg(size.height())
                               .arg(want.width())
                               .arg(want.height()));
    QByteArray bytes;
    if (!faceBytes(source, scale ? want : QSize(), &bytes, error)) return false;

    if (!QDir().mkpath(QFileInfo(face_).path()))
        return fail(error, QStringLiteral("Cannot create the folder \"%1\"").arg(QFileInfo(face_).path()));
    const bool first = !imported_;
    if (first && !takeBackup(error)) return false;
    if (!writeFileAtomically(face_, bytes, error)) {
        if (first) QFile::remove(backupFile());  // the face is as it was: nothing to keep
        return false;
    }
    imported_ = true;
    if (resized) *resized = scale;
    return remakeThumbnail(error);
}

bool CubePatch::takeBackup(QString* error)
{
    // A backup left by a patch that never ended is older than the face now on disk.
    QFile::remove(backupFile());
    hadFace_ = hasFace();
    if (!hadFace_) return true;
    // A hard link costs nothing for a face of many megabytes; the atomic write then gives the face
    // a new file and leaves the link holding the old one. Copy where links are not possible.
    const QByteArray from = QFile::encodeName(face_), to = QFile::encodeName(backupFile());
    if (::link(from.constData(), to.constData()) == 0 || QFile::copy(face_, backupFile())) return true;
    return fail(error, QStringLiteral("Cannot keep a copy of the face \"%1\" as \"%2\"").arg(face_, backupFile()));
}

bool CubePatch::remakeThumbnail(QString* error) const
{
    return makeFaceThumbnails(scene_, type_ == udtUp ? FaceThumbnails::Up : FaceThumbnails::Down, error);
}

bool CubePatch::confirm(QString* error)
{
    if (!imported_) return true;
    imported_ = false;
    if (hadFace_ && !QFile::remove(backupFile()) && QFileInfo::exists(backupFile()))
        return fail(error, QStringLiteral("Cannot remove \"%1\"").arg(backupFile()));
    return true;
}

bool CubePatch::undo(QString* error)
{
    if (!imported_) return true;
    if (hadFace_) {
        // rename(2) replaces the imported face in one step, so the scene always has a face.
        const QByteArray from = QFile::encodeName(backupFile()), to = QFile::encodeName(face_);
        if (std::rename(from.constData(), to.constData()) != 0)
            return fail(error, QStringLiteral("Cannot restore the face \"%1\" from \"%2\"").arg(face_, backupFile()));
        imported_ = false;
        return remakeThumbnail(error);
    }
    const QString thumb = scene_ + QLatin1String(type_ == udtUp ? kUpThumbFile : kDownThumbFile);
    if ((!QFile::remove(face_) && QFileInfo::exists(face_)) || (!QFile::remove(thumb) && QFileInfo::exists(thumb)))
        return fail(error, QStringLiteral("Cannot remove the imported face \"%1\"").arg(face_));
    imported_ = false;
    return true;
}
