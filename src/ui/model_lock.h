// The model's lock: held for a few hundred nanoseconds at a time by the
// client's threads and the plugin thread, so a thread that finds it taken
// spins, and only then yields, rather than sleeping in the system. A system
// mutex would make the export that releases it after contention wake the
// waiter through the system, a cost the client's thread pays (some
// microseconds on Windows, a tenth of a millisecond under Wine).
//
// Debug builds remember which thread holds it, so a function can state that
// it expects the lock held (or not) and have that checked, as SQLite's
// mutex_held does.
#pragma once

#include <atomic>
#include <cassert>
#include <mutex>
#include <thread>

#include "ui/bench_stats.h"

class ModelLock {
  public:
    void lock() noexcept {
        assert(!held() && "the model's lock is not recursive");
        for (int spins = 0; taken_.test_and_set(std::memory_order_acquire); ++spins) {
            if (spins >= SPINS_BEFORE_YIELDING)
                std::this_thread::yield();
        }
#ifndef NDEBUG
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
#endif
#ifdef KORVANE_BENCH_STATS
        heldSince_ = bench_stats::holdStarts();
#endif
    }
    void unlock() noexcept {
#ifdef KORVANE_BENCH_STATS
        bench_stats::holdEnds(heldSince_);
#endif
#ifndef NDEBUG
        owner_.store(std::thread::id(), std::memory_order_relaxed);
#endif
        taken_.clear(std::memory_order_release);
    }

    // Whether the calling thread holds the lock; always true in release
    // builds, where nothing is remembered, so only assert on it.
    bool held() const noexcept {
#ifndef NDEBUG
        return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
#else
        return true;
#endif
    }
    bool notHeld() const noexcept {
#ifndef NDEBUG
        return !held();
#else
        return true;
#endif
    }

  private:
    // A few microseconds: far longer than the lock is ever meant to be held.
    static constexpr int SPINS_BEFORE_YIELDING = 1000;
    std::atomic_flag taken_ = ATOMIC_FLAG_INIT;
#ifndef NDEBUG
    std::atomic<std::thread::id> owner_{};
#endif
#ifdef KORVANE_BENCH_STATS
    bench_stats::HoldStart heldSince_{};
#endif
};

// The display's lock: an ordinary mutex (it is held across display calls,
// which may take a while), with the same record of its holder in debug
// builds.
class DisplayMutex {
  public:
    void lock() {
        assert(!held() && "the display's lock is not recursive");
        mutex_.lock();
#ifndef NDEBUG
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
#endif
    }
    void unlock() {
#ifndef NDEBUG
        owner_.store(std::thread::id(), std::memory_order_relaxed);
#endif
        mutex_.unlock();
    }
    bool held() const noexcept {
#ifndef NDEBUG
        return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
#else
        return true;
#endif
    }
    bool notHeld() const noexcept {
#ifndef NDEBUG
        return !held();
#else
        return true;
#endif
    }

  private:
    std::mutex mutex_;
#ifndef NDEBUG
    std::atomic<std::thread::id> owner_{};
#endif
};
