/*
 * Shows unpacking progress as two percentage bars and a text line; setProgress() updates all three
 * and draws them before it returns.
 */
#include "orbisto/app/progressdialog.h"

#include "orbisto/core/shell/texts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

// CustomizeWindowHint drops the default title bar buttons and only the title is asked for again,
// so there is no close button.
TFormProgress::TFormProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      archive_(new QProgressBar(this)),
      file_(new QProgressBar(this)),
      label_(new QLabel(this))
{
    setObjectName(QStringLiteral("FormProgress"));
    setWindowTitle(QStringLiteral("处理中..."));
    setWindowModality(Qt::ApplicationModal);
    for (QProgressBar* bar : {archive_, file_}) {
        bar->setRange(0, 100);
        bar->setFormat(QStringLiteral("%p%"));
    }
    label_->setMinimumWidth(420);
    label_->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);
    layout->addWidget(archive_);
    layout->addWidget(file_);
    layout->addWidget(label_);
}

void TFormProgress::setProgress(const UnpackProgress& p)
{
    archive_->setValue(percentOf(p.archiveDone, p.archiveTotal));
    file_->setValue(percentOf(p.fileDone, p.fileTotal));
    label_->setText(unpackProgressText(p));
    // update() would wait for the event loop, which may not run while the caller is busy.
    repaint();
    // Input events stay queued, so a click cannot start another command in the middle of the
    // caller's work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
