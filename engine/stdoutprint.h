// Console reports of the engine and the programs over it: printf to standard output, flushed at
// once, because a parent process (or the tiler's progress line) reads it live.
#pragma once

#include <cstdarg>

void print_flushed(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vprint_flushed(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
