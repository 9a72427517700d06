#include "engine/pagestore/pagestore.h"

#include "engine/folders.h"
#include "engine/pagestore/memstatus.h"
#include "engine/pagestore/pswap.h"
#include "engine/stdoutprint.h"

#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

PageList ml_res{"ml_res"};
PageList ml_locked{"ml_locked"};
PageList ml_cached{"ml_cached"};
PageList ml_swapping{"ml_swapping"};
PageList ml_swapped{"ml_swapped"};

namespace {

// Blocks given out by threads that are still filling them: taken, though not resident yet.
std::atomic<int64_t> g_coming{0};
std::once_flag g_init_once;
int g_mode = 0;
std::string g_temp_folder;
int g_pid = 0;
std::atomic<uint32_t> g_next_id{1};
// Heap objects that outlive static destruction: the watcher may still run while exit() proceeds.
std::mutex* g_list_lock = nullptr;
// Swap transfers: the asynchronous mode's take it whole (one at a time), the synchronous mode's
// shared (threads that lock handles side by side transfer side by side). Taken whole, it keeps
// every new swap file from being made.
std::shared_mutex* g_io_lock = nullptr;
// Signalled under the list lock when a handle being swapped out has reached ml_swapped.
std::condition_variable* g_landed = nullptr;
// 1 while the watcher runs, 0 asks it to stop, -1 once it has stopped.
std::atomic<int> g_watch_state{-1};
std::thread::id g_watcher_id;
std::atomic<bool> g_dying{false};
// Set once the locks exist (and cleared by the shutdown); g_signalled keeps the locks alive.
std::atomic<bool> g_started{false};
std::atomic<bool> g_signalled{false};
struct Counters {
    std::atomic<int64_t> swap_writes{0}, bytes_written{0}, swap_reads{0}, bytes_read{0};
    int64_t peak_bytes = 0;  // under the list lock
};
Counters g_stats;

// Under the list lock, after a block came into memory.
void note_held()
{
    g_stats.peak_bytes = std::max(g_stats.peak_bytes, ml_locked.bytes + ml_cached.bytes + ml_swapping.bytes);
}

// Blocks of 64 KiB and more are mapped on their own, so that freeing one gives its memory back to
// the system at once (the heap would keep it, and the process would stay as large as its busiest
// moment). No huge pages: where the system's free memory is in small pieces (after another program
// ran), finding them cost the first load of a panorama more than they saved its sampling.
constexpr size_t own_mapping = size_t(64) << 10;

// A block is given its pages at once: the budget counts the process's resident memory, and a block
// filled a few rows at a time (a tile row of a panorama being loaded) would otherwise count for
// little while it already stands for all of itself.
void populate(void* data, size_t n)
{
#ifdef MADV_POPULATE_WRITE
    madvise(data, n, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)n;
#endif
}

void* block_alloc(int32_t size)
{
    const size_t n = size_t(size);
    if (n < own_mapping) return std::malloc(n);
    void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    populate(p, n);
    return p;
}

void block_free(void* data, int32_t size)
{
    if (!data) return;
    if (size_t(size) < own_mapping)
        std::free(data);
    else
        munmap(data, size_t(size));
}

void sleep_10ms()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void unlink_node(PageHandle* h)
{
    PageList* l = h->list;
    if (!l) return;
    if (h->prev)
        h->prev->next = h->next;
    else
        l->first = h->next;
    if (h->next)
        h->next->prev = h->prev;
    else
        l->last = h->prev;
    l->count--;
    l->bytes -= h->size;
    h->prev = h->next = nullptr;
    h->list = nullptr;
}

void push_front(PageList& l, PageHandle* h)
{
    unlink_node(h);
    h->next = l.first;
    h->prev = nullptr;
    if (l.first)
        l.first->prev = h;
    else
        l.last = h;
    l.first = h;
    l.count++;
    l.bytes += h->size;
    h->list = &l;
}

void push_back(PageList& l, PageHandle* h)
{
    unlink_node(h);
    h->prev = l.last;
    h->next = nullptr;
    if (l.last)
        l.last->next = h;
    else
        l.first = h;
    l.last = h;
    l.count++;
    l.bytes += h->size;
    h->list = &l;
}

void ensure_started()
{
    pagestore_init(0, nullptr);
}

// Writes h to its swap file (unless the file still holds its contents) and frees its memory; h is in
// no list or in ml_swapping meanwhile. With reuse, a block of the size asked for is handed over
// instead of freed, when *reuse is still empty.
void evict(PageHandle* h, bool exclusive, int32_t reuse_size = 0, void** reuse = nullptr)
{
    if (!h->on_disk) {
        if (exclusive) {
            std::unique_lock<std::shared_mutex> io(*g_io_lock);
            pagestore_sys_saveswapdata(pagestore_swap_path(h), h->data, h->size);
        } else {
            std::shared_lock<std::shared_mutex> io(*g_io_lock);
            pagestore_sys_saveswapdata(pagestore_swap_path(h), h->data, h->size);
        }
        g_stats.swap_writes++;
        g_stats.bytes_written += h->size;
    }
    h->on_disk = false;
    if (reuse && !*reuse && h->size == reuse_size)
        *reuse = h->data;
    else
        block_free(h->data, h->size);
    h->data = nullptr;
}

// Reads h's block back into data. For reading only, the file stays (and keeps standing for the
// block while nobody writes it), so that swapping the block out again writes nothing.
void load(PageHandle* h, void* data, bool exclusive, bool for_reading)
{
    if (exclusive) {
        std::unique_lock<std::shared_mutex> io(*g_io_lock);
        pagestore_sys_loadswapdata(pagestore_swap_path(h), data, h->size, for_reading);
    } else {
        std::shared_lock<std::shared_mutex> io(*g_io_lock);
        pagestore_sys_loadswapdata(pagestore_swap_path(h), data, h->size, for_reading);
    }
    h->on_disk = for_reading;
    g_stats.swap_reads++;
    g_stats.bytes_read += h->size;
}

// A block about to be written: its swap file no longer stands for it.
void drop_file(PageHandle* h)
{
    if (!h->on_disk) return;
    std::remove(pagestore_swap_path(h).c_str());
    h->on_disk = false;
}

// A block of n bytes for a handle coming into memory: the memory of a block just evicted for it
// when one of that size was, else a new one. Memory that changes hands keeps its pages (a new
// mapping would have to be given cleared ones all over again).
void* block_for(int32_t n, void* reused)
{
    return reused ? reused : block_alloc(n);
}

// The memory figures as the store budgets with them: within the process's memory limit, of which
// what the process holds is taken.

MemoryStatus store_status()
{
    MemoryStatus m = memory_status();
    const int64_t limit = memory_limit();
    m.total = std::min(m.total, limit);
    m.available = std::min(m.available, std::max<int64_t>(0, limit - resident_memory() - g_coming.load()));
    return m;
}

// --- synchronous mode -------------------------------------------------------------------------

// Under the list lock: moves cached blocks, least recently released first, into ml_swapping until
// there is room for n bytes (or one, when forced); the caller writes them out without the lock.
std::vector<PageHandle*> sync_pick_victims(int64_t n, bool force)
{
    std::vector<PageHandle*> victims;
    int64_t room = pagestore_available();
    while (room < n || force) {
        force = false;
        PageHandle* h = ml_cached.last;
        if (!h) break;
        push_front(ml_swapping, h);
        victims.push_back(h);
        room += h->size;
    }
    return victims;
}

// Writes the victims out and moves them on to ml_swapped; returns the memory of one of n bytes.
void* sync_evict(const std::vector<PageHandle*>& victims, int32_t n)
{
    void* reused = nullptr;
    for (PageHandle* v : victims) evict(v, false, n, &reused);
    std::lock_guard<std::mutex> lock(*g_list_lock);
    for (PageHandle* v : victims) push_front(ml_swapped, v);
    if (!victims.empty()) g_landed->notify_all();
    return reused;
}

// Swap transfers run without the list lock, so that threads which share the store (tiles of one
// image locked side by side) only wait for each other's list moves. A handle on its way into
// memory is in no list meanwhile.
void* sync_getmem(PageHandle* h, bool for_reading)
{
    bool swapped;
    std::vector<PageHandle*> victims;
    {
        std::unique_lock<std::mutex> lock(*g_list_lock);
        g_landed->wait(lock, [&] { return h->list != &ml_swapping; });
        if (h->list == &ml_locked || !h->list) return nullptr;
        if (h->list == &ml_cached) {
            if (!for_reading) drop_file(h);
            push_front(ml_locked, h);
            return h->data;
        }
        swapped = h->list == &ml_swapped;
        unlink_node(h);
        victims = sync_pick_victims(h->size, false);
        g_coming += h->size;
    }
    void* data = block_for(h->size, sync_evict(victims, h->size));
    while (!data) {
        {
            std::lock_guard<std::mutex> lock(*g_list_lock);
            victims = sync_pick_victims(h->size, true);
        }
        if (victims.empty()) break;
        data = block_for(h->size, sync_evict(victims, h->size));
    }
    if (data && swapped) load(h, data, false, for_reading);
    std::lock_guard<std::mutex> lock(*g_list_lock);
    g_coming -= h->size;
    if (!data) {
        push_front(swapped ? ml_swapped : ml_res, h);
        return nullptr;
    }
    h->data = data;
    push_front(ml_locked, h);
    note_held();
    return data;
}

// --- asynchronous mode ------------------------------------------------------------------------

struct Budget {
    int64_t budget = 0;  // available - reserve, at least 0
    int64_t slack = 0;   // available - reserve - margin, may be negative
};

Budget async_budget()
{
    MemoryStatus m = store_status();
    int64_t reserve = int64_t(0.1 * double(m.total));
    int64_t margin = int64_t(0.05 * double(m.total));
    Budget b;
    b.budget = std::max<int64_t>(0, m.available - reserve);
    b.slack = m.available - reserve - margin;
    return b;
}

// Takes the least recently released block out of ml_cached and swaps it; false when none is left.
// Meanwhile it is in ml_swapping, where a thread that wants it waits for it.
bool async_evict_one(int32_t reuse_size = 0, void** reuse = nullptr)
{
    PageHandle* h;
    {
        std::lock_guard<std::mutex> lock(*g_list_lock);
        h = ml_cached.last;
        if (!h) return false;
        push_front(ml_swapping, h);
    }
    evict(h, true, reuse_size, reuse);
    std::lock_guard<std::mutex> lock(*g_list_lock);
    push_front(ml_swapped, h);
    return true;
}

// Returns the memory of an evicted block of n bytes, if any was evicted.
void* async_make_room(int32_t n)
{
    void* reused = nullptr;
    while (async_budget().budget < n)
        if (!async_evict_one(n, &reused)) break;
    return reused;
}

// Takes the list lock (lock must not hold it) once h is no longer being written by the watcher,
// polling every 10 ms without the lock meanwhile. h's list must be read under that same hold: the
// watcher may take a cached block at any moment the lock is free.
void lock_when_not_swapping(std::unique_lock<std::mutex>& lock, PageHandle* h)
{
    for (;;) {
        lock.lock();
        if (h->list != &ml_swapping) return;
        lock.unlock();
        sleep_10ms();
    }
}

void* async_getmem(PageHandle* h, bool for_reading)
{
    bool swapped;
    {
        std::unique_lock<std::mutex> lock(*g_list_lock, std::defer_lock);
        lock_when_not_swapping(lock, h);
        if (h->list == &ml_locked) {
            if (!for_reading) drop_file(h);
            return h->data;
        }
        if (h->list == &ml_cached) {
            if (!for_reading) drop_file(h);
            push_front(ml_locked, h);
            return h->data;
        }
        swapped = h->list == &ml_swapped;
        unlink_node(h);  // out of every list: the watcher cannot reach it
    }
    void* data = block_for(h->size, async_make_room(h->size));
    while (!data && async_evict_one()) data = block_alloc(h->size);
    if (data && swapped) load(h, data, true, for_reading);  // the list lock is never held across a transfer
    std::lock_guard<std::mutex> lock(*g_list_lock);
    if (!data) {
        push_front(swapped ? ml_swapped : ml_res, h);
        return nullptr;
    }
    h->data = data;
    push_front(ml_locked, h);
    note_held();
    return data;
}

void watcher()
{
    while (g_watch_state.load() == 1) {
        while (g_watch_state.load() == 1 && async_budget().slack < 0)
            if (!async_evict_one()) break;
        sleep_10ms();
    }
    g_watch_state.store(-1);
}

// --- shutdown -----------------------------------------------------------------------------------

void stop_watcher()
{
    if (g_watch_state.load() != 1) return;
    g_watch_state.store(0);
    if (std::this_thread::get_id() == g_watcher_id) return;  // exit() called on the watcher itself
    // A dying process does not wait long: the watcher may be stuck behind the failed transfer.
    for (int i = 0; g_watch_state.load() != -1 && (!g_dying.load() || i < 200); ++i) sleep_10ms();
}

void free_list(PageList& l)
{
    while (l.first) {
        PageHandle* h = l.first;
        if (h->list == &ml_swapped || h->list == &ml_swapping || h->on_disk)
            std::remove(pagestore_swap_path(h).c_str());
        unlink_node(h);
        if (!g_dying.load()) {
            block_free(h->data, h->size);
            delete h;
        }
    }
}

void shutdown()
{
    stop_watcher();
    bool stopped = g_watch_state.load() == -1;
    {
        // A dying process must not wait for a lock it may hold itself, nor for long on another's.
        std::unique_lock<std::mutex> lock(*g_list_lock, std::defer_lock);
        if (!g_dying.load()) {
            lock.lock();
        } else {
            for (int i = 0; i < 10 && !lock.try_lock(); ++i) sleep_10ms();
        }
        for (PageList* l : {&ml_swapped, &ml_swapping, &ml_cached, &ml_locked, &ml_res}) free_list(*l);
    }
    // Cleared before g_signalled is read, as the signal's cleaning sets g_signalled before it reads
    // g_started: one of the two sees the other, and the locks are not deleted under it.
    g_started.store(false);
    if (stopped && !g_dying.load() && !g_signalled.load()) {
        delete g_list_lock;
        delete g_io_lock;
        delete g_landed;
        g_list_lock = nullptr;
        g_io_lock = nullptr;
        g_landed = nullptr;
    }
}

void start(int mode, const char* temp_folder)
{
    g_mode = mode == 1 ? 1 : 0;
    std::string folder = temp_folder ? temp_folder : "";
    if (folder.empty()) {
        const char* env = std::getenv("TMPDIR");
        folder = env && *env ? env : "/tmp";
    }
    g_temp_folder = with_trailing_slash(folder);
    g_pid = int(getpid());
    g_list_lock = new std::mutex;
    g_io_lock = new std::shared_mutex;
    g_landed = new std::condition_variable;
    std::atexit(shutdown);
    g_started.store(true);
    if (g_mode == 1) {
        g_watch_state.store(1);
        std::thread* t = new std::thread(watcher);  // never joined: stopped by the state flag
        g_watcher_id = t->get_id();
        t->detach();
    }
}

}  // namespace

void pagestore_init(int mode, const char* temp_folder)
{
    std::call_once(g_init_once, start, mode, temp_folder);
}

PageHandle* pagestore_alloc(int32_t size)
{
    ensure_started();
    if (size < 1) return nullptr;
    PageHandle* h = new PageHandle;
    h->size = size;
    h->id = g_next_id.fetch_add(1);
    std::lock_guard<std::mutex> lock(*g_list_lock);
    push_front(ml_res, h);
    return h;
}

void pagestore_free(PageHandle* h)
{
    if (!h) return;
    ensure_started();
    std::unique_lock<std::mutex> lock(*g_list_lock, std::defer_lock);
    if (g_mode == 1) {
        lock_when_not_swapping(lock, h);
    } else {
        lock.lock();
        g_landed->wait(lock, [&] { return h->list != &ml_swapping; });
    }
    if (h->list == &ml_res && h->data) {
        lock.unlock();
        pagestore_fatal("pagestore_free() - ml_res list corrupt");
    }
    if (h->list == &ml_swapped || h->on_disk) std::remove(pagestore_swap_path(h).c_str());
    unlink_node(h);
    lock.unlock();
    block_free(h->data, h->size);
    delete h;
}

namespace {

void* getmem(PageHandle* h, bool for_reading)
{
    if (!h) return nullptr;
    ensure_started();
    return g_mode == 1 ? async_getmem(h, for_reading) : sync_getmem(h, for_reading);
}

}  // namespace

void* pagestore_getmem(PageHandle* h)
{
    return getmem(h, false);
}

void* pagestore_getmem_or_die(PageHandle* h)
{
    void* data = getmem(h, false);
    if (!data) pagestore_fatal("pagestore_getmem() failed");
    return data;
}

const void* pagestore_getmem_for_reading(PageHandle* h)
{
    return getmem(h, true);
}

void pagestore_release(PageHandle* h)
{
    if (!h) return;
    ensure_started();
    std::lock_guard<std::mutex> lock(*g_list_lock);
    if (h->list == &ml_locked) push_front(ml_cached, h);
}

void pagestore_release_to_go_first(PageHandle* h)
{
    if (!h) return;
    ensure_started();
    std::lock_guard<std::mutex> lock(*g_list_lock);
    if (h->list == &ml_locked) push_back(ml_cached, h);
}

int64_t pagestore_available()
{
    ensure_started();
    if (g_mode == 1) return async_budget().budget;
    MemoryStatus m = store_status();
    int64_t reserve = std::min<int64_t>(m.total / 10, 0x8000000);
    if (ml_locked.bytes > m.total - 2 * reserve) return 0;
    return std::max<int64_t>(0, m.available - reserve);
}

PageStoreStats pagestore_stats()
{
    PageStoreStats s;
    s.swap_writes = g_stats.swap_writes.load();
    s.bytes_written = g_stats.bytes_written.load();
    s.swap_reads = g_stats.swap_reads.load();
    s.bytes_read = g_stats.bytes_read.load();
    if (!g_started.load()) return s;
    std::lock_guard<std::mutex> lock(*g_list_lock);
    s.peak_bytes = g_stats.peak_bytes;
    return s;
}

const PageList* pagestore_list_of(const PageHandle* h)
{
    ensure_started();
    std::lock_guard<std::mutex> lock(*g_list_lock);
    return h->list;
}

std::string pagestore_swap_path(const PageHandle* h)
{
    char name[64];
    std::snprintf(name, sizeof name, "pagestore_%04d_%08u.swap", g_pid, h->id);
    return g_temp_folder + name;
}

void pagestore_remove_swap_files_for_signal()
{
    g_signalled.store(true);
    if (!g_started.load()) return;
    // Every swap file is created under the I/O lock: holding it until the process ends, no new one
    // can appear after the folder has been read.
    static std::once_flag held;
    std::call_once(held, [] { g_io_lock->lock(); });  // whole
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "pagestore_%04d_", g_pid);
    const size_t prefix_length = std::strlen(prefix);
    DIR* dir = opendir(g_temp_folder.c_str());
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        const size_t n = std::strlen(e->d_name);
        if (n > prefix_length + 5 && std::strncmp(e->d_name, prefix, prefix_length) == 0 &&
            std::strcmp(e->d_name + n - 5, ".swap") == 0)
            unlink((g_temp_folder + e->d_name).c_str());
    }
    closedir(dir);
}

void pagestore_fatal(const char* message)
{
    // The watcher and the caller may fail at once: only the first one ends the process.
    if (g_dying.exchange(true))
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    print_flushed("pagestore - fatalerror - %s\n", message);
    std::exit(1);
}
