/*
 * Writes a job's output so that at most one tool line stays unfinished at the cursor.
 * appendToolOutput leaves its line open, and status texts and messages end it through closeLine
 * before they print, so they start on a row of their own.
 */
#include "consolehost.h"

#include <cstdio>

void ConsoleHost::closeLine()
{
    if (!lineOpen_) return;
    std::fputc('\n', stdout);
    lineOpen_ = false;
}

void ConsoleHost::setStatusText(const QString& text)
{
    closeLine();
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

void ConsoleHost::appendToolOutput(const QString& line, bool rewritesLine)
{
    // A line stays open until the next one shows whether it is overwritten.
    if (lineOpen_) std::fputc(rewritesLine ? '\r' : '\n', stdout);
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
    lineOpen_ = true;
}

void ConsoleHost::message(const QString& text)
{
    closeLine();
    // Flushed so that the output so far comes before the message when both streams go to the same
    // place.
    std::fflush(stdout);
    std::fprintf(stderr, "orbisto-cli: %s\n", text.toUtf8().constData());
    ++messages_;
}
