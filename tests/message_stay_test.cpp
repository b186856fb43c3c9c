// How long a shown message stays: until OK, or the chosen stay after the
// first frame drew it, a newer message starting the time afresh. The plugin's
// steady clock is the test's own, moved by hand, so no case waits for the
// stay; only the plugin thread's pause runs on the system's clock, shifted.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "messages/message_lines.h"
#include "model/model.h"
#include "plugin/button_pass.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "plugin/plugin_thread.h"
#include "plugin/wake.h"
#include "settings/settings.h"
#include "support/screen_fixture.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The test's steady clock: still but for what the test moves it on by, or
// the system's, shifted by that, for the plugin thread's own pause.
std::atomic<Clock::duration::rep> shift{0};
std::atomic<bool> followsSystem{false};
Clock::time_point testNow() {
    const Clock::duration shifted(shift.load());
    return followsSystem ? Clock::now() + shifted : Clock::time_point(1h + shifted);
}
void moveClockOn(Clock::duration by) {
    shift += by.count();
}

class MessageStayTest : public testsupport::ScreenTest {
  protected:
    void SetUp() override {
        shift = 0;
        followsSystem = false;
        p.now = testNow;
        ScreenTest::SetUp();
    }

    // The list drawn, with the stay chosen; what the display shows without
    // a message is `screenAlone`.
    void showList(settings::MessageStay stay) {
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            p.model.settings.stay = stay;
        }
        pushScreen(screen::ChannelClientList, HANDLER);
        screenAlone = display.render(false);
    }

    // A frame after the clock moved on, as the plugin thread renders one
    // whenever it wakes.
    void frameAfter(Clock::duration by) {
        moveClockOn(by);
        refreshDisplay(p);
    }

    bool showsMessage(const std::string& text) {
        const MessageRef shown = shownMessage();
        return shown && ownLine(shown->text, 0) == text && display.render(false) != screenAlone;
    }

    std::string screenAlone;
};

// Each stay ends the message at its time and not a moment before, and the
// screen under it comes back whole; until OK no time ends it.
TEST_F(MessageStayTest, AMessageEndsByItselfWhenItsStayIsOver) {
    const struct {
        settings::MessageStay stay;
        Clock::duration ends;  // zero: never by itself
    } cases[] = {
        {settings::MessageStay::Seconds10, 10s},
        {settings::MessageStay::Seconds30, 30s},
        {settings::MessageStay::Seconds60, 60s},
        {settings::MessageStay::UntilOk, Clock::duration::zero()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.stay)));
        freshCase();
        showList(c.stay);
        arrive("Zed", "hello", " (private)");
        ASSERT_TRUE(showsMessage("hello"));

        if (c.ends == Clock::duration::zero()) {
            frameAfter(24h);
            EXPECT_TRUE(showsMessage("hello"));
            continue;
        }
        frameAfter(c.ends - 1ms);
        EXPECT_TRUE(showsMessage("hello"));
        frameAfter(1ms);
        EXPECT_EQ(shownMessage(), nullptr);
        EXPECT_EQ(display.render(false), screenAlone);
    }
}

// The time counts from the message shown: a newer one restarts it, and one
// that came while no frame drew it yet starts when the frame draws it.
TEST_F(MessageStayTest, ANewerMessageStartsTheTimeAfresh) {
    showList(settings::MessageStay::Seconds10);
    arrive("Zed", "first", " (private)");
    moveClockOn(6s);
    arrive("Ana", "second", " (private)");
    frameAfter(6s);
    EXPECT_TRUE(showsMessage("second"));

    // Delivered, then drawn only 3 s later.
    messageArrived(p, "Bo", "third", " (private)");
    moveClockOn(3s);
    refreshDisplay(p);
    frameAfter(10s - 1ms);
    EXPECT_TRUE(showsMessage("third"));
    frameAfter(1ms);
    EXPECT_EQ(shownMessage(), nullptr);
    EXPECT_EQ(display.render(false), screenAlone);
}

// OK ends the message sooner, as always; the next one has its whole stay.
TEST_F(MessageStayTest, OkEndsItSoonerAndTheNextHasItsWholeStay) {
    showList(settings::MessageStay::Seconds30);
    arrive("Zed", "first", " (private)");
    frameAfter(20s);
    hotkeyPressed(p, "korvane_clear");
    actOnHotkeys(p);
    EXPECT_EQ(shownMessage(), nullptr);

    arrive("Ana", "second", " (private)");
    frameAfter(29s);
    EXPECT_TRUE(showsMessage("second"));
    frameAfter(1s);
    EXPECT_EQ(shownMessage(), nullptr);
}

// The plugin thread sleeps until the message's stay ends, not until the next
// time it would look anyway: a pause far longer than the stay ends the
// message at its time.
TEST_F(MessageStayTest, ThePauseWakesWhenTheStayEnds) {
    followsSystem = true;
    showList(settings::MessageStay::Seconds10);
    arrive("Zed", "hello", " (private)");
    ASSERT_TRUE(showsMessage("hello"));
    // 100 ms of the system's clock are left of the stay.
    moveClockOn(10s - 100ms);

    std::thread pause([this] { pauseRendering(p, std::chrono::minutes(10)); });
    const bool ended = display.waitUntil([&] { return display.render(false) == screenAlone; }, 10s);
    p.running = 0;
    wakeIfSleeping(p.wake);
    pause.join();
    EXPECT_TRUE(ended) << display.render(false);
    EXPECT_EQ(shownMessage(), nullptr);
}

}  // namespace
