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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

PageList ml_res{"ml_res"};
PageList ml_locked{"ml_locked"};
PageList ml_cached{"ml_cached"};
PageList ml_swapping{"ml_swapping"};
PageList ml_swapped{"ml_swapped"};

namespace {

std::once_flag g_init_once;
int g_mode = 0;
std::string g_temp_folder;
int g_pid = 0;
std::atomic<uint32_t> g_next_id{1};
// Heap objects that outlive static destruction: the watcher may still run while exit() proceeds.
std::mutex* g_list_lock = nullptr;
std::mutex* g_io_lock = nullptr;
// 1 while the watcher runs, 0 asks it to stop, -1 once it has stopped.
std::atomic<int> g_watch_state{-1};
std::thread::id g_watcher_id;
std::atomic<bool> g_dying{false};
// Set once the locks exist (and cleared before the shutdown deletes them); g_signalled keeps them.
std::atomic<bool> g_started{false};
std::atomic<bool> g_signalled{false};
// Set while this thread holds the list lock across swap transfers (synchronous mode), where a
// fatal swap error can end the process.
thread_local bool t_holds_list_lock = false;
// Counted under the I/O lock (transfers) or the list lock (the peak).
PageStoreStats g_stats;

void count_read(const PageHandle* h)
{
    g_stats.swap_reads++;
    g_stats.bytes_read += h->size;
}

// Under the list lock, after a block came into memory.
void note_held()
{
    g_stats.peak_bytes = std::max(g_stats.peak_bytes, ml_locked.bytes + ml_cached.bytes + ml_swapping.bytes);
}

// Blocks of 64 KiB and more are mapped on their own, so that freeing one gives its memory back to
// the system at once (the heap would keep it, and the process would stay as large as its busiest
// moment). Blocks of 2 MiB and more start on a 2 MiB boundary and ask for huge pages for their whole
// 2 MiB pieces: a tiled panorama of several hundred megabytes is then read without a page walk every
// few pixels, and loaded with far fewer page faults.
constexpr size_t own_mapping = size_t(64) << 10;
constexpr size_t huge_page = size_t(2) << 20;

void* block_alloc(int32_t size)
{
    const size_t n = size_t(size);
    if (n < own_mapping) return std::malloc(n);
    const size_t align = n >= huge_page ? huge_page : 0;
    void* p = mmap(nullptr, n + align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    if (!align) return p;
    // Trim the mapping to the aligned block.
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + align - 1) & ~uintptr_t(align - 1);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const uintptr_t end = (aligned + n + page - 1) & ~uintptr_t(page - 1);
    if (aligned > start) munmap(p, aligned - start);
    if (start + n + align > end) munmap(reinterpret_cast<void*>(end), start + n + align - end);
    void* data = reinterpret_cast<void*>(aligned);
    madvise(data, n & ~(huge_page - 1), MADV_HUGEPAGE);
    return data;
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

void ensure_started()
{
    pagestore_init(0, nullptr);
}

// Writes h to its swap file and frees its memory; h is in no list or in ml_swapping meanwhile.
void evict(PageHandle* h)
{
    {
        std::lock_guard<std::mutex> io(*g_io_lock);
        pagestore_sys_saveswapdata(pagestore_swap_path(h), h->data, h->size);
        g_stats.swap_writes++;
        g_stats.bytes_written += h->size;
    }
    block_free(h->data, h->size);
    h->data = nullptr;
}

// --- synchronous mode -------------------------------------------------------------------------

void sync_make_room(int64_t n, bool force)
{
    int64_t room = pagestore_available();
    while (room < n || force) {
        force = false;
        PageHandle* h = ml_cached.last;
        if (!h) break;
        unlink_node(h);
        evict(h);
        push_front(ml_swapped, h);
        room += h->size;
    }
}

void* sync_getmem(PageHandle* h)
{
    if (h->list == &ml_locked) return nullptr;
    if (h->list == &ml_cached) {
        push_front(ml_locked, h);
        return h->data;
    }
    sync_make_room(h->size, false);
    void* data = block_alloc(h->size);
    while (!data && ml_cached.last) {
        sync_make_room(h->size, true);
        data = block_alloc(h->size);
    }
    if (!data) return nullptr;
    h->data = data;
    if (h->list == &ml_swapped) {
        std::lock_guard<std::mutex> io(*g_io_lock);
        pagestore_sys_loadswapdata(pagestore_swap_path(h), data, h->size);
        count_read(h);
    }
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
    MemoryStatus m = memory_status();
    int64_t reserve = int64_t(0.1 * double(m.total));
    int64_t margin = int64_t(0.05 * double(m.total));
    Budget b;
    b.budget = std::max<int64_t>(0, m.available - reserve);
    b.slack = m.available - reserve - margin;
    return b;
}

// Takes the least recently released block out of ml_cached and swaps it; false when none is left.
bool async_evict_one(PageList* via)
{
    PageHandle* h;
    {
        std::lock_guard<std::mutex> lock(*g_list_lock);
        h = ml_cached.last;
        if (!h) return false;
        if (via)
            push_front(*via, h);
        else
            unlink_node(h);
    }
    evict(h);
    std::lock_guard<std::mutex> lock(*g_list_lock);
    push_front(ml_swapped, h);
    return true;
}

void async_make_room(int64_t n)
{
    while (async_budget().budget < n)
        if (!async_evict_one(nullptr)) break;
}

// Polls, without the list lock, until the watcher has finished writing h.
void wait_while_swapping(PageHandle* h)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(*g_list_lock);
            if (h->list != &ml_swapping) return;
        }
        sleep_10ms();
    }
}

void* async_getmem(PageHandle* h)
{
    wait_while_swapping(h);
    bool swapped;
    {
        std::lock_guard<std::mutex> lock(*g_list_lock);
        if (h->list == &ml_locked) return h->data;
        if (h->list == &ml_cached) {
            push_front(ml_locked, h);
            return h->data;
        }
        swapped = h->list == &ml_swapped;
        unlink_node(h);  // out of every list: the watcher cannot reach it
    }
    async_make_room(h->size);
    void* data = block_alloc(h->size);
    while (!data && async_evict_one(nullptr)) data = block_alloc(h->size);
    if (data && swapped) {  // the list lock is never held across a swap transfer
        std::lock_guard<std::mutex> io(*g_io_lock);
        pagestore_sys_loadswapdata(pagestore_swap_path(h), data, h->size);
        count_read(h);
    }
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
            if (!async_evict_one(&ml_swapping)) break;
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
        if (h->list == &ml_swapped || h->list == &ml_swapping) std::remove(pagestore_swap_path(h).c_str());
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
        } else if (!t_holds_list_lock) {
            for (int i = 0; i < 10 && !lock.try_lock(); ++i) sleep_10ms();
        }
        for (PageList* l : {&ml_swapped, &ml_swapping, &ml_cached, &ml_locked, &ml_res}) free_list(*l);
    }
    if (stopped && !g_dying.load() && !g_signalled.load()) {
        g_started.store(false);
        delete g_list_lock;
        delete g_io_lock;
        g_list_lock = g_io_lock = nullptr;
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
    g_io_lock = new std::mutex;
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
    if (g_mode == 1) wait_while_swapping(h);
    std::unique_lock<std::mutex> lock(*g_list_lock);
    if (h->list == &ml_res && h->data) {
        lock.unlock();
        pagestore_fatal("pagestore_free() - ml_res list corrupt");
    }
    if (h->list == &ml_swapped) std::remove(pagestore_swap_path(h).c_str());
    unlink_node(h);
    lock.unlock();
    block_free(h->data, h->size);
    delete h;
}

void* pagestore_getmem(PageHandle* h)
{
    if (!h) return nullptr;
    ensure_started();
    if (g_mode == 1) return async_getmem(h);
    std::lock_guard<std::mutex> lock(*g_list_lock);
    t_holds_list_lock = true;
    void* data = sync_getmem(h);
    t_holds_list_lock = false;
    return data;
}

void* pagestore_getmem_or_die(PageHandle* h)
{
    void* data = pagestore_getmem(h);
    if (!data) pagestore_fatal("pagestore_getmem() failed");
    return data;
}

void pagestore_release(PageHandle* h)
{
    if (!h) return;
    ensure_started();
    std::lock_guard<std::mutex> lock(*g_list_lock);
    if (h->list == &ml_locked) push_front(ml_cached, h);
}

int64_t pagestore_available()
{
    ensure_started();
    if (g_mode == 1) return async_budget().budget;
    MemoryStatus m = memory_status();
    int64_t reserve = std::min<int64_t>(m.total / 10, 0x8000000);
    if (ml_locked.bytes > m.total - 2 * reserve) return 0;
    return std::max<int64_t>(0, m.available - reserve);
}

PageStoreStats pagestore_stats()
{
    if (!g_started.load()) return g_stats;
    std::lock_guard<std::mutex> io(*g_io_lock);
    std::lock_guard<std::mutex> lock(*g_list_lock);
    return g_stats;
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
    g_io_lock->lock();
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
