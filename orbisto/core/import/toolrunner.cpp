/*
 * Starts a child process and waits in a nested event loop until it ends, so run can return a
 * result while timers and signals are still served. Output collects in the process, a timer passes
 * it in batches through the splitter to handleLine, and handleLine updates the host and the state
 * kept for the caller. Each run resets that state first, so the exit code and last error line
 * describe the latest run.
 */
#include "orbisto/core/import/toolrunner.h"

#include "orbisto/core/import/tooloutput.h"
#include "orbisto/core/project/projectpaths.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace {

constexpr int kOutputBatchMs = 50;

}  // namespace

ToolRunner::ToolRunner(const QString& appDir, JobHost* host) : appDir_(withTrailingSlash(appDir)), host_(host) {}

QString ToolRunner::commandLine(const QString& program, const QStringList& arguments) const
{
    QStringList parts{QLatin1Char('"') + appDir_ + program + QLatin1Char('"')};
    for (const QString& a : arguments) parts.append(QLatin1Char('"') + a + QLatin1Char('"'));
    return parts.join(QLatin1Char(' '));
}

QString ToolRunner::run(const QString& program, const QStringList& arguments)
{
    progress_ = QStringLiteral("正在准备执行...");
    exitCode_ = -1;
    lastErrorLine_.clear();
    host_->setToolProgress(progress_);
    host_->clearToolOutput();

    QProcess process;
    process.setProgram(appDir_ + program);
    process.setArguments(arguments);
    // Configurations named without a folder are found here, whatever folder the caller is in.
    process.setWorkingDirectory(appDir_ + QStringLiteral("Command"));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());

    ToolLineSplitter splitter;
    QEventLoop loop;
    // Set before start because errorOccurred may clear it while start is still running; the loop
    // is then skipped, since a quit sent before exec would be lost.
    started_ = true;
    // The tools print a progress line hundreds of times a second; handing over what arrived a few
    // times a second spares the window as many repaints, which would take CPU from the tool.
    QTimer batch;
    batch.setSingleShot(true);
    batch.setInterval(kOutputBatchMs);
    QObject::connect(&batch, &QTimer::timeout, &loop, [&] {
        for (const ToolLine& l : splitter.feed(process.readAll())) handleLine(l.text, l.replacesPrevious);
    });
    QObject::connect(&process, &QProcess::readyRead, &loop, [&] {
        // A running timer is not restarted, so steady output can't keep postponing the batch.
        if (!batch.isActive()) batch.start();
    });
    QObject::connect(&process, &QProcess::finished, &loop, [&] { loop.quit(); });
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        // A crash is reported here too, but finished follows it and ends the loop.
        if (e != QProcess::FailedToStart) return;
        started_ = false;
        loop.quit();
    });
    process.start();
    if (started_) loop.exec();
    batch.stop();

    if (!started_) {
        host_->setIdleStatus();
        host_->message(commandLine(program, arguments) + QStringLiteral(" doesn't exist."));
        return QString::fromLatin1(kToolError);
    }
    // Stopping the timer may leave a batch unread, so the rest is drained here before finish
    // flushes an unterminated last line.
    for (const ToolLine& l : splitter.feed(process.readAll())) handleLine(l.text, l.replacesPrevious);
    for (const ToolLine& l : splitter.finish()) handleLine(l.text, l.replacesPrevious);
    if (process.exitStatus() == QProcess::NormalExit) exitCode_ = process.exitCode();
    host_->setIdleStatus();
    return QString::fromLatin1(exitCode_ == 0 ? kToolOK : kToolError);
}

void ToolRunner::handleLine(const QString& line, bool replacesPrevious)
{
    host_->appendToolOutput(line, replacesPrevious);
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QStringLiteral("ERROR")) || trimmed.startsWith(QStringLiteral("INPUTERROR")))
        lastErrorLine_ = trimmed;
    progress_ = toolProgressText(line, progress_);
    // The percentage goes only into the shown text; stored in progress_, it would pile up with
    // each line.
    host_->setToolProgress(toolStatusText(progress_, line));
}
