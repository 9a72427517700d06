/*
 * Brackets what the user sees of a job and builds the texts its failures show. JobScope sets the
 * busy cursor when made and runs the closing steps in its destructor, remembering in
 * progressShown_ whether there is a ticker to stop. toolFailureText and failureMessage return an
 * empty string when there is nothing to add, so callers test for that before showing a message.
 */
#include "orbisto/core/import/importjob.h"

#include <QFileInfo>

JobScope::JobScope(JobHost* host) : host_(host)
{
    host_->beginBusy();
}

JobScope::~JobScope()
{
    host_->showToolOutput(false);
    host_->endBusy();
    if (progressShown_) host_->stopBusyTicker();
    host_->setIdleStatus();
}

void JobScope::showProgress()
{
    host_->showToolOutput(true);
    if (progressShown_) return;
    progressShown_ = true;
    host_->startBusyTicker();
}

QString fileNameOf(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without a separator lastIndexOf gives -1, so mid(0) keeps the whole text.
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

bool hasExtension(const QString& path, const QStringList& extensions)
{
    const QString name = fileNameOf(path).toLower();
    // The name is lowered, so extensions must be lower case; a file named just ".jpg" has nothing
    // before it and does not match.
    for (const QString& e : extensions)
        if (name.endsWith(e) && name.size() > e.size()) return true;
    return false;
}

QStringList jpegFiles(const QStringList& files)
{
    QStringList out;
    for (const QString& f : files)
        if (hasExtension(f, {QStringLiteral(".jpg"), QStringLiteral(".jpeg")})) out.append(f);
    return out;
}

QString toolFailureText(const QString& source, const QString& program, const ToolRunner& runner)
{
    if (!runner.started()) return {};
    QString text =
        runner.exitCode() < 0
            ? QStringLiteral("无法导入 %1：%2 异常终止。").arg(source, program)
            : QStringLiteral("无法导入 %1：%2 运行失败（退出码 %3）。").arg(source, program).arg(runner.exitCode());
    if (!runner.lastErrorLine().isEmpty()) text += QLatin1Char('\n') + runner.lastErrorLine();
    return text;
}

QString missingOutputText(const QString& source, const QString& program, const QString& output)
{
    return QStringLiteral("无法导入 %1：%2 没有生成 %3。").arg(source, program, output);
}

QString failureMessage(const QString& failure, int remaining)
{
    QStringList parts;
    if (!failure.isEmpty()) parts.append(failure);
    if (remaining > 0) parts.append(QStringLiteral("其余 %1 个文件未导入。").arg(remaining));
    return parts.join(QLatin1Char('\n'));
}
