/*
 * Moves the sleep word from AWAKE to SLEEPING and back, by way of WOKEN when a change ends the
 * sleep.
 */
#include "plugin/wake.h"

#include "platform/bench_stats.h"

bool wakeIfSleeping(Wake& w) noexcept {
    std::uint32_t sleeping = sleep_state::SLEEPING;
    // When two changes both load SLEEPING, only one exchange succeeds, so one sleep gets one wake
    // call.
    if (w.word.value.load() != sleep_state::SLEEPING ||
        !w.word.value.compare_exchange_strong(sleeping, sleep_state::WOKEN))
        return false;
    platform::wakeSleeper(w.word);
    return true;
}

void tellThread(Wake& w) noexcept {
    w.changed.store(true);
    if (wakeIfSleeping(w))
        bench_stats::countExportWake();
}

void sleepUntilChanged(Wake& w, const std::atomic<int>& keepRunning, std::chrono::nanoseconds timeout) {
    w.word.value.store(sleep_state::SLEEPING);
    if (!w.changed.load() && keepRunning) {
        platform::sleepWhile(w.word, sleep_state::SLEEPING, timeout);
        bench_stats::countThreadWake();
    }
    // After a timeout the word still reads SLEEPING, and the next change would pay for a needless
    // wake.
    w.word.value.store(sleep_state::AWAKE);
}

bool asleep(const Wake& w) {
    return w.word.value.load() == sleep_state::SLEEPING;
}
