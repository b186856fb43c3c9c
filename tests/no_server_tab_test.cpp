// A tab without a server says so: its Channel Client List reads "Not
// connected" in the header, on both displays, and Down there has no
// microphone to toggle. A connected tab whose client calls fail is not such
// a tab: its list stays empty under "--", and Down toggles as ever.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "model/ui_state.h"
#include "plugin/button_pass.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "support/screen_fixture.h"
#include "view/channel_client_list.h"

namespace {

using standin::CallKind;

class NoServerTabTest : public testsupport::ScreenTest {
  protected:
    // Tab 1 shown, the user in Lobby while it is connected; both displays
    // served.
    void setUpCase() override {
        ASSERT_NO_FATAL_FAILURE(ScreenTest::setUpCase());
        ASSERT_TRUE(clientstandin::setSelfVariable(HANDLER, host::CLIENT_INPUT_MUTED, 0));
        serveBothDisplays();
        p.presses = PressTable{};
    }

    // Help on both displays, the tab at `status`.
    void showHelp(int status) {
        ASSERT_TRUE(clientstandin::setConnectionStatus(HANDLER, status));
        pushScreen(screen::Help, HANDLER);
        ASSERT_EQ(visibleText(0), testsupport::HELP_LINES[0]);
    }

    // One press on either display, seen by one pass and released by the next.
    void press(int mask) {
        display.press(mask);
        runButtonPass(p);
        runButtonPass(p);
    }

    static std::optional<int> microphoneMuted() {
        return clientstandin::selfVariable(HANDLER, host::CLIENT_INPUT_MUTED);
    }

    // Title and text writes since `from`.
    std::size_t writesSince(std::size_t from) const {
        return callsSince(from, {CallKind::SetTitle, CallKind::SetText, CallKind::MonoSetText});
    }
};

TEST_F(NoServerTabTest, TheListOfATabWithoutAServerSaysSoAndDownDoesNothing) {
    const struct {
        const char* name;
        int status;
        // The connected tab's own channel cannot be told.
        bool channelFails;
        bool monoButtons;
        const char* header;
        Colour headerColour;
        bool downToggles;
    } cases[] = {
        {"status 0", host::STATUS_DISCONNECTED, false, false, NOT_CONNECTED, colour::headerTeal, false},
        {"status 0, the monochrome buttons", host::STATUS_DISCONNECTED, false, true, NOT_CONNECTED,
         colour::headerTeal, false},
        {"connected, its channel unknown", host::STATUS_ESTABLISHED, true, false, "", colour::white, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(freshCase());
        ASSERT_NO_FATAL_FAILURE(showHelp(c.status));
        if (c.channelFails)
            clientstandin::failMember(host::getChannelOfClient);

        press(c.monoButtons ? lcd::MONO_BUTTON_4 : lcd::BUTTON_OK);

        ASSERT_EQ(p.model.ui.screen, screen::ChannelClientList);
        EXPECT_EQ(visibleTitle(), "--");
        testsupport::Lines expected{};
        expected[0] = c.header;
        EXPECT_EQ(visibleLines(), expected);
        EXPECT_TRUE(testsupport::hasColour(display.visible(0), c.headerColour));
        EXPECT_EQ(display.visibleMonoFrame(),
                  (std::vector<std::string>{c.header[0] ? c.header : "--", "", "", ""}));
        clientstandin::clearCalls();
        const std::size_t from = mark();

        press(c.monoButtons ? lcd::MONO_BUTTON_3 : lcd::BUTTON_DOWN);

        EXPECT_EQ(microphoneMuted(), c.downToggles ? 1 : 0);
        if (!c.downToggles) {
            EXPECT_EQ(clientstandin::callCount(host::getClientSelfVariableAsInt), 0u);
            EXPECT_EQ(clientstandin::callCount(host::setClientSelfVariableAsInt), 0u);
            EXPECT_EQ(writesSince(from), 0u);
        }
    }
}

// The server comes back: the list it brings shows the channel, and Down
// toggles the microphone again.
TEST_F(NoServerTabTest, ATabThatConnectsAgainShowsItsListAndDownToggles) {
    ASSERT_NO_FATAL_FAILURE(showHelp(host::STATUS_DISCONNECTED));
    press(lcd::BUTTON_OK);
    ASSERT_EQ(visibleText(0), NOT_CONNECTED);

    ASSERT_TRUE(clientstandin::setConnectionStatus(HANDLER, host::STATUS_ESTABLISHED));
    connectStatusChanged(p, HANDLER, host::STATUS_ESTABLISHED);
    refreshDisplay(p);
    ASSERT_EQ(visibleText(0), "Lobby (1)");
    EXPECT_TRUE(testsupport::hasColour(display.visible(0), colour::headerTeal));

    press(lcd::BUTTON_DOWN);

    EXPECT_EQ(microphoneMuted(), 1);
    EXPECT_EQ(visibleText(0), "Lobby (1) [mic off]");
}

}  // namespace
