// Away from the display: the Menu's "Away" sets the user's CLIENT_AWAY to the
// opposite of what the client says and has the client send it, and the
// list's header then ends with exactly one mark of the user's state, on both
// displays.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "client/plugin_module.h"
#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "model/ui_state.h"
#include "plugin/button_pass.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "present/frame.h"
#include "support/client_setup.h"
#include "support/community_fixture.h"
#include "support/expected_screens.h"
#include "support/unit_fixture.h"

namespace {

using testsupport::MonoLines;

constexpr uint64 HANDLER = 1;
constexpr anyID OWN = 10;
constexpr anyID ANN = 11;
constexpr anyID BEN = 12;
constexpr uint64 LOBBY = 100;
// Right after "Mute Speakers".
constexpr std::int32_t AWAY_ROW = 5;

// What the plugin set in the client and sent on, in order: "away := 1",
// "flush 1" (the handler).
std::string selfRequests() {
    std::string requests;
    for (const clientstandin::Call& call : clientstandin::calls()) {
        std::string request;
        if (call.member == host::setClientSelfVariableAsInt)
            request = (call.args[0] == host::CLIENT_AWAY ? "away" : "flag " + std::to_string(call.args[0])) +
                      " := " + std::to_string(call.args[1]);
        else if (call.member == host::flushClientSelfUpdates)
            request = "flush " + std::to_string(call.handler);
        else
            continue;
        requests += (requests.empty() ? "" : ", ") + request;
    }
    return requests;
}

class AwayTest : public testsupport::CaseTest {
  protected:
    // The user, Ann and Ben in Lobby, nothing set; both displays served, the
    // list on them.
    void setUpCase() override {
        serveBothDisplays();
        ASSERT_TRUE(useConnection(HANDLER, host::STATUS_ESTABLISHED, OWN));
        ASSERT_TRUE(clientstandin::addChannel(HANDLER, LOBBY, "Lobby"));
        for (anyID client : {OWN, ANN, BEN})
            ASSERT_TRUE(clientstandin::addClient(HANDLER, client, "Client " + std::to_string(client), LOBBY));
        setState(0, 0, 0);
        pushScreen(screen::ChannelClientList, HANDLER);
    }

    static void setState(int away, int speakers, int microphone) {
        ASSERT_TRUE(testsupport::setOwnMarks(HANDLER, {microphone, speakers, away}));
    }

    void chooseAway() {
        drawScreen(screen::Menu, AWAY_ROW);
        clientstandin::clearCalls();
        actOnButton(p, lcd::BUTTON_OK);
    }

    // The list's header on the colour display and, as its title, on the
    // monochrome one.
    void expectHeader(const std::string& header) const {
        EXPECT_EQ(visibleText(0), header);
        const MonoLines mono = display.visibleMonoFrame();
        ASSERT_FALSE(mono.empty());
        EXPECT_EQ(mono[0], header);
    }
};

// OK on "Away" goes away, and again comes back; the Menu stays, and the list
// shows it on both displays.
TEST_F(AwayTest, TheMenusAwayEntryTogglesAwayOnBothDisplays) {
    const struct {
        int after;
        const char* header;
    } turns[] = {
        {1, "Lobby (3) [away]"},
        {0, "Lobby (3)"},
    };
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.header);
        chooseAway();

        EXPECT_EQ(clientstandin::selfVariable(HANDLER, host::CLIENT_AWAY), turn.after);
        EXPECT_EQ(selfRequests(), "away := " + std::to_string(turn.after) + ", flush 1");
        EXPECT_EQ(p.model.ui.screen, screen::Menu);
        EXPECT_EQ(visibleText(AWAY_ROW), " > Away");
        EXPECT_EQ(display.visibleMonoFrame(),
                  (MonoLines{"Menu", "  Mute microphone", "  Mute Speakers", "> Away"}));

        actOnButton(p, lcd::BUTTON_CANCEL);
        expectHeader(turn.header);
    }
}

// Away says the most, then the speakers (which mute the microphone too): one
// mark, whatever else is set. The client reports each change, and the
// header is drawn again for it.
TEST_F(AwayTest, TheHeaderEndsWithExactlyOneMark) {
    const struct {
        int away;
        int speakers;
        int microphone;
        const char* header;
    } cases[] = {
        {0, 0, 0, "Lobby (3)"},        {0, 0, 1, "Lobby (3) [mic off]"}, {0, 1, 1, "Lobby (3) [spk off]"},
        {1, 0, 0, "Lobby (3) [away]"}, {1, 0, 1, "Lobby (3) [away]"},    {1, 1, 1, "Lobby (3) [away]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        freshCase();
        setState(c.away, c.speakers, c.microphone);

        selfVariableChanged(p, static_cast<int>(host::CLIENT_AWAY));
        refreshDisplay(p);

        expectHeader(c.header);
    }
}

// A read or write the client refuses shows the error below the Menu, on
// both displays, and leaves away as it was; nothing is sent then. A flush
// that fails leaves it set in the client alone.
TEST_F(AwayTest, AFailedAwayToggleShowsWhatFailed) {
    const struct {
        int member;
        const char* error;
        int away;
        const char* requests;
    } cases[] = {
        {host::getClientSelfVariableAsInt, "Could not get away status", 0, ""},
        {host::setClientSelfVariableAsInt, "Could not set away status", 0, "away := 1"},
        {host::flushClientSelfUpdates, "Could not send away status", 1, "away := 1, flush 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        freshCase();
        clientstandin::failMember(c.member, clientstandin::ERROR_INJECTED, 1);

        chooseAway();

        EXPECT_TRUE(shows(6, "Error", colour::white));
        EXPECT_TRUE(shows(7, c.error, colour::white));
        EXPECT_EQ(visibleText(AWAY_ROW), " > Away");
        EXPECT_EQ(display.visibleMonoFrame(), (MonoLines{"Menu", "Error", c.error, ""}));
        EXPECT_EQ(clientstandin::selfVariable(HANDLER, host::CLIENT_AWAY), c.away);
        EXPECT_EQ(selfRequests(), c.requests);
    }
}

// The same through the module, its thread and the display's buttons: Menu,
// five times Down, OK; and away set in the client itself shows too.
class AwayEndToEndTest : public testsupport::CommunityTest {};

TEST_F(AwayEndToEndTest, AwayFromTheMenuAndFromTheClientShowsOnTheList) {
    ASSERT_NO_FATAL_FAILURE(startOnList());
    ASSERT_TRUE(pressButton(lcd::BUTTON_MENU));
    for (int row = 0; row < AWAY_ROW; ++row)
        ASSERT_TRUE(pressButton(lcd::BUTTON_DOWN));
    ASSERT_TRUE(display.waitUntil([&] { return visibleText(AWAY_ROW) == " > Away"; }));
    ASSERT_TRUE(pressButton(lcd::BUTTON_OK));
    ASSERT_TRUE(pressButton(lcd::BUTTON_CANCEL));

    EXPECT_TRUE(waitForLines("--", {"Lobby (3) [away]", "   Anna", "   Mod"}));
    EXPECT_EQ(clientstandin::selfVariable(testsupport::SERVER, host::CLIENT_AWAY), 1);
    EXPECT_EQ(clientstandin::calls(host::flushClientSelfUpdates).size(), 1u);

    ASSERT_TRUE(clientstandin::muteFromClient(plugin, testsupport::SERVER, host::CLIENT_AWAY, 0));
    EXPECT_TRUE(waitForLines("--", {"Lobby (3)", "   Anna", "   Mod"}));
}

}  // namespace
