// How the plugin thread learns of a change: a flag it looks at without the
// model's lock, and the word it sleeps on when nothing changes.
//
// An export must never wait, and waking a sleeping thread is a system call
// that costs the exporting thread microseconds. So a change wakes the thread
// only when it sleeps for want of changes. The thread marks itself SLEEPING
// and then looks at `changed` (and `running`) once more before it sleeps; a
// change sets `changed` and then looks at the mark (both sequentially
// consistent), so one of the two always sees the other. An awake thread
// costs a change one atomic load.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/platform.h"

namespace sleep_state {
constexpr std::uint32_t AWAKE = 0;
constexpr std::uint32_t SLEEPING = 1;
constexpr std::uint32_t WOKEN = 2;
}  // namespace sleep_state

struct Wake {
    Wake() = default;
    ~Wake() { platform::releaseSleepWord(word); }
    Wake(const Wake&) = delete;
    Wake& operator=(const Wake&) = delete;

    // Whether the model may have changed since the plugin thread last
    // looked: set by a change, cleared by the thread under the model's lock
    // before it takes its snapshot.
    std::atomic<bool> changed{false};
    // Whether the thread sleeps waiting for a change (sleep_state).
    platform::SleepWord word;
};

// The one way to wake the thread: when it sleeps for want of changes. True
// when it did.
bool wakeIfSleeping(Wake& w) noexcept;
// After a change to the model, with the model's lock released.
void tellThread(Wake& w) noexcept;

// The thread's sleep until a change, a wake or `timeout`; nothing when a
// change came already or `keepRunning` is false by the time it looked.
void sleepUntilChanged(Wake& w, const std::atomic<int>& keepRunning, std::chrono::nanoseconds timeout);
// Whether the thread sleeps for want of changes.
bool asleep(const Wake& w);
