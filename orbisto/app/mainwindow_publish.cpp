// Publishing the open project and exporting one item: folder choice, the copy with its gauge, and
// what the user is told afterwards.
#include "orbisto/app/mainwindow.h"
#include "orbisto/app/projectpage.h"
#include "orbisto/core/publish/itemexport.h"
#include "orbisto/core/publish/publish.h"
#include "orbisto/core/shell/texts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <memory>

namespace {

const char kChooseFolderTitle[] = "请指定文件夹";

}  // namespace

CopyProgressFn TFormMain::copyProgress()
{
    auto shown = std::make_shared<QElapsedTimer>();
    return [this, shown](const CopyProgress& p) {
        // Thousands of small tiles: the gauge and the file name are brought up to date at a steady
        // pace, whenever the window repaints, rather than for files nobody would see (the gauge
        // repaints at once on each change, which would cost more than copying).
        if (shown->isValid() && shown->elapsed() < 30 && p.filesDone != p.filesTotal) return;
        shown->start();
        gauge_->setValue(percentOf(p.filesDone, p.filesTotal));
        if (!p.target.isEmpty()) setStatusText(QStringLiteral(">>Copying：") + p.target);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

void TFormMain::reportSkipped(const QStringList& skipped)
{
    if (skipped.isEmpty()) return;
    prompts_.inform(this, QStringLiteral("以下链接或特殊文件没有复制：\n") + skipped.join(QLatin1Char('\n')));
}

void TFormMain::btnSelectPathClick()
{
    QString folder = projectPage_->publishFolder();
    if (folder.isEmpty()) folder = QDir::homePath();
    if (!prompts_.chooseFolder(this, QString::fromUtf8(kChooseFolderTitle), &folder)) return;
    projectPage_->setPublishFolder(QDir::cleanPath(folder));
}

void TFormMain::btnBuild2LocalClick()
{
    if (!state_.projectOpen() || projectPage_->publishFolder().isEmpty()) return;
    if (!publishCheckPassed()) return;
    PublishResult r;
    {
        BusyCursor busy(this);
        r = publishProject(state_.openProject, projectPage_->publishFolder(), copyProgress());
    }
    setIdleStatus();
    if (r.status == PublishStatus::Exists) {
        prompts_.inform(this, r.message);
        return;
    }
    if (r.status == PublishStatus::Failed) {
        prompts_.errorReport(this, r.message);
        return;
    }
    reportSkipped(r.skipped);
}

void TFormMain::exportItem(const PanoItem& item)
{
    if (!state_.projectOpen() || item.name.isEmpty()) return;
    QString folder = exportFolder_.isEmpty() ? QDir::homePath() : exportFolder_;
    if (!prompts_.chooseFolder(this, QString::fromUtf8(kChooseFolderTitle), &folder)) return;
    exportFolder_ = folder;
    ExportResult r;
    QString error;
    bool ok;
    {
        BusyCursor busy(this);
        ok = ::exportItem(state_.appDir, state_.openProject, item, folder, copyProgress(), &r, &error);
    }
    setIdleStatus();
    if (!ok) {
        prompts_.errorReport(this, error);
        return;
    }
    reportSkipped(r.skipped);
}
