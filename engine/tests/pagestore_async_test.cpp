// The asynchronous page store: the watcher thread evicts released blocks in the background.
#include "engine/pagestore/memstatus.h"
#include "engine/pagestore/pagestore.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Atomic because the watcher thread can read it through fake_status while the test changes it.
std::atomic<int64_t> g_available{1 << 30};

MemoryStatus fake_status()
{
    MemoryStatus s;
    s.total = 1000 << 20;  // reserve 100 MiB, margin 50 MiB
    s.available = g_available.load();
    return s;
}

bool wait_for(const PageHandle* h, const PageList* list)
{
    // Polls for at most 500 x 10 ms, about five seconds, so a block that stays put fails the test
    // instead of hanging it.
    for (int i = 0; i < 500; ++i) {
        if (pagestore_list_of(h) == list) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(PageStoreAsync, WatcherSwapsReleasedBlocksUnderPressureAndLockingRestoresThem)
{
    TempDir dir;
    // Installed before the store starts, so the watcher does not begin with the machine's real
    // figures.
    set_memory_status_source(fake_status);
    pagestore_init(1, dir.path().c_str());

    PageHandle* h = pagestore_alloc(1 << 20);
    uint8_t* data = static_cast<uint8_t*>(pagestore_getmem(h));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(pagestore_getmem(h), data) << "a second lock gives the same address";
    std::memset(data, 0x77, 1 << 20);
    // One release is enough after two locks: the block can be evicted from here on.
    pagestore_release(h);
    EXPECT_EQ(pagestore_available(), (1 << 30) - (100 << 20));

    g_available = 120 << 20;  // slack = 120 - 100 - 50 < 0: the watcher evicts
    ASSERT_TRUE(wait_for(h, &ml_swapped));
    EXPECT_TRUE(file_exists(pagestore_swap_path(h)));

    // Raised before locking again: slack is now 1024 - 100 - 50 = 874 MiB, so the watcher has no
    // reason to evict.
    g_available = 1 << 30;
    data = static_cast<uint8_t*>(pagestore_getmem(h));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 0x77);
    EXPECT_EQ(data[(1 << 20) - 1], 0x77);
    EXPECT_FALSE(file_exists(pagestore_swap_path(h)));
    pagestore_release(h);
    pagestore_free(h);
}

}  // namespace
