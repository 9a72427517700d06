/*
 * Paints the whole about box as one pixmap and shows it above a single confirm button. The
 * constructor hands the version string to the static picture(), puts the result in a label and
 * closes the dialog through accept(). The picture has a fixed size and keeps no state, so a change
 * to the wording or the artwork is made in picture() alone.
 */
#include "orbisto/app/aboutdialog.h"

#include "orbisto/app/icons.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

TFormAbout::TFormAbout(const QString& version, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("关于软件"));
    auto* label = new QLabel(this);
    label->setPixmap(picture(version));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    // No margin at the top and sides, so the picture reaches the window's edges; the button box
    // gets its own 12-pixel side margins below instead.
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(label);
    layout->addWidget(buttons);
    buttons->setContentsMargins(12, 0, 12, 0);
}

QPixmap TFormAbout::picture(const QString& version)
{
    const QSize size(440, 220);
    // A new QPixmap has undefined content, so the gradient fill must cover all of it before
    // anything else is drawn.
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, size.width(), size.height());
    bg.setColorAt(0, QColor(0x1f, 0x4f, 0xb0));
    bg.setColorAt(1, QColor(0x12, 0x9c, 0x8a));
    p.fillRect(pm.rect(), bg);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1.5));
    // Radii grow from 40 by 14 to 180 by 64 around (360, 60). The outer rings run past the right
    // edge (360 + 180 = 540 against a width of 440) and are clipped there.
    for (int i = 0; i < 6; ++i) p.drawEllipse(QPointF(360, 60), 40 + i * 28, 14 + i * 10);
    appIcon(IconId::AppLogo).paint(&p, QRect(32, 40, 72, 72));
    QFont title;
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(124, 44, 300, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orbisto"));
    QFont text;
    text.setPixelSize(16);
    p.setFont(text);
    p.drawText(QRect(124, 84, 300, 28), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("全景漫游系统制作平台"));
    text.setPixelSize(13);
    p.setFont(text);
    p.setPen(QColor(255, 255, 255, 210));
    p.drawText(QRect(32, 140, 380, 22), Qt::AlignLeft, QStringLiteral("版本 ") + version);
    p.drawText(QRect(32, 164, 380, 22), Qt::AlignLeft, QStringLiteral("全景图切片、漫游项目编辑、预览与发布"));
    return pm;
}
