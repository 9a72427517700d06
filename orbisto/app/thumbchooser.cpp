/*
 * Offers four faces of a scene's cube as a column of small pictures next to a table cell. Each
 * showFor call rebuilds the list from the files on disk, then places and raises it. A click reads
 * the face letter stored in the item and passes it on by signal.
 */
#include "orbisto/app/thumbchooser.h"

#include <QImageReader>

namespace {

constexpr int kPictureHeight = 80;

QPixmap facePicture(const QString& path)
{
    QImageReader reader(path);
    const QSize full = reader.size();
    if (full.isEmpty()) return {};
    // Scales while decoding and keeps the proportions: 1600 x 400 becomes 320 x 80. A very narrow
    // picture still gets one pixel of width.
    reader.setScaledSize(QSize(std::max(1, full.width() * kPictureHeight / full.height()), kPictureHeight));
    return QPixmap::fromImage(reader.read());
}

}  // namespace

ThumbFaceChooser::ThumbFaceChooser(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("lvThumbFaces"));
    setIconSize(QSize(kPictureHeight, kPictureHeight));
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setSpacing(2);
    setFrameShape(QFrame::Box);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    hide();
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        hide();
        emit faceChosen(item->data(Qt::UserRole).toChar());
    });
}

void ThumbFaceChooser::showFor(const QString& sceneFolder, const QRect& cell)
{
    clear();
    for (const char face : {'b', 'f', 'l', 'r'}) {
        auto* item = new QListWidgetItem(this);
        item->setIcon(
            facePicture(sceneFolder + QStringLiteral("/cube/cube_") + QLatin1Char(face) + QStringLiteral(".jpg")));
        item->setData(Qt::UserRole, QChar(QLatin1Char(face)));
        item->setToolTip(QStringLiteral("cube_") + QLatin1Char(face) + QStringLiteral(".jpg"));
        item->setSizeHint(QSize(kPictureHeight + 8, kPictureHeight + 4));
    }
    // 96 x 360 pixels. The scroll bars are off, so all four rows must fit.
    const QSize size(kPictureHeight + 16, 4 * (kPictureHeight + 8) + 8);
    // Beside the cell, inside the parent: to its right when there is room, else to its left.
    const QWidget* area = parentWidget();
    int x = cell.right() + 2;
    // Without room on either side x stops at 0 and the list covers part of the cell.
    if (area && x + size.width() > area->width()) x = std::max(0, cell.left() - size.width() - 2);
    int y = cell.top();
    if (area && y + size.height() > area->height()) y = std::max(0, area->height() - size.height());
    setGeometry(QRect(QPoint(x, y), size));
    show();
    raise();
}
