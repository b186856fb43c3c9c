// How soon the plugin thread answers when it sleeps: an event, a shutdown,
// and the moment it falls asleep after a frame. Each bound is a few
// milliseconds, well inside the 30 ms between two button passes, since a
// thread that misses its wake still wakes for the next pass: a bound of a
// whole pass could not tell the two apart. A trial is a wait on the display
// or the thread with a deadline, never a sleep, and each bound is on the
// median of many trials, so a machine busy with other tests does not decide
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "messages/message_log.h"
#include "plugin/events.h"
#include "plugin/plugin_thread.h"
#include "plugin/wake.h"
#include "support/unit_fixture.h"
#include "view/layout.h"

namespace {

using standin::CallKind;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int TRIALS = 20;

// In milliseconds.
double median(std::vector<Clock::duration> samples) {
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return std::chrono::duration<double, std::milli>(*middle).count();
}

class WakeLatencyTest : public testsupport::UnitTest {
  protected:
    void SetUp() override {
        UnitTest::SetUp();
        if (HasFatalFailure())
            return;
        p.model.accepting = true;
        ASSERT_TRUE(startPluginThread(p));
    }

    void TearDown() override {
        stopPluginThread(p);
        UnitTest::TearDown();
    }

    // Looks without sleeping: the thread's own sleep is what is waited for.
    ::testing::AssertionResult asleepWithin(std::chrono::milliseconds limit) const {
        const auto deadline = Clock::now() + limit;
        while (!pluginThreadAsleep(p)) {
            if (Clock::now() > deadline)
                return ::testing::AssertionFailure()
                       << "the plugin thread stayed awake for " << limit.count() << " ms";
            std::this_thread::yield();
        }
        return ::testing::AssertionSuccess();
    }

    // Until the thread sleeps right after a button pass, so that nearly a
    // whole pause lies ahead; a busy machine may take a few passes.
    ::testing::AssertionResult asleepAfterAPass() const {
        for (int pass = 0; pass < 10; ++pass) {
            const long long down = display.queries(lcd::BUTTON_DOWN);
            if (!display.waitUntil([&] { return display.queries(lcd::BUTTON_DOWN) > down; }))
                return ::testing::AssertionFailure() << "no button pass";
            if (asleepWithin(PASS_PAUSE / 10))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the plugin thread never slept after a pass";
    }

    // A message, and the time until the display showed it.
    std::optional<Clock::duration> timeToShow(const std::string& text) {
        const auto sent = Clock::now();
        messageArrived(p, "Ana", text.c_str(), POKE_SUFFIX);
        if (!display.waitUntil([&] { return visibleText(LAST_LINE) == text; }, 1s))
            return std::nullopt;
        return Clock::now() - sent;
    }

    long long displayWrites() const {
        return display.count(CallKind::SetTitle) + display.count(CallKind::SetText) +
               display.count(CallKind::Update);
    }
};

// Catches an event that leaves the sleeping thread asleep until its next
// pass is due: the frame would come up to a pause later.
TEST_F(WakeLatencyTest, AnEventOnTheSleepingThreadIsShownWithinAFewMilliseconds) {
    std::vector<Clock::duration> waits;
    for (int trial = 0; trial < TRIALS; ++trial) {
        ASSERT_TRUE(asleepAfterAPass());
        const std::optional<Clock::duration> shown = timeToShow("hello " + std::to_string(trial));
        ASSERT_TRUE(shown) << "trial " << trial;
        waits.push_back(*shown);
    }
    EXPECT_LT(median(waits), 5.0) << "ms, the median of " << TRIALS;
}

// Catches a thread that stays awake after a frame far longer than its
// stay-awake window, and so spends the pause polling.
TEST_F(WakeLatencyTest, AfterAFrameTheThreadFallsAsleepWithinAFewMilliseconds) {
    std::vector<Clock::duration> awake;
    for (int trial = 0; trial < TRIALS; ++trial) {
        ASSERT_TRUE(asleepAfterAPass());
        ASSERT_TRUE(timeToShow("hello " + std::to_string(trial))) << "trial " << trial;
        const auto shown = Clock::now();
        ASSERT_TRUE(asleepWithin(1s));
        awake.push_back(Clock::now() - shown);
    }
    EXPECT_LT(median(awake), 6.0) << "ms, the median of " << TRIALS;
}

// Catches a shutdown that leaves the sleeping thread to sleep out its pause,
// which would keep the client waiting for most of PASS_PAUSE.
TEST_F(WakeLatencyTest, ShutdownOfTheSleepingThreadReturnsWithinAFewMilliseconds) {
    std::vector<Clock::duration> stops;
    for (int trial = 0; trial < TRIALS; ++trial) {
        if (trial > 0) {
            ASSERT_TRUE(startPluginThread(p));
        }
        ASSERT_TRUE(asleepAfterAPass());
        const auto begin = Clock::now();
        EXPECT_TRUE(stopPluginThread(p));
        stops.push_back(Clock::now() - begin);
    }
    EXPECT_LT(median(stops), 5.0) << "ms, the median of " << TRIALS;
}

// Catches a thread that, once it has rendered, stays awake for good (or
// until the pass is due) instead of going to sleep: while nothing changes,
// it makes no call of the client or the display but the button pass's.
TEST_F(WakeLatencyTest, AfterAFrameTheThreadSleepsAndCallsNothingWhileNothingChanges) {
    ASSERT_TRUE(asleepAfterAPass());
    messageArrived(p, "Ana", "hello", POKE_SUFFIX);
    ASSERT_TRUE(display.waitUntil([&] { return visibleText(LAST_LINE) == "hello"; }));
    EXPECT_TRUE(asleepWithin(100ms));

    const std::size_t asked = clientstandin::calls().size();
    const long long writes = displayWrites();
    const long long down = display.queries(lcd::BUTTON_DOWN);
    ASSERT_TRUE(display.waitUntil([&] { return display.queries(lcd::BUTTON_DOWN) > down; }));
    EXPECT_TRUE(asleepWithin(100ms));
    EXPECT_EQ(clientstandin::calls().size(), asked);
    EXPECT_EQ(displayWrites(), writes);
}

// Catches a thread that marks itself asleep without looking at the changes
// once more: an event that comes between its last look and the mark wakes
// no one, and waits for the next pass. That moment is a few hundred
// nanoseconds at the end of the stay-awake window after each frame, and
// where it falls varies by tens of microseconds from frame to frame; so each
// event is sent at a moment the thread was seen to fall asleep after one of
// the frames before, measured from the frame, and about one in a thousand
// meets it (SleepUntilChangedTest below catches the fault without a race).
// An event is late when the thread sleeps with it still unshown a few
// milliseconds on: a thread that is merely slow on a busy machine is awake.
// The 20,000 events go in four runs that ctest runs side by side, as each
// event takes a stay-awake window of its own.
class FallingAsleepTest : public WakeLatencyTest, public ::testing::WithParamInterface<int> {};

TEST_P(FallingAsleepTest, NoEventWaitsWhileTheThreadFallsAsleep) {
    constexpr int EVENTS = 5'000;
    // Every so many events the thread is left to fall asleep, so the moments
    // follow the machine's load.
    constexpr int SEEN_EVERY = 10;
    constexpr std::size_t MOMENTS = 100;
    constexpr auto LATE = 3ms;
    std::mt19937 random(static_cast<unsigned>(GetParam()));
    long long updates = display.count(CallKind::Update);
    int sent = 0;
    // Sends the next message and waits until its frame is visible: the time
    // it became visible, and whether the thread slept with it unshown.
    const auto sendAndWait = [&](bool& late) -> std::optional<Clock::time_point> {
        const std::string text = "m" + std::to_string(sent++);
        const auto begin = Clock::now();
        messageArrived(p, "Ana", text.c_str(), POKE_SUFFIX);
        bool looked = false;
        for (;;) {
            const long long now = display.count(CallKind::Update);
            if (now != updates) {
                updates = now;
                if (visibleText(LAST_LINE) == text)
                    return Clock::now();
            }
            const auto waited = Clock::now() - begin;
            // Asleep first, then unshown: a frame that came in between was
            // not slept through.
            if (!looked && waited > LATE) {
                looked = true;
                late = pluginThreadAsleep(p) && visibleText(LAST_LINE) != text;
            }
            if (waited > 1s)
                return std::nullopt;
        }
    };
    // After the frame that became visible at `shown`: when the thread fell
    // asleep. Looked at without a pause, to the microsecond.
    const auto fallsAsleep = [&](Clock::time_point shown) -> std::optional<Clock::duration> {
        while (!pluginThreadAsleep(p)) {
            if (Clock::now() - shown > 1s)
                return std::nullopt;
        }
        return Clock::now() - shown;
    };

    std::vector<Clock::duration> moments;
    bool late = false;
    int lateEvents = 0;
    std::optional<Clock::time_point> shown = sendAndWait(late);
    ASSERT_TRUE(shown);
    for (int i = 0; i < EVENTS; ++i) {
        if (moments.size() < MOMENTS || i % SEEN_EVERY == 0) {
            const std::optional<Clock::duration> asleep = fallsAsleep(*shown);
            ASSERT_TRUE(asleep) << "the thread stayed awake after event " << i;
            if (moments.size() < MOMENTS)
                moments.push_back(*asleep);
            else
                moments[static_cast<std::size_t>(i / SEEN_EVERY) % MOMENTS] = *asleep;
        } else {
            // The last look at `changed` comes a little before the mark.
            std::uniform_int_distribution<std::size_t> pick(0, moments.size() - 1);
            std::uniform_int_distribution<long long> before(0, 300);
            const auto at = *shown + moments[pick(random)] - std::chrono::nanoseconds(before(random));
            while (Clock::now() < at) {
            }
        }
        late = false;
        shown = sendAndWait(late);
        ASSERT_TRUE(shown) << "event " << i << " was never shown";
        lateEvents += late ? 1 : 0;
    }
    EXPECT_EQ(lateEvents, 0) << "of " << EVENTS << " events";
}

INSTANTIATE_TEST_SUITE_P(FourRuns, FallingAsleepTest, ::testing::Range(0, 4));

// The same fault without a race: a change made before the sleep begins, or a
// shutdown, leaves nothing to sleep for.
TEST(SleepUntilChangedTest, NoSleepOnceAChangeOrShutdownCame) {
    const struct {
        const char* name;
        bool changed;
        int running;
    } cases[] = {
        {"a change came", true, 1},
        {"shutdown came", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wake wake;
        wake.changed = c.changed;
        const std::atomic<int> running{c.running};
        const auto begin = Clock::now();
        sleepUntilChanged(wake, running, 10s);
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - begin).count(), 5.0) << "seconds asleep";
        EXPECT_FALSE(asleep(wake));
    }
}

}  // namespace
