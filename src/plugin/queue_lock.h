// The event queue's lock: held for a few hundred nanoseconds at a time by the
// client's threads and the plugin thread, so a thread that finds it taken
// spins, and only then yields, rather than sleeping in the system. A system
// mutex would make the export that releases it after contention wake the
// waiter through the system, a cost the client's thread pays (some
// microseconds on Windows, a tenth of a millisecond under Wine).
#pragma once

#include <atomic>
#include <thread>

class QueueLock {
  public:
    void lock() noexcept {
        for (int spins = 0; taken_.test_and_set(std::memory_order_acquire); ++spins) {
            if (spins >= SPINS_BEFORE_YIELDING)
                std::this_thread::yield();
        }
    }
    void unlock() noexcept { taken_.clear(std::memory_order_release); }

  private:
    // A few microseconds: far longer than the lock is ever meant to be held.
    static constexpr int SPINS_BEFORE_YIELDING = 1000;
    std::atomic_flag taken_ = ATOMIC_FLAG_INIT;
};
