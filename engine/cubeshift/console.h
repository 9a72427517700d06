// The conversion tool's console: messages and the progress line on standard output, flushed at once
// (a parent process reads them live). One per run, used from the rendering thread only.
#pragma once

#include <string>

struct CubeshiftConsole {
    bool quiet = false;  // only errors are printed
    bool tiler = false;  // progress lines carry the tiler's stage prefix
    std::string stage;   // e.g. "   2/7 making up image... "
    long long total = 1;
    long long done = 0;
    int last_percent = -1;
};

// printf to standard output, flushed; unless quiet.
void console_say(const CubeshiftConsole& c, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Starts a progress stage of `total` units with the tiler's prefix for it.
void console_begin_stage(CubeshiftConsole& c, const std::string& stage, long long total);
// Sets the units done; prints the percentage when it changed.
void console_progress(CubeshiftConsole& c, long long done);
