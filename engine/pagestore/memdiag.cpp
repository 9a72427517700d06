/*
 * Prints the system's memory figures and the page store's counters to the console, and can load
 * the store with block after block until a lock fails.
 */
#include "engine/pagestore/memdiag.h"

#include "engine/pagestore/memstatus.h"
#include "engine/pagestore/pagestore.h"
#include "engine/stdoutprint.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

void pagestore_meminfo()
{
    MemoryStatus m = memory_status();
    std::printf("totalmem:  %d MB\n", int(m.total >> 20));
    std::printf("availmem:  %d MB\n", int(m.available >> 20));
    print_flushed("\n");
}

void pagestore_memtest(int max_rounds)
{
    // The store starts only once per process, so this choice of mode and folder has no effect if
    // it is already running.
    pagestore_init(0, nullptr);
    const int32_t block = 4 << 20;
    for (int round = 0; max_rounds <= 0 || round < max_rounds; ++round) {
        MemoryStatus m = memory_status();
        std::printf("totalmem:  %d MB\n", int(m.total >> 20));
        std::printf("availmem:  %d MB\n", int(m.available >> 20));
        std::printf("freespace: %d MB\n", int(pagestore_available() >> 20));
        // Counts the blocks of earlier rounds: round 3 prints 12 before taking its own.
        std::printf("allocated: %d MB\n", 4 * round);
        print_flushed("\n");
        PageHandle* h = pagestore_alloc(block);
        void* data = pagestore_getmem(h);
        if (!data) {
            print_flushed("alloc error\n");
            return;
        }
        std::memset(data, 0x21, size_t(block));
        // Released but not freed: the block stays in the store, which can swap it out to make room
        // for later rounds.
        pagestore_release(h);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void pagestore_report_if_asked()
{
    if (!std::getenv("PAGESTORE_STATS")) return;
    PageStoreStats s = pagestore_stats();
    std::fprintf(
        stderr,
        "pagestore: swapped out %lld blocks (%lld bytes), read back %lld (%lld bytes), held %lld bytes at most\n",
        (long long)s.swap_writes, (long long)s.bytes_written, (long long)s.swap_reads, (long long)s.bytes_read,
        (long long)s.peak_bytes);
}
