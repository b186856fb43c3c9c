// Counters for the benchmark, of what cannot be seen from outside the core:
// the plugin thread's wake-ups, the exports that woke it, the frames it
// renders and the longest it holds the model's lock. Only the benchmark's own
// build of the core (bench/CMakeLists.txt) defines KORVANE_BENCH_STATS; in
// every other build these are empty inline functions, so the module users get
// carries nothing of them.
#pragma once

#include <atomic>
#include <cstdint>
#ifdef KORVANE_BENCH_STATS
#include <chrono>
#endif

namespace bench_stats {

// What the module variant hands out; a type alone, so any build can read it.
struct Counters {
    // Returns of the plugin thread from a sleep, woken or not.
    std::atomic<std::uint64_t> threadWakes{0};
    // Exports that found the plugin thread asleep and woke it.
    std::atomic<std::uint64_t> exportWakes{0};
    // Frames rendered, pushed or not.
    std::atomic<std::uint64_t> renders{0};
    // The longest hold of the model's lock, in ns, by the plugin thread and by
    // any other thread.
    std::atomic<std::uint64_t> longestPluginHoldNs{0};
    std::atomic<std::uint64_t> longestOtherHoldNs{0};
    // The plugin thread's holds, and those longer than LONG_HOLD_NS: a rare
    // long one is the thread losing its CPU while it holds the lock, many are
    // the code.
    std::atomic<std::uint64_t> pluginHolds{0};
    std::atomic<std::uint64_t> longPluginHolds{0};
};

constexpr std::uint64_t LONG_HOLD_NS = 5000;

#ifdef KORVANE_BENCH_STATS

// One set in the module variant, which hands it out; the benchmark zeroes
// what it is about to measure.
inline Counters counters;
inline thread_local bool onPluginThread = false;

inline void markPluginThread() {
    onPluginThread = true;
}
inline void countThreadWake() {
    counters.threadWakes.fetch_add(1, std::memory_order_relaxed);
}
inline void countExportWake() {
    counters.exportWakes.fetch_add(1, std::memory_order_relaxed);
}
inline void countRender() {
    counters.renders.fetch_add(1, std::memory_order_relaxed);
}

using HoldStart = std::chrono::steady_clock::time_point;
inline HoldStart holdStarts() {
    return std::chrono::steady_clock::now();
}
// By the thread that holds the lock, just before it releases it.
inline void holdEnds(HoldStart start) {
    const auto held =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
    const std::uint64_t ns = static_cast<std::uint64_t>(held.count());
    if (onPluginThread) {
        counters.pluginHolds.fetch_add(1, std::memory_order_relaxed);
        if (ns > LONG_HOLD_NS)
            counters.longPluginHolds.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<std::uint64_t>& longest =
        onPluginThread ? counters.longestPluginHoldNs : counters.longestOtherHoldNs;
    std::uint64_t seen = longest.load(std::memory_order_relaxed);
    while (ns > seen && !longest.compare_exchange_weak(seen, ns, std::memory_order_relaxed)) {
    }
}

#else

inline void markPluginThread() {}
inline void countThreadWake() {}
inline void countExportWake() {}
inline void countRender() {}

#endif

}  // namespace bench_stats
