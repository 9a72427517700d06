// What every import job shares: the project it works on, the runner and host it reports through,
// the closing steps that run however the job ends, and the texts of a failed item. UI thread.
#pragma once

#include "orbisto/core/import/jobhost.h"
#include "orbisto/core/import/toolrunner.h"

#include <QString>
#include <QStringList>
#include <functional>

struct ImportContext {
    QString appDir;      // the application folder, with "/"
    QString projectDir;  // the open project, with "/"
    ToolRunner* runner = nullptr;
    JobHost* host = nullptr;
    // Called when an item has its index entry, so that its row can appear at once; may be empty.
    std::function<void(const QString& name)> itemRecorded;
};

// Busy cursor for the job's life; the closing steps when it ends, also after an early return:
// tool output hidden, ticker stopped, idle status.
class JobScope {
public:
    explicit JobScope(JobHost* host);
    ~JobScope();
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

    // Shows the tool output box and starts the ticker (once per job).
    void showProgress();

private:
    JobHost* host_;
    bool progressShown_ = false;
};

// The file name of a path ("/a/b/pano.jpg" -> "pano.jpg"; "\" separates too).
QString fileNameOf(const QString& path);
// True when the file name's extension, in lower case, is one of extensions (".jpg", ...).
bool hasExtension(const QString& path, const QStringList& extensions);
// The paths of files whose extension is ".jpg" or ".jpeg" (any case), in order.
QStringList jpegFiles(const QStringList& files);

// "无法导入 …" for a source whose tool run failed: the program's exit code and the last error
// line it printed. Empty when the program could not be started (the runner said so already).
QString toolFailureText(const QString& source, const QString& program, const ToolRunner& runner);
// "… 没有生成 …": the tool ended well but the file the import needs is not there.
QString missingOutputText(const QString& source, const QString& program, const QString& output);
// What the user is told when an item failed: failure, then, when remaining files after it were
// not imported, a sentence saying so. Empty when both are empty (nothing more to say).
QString failureMessage(const QString& failure, int remaining);
