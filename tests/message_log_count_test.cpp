// The Message Log counts what it keeps: "Message: K / N" (monochrome "Log
// K/N"), N the entries kept, K from 1, the oldest of them; View Messages
// opens on the newest, Up stops at the oldest, Down at the newest, and an
// empty log says so. Driven through the buttons' actions on a fresh plugin
// record serving both displays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "messages/message_log.h"
#include "model/ui_state.h"
#include "plugin/button_pass.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "present/frame.h"
#include "support/expected_screens.h"
#include "support/screen_fixture.h"
#include "view/layout.h"

namespace {

using testsupport::MonoLines;

class MessageLogCountTest : public testsupport::ScreenTest {
  protected:
    // The list shown on both displays.
    void setUpCase() override {
        serveBothDisplays();
        ASSERT_NO_FATAL_FAILURE(ScreenTest::setUpCase());
        pushScreen(screen::ChannelClientList, HANDLER);
    }

    static std::string sender(int n) { return "Sender " + std::to_string(n); }

    // Messages `from` to `to` arrive, each shown and logged.
    void send(int from, int to) {
        for (int n = from; n <= to; ++n)
            messageArrived(p, sender(n).c_str(), ("text " + std::to_string(n)).c_str(), " - Private");
        refreshDisplay(p);
    }

    // Menu, then View Messages.
    void openLog() {
        actOnButton(p, lcd::BUTTON_MENU);
        actOnButton(p, lcd::BUTTON_DOWN);
        actOnButton(p, lcd::BUTTON_DOWN);
        actOnButton(p, lcd::BUTTON_OK);
        ASSERT_EQ(p.model.ui.screen, screen::MessageLog);
    }

    // The page of entry `position` of the `logged` kept, message `n`, on both
    // displays.
    void expectPage(int position, int logged, int n) const {
        const std::string count = std::to_string(position) + " / " + std::to_string(logged);
        SCOPED_TRACE("entry " + count + ", message " + std::to_string(n));
        EXPECT_TRUE(shows(1, "Message: " + count, colour::headerTeal));
        EXPECT_TRUE(shows(2, sender(n) + " - Private", colour::white));
        EXPECT_TRUE(shows(3, "text " + std::to_string(n), colour::white));
        EXPECT_EQ(display.visibleMonoFrame(),
                  (MonoLines{"Log " + std::to_string(position) + "/" + std::to_string(logged),
                             sender(n) + " - Private", "text " + std::to_string(n), ""}));
    }

    // A button that changes nothing pushes no frame and leaves the entry.
    void expectNothingFrom(int button) {
        const std::uint64_t pushed = p.display.presenter.framesPushed;
        const std::uint64_t monoPushed = p.display.monoPresenter.framesPushed;
        const std::int32_t entry = p.model.ui.logEntry;
        actOnButton(p, button);
        EXPECT_EQ(p.display.presenter.framesPushed, pushed);
        EXPECT_EQ(p.display.monoPresenter.framesPushed, monoPushed);
        EXPECT_EQ(p.model.ui.logEntry, entry);
    }
};

// However many came, the page counts the entries kept and walks between the
// oldest and the newest of them, no further.
TEST_F(MessageLogCountTest, CountsTheEntriesKeptAndWalksBetweenTheOldestAndTheNewest) {
    for (int sent : {1, 2, 7, LOG_ENTRIES, LOG_ENTRIES + 3}) {
        SCOPED_TRACE(std::to_string(sent) + " messages");
        ASSERT_NO_FATAL_FAILURE(freshCase());
        send(1, sent);
        const int kept = std::min(sent, LOG_ENTRIES);
        const int oldest = sent - kept + 1;

        ASSERT_NO_FATAL_FAILURE(openLog());
        expectPage(kept, kept, sent);
        for (int position = kept - 1; position >= 1; --position) {
            actOnButton(p, lcd::BUTTON_UP);
            expectPage(position, kept, oldest + position - 1);
        }
        expectNothingFrom(lcd::BUTTON_UP);
        expectPage(1, kept, oldest);
        for (int position = 2; position <= kept; ++position) {
            actOnButton(p, lcd::BUTTON_DOWN);
            expectPage(position, kept, oldest + position - 1);
        }
        expectNothingFrom(lcd::BUTTON_DOWN);
        expectPage(kept, kept, sent);
    }
}

TEST_F(MessageLogCountTest, AnEmptyLogSaysSoAndUpAndDownDoNothing) {
    ASSERT_NO_FATAL_FAILURE(openLog());

    EXPECT_TRUE(showsTitle("Message Log", colour::titleRed));
    EXPECT_TRUE(shows(1, "No messages yet", colour::headerTeal));
    for (int line = LOG_FIRST_LINE; line < lcd::LINE_COUNT; ++line)
        EXPECT_TRUE(shows(line, "", colour::white)) << "line " << line;
    EXPECT_EQ(display.visibleMonoFrame(), (MonoLines{"Log: empty", "", "", ""}));
    expectNothingFrom(lcd::BUTTON_UP);
    expectNothingFrom(lcd::BUTTON_DOWN);
    EXPECT_TRUE(shows(1, "No messages yet", colour::headerTeal));
}

// A message that comes while the page is shown is counted at once; the page
// then stands on it, the newest, and Up goes back to the one before.
TEST_F(MessageLogCountTest, AMessageArrivingOnThePageIsCounted) {
    ASSERT_NO_FATAL_FAILURE(openLog());
    send(1, 1);
    EXPECT_TRUE(shows(1, "Message: 1 / 1", colour::headerTeal));
    send(2, 2);
    EXPECT_TRUE(shows(1, "Message: 2 / 2", colour::headerTeal));

    actOnButton(p, lcd::BUTTON_UP);
    expectPage(1, 2, 1);
}

}  // namespace
