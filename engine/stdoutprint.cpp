/*
 * The variadic form hands its arguments to the va_list form, so formatting and flushing happen in
 * one place.
 */
#include "engine/stdoutprint.h"

#include <cstdio>

void vprint_flushed(const char* format, va_list args)
{
    std::vprintf(format, args);
    std::fflush(stdout);
}

void print_flushed(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprint_flushed(format, args);
    va_end(args);
}
