/*
 * Paints list cells from what the model's roles return and keeps no state between calls. paint()
 * fills the background, then takes one of two paths: the name column gets its check box, fitted
 * text and finally the marks, while other columns get a picture or, without one, plain text. A
 * subclass passes its column and roles to the base constructor and overrides paintMarks, which is
 * called last so that the marks lie over the text.
 */
#include "orbisto/app/itemlistdelegates.h"

#include "orbisto/app/icons.h"
#include "orbisto/core/scenes/scenelistmodel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kMarkSize = 16;

}  // namespace

ItemRowDelegate::ItemRowDelegate(int nameColumn, int pictureRole, int heightRole, QObject* parent)
    : QStyledItemDelegate(parent), nameColumn_(nameColumn), pictureRole_(pictureRole), heightRole_(heightRole)
{
}

// A picture column asks for the picture's width plus 4, so 120 pixels give 124. Without a picture
// the hint is just 4, even when the cell shows text.
QSize ItemRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QImage picture = index.data(pictureRole_).value<QImage>();
    const int width =
        index.column() == nameColumn_ ? QStyledItemDelegate::sizeHint(option, index).width() : picture.width() + 4;
    return QSize(width, index.data(heightRole_).toInt());
}

void ItemRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? selectedColour() : rowColour());
    if (index.column() == nameColumn_) {
        paintName(painter, option, index);
        return;
    }
    const QImage picture = index.data(pictureRole_).value<QImage>();
    if (!picture.isNull()) {
        // Pictures are cropped, not scaled. A 100x60 picture in a 120x80 cell is drawn whole, 10
        // pixels in from the left and top; a 200x100 one shows only its top left 120x80 pixels.
        const QSize size = picture.size().boundedTo(option.rect.size());
        const QRect target(option.rect.left() + (option.rect.width() - size.width()) / 2,
                           option.rect.top() + (option.rect.height() - size.height()) / 2, size.width(), size.height());
        painter->drawImage(target, picture, QRect(QPoint(0, 0), picture.size().boundedTo(size)));
    } else if (index.data(Qt::DisplayRole).isValid()) {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        // Without the selected state the style draws no highlight of its own over the fill above.
        plain.state &= ~QStyle::State_Selected;
        plain.backgroundBrush = Qt::NoBrush;
        plain.palette.setColor(QPalette::Text, Qt::black);
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);
    }
}

void ItemRowDelegate::paintName(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The check box where the style puts it, so that clicks on it reach it; the text beside it.
    QStyleOptionViewItem box = option;
    initStyleOption(&box, index);
    // The text is kept aside and cleared from the option, so the style draws the check box without
    // it and the text can be fitted below.
    const QString text = box.text;
    box.text.clear();
    box.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    box.backgroundBrush = Qt::NoBrush;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &box, painter, widget);
    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &box, widget);
    // Without a check box the text takes the whole cell less its margins: with the next line, 6
    // pixels on the left and 4 on the right, so a 200 pixel cell leaves 190.
    if (!(box.features & QStyleOptionViewItem::HasCheckIndicator)) textRect = option.rect.adjusted(4, 0, -2, 0);
    textRect.adjust(2, 0, -2, 0);

    // Folder names are long time stamps: a slightly smaller font lets them show whole in the
    // column; what still does not fit ends in an ellipsis.
    // Name and title: the item's display text carries its line break as a line separator.
    QStringList lines = QString(text).replace(QChar::LineSeparator, QLatin1Char('\n')).split(QLatin1Char('\n'));
    QFont font = option.font;
    const qreal smallest = font.pointSizeF() * 0.8;
    auto widest = [&lines](const QFontMetrics& m) {
        int w = 0;
        for (const QString& line : lines) w = std::max(w, m.horizontalAdvance(line));
        return w;
    };
    // The widest line sets one size for all lines. At 10 points the limit is 8, and the steps are
    // 9.5, 9, 8.5 and 8. The test comes before the step, so 9 points, with a limit of 7.2, can end
    // at 7. A font sized in pixels reports -1 points, fails the test at once and keeps its size.
    while (font.pointSizeF() > smallest && widest(QFontMetrics(font)) > textRect.width())
        font.setPointSizeF(font.pointSizeF() - 0.5);
    const QFontMetrics metrics(font);
    for (QString& line : lines) line = metrics.elidedText(line, Qt::ElideRight, textRect.width());
    painter->save();
    painter->setPen(Qt::black);
    painter->setFont(font);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, lines.join(QLatin1Char('\n')));
    painter->restore();
    paintMarks(painter, option.rect, index);
}

SceneRowDelegate::SceneRowDelegate(QObject* parent)
    : ItemRowDelegate(SceneListModel::ColName, SceneListModel::PictureRole, SceneListModel::RowHeightRole, parent)
{
}

// Each mark has its own corner, so a scene can carry all three at once. QRect's right and bottom
// are the last pixels inside the cell: in a 200 pixel wide cell starting at 0, right is 199 and
// the mark covers 183 to 198, leaving the same one pixel gap as at the top left.
void SceneRowDelegate::paintMarks(QPainter* painter, const QRect& cell, const QModelIndex& index) const
{
    const QSize s(kMarkSize, kMarkSize);
    if (index.data(SceneListModel::TourStartRole).toBool())
        painter->drawPixmap(QRect(cell.topLeft() + QPoint(1, 1), s), appIcon(IconId::TourDefault).pixmap(s));
    if (index.data(SceneListModel::GroupStartRole).toBool())
        painter->drawPixmap(QRect(cell.bottomRight() - QPoint(kMarkSize, kMarkSize), s),
                            appIcon(IconId::GroupDefault).pixmap(s));
    if (index.data(SceneListModel::MultiresRole).toBool())
        painter->drawPixmap(QRect(QPoint(cell.right() - kMarkSize, cell.top() + 1), s),
                            appIcon(IconId::Tiles).pixmap(s));
}
