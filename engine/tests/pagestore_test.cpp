// The synchronous page store under a fake memory figure that shrinks as blocks are held.
#include "engine/pagestore/pagestore.h"
#include "engine/pagestore/memstatus.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// Counts what locked and cached blocks may take together, not what is left. SetUp puts it back to
// 64 MiB before each test, so a test can change it freely.
int64_t g_budget = 0;  // bytes the fake system can give the store

// Like the operating system: what the store holds is no longer available.
MemoryStatus fake_status()
{
    const int64_t reserve = 64 << 20;  // total 640 MiB -> reserve 64 MiB
    MemoryStatus s;
    s.total = 640 << 20;
    // Read live from the store's own lists, so each lock or eviction shows in the next figure.
    // With a 3 MiB budget and three 1 MiB blocks cached this is 64 + 3 - 3 = 64 MiB, exactly the
    // reserve, and a fourth block has to push one out.
    s.available = reserve + g_budget - ml_locked.bytes - ml_cached.bytes;
    return s;
}

// The store and its swap directory are set up once and shared by the whole suite. A test therefore
// has to free its handles: leftovers would still count against the next test's budget and could
// leave files where an empty directory is expected.
struct PageStoreTest : ::testing::Test {
    static TempDir* dir;
    static void SetUpTestSuite()
    {
        dir = new TempDir;
        // Removed at exit after the store's own shutdown (registered later, so run earlier) has
        // deleted the swap files in it.
        std::atexit([] { delete dir; });
        set_memory_status_source(fake_status);
        pagestore_init(0, dir->path().c_str());
    }
    void SetUp() override { g_budget = 64 << 20; }
};
TempDir* PageStoreTest::dir = nullptr;

// The block comes back unlocked and as the most recently released one, so the order of calls to
// this helper sets the order of eviction. The caller frees the handle.
PageHandle* filled(int32_t size, uint8_t value)
{
    PageHandle* h = pagestore_alloc(size);
    std::memset(pagestore_getmem(h), value, size_t(size));
    pagestore_release(h);
    return h;
}

// Locking brings a swapped block back, which can evict another one, and the release makes h the
// most recent. A check with this helper thus changes the state that later checks see.
bool holds(PageHandle* h, uint8_t value)
{
    uint8_t* d = static_cast<uint8_t*>(pagestore_getmem(h));
    bool ok = d && std::all_of(d, d + h->size, [&](uint8_t b) { return b == value; });
    pagestore_release(h);
    return ok;
}

TEST_F(PageStoreTest, AllocatingCostsNothingAndFreeingAReservedHandleDeletesNothing)
{
    PageHandle* a = pagestore_alloc(1 << 20);
    PageHandle* b = pagestore_alloc(1 << 20);
    EXPECT_EQ(pagestore_list_of(a), &ml_res);
    EXPECT_EQ(a->data, nullptr);
    EXPECT_EQ(b->id, a->id + 1);
    EXPECT_EQ(pagestore_alloc(0), nullptr);
    pagestore_free(a);
    pagestore_free(b);
    EXPECT_TRUE(std::filesystem::is_empty(dir->path()));
}

TEST_F(PageStoreTest, LockReleaseLockKeepsAddressAndContentsWithoutSwapping)
{
    PageHandle* h = pagestore_alloc(4096);
    void* first = pagestore_getmem(h);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pagestore_list_of(h), &ml_locked);
    EXPECT_EQ(pagestore_getmem(h), nullptr) << "a locked handle must not be locked twice";
    std::memset(first, 0x5A, 4096);
    pagestore_release(h);
    EXPECT_EQ(pagestore_list_of(h), &ml_cached);
    EXPECT_EQ(pagestore_getmem(h), first);
    EXPECT_EQ(static_cast<uint8_t*>(first)[4095], 0x5A);
    pagestore_release(h);
    EXPECT_TRUE(std::filesystem::is_empty(dir->path()));
    pagestore_free(h);
}

TEST_F(PageStoreTest, PressureSwapsTheLeastRecentlyReleasedFirstAndLockingRestoresIt)
{
    g_budget = 3 << 20;
    PageHandle* a = filled(1 << 20, 0xA1);
    PageHandle* b = filled(1 << 20, 0xB2);
    PageHandle* c = filled(1 << 20, 0xC3);
    EXPECT_EQ(pagestore_list_of(a), &ml_cached);
    PageHandle* d = filled(1 << 20, 0xD4);  // no room left: a goes first
    EXPECT_EQ(pagestore_list_of(a), &ml_swapped);
    EXPECT_EQ(pagestore_list_of(b), &ml_cached);
    EXPECT_TRUE(file_exists(pagestore_swap_path(a)));
    EXPECT_EQ(read_file(pagestore_swap_path(a)), std::string(1 << 20, char(0xA1)));

    EXPECT_TRUE(holds(a, 0xA1));  // evicts b, the least recently released now
    EXPECT_FALSE(file_exists(pagestore_swap_path(a)));
    EXPECT_EQ(pagestore_list_of(b), &ml_swapped);
    // Each of these finds its block swapped out: restoring b evicts c, restoring c evicts d, and
    // restoring d evicts a. All four contents have then been through a file.
    EXPECT_TRUE(holds(b, 0xB2));
    EXPECT_TRUE(holds(c, 0xC3));
    EXPECT_TRUE(holds(d, 0xD4));
    for (PageHandle* h : {a, b, c, d}) pagestore_free(h);
    EXPECT_TRUE(std::filesystem::is_empty(dir->path())) << "freeing swapped handles deletes their files";
}

TEST_F(PageStoreTest, BlocksReleasedToGoFirstGoOutBeforeTheOthersTheLatestFirst)
{
    g_budget = 3 << 20;
    PageHandle* a = filled(1 << 20, 0xA1);
    PageHandle* b = pagestore_alloc(1 << 20);
    std::memset(pagestore_getmem(b), 0xB2, 1 << 20);
    pagestore_release_to_go_first(b);
    PageHandle* c = pagestore_alloc(1 << 20);
    std::memset(pagestore_getmem(c), 0xC3, 1 << 20);
    // The eviction order is now c, b, a, so d pushes out c and e pushes out b, while a stays
    // although it was released first.
    pagestore_release_to_go_first(c);
    PageHandle* d = filled(1 << 20, 0xD4);  // no room left: c, the latest to go first
    EXPECT_EQ(pagestore_list_of(c), &ml_swapped);
    EXPECT_EQ(pagestore_list_of(a), &ml_cached);
    EXPECT_EQ(pagestore_list_of(b), &ml_cached);
    PageHandle* e = filled(1 << 20, 0xE5);  // then b, before a (released earlier the usual way)
    EXPECT_EQ(pagestore_list_of(b), &ml_swapped);
    EXPECT_EQ(pagestore_list_of(a), &ml_cached);
    for (auto [h, v] : {std::pair{a, 0xA1}, {b, 0xB2}, {c, 0xC3}, {d, 0xD4}, {e, 0xE5}})
        EXPECT_TRUE(holds(h, uint8_t(v)));
    for (PageHandle* h : {a, b, c, d, e}) pagestore_free(h);
    EXPECT_TRUE(std::filesystem::is_empty(dir->path()));
}

TEST_F(PageStoreTest, LockedBlocksAreNeverEvicted)
{
    // Room for two of the three blocks. The third lock finds nothing cached to evict, so it has to
    // succeed beyond the budget with nothing swapped.
    g_budget = 2 << 20;
    PageHandle* a = pagestore_alloc(1 << 20);
    PageHandle* b = pagestore_alloc(1 << 20);
    PageHandle* c = pagestore_alloc(1 << 20);
    ASSERT_NE(pagestore_getmem(a), nullptr);
    ASSERT_NE(pagestore_getmem(b), nullptr);
    ASSERT_NE(pagestore_getmem(c), nullptr) << "over budget, the heap still gives the block";
    EXPECT_EQ(ml_swapped.count, 0);
    // The blocks are freed while still locked, with no release before.
    for (PageHandle* h : {a, b, c}) pagestore_free(h);
}

TEST_F(PageStoreTest, AvailableIsZeroWhenLockedBytesExceedTotalLessTwoReserves)
{
    // With nothing held the fake system reports 64 + 64 = 128 MiB, and the 64 MiB reserve comes
    // off that.
    EXPECT_EQ(pagestore_available(), 64 << 20);
    // Large enough that the system's figure stays well above the reserve (64 + 1000 - 520 = 544
    // MiB), so the zero below can come only from the limit on locked bytes.
    g_budget = 1000 << 20;
    PageHandle* h = pagestore_alloc(520 << 20);  // 640 - 2 * 64 = 512 MiB may be locked
    ASSERT_NE(pagestore_getmem(h), nullptr);
    EXPECT_EQ(pagestore_available(), 0);
    pagestore_free(h);
}

}  // namespace
