/*
 * Works out how much memory there is and how much of it is still free, from the kernel's figures
 * and the process's address-space limit. Queries go through a replaceable source, with the
 * system's own figures as the fallback. The process's own limit and resident size are read
 * separately and do not pass through that source.
 */
#include "engine/pagestore/memstatus.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<MemoryStatusSource> g_source{nullptr};

// Reads "MemTotal" and "MemAvailable" (kB) from /proc/meminfo; false when the file is unreadable.
bool read_meminfo(int64_t& total, int64_t& available)
{
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return false;
    char line[256];
    int found = 0;
    while (std::fgets(line, sizeof line, f)) {
        long long kb = 0;
        if (std::sscanf(line, "MemTotal: %lld kB", &kb) == 1) total = kb * 1024, ++found;
        if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) available = kb * 1024, ++found;
    }
    std::fclose(f);
    // Both lines are needed; a kernel that reports no MemAvailable sends the caller to sysinfo
    // instead.
    return found == 2;
}

// The process's mapped address space and its resident part, in bytes (0 when unreadable).
void own_memory(int64_t& mapped, int64_t& resident)
{
    mapped = resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return;
    long long size = 0, rss = 0;
    if (std::fscanf(f, "%lld %lld", &size, &rss) == 2) {
        // statm counts pages, not bytes: 1000 pages of 4096 bytes are 4096000.
        mapped = size * sysconf(_SC_PAGESIZE);
        resident = rss * sysconf(_SC_PAGESIZE);
    }
    std::fclose(f);
}

int64_t own_address_space()
{
    int64_t mapped, resident;
    own_memory(mapped, resident);
    return mapped;
}

}  // namespace

MemoryStatus system_memory_status()
{
    int64_t total = 0, available = 0;
    if (!read_meminfo(total, available)) {
        struct sysinfo si {};
        if (sysinfo(&si) == 0) {
            total = int64_t(si.totalram) * si.mem_unit;
            available = int64_t(si.freeram + si.bufferram) * si.mem_unit;
        }
    }
    struct rlimit rl {};
    if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
        int64_t limit = int64_t(rl.rlim_cur);
        total = std::min(total, limit);
        // What is already mapped uses up the limit: with 1024 MiB allowed and 300 mapped, at most
        // 724 are available. The floor of 0 keeps the figure from going negative.
        available = std::min(available, std::max<int64_t>(0, limit - own_address_space()));
    }
    MemoryStatus s;
    s.total = std::min(total, memory_status_cap);
    s.available = std::min(available, memory_status_cap);
    return s;
}

int64_t memory_limit()
{
    // The environment is read on the first call only, so later changes to it have no effect. Text
    // that is not a number parses as 0 and gives the default, as a negative value does.
    static const int64_t limit = [] {
        const char* env = std::getenv("PAGESTORE_MB");
        long long mb = env ? std::atoll(env) : 0;
        return mb > 0 ? int64_t(mb) << 20 : default_memory_limit;
    }();
    return limit;
}

int64_t resident_memory()
{
    int64_t mapped, resident;
    own_memory(mapped, resident);
    return resident;
}

MemoryStatus memory_status()
{
    MemoryStatusSource source = g_source.load();
    return source ? source() : system_memory_status();
}

void set_memory_status_source(MemoryStatusSource source)
{
    g_source.store(source);
}
