// Runs one of the application's command-line tools as a child process (no shell), hands its
// merged output to the host line by line as it arrives, and waits for its end while the caller's
// event loop keeps running. Needs a Q(Core)Application; one run at a time per runner; UI thread.
#pragma once

#include "orbisto/core/import/jobhost.h"

#include <QString>
#include <QStringList>

// The two results a tool run has.
inline constexpr char kToolOK[] = "OK";
inline constexpr char kToolError[] = "ERROR";

class ToolRunner {
public:
    // Programs are found below appDir ("Command/cubeshift" -> <app>Command/cubeshift).
    ToolRunner(const QString& appDir, JobHost* host);

    // Runs <app>program with arguments in <app>Command/ and returns kToolOK for exit code 0, else
    // kToolError. Sets the progress text "正在准备执行..." and clears the tool output first;
    // restores the idle status when the tool has ended. A program that cannot be started gives
    // the message "<command line> doesn't exist.".
    QString run(const QString& program, const QStringList& arguments);

    // The command line of a run as the user reads it: each part in double quotes.
    QString commandLine(const QString& program, const QStringList& arguments) const;
    // After a run: its exit code (-1 when it did not start or crashed), whether it started, and
    // the last line that began with "ERROR" or "INPUTERROR" (empty when there was none).
    int exitCode() const { return exitCode_; }
    bool started() const { return started_; }
    const QString& lastErrorLine() const { return lastErrorLine_; }

    const QString& appDir() const { return appDir_; }
    JobHost* host() const { return host_; }

private:
    void handleLine(const QString& line, bool replacesPrevious);

    QString appDir_;
    JobHost* host_;
    QString progress_;
    int exitCode_ = -1;
    bool started_ = false;
    QString lastErrorLine_;
};
