/*
 * Tracks image files in a table of reusable slots and keeps the number open near a limit by
 * closing idle ones. A caller makes room with registry_before_open, opens the file and enters it;
 * each use is then bracketed by registry_begin_access and registry_end_access, until
 * registry_leave frees the slot. An ImageFile finds its entry through its registry_slot. The table
 * and the counters are shared between threads under one mutex, which is recursive because these
 * functions call each other while holding it.
 */
#include "engine/imagefile/registry.h"
#include "engine/stdoutprint.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A slot is free while in_use is false. The image is referred to, not owned, and the path is kept
// so that the file can be opened again.
struct RegistryEntry {
    int index = 0;
    bool in_use = false;
    bool open = false;
    bool busy = false;
    std::string path;
    int64_t last_access = 0;  // steady clock, milliseconds
    int64_t accesses = 0;
    FILE* file = nullptr;
    int64_t position = 0;  // where a closed file continues
    ImageFile* image = nullptr;
};

std::vector<RegistryEntry> g_entries;
// Levels of one cut may create and write their files on different threads.
std::recursive_mutex g_mutex;
// Equals the number of entries whose open flag is set, so the two must change together under
// g_mutex. An entry counts even if its f.file is null.
int g_open = 0;
int g_limit = 0;
int g_default_limit = 0;

int64_t now_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Call with g_mutex held, since the result is cached without a lock of its own. A soft limit of
// 1024 gives 960; 4096 would give 4032 and is cut to 2032.
int default_limit()
{
    if (g_default_limit) return g_default_limit;
    struct rlimit rl {};
    int64_t soft = 1024;
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0) {
        if (rl.rlim_cur < rl.rlim_max) {
            rl.rlim_cur = rl.rlim_max;
            setrlimit(RLIMIT_NOFILE, &rl);
            // Read back because raising the limit may have been refused; what counts is the value
            // in force.
            getrlimit(RLIMIT_NOFILE, &rl);
        }
        soft = rl.rlim_cur == RLIM_INFINITY ? 1 << 20 : int64_t(rl.rlim_cur);
    }
    g_default_limit = int(std::max<int64_t>(1, std::min<int64_t>(2032, soft - 64)));
    return g_default_limit;
}

// Comparing the image address as well keeps a stale slot number from reaching another file's
// entry. The pointer holds only until g_entries grows, so use it under the lock.
RegistryEntry* entry_of(const ImageFile& f)
{
    if (f.registry_slot < 0 || size_t(f.registry_slot) >= g_entries.size()) return nullptr;
    RegistryEntry& e = g_entries[size_t(f.registry_slot)];
    return e.in_use && e.image == &f ? &e : nullptr;
}

void close_idle(RegistryEntry& e)
{
    ImageFile& f = *e.image;
    e.position = f.file ? int64_t(ftello(f.file)) : 0;
    if (f.file) std::fclose(f.file);
    f.file = nullptr;
    e.file = nullptr;
    e.open = false;
    g_open--;
}

}  // namespace

int registry_limit()
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return g_limit ? g_limit : default_limit();
}

void registry_set_limit(int limit)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_limit = limit > 0 ? limit : 0;
}

int registry_open_count()
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return g_open;
}

bool registry_is_open(const ImageFile& f)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    const RegistryEntry* e = entry_of(f);
    return e && e->open;
}

void registry_hold_for_exit()
{
    g_mutex.lock();
}

void registry_before_open()
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (g_open + 1 <= registry_limit()) return;
    // Takes the lowest matching slot, not the least recently used one. If none qualifies, nothing
    // is closed and the count may pass the limit.
    for (RegistryEntry& e : g_entries) {
        if (e.in_use && e.open && !e.busy && e.image->reopenable) {
            close_idle(e);
            return;
        }
    }
}

void registry_enter(ImageFile& f)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    size_t slot = 0;
    while (slot < g_entries.size() && g_entries[slot].in_use) ++slot;
    if (slot == g_entries.size()) {
        size_t old = g_entries.size();
        g_entries.resize(old + 256);
        for (size_t i = old; i < g_entries.size(); ++i) g_entries[i].index = int(i);
    }
    RegistryEntry& e = g_entries[slot];
    e.in_use = true;
    e.open = true;
    e.busy = false;
    e.path = f.path;
    e.last_access = now_ms();
    e.accesses = 0;
    e.file = f.file;
    e.position = 0;
    e.image = &f;
    f.registry_slot = int(slot);
    g_open++;
}

void registry_begin_access(ImageFile& f)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    RegistryEntry* e = entry_of(f);
    if (!e) return;
    e->busy = true;
    e->accesses++;
    e->last_access = now_ms();
    if (e->open) return;
    registry_before_open();
    FILE* file = std::fopen(e->path.c_str(), f.mode == mode_write ? "ab" : "rb");
    // Only readers need the saved position: append mode puts a writer's next bytes at the end of
    // the file, and keeps what is already there.
    if (file && f.mode != mode_write && fseeko(file, off_t(e->position), SEEK_SET) != 0) {
        std::fclose(file);
        file = nullptr;
    }
    if (!file) {
        print_flushed("\n\nFATALERROR: unable to open file '%s'!\n\n\n", e->path.c_str());
        std::exit(1);
    }
    f.file = file;
    e->file = file;
    e->open = true;
    g_open++;
}

void registry_end_access(ImageFile& f)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (RegistryEntry* e = entry_of(f)) e->busy = false;
}

void registry_leave(ImageFile& f)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    RegistryEntry* e = entry_of(f);
    if (!e) return;
    // An entry closed by close_idle has already been taken off the count.
    if (e->open) g_open--;
    *e = RegistryEntry{};
    e->index = f.registry_slot;
    f.registry_slot = -1;
}
