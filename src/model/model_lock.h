// The model's lock, and the record of which thread holds a lock that it
// shares with the display's (present/display_lock.h).
//
// Debug builds remember which thread holds each, so a function can state that
// it expects a lock held (or not) and have that checked, as SQLite's
// mutex_held does.
#pragma once

#include <atomic>
#include <cassert>
#include <thread>

#include "platform/bench_stats.h"
#include "platform/platform.h"

// The thread holding a lock, in debug builds; nothing in release builds,
// where `held` and `notHeld` answer true, so only assert on them.
class LockHolder {
  public:
    void took() noexcept {
#ifndef NDEBUG
        owner_.store(platform::currentThreadId(), std::memory_order_relaxed);
#endif
    }
    void leaves() noexcept {
#ifndef NDEBUG
        owner_.store(platform::NO_THREAD, std::memory_order_relaxed);
#endif
    }
    bool held() const noexcept {
#ifndef NDEBUG
        return owner_.load(std::memory_order_relaxed) == platform::currentThreadId();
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
#ifndef NDEBUG
    std::atomic<platform::ThreadId> owner_{platform::NO_THREAD};
#endif
};

// The model's lock: held for a few hundred nanoseconds at a time by the
// client's threads and the plugin thread, so a thread that finds it taken
// spins, and only then yields, rather than sleeping in the system. A system
// mutex would make the export that releases it after contention wake the
// waiter through the system, a cost the client's thread pays (some
// microseconds on Windows, a tenth of a millisecond under Wine).
//
// A lock is no part of the state it guards: a copy of the model, or a model
// reset in place, comes with a lock of its own, free, and keeps it.
class ModelLock {
  public:
    ModelLock() = default;
    ModelLock(const ModelLock&) noexcept {}
    ModelLock& operator=(const ModelLock&) noexcept { return *this; }

    void lock() noexcept {
        assert(holder_.notHeld() && "the model's lock is not recursive");
        for (int spins = 0; taken_.test_and_set(std::memory_order_acquire); ++spins) {
            if (spins >= SPINS_BEFORE_YIELDING)
                std::this_thread::yield();
        }
        holder_.took();
#ifdef KORVANE_BENCH_STATS
        heldSince_ = bench_stats::holdStarts();
#endif
    }
    void unlock() noexcept {
#ifdef KORVANE_BENCH_STATS
        bench_stats::holdEnds(heldSince_);
#endif
        holder_.leaves();
        taken_.clear(std::memory_order_release);
    }
    bool held() const noexcept {
        return holder_.held();
    }
    bool notHeld() const noexcept {
        return holder_.notHeld();
    }

  private:
    // A few microseconds: far longer than the lock is ever meant to be held.
    static constexpr int SPINS_BEFORE_YIELDING = 1000;
    std::atomic_flag taken_ = ATOMIC_FLAG_INIT;
    LockHolder holder_;
#ifdef KORVANE_BENCH_STATS
    bench_stats::HoldStart heldSince_{};
#endif
};
