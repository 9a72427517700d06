// The one switch over the engine's vector paths: the instruction sets the processor has, probed once,
// less those switched off. Every fast path asks here and has a plain twin giving the same bytes.
// Process-wide; change it only while no work runs (between runs, in tests and benchmarks).
#pragma once

#include <atomic>

enum VectorTarget : unsigned {
    vector_ssse3 = 1u << 0,
    vector_avx2 = 1u << 1,
    vector_avx512 = 1u << 2,       // foundation with the byte/word, doubleword/quadword and 256-bit forms
    vector_avx512_vbmi = 1u << 3,  // byte permutations
    vector_avx512_vnni = 1u << 4,  // dot products of words
    vector_all = (1u << 5) - 1,
};

// The targets the processor has.
unsigned vector_supported_targets();
// Switches targets off (a mask of VectorTarget; 0 switches every supported one back on). At the
// first use the environment's ENGINE_NOVECTOR does this: unset, empty or "0" switches nothing off;
// a comma-separated list of the names "ssse3", "avx2", "avx512", "avx512vbmi", "avx512vnni" those;
// any other value every target.
void vector_disable_targets(unsigned targets);
unsigned vector_disabled_targets();
// The mask ENGINE_NOVECTOR's value stands for.
unsigned vector_targets_named(const char* value);

namespace vector_detail {
constexpr unsigned unprobed = ~0u;
extern std::atomic<unsigned> enabled;
unsigned probe();
}  // namespace vector_detail

// Whether the fast paths may use every target in `targets`.
inline bool vector_enabled(unsigned targets)
{
    unsigned e = vector_detail::enabled.load(std::memory_order_relaxed);
    if (e == vector_detail::unprobed) e = vector_detail::probe();
    return (e & targets) == targets;
}
