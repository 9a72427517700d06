// Paged memory store: variable-sized blocks that live in memory only while locked; released blocks
// stay cached while memory allows, else go to swap files. The store owns every block; a locked
// address is valid until its release. In asynchronous mode a watcher thread evicts in the background.
#pragma once

#include <cstdint>
#include <string>

struct PageList;

// One allocation. Every handle lies in exactly one list, and its list is its state.
struct PageHandle {
    void* data = nullptr;  // the block while in memory
    int32_t size = 0;      // bytes, fixed at allocation
    uint32_t id = 0;       // 1, 2, ... in allocation order; names the swap file
    PageHandle* prev = nullptr;
    PageHandle* next = nullptr;
    PageList* list = nullptr;
    bool on_disk = false;  // in memory, and its swap file still holds the same bytes
};

// Handles are added at the front; eviction takes them from the back.
struct PageList {
    const char* name = "";
    PageHandle* first = nullptr;  // most recently added
    PageHandle* last = nullptr;   // least recently added
    int count = 0;
    int64_t bytes = 0;
};

extern PageList ml_res;       // allocated, never locked, no memory
extern PageList ml_locked;    // in memory and in use
extern PageList ml_cached;    // released, still in memory; eviction candidates
extern PageList ml_swapping;  // being written by the watcher (asynchronous mode only)
extern PageList ml_swapped;   // only in its swap file

// Starts the store once per process (later calls do nothing): mode 0 synchronous, 1 asynchronous
// (starts the watcher); temp_folder null or empty means $TMPDIR, else /tmp. Registers the shutdown
// that deletes every swap file at exit. The other functions start a synchronous store if needed.
void pagestore_init(int mode, const char* temp_folder);

// A new handle in ml_res; takes no memory yet. Returns null for a size below 1.
PageHandle* pagestore_alloc(int32_t size);
// Frees the block, its swap file and the handle. Null is ignored.
void pagestore_free(PageHandle* h);
// Locks the handle and returns its data (contents kept across swaps; a fresh block is not cleared).
// Synchronous mode: null when the handle is already locked or memory cannot be had even after
// evicting everything; asynchronous mode: a locked handle gives its address again.
void* pagestore_getmem(PageHandle* h);
// pagestore_getmem, but a null result is the fatal error "pagestore_getmem() failed".
void* pagestore_getmem_or_die(PageHandle* h);
// pagestore_getmem for a caller that only reads the block: one read back from its swap file keeps
// the file until the block is locked for writing or freed, and swapping it out again then writes
// nothing.
const void* pagestore_getmem_for_reading(PageHandle* h);
// Unlocks; the block may be evicted from now on.
void pagestore_release(PageHandle* h);
// The same for a block that will not be wanted again soon: it goes out first when room is needed
// (the latest of such blocks first), before any block released the usual way.
void pagestore_release_to_go_first(PageHandle* h);
// Bytes that may still be locked before cached blocks must be evicted.
int64_t pagestore_available();

// What the store has done since it started (diagnostics).
struct PageStoreStats {
    int64_t swap_writes = 0, bytes_written = 0;  // blocks written to swap files
    int64_t swap_reads = 0, bytes_read = 0;      // blocks read back
    int64_t peak_bytes = 0;                      // most bytes held in memory at once
};
PageStoreStats pagestore_stats();

// The list holding h, read under the list lock (for tests and diagnostics).
const PageList* pagestore_list_of(const PageHandle* h);
// The swap file of h: "<temp folder>pagestore_%04d_%08d.swap" (process id, handle id).
std::string pagestore_swap_path(const PageHandle* h);

// For a process ended by a signal: deletes this process's swap files in the temporary folder and
// keeps any new one from being made (swap transfers wait from now on). Any thread may call it, also
// again (to catch a file whose writing had begun).
void pagestore_remove_swap_files_for_signal();

// Prints "pagestore - fatalerror - <message>" to standard output and ends the process with code 1.
[[noreturn]] void pagestore_fatal(const char* message);
