/*
 * Shows a picture as a frameless window, transparent where the picture is, that closes and deletes
 * itself on a mouse press or when its time is up.
 */
#include "orbisto/app/tipwindow.h"

#include <QPainter>
#include <QTimer>

TFormTip::TFormTip(const QPixmap& picture, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), picture_(picture)
{
    setObjectName(QStringLiteral("FormTip"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setCursor(Qt::PointingHandCursor);
    resize(picture.deviceIndependentSize().toSize());
}

TFormTip* TFormTip::showTip(const QPixmap& picture, const QPoint& topLeft, int seconds, QWidget* parent)
{
    auto* tip = new TFormTip(picture, parent);
    tip->move(topLeft);
    tip->show();
    // The tip is the timer's context, so a tip already clicked away and deleted is not closed
    // again. Zero or negative seconds close it as soon as events are processed.
    QTimer::singleShot(std::max(seconds, 0) * 1000, tip, &QWidget::close);
    return tip;
}

void TFormTip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Source mode replaces the pixels, alpha included; blending a transparent colour would change
    // nothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawPixmap(0, 0, picture_);
}

void TFormTip::mousePressEvent(QMouseEvent*)
{
    close();
}
