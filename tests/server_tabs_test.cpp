// Several server tabs on a fresh plugin record against the client stand-in:
// events of a tab in the background leave the display to the tab shown, a
// tab switch draws the display for the new tab, what is learnt is kept per
// connection, and the number of connections kept is bounded.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "input/buttons.h"
#include "input/requests.h"
#include "model/settle.h"
#include "model/ui_state.h"
#include "plugin/button_pass.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "present/frame.h"
#include "support/client_calls.h"
#include "support/expected_screens.h"
#include "support/screen_names.h"
#include "support/unit_fixture.h"
#include "view/layout.h"
#include "view/render.h"

namespace {

using testsupport::handlersAsked;
using testsupport::hasColour;

// Tab 1: the user (1) in Lobby with Ana; Lobby and "Channel 11" to
// "Channel 29", three pages. Tab 2: the user (7) in Hall with Bo; Hall and
// "Channel 201" to "Channel 208", two pages. Tab 3 has no server.
constexpr uint64 ONE = 1;
constexpr uint64 TWO = 2;
constexpr uint64 THREE = 3;
constexpr anyID OWN_ONE = 1;
constexpr anyID ANA = 5;
constexpr anyID OWN_TWO = 7;
constexpr anyID BO = 8;
constexpr uint64 LOBBY = 10;
constexpr uint64 HALL = 200;
constexpr int NOT_TALKING = 0;

using namespace testsupport::screens;

using testsupport::screenName;

// Everything the plugin asked the client, but which tab is current.
std::size_t otherClientCalls() {
    std::size_t count = 0;
    for (const clientstandin::Call& call : clientstandin::calls())
        count += call.member != host::getCurrentServerConnectionHandlerID ? 1 : 0;
    return count;
}

class ServerTabsTest : public testsupport::CaseTest {
  protected:
    void setUpCase() override {
        ASSERT_TRUE(clientstandin::addConnection(ONE, host::STATUS_ESTABLISHED, OWN_ONE));
        ASSERT_TRUE(clientstandin::addChannel(ONE, LOBBY, "Lobby"));
        ASSERT_TRUE(clientstandin::addChannels(ONE, 19, 11));
        ASSERT_TRUE(clientstandin::addClient(ONE, OWN_ONE, "Me", LOBBY));
        ASSERT_TRUE(clientstandin::addClient(ONE, ANA, "Ana", LOBBY));
        ASSERT_TRUE(clientstandin::addConnection(TWO, host::STATUS_ESTABLISHED, OWN_TWO));
        ASSERT_TRUE(clientstandin::addChannel(TWO, HALL, "Hall"));
        ASSERT_TRUE(clientstandin::addChannels(TWO, 8, 201));
        ASSERT_TRUE(clientstandin::addClient(TWO, OWN_TWO, "Me", HALL));
        ASSERT_TRUE(clientstandin::addClient(TWO, BO, "Bo", HALL));
        ASSERT_TRUE(clientstandin::addConnection(THREE, host::STATUS_DISCONNECTED, 0));
        clientstandin::setCurrentHandler(ONE);
    }

    // Tab 1's screen as the user left it, after a visit to Move Channels on
    // its last page, where Channel 26 was highlighted.
    void leaveTabOneOn(ScreenId shown) {
        drawChannelPage(2, 0);
        ASSERT_EQ(visibleTitle(), "Move (Page 3/3)");
        ASSERT_EQ(p.model.ui.selectedChannelId, 26u);
        if (shown != MOVE)
            drawScreen(shown, shown == LOG ? 9 : 0);
        if (shown == LIST) {
            ASSERT_EQ(visibleText(0), "Lobby (2)");
        }
    }

    const ConnectionRecord& known(uint64 handler) const {
        static const ConnectionRecord none;
        const ConnectionRecord* record = findConnection(p.model, handler);
        return record ? *record : none;
    }
};

// --- Events of a tab in the background ---

// Tab 2's status changes while tab 1 is shown: neither the screen nor what it
// draws changes, nothing is pushed, and nothing learnt of tab 1 is forgotten.
TEST_F(ServerTabsTest, StatusEventOfABackgroundTabLeavesTheDisplay) {
    for (ScreenId shown : {HELP, LIST, MOVE, MENU}) {
        for (int status = host::STATUS_DISCONNECTED; status <= host::STATUS_ESTABLISHED; ++status) {
            SCOPED_TRACE(screenName(shown) + ", status " + std::to_string(status));
            freshCase();
            ASSERT_NO_FATAL_FAILURE(leaveTabOneOn(shown));
            const UiState before = p.model.ui;
            const ConnectionRecord one = known(ONE);
            ASSERT_TRUE(clientstandin::setConnectionStatus(TWO, status));
            clientstandin::clearCalls();
            const std::size_t from = mark();

            connectStatusChanged(p, TWO, status);
            refreshDisplay(p);

            EXPECT_EQ(trace(from), "");
            EXPECT_EQ(otherClientCalls(), 0u);
            EXPECT_EQ(p.model.ui.screen, shown);
            EXPECT_EQ(p.model.ui.selectedChannelId, before.selectedChannelId);
            EXPECT_EQ(known(ONE).ownClientId, one.ownClientId);
            EXPECT_EQ(known(ONE).channelCount, one.channelCount);
        }
    }
}

// Nobody talks on a server that is gone, whichever tab it is on: its talkers
// go, and the title alone changes to show who is left.
TEST_F(ServerTabsTest, DisconnectOfABackgroundTabDropsItsTalkersOnly) {
    ASSERT_NO_FATAL_FAILURE(leaveTabOneOn(LIST));
    talkStatusChanged(p, ONE, host::TALK_STATUS_TALKING, ANA);
    talkStatusChanged(p, TWO, host::TALK_STATUS_TALKING, BO);
    refreshDisplay(p);
    ASSERT_EQ(visibleTitle(), "Bo +1");

    ASSERT_TRUE(clientstandin::setConnectionStatus(TWO, host::STATUS_CONNECTING));
    std::size_t from = mark();
    connectStatusChanged(p, TWO, host::STATUS_CONNECTING);
    refreshDisplay(p);
    EXPECT_EQ(trace(from), "");
    EXPECT_EQ(visibleTitle(), "Bo +1");

    ASSERT_TRUE(clientstandin::setConnectionStatus(TWO, host::STATUS_DISCONNECTED));
    from = mark();
    connectStatusChanged(p, TWO, host::STATUS_DISCONNECTED);
    refreshDisplay(p);
    EXPECT_EQ(trace(from), "T U C");
    EXPECT_EQ(visibleTitle(), "Ana");
    EXPECT_TRUE(hasColour(display.visibleTitle(), colour::white));
    EXPECT_EQ(p.model.ui.screen, LIST);
    EXPECT_EQ(visibleText(0), "Lobby (2)");

    talkStatusChanged(p, ONE, NOT_TALKING, ANA);
    refreshDisplay(p);
    EXPECT_EQ(visibleTitle(), "--");
    EXPECT_TRUE(hasColour(display.visibleTitle(), colour::titleRed));
}

// --- The tab switch ---

// Help and the list follow the new tab's status as a status event would;
// the other screens stay and are drawn for the new tab, which for Move
// Channels on a tab without a server is its title over blank rows.
TEST_F(ServerTabsTest, TabSwitchDrawsTheDisplayForTheNewTab) {
    const std::string& HELP_0 = testsupport::HELP_LINES[0];
    const std::string& HELP_1 = testsupport::HELP_LINES[1];
    const struct {
        const char* name;
        ScreenId before;
        uint64 to;    // the tab current after the switch; 0: none
        int failing;  // a member made to fail during the switch; -1: none
        ScreenId after;
        const char* title;
        std::string line0;
        std::string line1;
    } cases[] = {
        {"Help to a connected tab", HELP, TWO, -1, LIST, "--", "Hall (2)", "   Bo"},
        {"the list to a connected tab", LIST, TWO, -1, LIST, "--", "Hall (2)", "   Bo"},
        {"the list to a tab without a server", LIST, THREE, -1, HELP, "Help", HELP_0, HELP_1},
        {"Help to a tab without a server", HELP, THREE, -1, HELP, "Help", HELP_0, HELP_1},
        {"the list to no tab at all", LIST, 0, -1, HELP, "Help", HELP_0, HELP_1},
        {"the list when the status cannot be read", LIST, TWO, host::getConnectionStatus, HELP, "Help",
         HELP_0, HELP_1},
        {"Move Channels to a tab with fewer pages", MOVE, TWO, -1, MOVE, "Move (Page 2/2)", " > Channel 208",
         ""},
        {"Move Channels to a tab without a server", MOVE, THREE, -1, MOVE, "Move (Page 1/1)", "", ""},
        {"the Menu", MENU, TWO, -1, MENU, "Menu", testsupport::menuLines(0)[0], testsupport::menuLines(0)[1]},
        {"the Message Log", LOG, TWO, -1, LOG, "Message Log", testsupport::LOG_HINT, "No messages yet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        ASSERT_NO_FATAL_FAILURE(leaveTabOneOn(c.before));
        const anyID ownOne = known(ONE).ownClientId;
        if (c.failing >= 0)
            clientstandin::failMember(c.failing);
        clientstandin::clearCalls();

        showTab(c.to);

        EXPECT_EQ(p.model.ui.screen, c.after);
        EXPECT_EQ(visibleTitle(), c.title);
        EXPECT_EQ(visibleText(0), c.line0);
        EXPECT_EQ(visibleText(1), c.line1);
        // OK on Move Channels moves only to a channel this drawing highlighted.
        EXPECT_EQ(p.model.ui.selectedChannelId, c.after == MOVE && c.to == TWO ? 208u : 0u);
        if (c.after == LIST) {
            EXPECT_EQ(handlersAsked(host::getClientID), std::vector<uint64>{c.to});
            EXPECT_EQ(known(c.to).ownClientId, OWN_TWO);
        } else {
            EXPECT_TRUE(handlersAsked(host::getClientID).empty());
            EXPECT_EQ(known(c.to).ownClientId, 0);
        }
        // What was learnt on tab 1 is tab 1's, whatever the new tab shows.
        EXPECT_EQ(known(ONE).ownClientId, ownOne);
    }
}

// Each tab keeps its own client ID and channel count: coming back to a tab
// asks neither again, and a drawing that cannot read the channels still
// counts that tab's pages, not those of the tab seen last.
TEST_F(ServerTabsTest, WhatIsLearntIsKeptPerConnection) {
    drawScreen(LIST);
    drawScreen(MOVE);
    showTab(TWO);
    ASSERT_EQ(visibleTitle(), "Move (Page 1/2)");
    actOnButton(p, lcd::BUTTON_CANCEL);
    ASSERT_EQ(visibleText(0), "Hall (2)");

    EXPECT_EQ(known(ONE).ownClientId, OWN_ONE);
    EXPECT_EQ(known(ONE).channelCount, 20);
    EXPECT_EQ(known(TWO).ownClientId, OWN_TWO);
    EXPECT_EQ(known(TWO).channelCount, 9);

    showTab(ONE);
    EXPECT_EQ(visibleText(0), "Lobby (2)");
    EXPECT_EQ(visibleText(1), "   Ana");
    EXPECT_EQ(handlersAsked(host::getClientID), (std::vector<uint64>{ONE, TWO}));

    clientstandin::failMember(host::getChannelList);
    actOnButton(p, lcd::BUTTON_RIGHT);
    EXPECT_EQ(visibleTitle(), "Move (Page 1/3)");
    EXPECT_EQ(visibleText(0), "");
}

// Chosen on Move Channels and then taken to another tab, the move goes
// nowhere unless the new tab's drawing highlighted a channel.
TEST_F(ServerTabsTest, OkAfterATabSwitchMovesOnlyToTheNewTabsHighlight) {
    for (uint64 to : {TWO, THREE}) {
        SCOPED_TRACE("to tab " + std::to_string(to));
        freshCase();
        ASSERT_NO_FATAL_FAILURE(leaveTabOneOn(MOVE));
        showTab(to);
        clientstandin::clearCalls();

        actOnButton(p, lcd::BUTTON_OK);

        const std::vector<clientstandin::Call> moves = clientstandin::calls(host::requestClientMove);
        if (to == TWO) {
            ASSERT_EQ(moves.size(), 1u);
            EXPECT_EQ(moves[0].handler, TWO);
            EXPECT_EQ(moves[0].args[0], uint64{OWN_TWO});
            EXPECT_EQ(moves[0].args[1], 208u);
            EXPECT_EQ(visibleText(0), "Channel 208 (1)");
        } else {
            EXPECT_TRUE(moves.empty());
            EXPECT_EQ(visibleText(4), testsupport::MOVE_ERROR);
        }
        EXPECT_EQ(clientstandin::channelOfClient(ONE, OWN_ONE), std::optional<uint64>(LOBBY));
    }
}

// --- The bound ---

// At most CONNECTIONS_KEPT connections are known. A new one takes the place
// of the least recently active one that is not the tab shown: an event or a
// drawing makes a connection active, and the tab shown is kept however long
// it has been quiet, until another tab is shown.
TEST_F(ServerTabsTest, ConnectionCapForgetsTheLeastRecentlyActiveOtherConnectionFirst) {
    constexpr uint64 FIRST_OTHER = 1001;
    constexpr uint64 LAST_OTHER = FIRST_OTHER + CONNECTIONS_KEPT - 2;
    drawScreen(LIST);
    ASSERT_EQ(known(ONE).ownClientId, OWN_ONE);
    for (uint64 handler = FIRST_OTHER; handler <= LAST_OTHER; ++handler)
        connectStatusChanged(p, handler, host::STATUS_CONNECTING);
    clientMoved(p, FIRST_OTHER, 0, 1);

    connectStatusChanged(p, TWO, host::STATUS_ESTABLISHED);

    const auto knownCount = [this] {
        std::size_t count = 0;
        for (const ConnectionRecord& record : p.model.connections)
            count += record.handler != 0 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(knownCount(), CONNECTIONS_KEPT);
    EXPECT_EQ(known(ONE).ownClientId, OWN_ONE);
    EXPECT_NE(findConnection(p.model, FIRST_OTHER), nullptr);
    EXPECT_EQ(findConnection(p.model, FIRST_OTHER + 1), nullptr);
    EXPECT_NE(findConnection(p.model, FIRST_OTHER + 2), nullptr);
    EXPECT_NE(findConnection(p.model, LAST_OTHER), nullptr);
    EXPECT_NE(findConnection(p.model, TWO), nullptr);

    // Tab 2 shown: tab 1, quiet since its drawing, is now the one forgotten.
    showTab(TWO);
    connectStatusChanged(p, THREE, host::STATUS_DISCONNECTED);

    EXPECT_EQ(knownCount(), CONNECTIONS_KEPT);
    EXPECT_EQ(findConnection(p.model, ONE), nullptr);
    EXPECT_NE(findConnection(p.model, FIRST_OTHER + 2), nullptr);
    EXPECT_EQ(known(TWO).ownClientId, OWN_TWO);

    clientstandin::clearCalls();
    showTab(ONE);
    EXPECT_EQ(visibleText(0), "Lobby (2)");
    EXPECT_EQ(handlersAsked(host::getClientID), std::vector<uint64>{ONE});
}

}  // namespace
