/*
 * Shows one face of a scene's cube, lets the user save it to a file or replace it from one, and
 * settles the replacement on closing. The buttons hand the file work to patch_, which carries the
 * import from the click to the close; showFace then reads the face file again, so the window
 * follows what is on disk. Confirming and cancelling meet in done, where patch_ either confirms or
 * undoes.
 */
#include "orbisto/app/dialogs/cubepatchdialog.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Side of the square preview in pixels. With the margins of 9 above and below it fills the fixed
// window height exactly, 9 + 550 + 9 = 568, so a change here needs a new window size too.
constexpr int kBox = 550;
const QString kJpegFilter = QStringLiteral("Jpg Files (*.jpg)");

}  // namespace

TFrmModifyUpDown::TFrmModifyUpDown(const QString& ScenePath, TUpDownType PicType, Prompts prompts, QWidget* parent)
    : QDialog(parent),
      patch_(ScenePath, PicType),
      prompts_(std::move(prompts)),
      picture_(new QLabel(this)),
      info_(new QLabel(this)),
      export_(new QPushButton(QStringLiteral("导出-->"), this))
{
    setObjectName(QStringLiteral("FrmModifyUpDown"));
    setWindowTitle(QStringLiteral("补天修地"));
    setFixedSize(794, 568);

    picture_->setObjectName(QStringLiteral("imgFace"));
    picture_->setFixedSize(kBox, kBox);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFrameShape(QFrame::Box);
    picture_->setStyleSheet(QStringLiteral("QLabel#imgFace { background: #202020; color: #c0c0c0; }"));
    info_->setObjectName(QStringLiteral("lblInfo"));
    info_->setWordWrap(true);
    info_->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    export_->setObjectName(QStringLiteral("btnExport"));
    auto* import = new QPushButton(QStringLiteral("<--导入"), this);
    import->setObjectName(QStringLiteral("btnImport"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    ok->setDefault(true);
    for (QPushButton* b : {export_, import, ok, cancel}) b->setMinimumSize(120, 32);
    connect(export_, &QPushButton::clicked, this, &TFrmModifyUpDown::btnExportClick);
    connect(import, &QPushButton::clicked, this, &TFrmModifyUpDown::btnImportClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    auto* heading = new QLabel(PicType == udtDown ? QStringLiteral("底部 (修地)") : QStringLiteral("顶部 (补天)"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    side->addWidget(heading);
    side->addWidget(info_);
    side->addSpacing(16);
    side->addWidget(export_);
    side->addWidget(import);
    side->addStretch();
    side->addWidget(ok);
    side->addWidget(cancel);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 9, 12, 9);
    layout->addWidget(picture_, 0, Qt::AlignTop);
    layout->addSpacing(12);
    layout->addLayout(side, 1);
    // Runs last because it fills picture_ and info_ and switches export_.
    showFace();
}

// Fills the picture, the text and the state of the export button from the face file; a note goes
// below the text after a blank line. A missing face and one that cannot be decoded end alike: a
// null image, the placeholder text and export switched off.
void TFrmModifyUpDown::showFace(const QString& note)
{
    const QString name = QFileInfo(FN()).fileName();
    QImageReader reader(FN());
    reader.setAutoTransform(false);
    // Asked for before the scaled size is set, so the label gives the file's own dimensions, say
    // 2048 × 2048, and not the 550 of the preview.
    const QSize size = reader.size();
    // Decoding straight to the box keeps a face of many megapixels cheap to show.
    reader.setScaledSize(QSize(kBox, kBox));
    const QImage face = patch_.hasFace() ? reader.read() : QImage();
    if (face.isNull()) {
        picture_->setPixmap(QPixmap());
        picture_->setText(QStringLiteral("没有图片"));
        info_->setText(name + QStringLiteral("\n该场景还没有这一面的图片，导入后生成。"));
    } else {
        picture_->setPixmap(QPixmap::fromImage(face));
        info_->setText(QStringLiteral("%1\n%2 × %3").arg(name).arg(size.width()).arg(size.height()));
    }
    if (!note.isEmpty()) info_->setText(info_->text() + QStringLiteral("\n\n") + note);
    export_->setEnabled(!face.isNull());
}

void TFrmModifyUpDown::btnExportClick()
{
    QString chosen;
    if (!prompts_.chooseSaveFile(this, QStringLiteral("导出"), kJpegFilter, &chosen)) return;
    QString written, error;
    if (!patch_.exportFace(chosen, &written, &error)) prompts_.errorReport(this, error);
}

void TFrmModifyUpDown::btnImportClick()
{
    QString chosen;
    if (!prompts_.chooseOpenFile(this, QStringLiteral("导入"), kJpegFilter, &chosen)) return;
    bool resized = false;
    QString error;
    const bool ok = patch_.importFace(chosen, &resized, &error);
    if (!ok) prompts_.inform(this, error);
    if (ok || patch_.imported())
        showFace(resized ? QStringLiteral("导入的图片已缩放为该面的尺寸。") : QStringLiteral("已导入。"));
}

// accept and reject both end in done, and Escape and the title bar's close button get here through
// reject, so the import is settled on each of these ways out. An error is reported, then the
// dialog closes with result unchanged.
void TFrmModifyUpDown::done(int result)
{
    QString error;
    const bool settled = result == QDialog::Accepted ? patch_.confirm(&error) : patch_.undo(&error);
    if (!settled) prompts_.errorReport(this, error);
    QDialog::done(result);
}

// The return value tells how the dialog was closed; an error while settling is reported in done
// and does not alter it.
bool TFrmModifyUpDown::Execute(QWidget* parent, const QString& ScenePath, TUpDownType PicType, const Prompts& prompts)
{
    TFrmModifyUpDown dialog(ScenePath, PicType, prompts, parent);
    return dialog.exec() == QDialog::Accepted;
}
