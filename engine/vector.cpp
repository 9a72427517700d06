/*
 * Keeps a mask of the vector instruction sets that may be used: those the processor supports, less
 * those disabled. The processor and ENGINE_NOVECTOR are read once, on first need, under a mutex
 * that also guards both masks. The result is published in an atomic, which can be read without the
 * mutex.
 */
#include "engine/vector.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vector_detail {

// Initialised at compile time, so code running in static constructors already finds the unprobed
// mark.
constinit std::atomic<unsigned> enabled{unprobed};

namespace {

std::mutex probe_mutex;
unsigned supported = 0;
unsigned disabled = 0;

unsigned probe_processor()
{
    __builtin_cpu_init();
    unsigned t = 0;
    if (__builtin_cpu_supports("ssse3")) t |= vector_ssse3;
    if (__builtin_cpu_supports("avx2")) t |= vector_avx2;
    // The four AVX-512 parts count as one target; the two extras below are added only on top of
    // it.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vl"))
        t |= vector_avx512;
    if ((t & vector_avx512) && __builtin_cpu_supports("avx512vbmi")) t |= vector_avx512_vbmi;
    if ((t & vector_avx512) && __builtin_cpu_supports("avx512vnni")) t |= vector_avx512_vnni;
    return t;
}

// Under probe_mutex.
void probe_once()
{
    static bool done = false;
    if (done) return;
    done = true;
    supported = probe_processor();
    disabled = vector_targets_named(std::getenv("ENGINE_NOVECTOR"));
}

}  // namespace

unsigned probe()
{
    std::lock_guard<std::mutex> lock(probe_mutex);
    probe_once();
    unsigned e = supported & ~disabled;
    // Relaxed order is enough, as the mask stands alone and announces no other data.
    enabled.store(e, std::memory_order_relaxed);
    return e;
}

}  // namespace vector_detail

unsigned vector_supported_targets()
{
    std::lock_guard<std::mutex> lock(vector_detail::probe_mutex);
    vector_detail::probe_once();
    return vector_detail::supported;
}

void vector_disable_targets(unsigned targets)
{
    std::lock_guard<std::mutex> lock(vector_detail::probe_mutex);
    vector_detail::probe_once();
    // Replaces the previous choice, including the one from the environment; 0 enables everything
    // supported again.
    vector_detail::disabled = targets & vector_all;
    vector_detail::enabled.store(vector_detail::supported & ~vector_detail::disabled, std::memory_order_relaxed);
}

unsigned vector_disabled_targets()
{
    std::lock_guard<std::mutex> lock(vector_detail::probe_mutex);
    vector_detail::probe_once();
    return vector_detail::disabled;
}

// Reads a comma-separated list. Null, empty or "0" disables nothing, while an unknown name or an
// empty item, as in "avx2,,ssse3", disables all targets. One trailing comma is accepted.
unsigned vector_targets_named(const char* value)
{
    if (!value || !*value || std::strcmp(value, "0") == 0) return 0;
    static const struct {
        const char* name;
        unsigned target;
    } names[] = {{"ssse3", vector_ssse3},
                 {"avx2", vector_avx2},
                 {"avx512", vector_avx512},
                 {"avx512vbmi", vector_avx512_vbmi},
                 {"avx512vnni", vector_avx512_vnni}};
    unsigned mask = 0;
    for (const char* p = value; *p;) {
        const char* end = std::strchr(p, ',');
        size_t length = end ? size_t(end - p) : std::strlen(p);
        unsigned found = 0;
        // Comparing lengths first keeps "avx512" from matching "avx512vbmi".
        for (const auto& n : names)
            if (std::strlen(n.name) == length && std::strncmp(p, n.name, length) == 0) found = n.target;
        if (!found) return vector_all;
        mask |= found;
        p += length + (end ? 1 : 0);
    }
    return mask;
}
