// Memory figures the page store budgets with: total and available bytes, taken fresh per query.
// The source is process-wide and replaceable (tests install a fake); set it before other threads run.
#pragma once

#include <cstdint>

struct MemoryStatus {
    int64_t total = 0;      // smaller of physical memory and the address-space limits
    int64_t available = 0;  // smaller of available memory and what the address-space limits leave
};

// Both figures are capped at this many bytes, unless PAGESTORE_MB sets another limit.
constexpr int64_t memory_status_cap = 0x7FFF0000;

using MemoryStatusSource = MemoryStatus (*)();

// The current figures from the installed source (the operating system unless replaced).
MemoryStatus memory_status();
// Installs a source; null restores the operating system's figures.
void set_memory_status_source(MemoryStatusSource source);
// The operating system's figures: /proc/meminfo (MemTotal, MemAvailable) and RLIMIT_AS, within the
// memory space limit, of which the process's resident memory counts as taken.
MemoryStatus system_memory_status();
// The memory the process plans within: PAGESTORE_MB (MiB) when set, else memory_status_cap.
int64_t memory_space_limit();
