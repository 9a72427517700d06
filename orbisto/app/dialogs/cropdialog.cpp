/*
 * Lets the user choose a crop rectangle on a picture by dragging, by typing four numbers or by
 * taking the whole picture, and returns it as text. corners_ holds the rectangle in picture
 * pixels, so zooming changes just the canvas size and the factor used to draw and to read the
 * mouse. Drags go from the canvas through setCorners(), which also fills the number fields; typed
 * numbers go the other way through fieldChanged(). load() has to succeed before the dialog is run,
 * as Crop() arranges.
 */
#include "orbisto/app/dialogs/cropdialog.h"

#include "orbisto/core/project/projectpaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

// The picture at the dialog's zoom with the crop rectangle as a moving dashed outline.
class CropCanvas : public QWidget {
public:
    explicit CropCanvas(TFormCrop* dialog) : QWidget(dialog), dialog_(dialog)
    {
        setObjectName(QStringLiteral("imgPicture"));
        setCursor(Qt::CrossCursor);
        auto* ants = new QTimer(this);
        connect(ants, &QTimer::timeout, this, [this] {
            // Eight is the length of one dash and gap (4 + 4), so the pattern wraps without a
            // jump, once in 0.8 seconds at 100 ms a step.
            phase_ = (phase_ + 1) % 8;
            update();
        });
        ants->start(100);
    }

    void pictureChanged()
    {
        const QSize s = dialog_->picture_.size();
        resize(std::max(1, int(std::lround(s.width() * dialog_->zoom_))),
               std::max(1, int(std::lround(s.height() * dialog_->zoom_))));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(rect(), dialog_->picture_);
        const CropCorners& c = dialog_->corners_;
        const double z = dialog_->zoom_;
        // The corners may come in either order after a drag to the left or up: X1 = 100 and X2 =
        // 40 at zoom 2 give a left edge of 80 and a width of 120.
        const QRectF r(std::min(c.X1, c.X2) * z, std::min(c.Y1, c.Y2) * z, std::abs(c.X1 - c.X2) * z,
                       std::abs(c.Y1 - c.Y2) * z);
        // The outline lies on the picture pixels at the rectangle's edge, inside it.
        const QRectF outline = r.adjusted(0.5, 0.5, -0.5, -0.5);
        // Solid white under the black dashes keeps the outline visible on dark and light pictures.
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(outline.normalized());
        QPen dash(Qt::black, 1, Qt::CustomDashLine);
        dash.setDashPattern({4, 4});
        dash.setDashOffset(phase_);
        p.setPen(dash);
        p.drawRect(outline.normalized());
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton) return;
        dragging_ = true;
        const QPoint at = toPicture(e->position());
        // Both corners start at the pressed point; the drag then moves the second one, and a plain
        // click leaves an empty rectangle.
        dialog_->setCorners({at.x(), at.y(), at.x(), at.y()});
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return;
        const QPoint at = toPicture(e->position());
        CropCorners c = dialog_->corners_;
        c.X2 = at.x();
        c.Y2 = at.y();
        dialog_->setCorners(c);
        // Scroll along when the drag reaches the edge of a picture larger than the dialog.
        dialog_->scroll_->ensureVisible(int(e->position().x()), int(e->position().y()), 8, 8);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) dragging_ = false;
    }

    // Ctrl + wheel steps through the zoom list.
    void wheelEvent(QWheelEvent* e) override
    {
        if (!(e->modifiers() & Qt::ControlModifier) || e->angleDelta().y() == 0) return QWidget::wheelEvent(e);
        QComboBox* zoom = dialog_->zoomBox_;
        // Going through the list box keeps it and the zoom in step, as its change signal calls
        // setZoom(). At 400% a further step up is clamped to the same index and nothing happens.
        zoom->setCurrentIndex(
            std::clamp(zoom->currentIndex() + (e->angleDelta().y() > 0 ? 1 : -1), 0, zoom->count() - 1));
        e->accept();
    }

private:
    // The picture position under a screen point, kept on the picture: the drag cannot leave it.
    QPoint toPicture(QPointF at) const
    {
        const QSize s = dialog_->picture_.size();
        const double z = dialog_->zoom_;
        // The width itself is allowed, so a drag can reach the right edge: at zoom 2 in a picture
        // 100 wide, x 205 rounds to 103 and is kept at 100.
        return QPoint(std::clamp(int(std::lround(at.x() / z)), 0, s.width()),
                      std::clamp(int(std::lround(at.y() / z)), 0, s.height()));
    }

    TFormCrop* dialog_;
    bool dragging_ = false;
    int phase_ = 0;
};

namespace {

QSpinBox* cornerField(const char* name)
{
    auto* field = new QSpinBox;
    field->setObjectName(QLatin1String(name));
    field->setRange(INT_MIN, INT_MAX);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setFixedWidth(60);
    return field;
}

}  // namespace

TFormCrop::TFormCrop(QWidget* parent)
    : QDialog(parent),
      canvas_(new CropCanvas(this)),
      scroll_(new QScrollArea(this)),
      x1_(cornerField("seX1")),
      y1_(cornerField("seY1")),
      x2_(cornerField("seX2")),
      y2_(cornerField("seY2")),
      selectAll_(new QCheckBox(QStringLiteral("全选"), this)),
      zoomBox_(new QComboBox(this))
{
    setObjectName(QStringLiteral("FormCrop"));
    setWindowTitle(QStringLiteral("FormCrop"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    resize(808, 581);

    scroll_->setWidget(canvas_);
    scroll_->setWidgetResizable(false);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setBackgroundRole(QPalette::Window);
    selectAll_->setObjectName(QStringLiteral("cbSelectAll"));
    zoomBox_->setObjectName(QStringLiteral("cbZoom"));
    for (int percent : {25, 50, 100, 200, 400}) zoomBox_->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Index 2 is 100%. It is chosen before the signal is connected, so setZoom() does not run
    // during construction.
    zoomBox_->setCurrentIndex(2);
    connect(zoomBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { setZoom(zoomBox_->itemData(index).toDouble()); });

    auto* fields = new QHBoxLayout;
    const std::pair<const char*, QSpinBox*> labelled[] = {
        {"左上 X", x1_}, {"左上 Y", y1_}, {"右下 X", x2_}, {"右下 Y", y2_}};
    for (const auto& [caption, field] : labelled) {
        fields->addWidget(new QLabel(QString::fromUtf8(caption)));
        fields->addWidget(field);
        connect(field, &QSpinBox::valueChanged, this, &TFormCrop::fieldChanged);
    }
    fields->addWidget(selectAll_);
    fields->addStretch();
    fields->addWidget(new QLabel(QStringLiteral("缩放")));
    fields->addWidget(zoomBox_);
    fields->addSpacing(8);
    auto* ok = new QPushButton(QStringLiteral("确定"));
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    ok->setObjectName(QStringLiteral("btnOK"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    ok->setDefault(true);
    fields->addWidget(ok);
    fields->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(selectAll_, &QCheckBox::toggled, this, &TFormCrop::selectAllToggled);

    fields->setContentsMargins(8, 0, 8, 8);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_, 1);
    layout->addLayout(fields);
}

bool TFormCrop::load(const QString& pictureFile, const QString& crop, QString* error)
{
    CropCorners start;
    // Parsed before anything is stored: a bad crop text, like an unreadable picture below, leaves
    // the dialog's earlier state as it was.
    if (!crop.isEmpty() && !parseCropText(crop, &start, error)) return false;
    QImageReader reader(pictureFile);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        if (error) *error = QStringLiteral("Cannot read the picture \"%1\": %2").arg(pictureFile, reader.errorString());
        return false;
    }
    picture_ = picture;
    canvas_->pictureChanged();
    // An empty crop means the whole picture: confirming unchanged must give it back, not 0|0|0|0.
    selectAll_->setChecked(crop.isEmpty());
    // Comes after the check box, because ticking it runs selectAllToggled(), which needs picture_
    // and sets the corners itself; the corners given here have the last word.
    setCorners(crop.isEmpty() ? wholePicture(picture_.size()) : start);
    return true;
}

bool TFormCrop::selectAll() const
{
    return selectAll_->isChecked();
}

QString TFormCrop::sCrop() const
{
    // Empty text stands for the whole picture, the same meaning load() gives it, so an unchanged
    // choice survives a round trip.
    return selectAll() ? QString() : cropText(corners_);
}

void TFormCrop::setZoom(double zoom)
{
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    const int index = zoomBox_->findData(zoom_);
    // A factor missing from the list, such as 0.3, still applies while the box keeps its old
    // entry. The signal is blocked because it would call setZoom() again.
    if (index >= 0 && index != zoomBox_->currentIndex()) {
        const QSignalBlocker quiet(zoomBox_);
        zoomBox_->setCurrentIndex(index);
    }
    canvas_->pictureChanged();
}

QWidget* TFormCrop::canvas() const
{
    return canvas_;
}

void TFormCrop::setCorners(const CropCorners& corners)
{
    corners_ = corners;
    const std::pair<QSpinBox*, int> values[] = {
        {x1_, corners.X1}, {y1_, corners.Y1}, {x2_, corners.X2}, {y2_, corners.Y2}};
    for (const auto& [field, value] : values) {
        // Unblocked, the first field to change would run fieldChanged() while the other three
        // still hold old values: going from 10, 10, 50, 50 to 20, 20, 80, 80 would store 20, 10,
        // 50, 50 on the way.
        const QSignalBlocker quiet(field);
        field->setValue(value);
    }
    canvas_->update();
}

void TFormCrop::fieldChanged()
{
    // Typed values are taken as they stand, unlike dragged ones, which toPicture() keeps on the
    // picture.
    corners_ = CropCorners{x1_->value(), y1_->value(), x2_->value(), y2_->value()};
    canvas_->update();
}

void TFormCrop::selectAllToggled(bool checked)
{
    // Unticking keeps the rectangle, which is then the starting point for changes.
    if (checked) setCorners(wholePicture(picture_.size()));
}

// nullopt means that the user cancelled or that loading failed, which is reported first. An empty
// string is a real answer, the whole picture, so callers must test the optional and not the text.
std::optional<QString> TFormCrop::Crop(QWidget* parent, const QString& pictureFile, const QString& crop,
                                       const Prompts& prompts)
{
    TFormCrop dialog(parent);
    QString error;
    if (!dialog.load(pictureFile, crop, &error)) {
        prompts.errorReport(parent, error);
        return std::nullopt;
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.sCrop();
}

std::optional<QString> cropElementPicture(QWidget* parent, const QString& projectDir, const QString& url,
                                          const QString& crop, const Prompts& prompts)
{
    const QString file = urlToPath(projectDir, url);
    // Without a file path there is nothing to load, so the url is reported and the dialog is not
    // opened.
    if (file.isEmpty()) {
        prompts.errorReport(parent, QStringLiteral("The picture \"%1\" is not inside the project").arg(url));
        return std::nullopt;
    }
    return TFormCrop::Crop(parent, file, crop, prompts);
}
