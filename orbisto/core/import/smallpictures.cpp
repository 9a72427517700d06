#include "orbisto/core/import/smallpictures.h"

#include "orbisto/core/import/spherefaces.h"
#include "orbisto/core/project/projectpaths.h"
#include "orbisto/core/xml/atomicfile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

namespace {

bool fail(QString* error, const QString& message)
{
    if (error) *error = message;
    return false;
}

// The picture at path, the region clip of it (the whole picture when clip is empty) scaled to
// size with an averaging filter. JPEG decoding already shrinks by up to 8, so only the last step
// is done on pixels in memory.
bool readScaled(const QString& path, const QRect& clip, const QSize& size, QImage* image, QString* error)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);  // the tools do not turn pictures either
    reader.setQuality(100);          // the smooth filter for the last step
    const QSize full = clip.isEmpty() ? QSize() : reader.size();
    if (clip.isEmpty()) {
        reader.setScaledSize(size);
    } else {
        // A clipped JPEG read takes three times as long as a whole one shrunk while decoding (a
        // 5000-pixel face: 400 against 130 ms), so the whole picture is decoded at the largest
        // reduction by a power of two that keeps the clip at least as large as size, and cut here.
        int reduction = 8;
        while (reduction > 1 && (clip.width() / reduction < size.width() || clip.height() / reduction < size.height()))
            reduction /= 2;
        if (reduction > 1 && full.isValid())
            reader.setScaledSize(QSize(std::max(1, full.width() / reduction), std::max(1, full.height() / reduction)));
    }
    *image = reader.read();
    if (image->isNull())
        return fail(error, QStringLiteral("Cannot read the picture \"%1\": %2").arg(path, reader.errorString()));
    if (!clip.isEmpty() && full.isValid()) {
        const double sx = double(image->width()) / full.width(), sy = double(image->height()) / full.height();
        const QRect cut =
            QRectF(clip.x() * sx, clip.y() * sy, clip.width() * sx, clip.height() * sy).toAlignedRect() & image->rect();
        *image = image->copy(cut);
    }
    if (image->size() != size) *image = image->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    *image = image->convertToFormat(QImage::Format_RGB32);
    return true;
}

bool pictureSize(const QString& path, QSize* size, QString* error)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    *size = reader.size();
    if (size->isValid() && !size->isEmpty()) return true;
    return fail(error, QStringLiteral("Cannot read the picture \"%1\": %2").arg(path, reader.errorString()));
}

bool save(const QImage& image, const QString& target, const char* format, QString* error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, 90))
        return fail(error, QStringLiteral("Cannot encode the picture \"%1\"").arg(target));
    return writeFileAtomically(target, bytes, error);
}

// ThumbImage.jpg from thumb (140 x 105) and ide_ThumbImage.bmp from that.
bool saveSceneThumbnails(const QImage& thumb, const QString& sceneFolder, QString* error)
{
    const QString folder = withTrailingSlash(sceneFolder);
    return save(thumb, folder + QLatin1String(kThumbJpegFile), "JPEG", error) &&
           save(thumb.scaled(107, 80, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                folder + QLatin1String(kThumbBmpFile), "BMP", error);
}

QImage shrunk(const QImage& image, const QSize& size)
{
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

QString faceFile(const QString& sceneFolder, QChar face)
{
    return withTrailingSlash(sceneFolder) + QStringLiteral("cube/cube_") + face + QStringLiteral(".jpg");
}

}  // namespace

bool makeSmallPicture(const QString& source, const QString& target, int width, QString* error)
{
    QSize full;
    if (!pictureSize(source, &full, error)) return false;
    const int height = std::max(1, int(qint64(full.height()) * width / full.width()));
    QImage image;
    return readScaled(source, QRect(), QSize(width, height), &image, error) && save(image, target, "BMP", error);
}

bool makeSceneThumbnails(const QString& sceneFolder, QChar face, QString* error)
{
    const QString source = faceFile(sceneFolder, face);
    if (!QFileInfo(source).isFile()) return true;
    QSize full;
    if (!pictureSize(source, &full, error)) return false;
    const int band = std::clamp(int(qint64(full.width()) * 105 / 140), 1, full.height());
    QImage thumb;
    if (!readScaled(source, QRect(0, full.height() - band, full.width(), band), QSize(140, 105), &thumb, error))
        return false;
    return saveSceneThumbnails(thumb, sceneFolder, error);
}

bool makeFaceThumbnails(const QString& sceneFolder, FaceThumbnails which, QString* error, int size)
{
    const struct {
        QChar face;
        const char* file;
        bool wanted;
    } faces[] = {{QLatin1Char('u'), kUpThumbFile, which != FaceThumbnails::Down},
                 {QLatin1Char('d'), kDownThumbFile, which != FaceThumbnails::Up}};
    for (const auto& f : faces) {
        const QString source = faceFile(sceneFolder, f.face);
        if (!f.wanted || !QFileInfo(source).isFile()) continue;
        QImage image;
        if (!readScaled(source, QRect(), QSize(size, size), &image, error) ||
            !save(image, withTrailingSlash(sceneFolder) + QLatin1String(f.file), "BMP", error))
            return false;
    }
    return true;
}

bool makeSpherePictures(const QString& source, const QString& sceneFolder, int smallWidth, QString* error)
{
    QSize full;
    if (!pictureSize(source, &full, error)) return false;
    // The largest reduction while decoding (at most 8) that leaves a face at least twice as wide as
    // the front face's thumbnail: 2048 columns of a 16384-column panorama.
    constexpr int kFaceRender = 4 * 140;  // rendered at four times the thumbnails, then shrunk
    int reduction = 8;
    while (reduction > 1 && full.width() / reduction < 2 * kFaceRender) reduction /= 2;
    QImageReader reader(source);
    reader.setAutoTransform(false);
    reader.setQuality(100);
    if (reduction > 1) reader.setScaledSize(QSize(std::max(1, full.width() / reduction), std::max(1, full.height() / reduction)));
    const QImage panorama = reader.read().convertToFormat(QImage::Format_RGB32);
    if (panorama.isNull())
        return fail(error, QStringLiteral("Cannot read the picture \"%1\": %2").arg(source, reader.errorString()));

    const QString folder = withTrailingSlash(sceneFolder);
    const int smallHeight = std::max(1, int(qint64(full.height()) * smallWidth / full.width()));
    if (!save(shrunk(panorama, QSize(smallWidth, smallHeight)), folder + QLatin1String(kSmallPanoFile), "BMP", error))
        return false;
    const QImage front = renderSphereFace(panorama, full, SphereFace::Front, kFaceRender);
    const int band = kFaceRender * 105 / 140;
    if (!saveSceneThumbnails(shrunk(front.copy(0, kFaceRender - band, kFaceRender, band), QSize(140, 105)), folder, error))
        return false;
    for (const auto& [face, file] : {std::pair{SphereFace::Up, kUpThumbFile}, {SphereFace::Down, kDownThumbFile}}) {
        if (!save(shrunk(renderSphereFace(panorama, full, face, 4 * 80), QSize(80, 80)), folder + QLatin1String(file),
                  "BMP", error))
            return false;
    }
    return true;
}
