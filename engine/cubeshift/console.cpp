/*
 * Prints flushed messages and a percentage that a carriage return lets the next one overwrite,
 * skipping repeats.
 */
#include "engine/cubeshift/console.h"

#include "engine/stdoutprint.h"

#include <cstdarg>
#include <cstdio>

void console_say(const CubeshiftConsole& c, const char* format, ...)
{
    if (c.quiet) return;
    va_list args;
    va_start(args, format);
    vprint_flushed(format, args);
    va_end(args);
}

void console_begin_stage(CubeshiftConsole& c, const std::string& stage, long long total)
{
    c.stage = stage;
    // console_progress divides by the total, so 0 becomes 1.
    c.total = total > 0 ? total : 1;
    c.done = 0;
    c.last_percent = -1;
}

void console_progress(CubeshiftConsole& c, long long done)
{
    // Kept up even when quiet, since row counters add to it.
    c.done = done;
    if (c.quiet) return;
    int percent = int(done * 100 / c.total);
    if (percent == c.last_percent) return;
    c.last_percent = percent;
    if (c.tiler)
        print_flushed("%s%d%%        \r", c.stage.c_str(), percent);
    else
        print_flushed("%d%%   \r", percent);
}
