// Several server tabs on a fresh plugin record against the client stand-in:
// events of a tab in the background leave the display to the tab shown, and a
// tab switch redraws the display for the new tab.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "plugin/lifecycle.h"
#include "support/expected_screens.h"
#include "support/unit_fixture.h"
#include "ui/channels.h"
#include "ui/overlay.h"
#include "ui/screens.h"
#include "ui/talkers.h"
#include "ui/ui_state.h"

namespace {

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

constexpr ScreenId HELP = screen::Help;
constexpr ScreenId LIST = screen::ChannelClientList;
constexpr ScreenId MOVE = screen::MoveChannels;
constexpr ScreenId MENU = screen::Menu;
constexpr ScreenId LOG = screen::MessageLog;

std::string screenName(ScreenId id) {
    switch (id) {
        case HELP:
            return "Help";
        case LIST:
            return "the list";
        case MOVE:
            return "Move Channels";
        case MENU:
            return "the Menu";
        case LOG:
            return "the Message Log";
        default:
            return "screen " + std::to_string(id);
    }
}

class ServerTabsTest : public testsupport::UnitTest {
  protected:
    void SetUp() override {
        UnitTest::SetUp();
        if (!HasFatalFailure())
            buildTabs();
    }

    static void buildTabs() {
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

    void freshCase() {
        EXPECT_EQ(clientstandin::accountingProblems(), "");
        display.reset();
        clientstandin::reset();
        p.ui = UiState{};
        p.talkers.clear();
        buildTabs();
    }

    // Tab 1's screen as the user left it, after a visit to Move Channels on
    // its last page, where Channel 26 was highlighted.
    void show(ScreenId shown) {
        p.ui.screen = MOVE;
        p.ui.channelPage = 2;
        p.ui.selector = 0;
        renderScreen(p);
        ASSERT_EQ(visibleTitle(), "Move (Page 3/3)");
        ASSERT_EQ(p.ui.selectedChannelId, 26u);
        p.ui.screen = shown;
        p.ui.selector = shown == LOG ? 9 : 0;
        renderScreen(p);
        if (shown == LIST) {
            ASSERT_EQ(visibleText(0), "Lobby (2)");
        }
    }

    std::vector<uint64> handlersAsked(int member) const {
        std::vector<uint64> handlers;
        for (const clientstandin::Call& call : clientstandin::calls(member))
            handlers.push_back(call.handler);
        return handlers;
    }

    // Everything the plugin asked the client, but which tab is current.
    std::size_t otherClientCalls() const {
        std::size_t count = 0;
        for (const clientstandin::Call& call : clientstandin::calls())
            count += call.member != host::getCurrentServerConnectionHandlerID ? 1 : 0;
        return count;
    }
};

// --- Events of a tab in the background ---

// Tab 2's status changes while tab 1 is shown: neither the screen nor what it
// draws changes, and nothing learnt of tab 1 is forgotten.
TEST_F(ServerTabsTest, StatusEventOfABackgroundTabLeavesTheDisplay) {
    for (ScreenId shown : {HELP, LIST, MOVE, MENU}) {
        for (int status = host::STATUS_DISCONNECTED; status <= host::STATUS_ESTABLISHED; ++status) {
            SCOPED_TRACE(screenName(shown) + ", status " + std::to_string(status));
            freshCase();
            ASSERT_NO_FATAL_FAILURE(show(shown));
            const UiState before = p.ui;
            ASSERT_TRUE(clientstandin::setConnectionStatus(TWO, status));
            clientstandin::clearCalls();
            const std::size_t from = mark();

            connectStatusChanged(p, TWO, status);

            EXPECT_EQ(trace(from), "");
            EXPECT_EQ(otherClientCalls(), 0u);
            EXPECT_EQ(p.ui.screen, shown);
            EXPECT_EQ(p.ui.ownClientId, before.ownClientId);
            EXPECT_EQ(p.ui.selectedChannelId, before.selectedChannelId);
            EXPECT_EQ(p.ui.channelCount, before.channelCount);
            EXPECT_EQ(p.ui.storedTitle, before.storedTitle);
        }
    }
}

// Nobody talks on a server that is gone, whichever tab it is on: its talkers
// go, and the title shows who is left. The screen is not drawn.
TEST_F(ServerTabsTest, DisconnectOfABackgroundTabDropsItsTalkersOnly) {
    ASSERT_NO_FATAL_FAILURE(show(LIST));
    talkStatusChanged(p, ONE, host::TALK_STATUS_TALKING, ANA);
    talkStatusChanged(p, TWO, host::TALK_STATUS_TALKING, BO);
    ASSERT_EQ(visibleTitle(), "Bo");

    ASSERT_TRUE(clientstandin::setConnectionStatus(TWO, host::STATUS_CONNECTING));
    std::size_t from = mark();
    connectStatusChanged(p, TWO, host::STATUS_CONNECTING);
    EXPECT_EQ(trace(from), "");
    EXPECT_EQ(visibleTitle(), "Bo");

    ASSERT_TRUE(clientstandin::setConnectionStatus(TWO, host::STATUS_DISCONNECTED));
    from = mark();
    connectStatusChanged(p, TWO, host::STATUS_DISCONNECTED);
    EXPECT_EQ(trace(from), "T U");
    EXPECT_EQ(visibleTitle(), "Ana");
    EXPECT_TRUE(hasColour(display.visibleTitle(), colour::white));
    EXPECT_EQ(p.ui.screen, LIST);

    talkStatusChanged(p, ONE, 0, ANA);
    EXPECT_EQ(visibleTitle(), "--");
    EXPECT_TRUE(hasColour(display.visibleTitle(), colour::titleRed));
}

// --- The tab switch ---

struct SwitchCase {
    const char* name;
    ScreenId before;
    uint64 to;    // the tab current after the switch; 0: none
    int failing;  // a member made to fail during the switch; -1: none
    ScreenId after;
    const char* title;
    // Lines 0 and 1; nullptr: not checked.
    const char* line0;
    const char* line1;
};

// Help and the list follow the new tab's status as a status event would;
// the other screens stay and are drawn for the new tab.
TEST_F(ServerTabsTest, TabSwitchRedrawsTheDisplayForTheNewTab) {
    const char* const HELP_0 = testsupport::HELP_LINES[0].c_str();
    const char* const HELP_1 = testsupport::HELP_LINES[1].c_str();
    const SwitchCase cases[] = {
        {"Help to a connected tab", HELP, TWO, -1, LIST, "--", "Hall (2)", "   Bo"},
        {"the list to a connected tab", LIST, TWO, -1, LIST, "--", "Hall (2)", "   Bo"},
        {"the list to a tab without a server", LIST, THREE, -1, HELP, "Help", HELP_0, HELP_1},
        {"Help to a tab without a server", HELP, THREE, -1, HELP, "Help", HELP_0, HELP_1},
        {"the list to no tab at all", LIST, 0, -1, HELP, "Help", HELP_0, HELP_1},
        {"the list when the status cannot be read", LIST, TWO, host::getConnectionStatus, HELP, "Help",
         HELP_0, HELP_1},
        {"Move Channels to a tab with fewer pages", MOVE, TWO, -1, MOVE, "Move (Page 2/2)", " > Channel 208",
         ""},
        {"Move Channels to a tab without a server", MOVE, THREE, -1, MOVE, "Move (Page 3/3)", nullptr,
         nullptr},
        {"the Menu", MENU, TWO, -1, MENU, "Menu", " > Channel Client List", "   Move Channels"},
        {"the Message Log", LOG, TWO, -1, LOG, "Message Log", "UP: Older \t DOWN: Newer", "Message: 10 / 10"},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        ASSERT_NO_FATAL_FAILURE(show(c.before));
        clientstandin::setCurrentHandler(c.to);
        if (c.failing >= 0)
            clientstandin::failMember(c.failing);
        clientstandin::clearCalls();
        const std::size_t from = mark();

        currentConnectionChanged(p, c.to);

        EXPECT_EQ(p.ui.screen, c.after);
        EXPECT_EQ(visibleTitle(), c.title);
        if (c.line0) {
            EXPECT_EQ(visibleText(0), c.line0);
            EXPECT_EQ(visibleText(1), c.line1);
        } else {
            // The new tab's channels cannot be read: nothing is drawn.
            EXPECT_EQ(trace(from), "");
        }
        // What was learnt on tab 1 says nothing of the new one, and OK on
        // Move Channels moves only to a channel this drawing highlighted.
        EXPECT_EQ(p.ui.selectedChannelId, c.line0 && c.after == MOVE ? 208u : 0u);
        if (c.after == LIST) {
            EXPECT_EQ(handlersAsked(host::getClientID), std::vector<uint64>{c.to});
            EXPECT_EQ(p.ui.ownClientId, OWN_TWO);
        } else {
            EXPECT_EQ(p.ui.ownClientId, 0);
        }
    }
}

// A switch that names the tab shown already still takes its own ID again:
// the client may have reconnected it meanwhile.
TEST_F(ServerTabsTest, TabSwitchTakesTheOwnIdAgain) {
    ASSERT_NO_FATAL_FAILURE(show(LIST));
    ASSERT_TRUE(clientstandin::setOwnClientId(ONE, 9));
    ASSERT_TRUE(clientstandin::renameClient(ONE, OWN_ONE, "Stranger"));
    ASSERT_TRUE(clientstandin::addClient(ONE, 9, "Me", LOBBY));

    currentConnectionChanged(p, ONE);

    EXPECT_EQ(p.ui.ownClientId, 9);
    EXPECT_EQ(visibleText(0), "Lobby (3)");
    EXPECT_EQ(visibleText(1), "   Stranger");
    EXPECT_EQ(visibleText(2), "   Ana");
    EXPECT_EQ(visibleText(3), "");
}

// Chosen on Move Channels and then taken to another tab, the move goes
// nowhere unless the new tab's drawing highlighted a channel.
TEST_F(ServerTabsTest, OkAfterATabSwitchMovesOnlyToTheNewTabsHighlight) {
    for (uint64 to : {TWO, THREE}) {
        SCOPED_TRACE("to tab " + std::to_string(to));
        freshCase();
        ASSERT_NO_FATAL_FAILURE(show(MOVE));
        clientstandin::setCurrentHandler(to);
        currentConnectionChanged(p, to);
        clientstandin::clearCalls();

        requestChannelMove(p);

        const std::vector<clientstandin::Call> moves = clientstandin::calls(host::requestClientMove);
        if (to == TWO) {
            ASSERT_EQ(moves.size(), 1u);
            EXPECT_EQ(moves[0].handler, TWO);
            EXPECT_EQ(moves[0].args[0], uint64{OWN_TWO});
            EXPECT_EQ(moves[0].args[1], 208u);
        } else {
            EXPECT_TRUE(moves.empty());
            EXPECT_EQ(visibleText(4), "    ERROR    ");
        }
    }
}

}  // namespace
