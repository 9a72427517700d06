/*
 * Decodes a picture once into pixmap_ and fits that copy to the label whenever the panel changes
 * size. size_ holds the size read from the file for the caption, while pixmap_ may be smaller. A
 * failed read empties both, which also turns later rescaling into a no-op.
 */
#include "orbisto/app/resources/picturepanel.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Decoded at most this long on its longer side: enough for any panel, cheap for huge photos.
constexpr int kDecodeEdge = 2048;

}  // namespace

TPicturePanel::TPicturePanel(QWidget* parent) : QWidget(parent), picture_(new QLabel), info_(new QLabel)
{
    setObjectName(QStringLiteral("ImagePanel"));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setMinimumSize(1, 1);
    // The label ignores its pixmap's size hint; otherwise a shown picture would keep the panel
    // from shrinking below it.
    picture_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    picture_->setStyleSheet(QStringLiteral("background:#f4f6f8;border:1px solid #d6dbe1;"));
    info_->setAlignment(Qt::AlignCenter);
    info_->setObjectName(QStringLiteral("ImageInfo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(picture_, 1);
    layout->addWidget(info_);
}

void TPicturePanel::showPicture(const QString& path)
{
    path_ = path;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Read ahead of the decoding; it is invalid for formats that cannot tell their size in
    // advance.
    size_ = reader.size();
    // A 6000 × 3000 picture is decoded at 2048 × 1024, while size_ keeps 6000 × 3000 for the
    // caption.
    if (size_.isValid() && (size_.width() > kDecodeEdge || size_.height() > kDecodeEdge))
        reader.setScaledSize(size_.scaled(kDecodeEdge, kDecodeEdge, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull()) {
        size_ = QSize();
        pixmap_ = QPixmap();
        picture_->clear();
        info_->setText(QStringLiteral("无法读取图片 %1").arg(QFileInfo(path).fileName()));
        return;
    }
    // No scaled decoding was asked for in this case, so the image has the file's full size.
    if (!size_.isValid()) size_ = image.size();
    pixmap_ = QPixmap::fromImage(image);
    info_->setText(QStringLiteral("%1 × %2 像素").arg(size_.width()).arg(size_.height()));
    rescale();
}

void TPicturePanel::clear()
{
    path_.clear();
    size_ = QSize();
    pixmap_ = QPixmap();
    picture_->clear();
    info_->clear();
}

void TPicturePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rescale();
}

void TPicturePanel::rescale()
{
    if (pixmap_.isNull()) return;
    // Leaves 8 pixels free in each direction. With 308 × 208 inside the label the room is 300 ×
    // 200, and a 600 × 300 pixmap is shown at 300 × 150. In a tiny label the room can fall to zero
    // or below, hence the lower limit of 1 × 1.
    const QSize room = picture_->contentsRect().size() - QSize(8, 8);
    // Small pictures keep their own size; larger ones shrink to fit.
    const QSize shown = pixmap_.width() <= room.width() && pixmap_.height() <= room.height()
                            ? pixmap_.size()
                            : pixmap_.size().scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
    // Scaled from the decoded pixmap each time, not from the last shown one, so repeated resizing
    // does not blur it.
    picture_->setPixmap(pixmap_.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
