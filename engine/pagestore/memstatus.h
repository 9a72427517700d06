// Memory figures the page store budgets with: total and available bytes, taken fresh per query.
// The source is process-wide and replaceable (tests install a fake); set it before other threads run.
#pragma once

#include <cstdint>

struct MemoryStatus {
    int64_t total = 0;      // smaller of physical memory and the address-space limit, capped
    int64_t available = 0;  // smaller of available memory and the remaining address space, capped
};

// Both figures are capped at this many bytes.
constexpr int64_t memory_status_cap = 0x7FFF0000;

using MemoryStatusSource = MemoryStatus (*)();

// The current figures from the installed source (the operating system unless replaced).
MemoryStatus memory_status();
// Installs a source; null restores the operating system's figures.
void set_memory_status_source(MemoryStatusSource source);
// The operating system's figures: /proc/meminfo (MemTotal, MemAvailable) and RLIMIT_AS.
MemoryStatus system_memory_status();

// The memory the process keeps within, whatever the figures say: PAGESTORE_MB (MiB) when set to a
// positive number, else default_memory_limit. A 64-bit process has no address space that fills up
// as it takes memory (the figures stay at their cap however much it holds), so the page store
// counts the process's resident memory against this limit.
constexpr int64_t default_memory_limit = int64_t(1400) << 20;
int64_t memory_limit();
// The process's resident memory in bytes (0 when unreadable).
int64_t resident_memory();
