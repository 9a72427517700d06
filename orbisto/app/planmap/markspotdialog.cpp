/*
 * Lets the user pick one point on a picture and hands it back as two decimal strings. Mark builds
 * the dialog, has load read the picture and place the starting point, then runs it modally. Both
 * load and a press on the canvas go through setPoint, which keeps the stored strings, the cross
 * and the label in step. The canvas has exactly the picture's size, so its widget coordinates are
 * picture pixels and need no conversion when the view is scrolled.
 */
#include "orbisto/app/planmap/markspotdialog.h"

#include "orbisto/editors/map/locations.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Declared in the header and named there as a friend, so it stays outside the unnamed namespace
// and may call the dialog's private setPoint.
class MarkCanvas : public QWidget {
public:
    explicit MarkCanvas(TFrmMarkSpot* dialog) : QWidget(dialog), dialog_(dialog)
    {
        setObjectName(QStringLiteral("imgPicMap"));
        setCursor(Qt::CrossCursor);
    }
    void setPicture(const QImage& picture)
    {
        picture_ = picture;
        setFixedSize(picture.size());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, picture_);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        const QPoint at = e->position().toPoint();
        dialog_->setPoint(QString::number(at.x()), QString::number(at.y()));
    }

private:
    // Kept as a pointer because the scroll area takes the canvas over as its child, after which
    // parentWidget() is no longer the dialog.
    TFrmMarkSpot* dialog_;
    QImage picture_;
};

namespace {

// The marker: a transparent 16 x 16 cross, red with a white edge so it shows on any plan.
class MarkerCross : public QWidget {
public:
    explicit MarkerCross(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("imgMarker"));
        setFixedSize(kMarkerSize, kMarkerSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int c = kMarkerSize / 2;
        // White goes first at width 4 and red over it at width 2, which leaves a white edge of one
        // pixel on either side; the other order would hide the red.
        for (const auto& [pen, width] : {std::pair{QColor(Qt::white), 4}, std::pair{QColor(Qt::red), 2}}) {
            p.setPen(QPen(pen, width, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(c, 0, c, kMarkerSize);
            p.drawLine(0, c, kMarkerSize, c);
        }
    }
};

}  // namespace

TFrmMarkSpot::TFrmMarkSpot(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmMarkSpot"));
    setWindowTitle(QStringLiteral("平面布局图地点标注"));
    canvas_ = new MarkCanvas(this);
    // As a child of the canvas the cross scrolls with the picture, and move() takes picture
    // pixels.
    marker_ = new MarkerCross(canvas_);
    scroll_ = new QScrollArea;
    scroll_->setWidget(canvas_);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_->setWidgetResizable(false);
    label_ = new QLabel;
    label_->setObjectName(QStringLiteral("lblXY"));
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(label_, 1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll_, 1);
    layout->addLayout(bottom);
    resize(732, 717);
}

QWidget* TFrmMarkSpot::canvas() const
{
    return canvas_;
}

bool TFrmMarkSpot::load(const QString& pictureFile, const QString& x, const QString& y, QString* error)
{
    QImageReader reader(pictureFile);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        if (error) *error = QStringLiteral("Cannot read the picture \"%1\": %2").arg(pictureFile, reader.errorString());
        return false;
    }
    canvas_->setPicture(picture);
    // The numbers are written back as text, so a starting value such as "abc" becomes "0", and
    // that is what x() returns if nothing is clicked. The picture is set first because setPoint
    // scrolls within the canvas's new size.
    setPoint(QString::number(locationCoordinate(x)), QString::number(locationCoordinate(y)));
    return true;
}

void TFrmMarkSpot::setPoint(const QString& x, const QString& y)
{
    x_ = x;
    y_ = y;
    const QPoint point(locationCoordinate(x), locationCoordinate(y));
    marker_->move(markerTopLeft(point));
    label_->setText(markerLabel(x, y));
    scroll_->ensureVisible(point.x(), point.y(), kMarkerSize, kMarkerSize);
}

std::optional<std::pair<QString, QString>> TFrmMarkSpot::Mark(QWidget* parent, const QString& pictureFile,
                                                              const QString& x, const QString& y,
                                                              const Prompts& prompts)
{
    TFrmMarkSpot dialog(parent);
    QString error;
    if (!dialog.load(pictureFile, x, y, &error)) {
        prompts.errorReport(parent, error);
        return std::nullopt;
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return std::pair{dialog.x(), dialog.y()};
}
