// The channel features as the client drives them through the loaded module:
// the channel list following client moves, the road of a move from the
// keyboard, what is learnt about a connection and taken again after a
// reconnect or on another server tab, switching tabs and the events of tabs
// in the background, and a client that holds its own lock while it sends a
// burst of move events.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "model/ui_state.h"
#include "present/frame.h"
#include "support/client_thread.h"
#include "support/display_checks.h"
#include "support/expected_screens.h"
#include "support/plugin_fixture.h"
#include "view/layout.h"

namespace {

using namespace std::chrono_literals;
using clientstandin::PluginModule;
using standin::CallKind;
using testsupport::hasColour;
using testsupport::PluginTest;
using testsupport::runOnClientThread;

using testsupport::channelLines;
using testsupport::Lines;
using testsupport::listLines;

// Connection 1 throughout: the own client 1 sits in Lobby with Anna and Ben,
// Cleo is in Lounge, Studio is empty.
constexpr uint64 LOBBY = 10;
constexpr uint64 LOUNGE = 11;
constexpr uint64 STUDIO = 12;
constexpr anyID ME = 1;
constexpr anyID ANNA = 2;
constexpr anyID BEN = 3;
constexpr anyID CLEO = 4;

class ChannelsTest : public PluginTest {
  protected:
    void setUpClient() override {
        ASSERT_TRUE(clientstandin::addChannel(1, LOBBY, "Lobby"));
        ASSERT_TRUE(clientstandin::addChannel(1, LOUNGE, "Lounge"));
        ASSERT_TRUE(clientstandin::addChannel(1, STUDIO, "Studio"));
        ASSERT_TRUE(clientstandin::addClient(1, ME, "Me", LOBBY));
        ASSERT_TRUE(clientstandin::addClient(1, ANNA, "Anna", LOBBY));
        ASSERT_TRUE(clientstandin::addClient(1, BEN, "Ben", LOBBY));
        ASSERT_TRUE(clientstandin::addClient(1, CLEO, "Cleo", LOUNGE));
    }

    // Starts on Help and connects with a status event, as a user does. The
    // module stays loaded between tests, so no test relies on the screen an
    // earlier one left.
    void startOnList() {
        ASSERT_EQ(start(), 0);
        ASSERT_TRUE(waitForHelp());
        reportStatus(1, host::STATUS_ESTABLISHED);
        ASSERT_TRUE(waitForLines("--", listLines("Lobby (3)", {"Anna", "Ben"})));
    }

    // Connection 2, another server tab: the own client there is 7, in
    // Channel 20 with Eve, while client 1 is a stranger in Channel 25. Ten
    // channels, two pages where connection 1 has one.
    static void addSecondConnection() {
        ASSERT_TRUE(clientstandin::addConnection(2, host::STATUS_ESTABLISHED, 7));
        ASSERT_TRUE(clientstandin::addChannels(2, 10, 20));
        ASSERT_TRUE(clientstandin::addClient(2, 7, "Me on two", 20));
        ASSERT_TRUE(clientstandin::addClient(2, 8, "Eve", 20));
        ASSERT_TRUE(clientstandin::addClient(2, ME, "Stranger", 25));
    }

    static std::vector<clientstandin::Call> moveRequests() {
        return clientstandin::calls(host::requestClientMove);
    }
};

void expectMoveRequest(const clientstandin::Call& call, uint64 handler, anyID client, uint64 channel) {
    EXPECT_EQ(call.handler, handler);
    ASSERT_EQ(call.argCount, 2u);
    EXPECT_EQ(call.args[0], client);
    EXPECT_EQ(call.args[1], channel);
    EXPECT_EQ(call.text, std::optional<std::string>(""));
    EXPECT_EQ(call.returnCode, std::nullopt);
}

// --- Client-move events ---

struct ClientMoveCase {
    const char* name;
    void (*change)();
    void (*send)(const PluginModule&);
    const char* header;
    std::vector<std::string> names;
};

void PrintTo(const ClientMoveCase& c, std::ostream* os) {
    *os << c.name;
}

class ClientMoveEventTest : public ChannelsTest, public ::testing::WithParamInterface<ClientMoveCase> {};

TEST_P(ClientMoveEventTest, RedrawsTheShownListFromTheModel) {
    const ClientMoveCase& c = GetParam();
    startOnList();

    c.change();
    c.send(plugin);

    EXPECT_TRUE(waitForLines("--", listLines(c.header, c.names)));
    EXPECT_TRUE(hasColour(display.visible(0), colour::headerTeal));
    for (std::size_t row = 1; row <= c.names.size(); ++row)
        EXPECT_TRUE(hasColour(display.visible(static_cast<int>(row)), colour::listBlue)) << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(
    Exports, ClientMoveEventTest,
    ::testing::Values(
        ClientMoveCase{"Joins",
                       [] { clientstandin::addClient(1, 5, "Dora", LOBBY); },
                       [](const PluginModule& m) { m.onClientMoveEvent(1, 5, 0, LOBBY, 0, ""); },
                       "Lobby (4)",
                       {"Anna", "Ben", "Dora"}},
        ClientMoveCase{"MovedIn",
                       [] { clientstandin::moveClient(1, CLEO, LOBBY); },
                       [](const PluginModule& m) {
                           m.onClientMoveMovedEvent(1, CLEO, LOUNGE, LOBBY, 0, BEN, "Ben", "ben-uid", "");
                       },
                       "Lobby (4)",
                       {"Anna", "Ben", "Cleo"}},
        ClientMoveCase{"MovedAway",
                       [] { clientstandin::moveClient(1, ANNA, LOUNGE); },
                       [](const PluginModule& m) {
                           m.onClientMoveMovedEvent(1, ANNA, LOBBY, LOUNGE, 0, BEN, "Ben", "ben-uid", "");
                       },
                       "Lobby (2)",
                       {"Ben"}},
        ClientMoveCase{"Leaves",
                       [] { clientstandin::removeClient(1, ANNA); },
                       [](const PluginModule& m) { m.onClientMoveEvent(1, ANNA, LOBBY, 0, 0, "bye"); },
                       "Lobby (2)",
                       {"Ben"}},
        ClientMoveCase{
            "TimesOut",
            [] { clientstandin::removeClient(1, BEN); },
            [](const PluginModule& m) { m.onClientMoveTimeoutEvent(1, BEN, LOBBY, 0, 0, "timeout"); },
            "Lobby (2)",
            {"Anna"}}),
    [](const ::testing::TestParamInfo<ClientMoveCase>& info) { return std::string(info.param.name); });

enum class OtherScreen { Help, Menu };

void PrintTo(OtherScreen screen, std::ostream* os) {
    *os << (screen == OtherScreen::Help ? "Help" : "Menu");
}

class MoveEventElsewhereTest : public ChannelsTest, public ::testing::WithParamInterface<OtherScreen> {};

TEST_P(MoveEventElsewhereTest, ChangesNothing) {
    startOnList();
    if (GetParam() == OtherScreen::Help) {
        plugin.onConnectStatusChangeEvent(1, host::STATUS_CONNECTING, 0);
        ASSERT_TRUE(waitForHelp());
    } else {
        ASSERT_TRUE(pressButton(lcd::BUTTON_MENU));
        ASSERT_EQ(visibleTitle(), "Menu");
    }
    const std::string title = visibleTitle();
    const long long frames = display.count(CallKind::Update);
    clientstandin::clearCalls();

    clientstandin::addClient(1, 5, "Dora", LOBBY);
    plugin.onClientMoveEvent(1, 5, 0, LOBBY, 0, "");
    ASSERT_TRUE(waitForRendered());

    EXPECT_EQ(display.count(CallKind::Update), frames) << "the move event drew on the display";
    EXPECT_EQ(visibleTitle(), title);
    // Settling the move asks which tab is shown, and nothing else.
    for (const clientstandin::Call& call : clientstandin::calls())
        EXPECT_EQ(call.member, host::getCurrentServerConnectionHandlerID)
            << clientstandin::memberName(call.member);
}

INSTANTIATE_TEST_SUITE_P(Screens, MoveEventElsewhereTest,
                         ::testing::Values(OtherScreen::Help, OtherScreen::Menu),
                         [](const ::testing::TestParamInfo<OtherScreen>& info) {
                             return info.param == OtherScreen::Help ? "Help" : "Menu";
                         });

// A move on a tab in the background leaves the list of the tab shown: the
// move that follows on the shown tab is drawn, and nothing of the other tab
// ever was.
TEST_F(ChannelsTest, MoveEventOfAnotherTabLeavesTheShownList) {
    addSecondConnection();
    startOnList();
    const std::size_t mark = display.calls().size();

    plugin.onClientMoveEvent(2, 8, 0, 20, 0, "");
    clientstandin::addClient(1, 5, "Dora", LOBBY);
    plugin.onClientMoveEvent(1, 5, 0, LOBBY, 0, "");

    EXPECT_TRUE(waitForLines("--", listLines("Lobby (4)", {"Anna", "Ben", "Dora"})));
    const std::vector<standin::Call> calls = display.calls();
    EXPECT_TRUE(std::none_of(calls.begin() + static_cast<std::ptrdiff_t>(mark), calls.end(),
                             [](const standin::Call& call) { return call.text == u"Channel 20 (2)"; }))
        << "connection 2's list was drawn";
    for (const clientstandin::Call& call : clientstandin::calls()) {
        if (call.member != host::getCurrentServerConnectionHandlerID) {
            EXPECT_NE(call.handler, 2u) << "connection 2 was asked, member " << call.member;
        }
    }
}

// --- A move from the keyboard ---

TEST_F(ChannelsTest, RightDownOkMovesToTheSecondChannelAndShowsIt) {
    startOnList();

    ASSERT_TRUE(pressButton(lcd::BUTTON_RIGHT));
    ASSERT_TRUE(waitForLines("Move (Page 1/1)", channelLines({"Lobby", "Lounge", "Studio"}, 0)));
    EXPECT_TRUE(hasColour(display.visibleTitle(), colour::titleRed));
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(hasColour(display.visible(row), colour::listBlue)) << "row " << row;
    ASSERT_TRUE(pressButton(lcd::BUTTON_DOWN));
    ASSERT_TRUE(waitForLines("Move (Page 1/1)", channelLines({"Lobby", "Lounge", "Studio"}, 1)));
    EXPECT_TRUE(moveRequests().empty());

    ASSERT_TRUE(pressButton(lcd::BUTTON_OK));

    const std::vector<clientstandin::Call> requests = moveRequests();
    ASSERT_EQ(requests.size(), 1u);
    expectMoveRequest(requests[0], 1, ME, LOUNGE);
    EXPECT_TRUE(waitForLines("--", listLines("Lounge (2)", {"Cleo"})));
}

// --- What is kept per connection ---

TEST_F(ChannelsTest, ReconnectTakesTheNewOwnIdAndChannelCount) {
    startOnList();
    ASSERT_TRUE(pressButton(lcd::BUTTON_RIGHT));
    ASSERT_TRUE(waitForLines("Move (Page 1/1)", channelLines({"Lobby", "Lounge", "Studio"}, 0)));
    ASSERT_TRUE(pressButton(lcd::BUTTON_CANCEL));
    ASSERT_TRUE(waitForLines("--", listLines("Lobby (3)", {"Anna", "Ben"})));

    reportStatus(1, host::STATUS_DISCONNECTED);
    ASSERT_TRUE(waitForHelp());
    // Back on the same server under a new ID in Studio; ID 1 went to somebody
    // else in the Lobby, and the server gained six channels.
    ASSERT_TRUE(clientstandin::setOwnClientId(1, 9));
    ASSERT_TRUE(clientstandin::renameClient(1, ME, "Stranger"));
    ASSERT_TRUE(clientstandin::addClient(1, 9, "Me", STUDIO));
    ASSERT_TRUE(clientstandin::addChannels(1, 6, 30));
    reportStatus(1, host::STATUS_ESTABLISHED);

    EXPECT_TRUE(waitForLines("--", listLines("Studio (1)", {})));
    // Move Channels opens on the channel of the new ID.
    ASSERT_TRUE(pressButton(lcd::BUTTON_RIGHT));
    EXPECT_TRUE(
        waitForLines("Move (Page 1/2)", channelLines({"Lobby", "Lounge", "Studio", "Channel 30", "Channel 31",
                                                      "Channel 32", "Channel 33", "Channel 34"},
                                                     2)));
}

// The client may restart the plugin after a reconnect it never reported.
TEST_F(ChannelsTest, RestartTakesTheOwnIdAgain) {
    startOnList();
    stop();
    ASSERT_TRUE(clientstandin::setOwnClientId(1, 9));
    ASSERT_TRUE(clientstandin::renameClient(1, ME, "Stranger"));
    ASSERT_TRUE(clientstandin::addClient(1, 9, "Me", STUDIO));

    ASSERT_EQ(start(), 0);

    EXPECT_TRUE(waitForLines("--", listLines("Studio (1)", {})));
}

TEST_F(ChannelsTest, AnotherServerTabShowsAndMovesItsOwnClient) {
    addSecondConnection();
    startOnList();
    // Connection 1's channels are counted first, so a count kept from them
    // would show up on connection 2's title.
    ASSERT_TRUE(pressButton(lcd::BUTTON_RIGHT));
    ASSERT_TRUE(waitForLines("Move (Page 1/1)", channelLines({"Lobby", "Lounge", "Studio"}, 0)));

    clientstandin::setCurrentHandler(2);
    ASSERT_TRUE(pressButton(lcd::BUTTON_CANCEL));
    EXPECT_TRUE(waitForLines("--", listLines("Channel 20 (2)", {"Eve"})));

    ASSERT_TRUE(pressButton(lcd::BUTTON_RIGHT));
    const std::vector<std::string> firstPage = {"Channel 20", "Channel 21", "Channel 22", "Channel 23",
                                                "Channel 24", "Channel 25", "Channel 26", "Channel 27"};
    EXPECT_TRUE(waitForLines("Move (Page 1/2)", channelLines(firstPage, 0)));
    ASSERT_TRUE(pressButton(lcd::BUTTON_DOWN));
    EXPECT_TRUE(waitForLines("Move (Page 1/2)", channelLines(firstPage, 1)));
    ASSERT_TRUE(pressButton(lcd::BUTTON_OK));

    const std::vector<clientstandin::Call> requests = moveRequests();
    ASSERT_EQ(requests.size(), 1u);
    expectMoveRequest(requests[0], 2, 7, 21);
    EXPECT_TRUE(waitForLines("--", listLines("Channel 21 (1)", {})));
    EXPECT_EQ(clientstandin::channelOfClient(1, ME), LOBBY);
}

// --- Several server tabs ---

// The display follows the tab the user switches to: its list when it has a
// server, Help when it has none. Events of the tabs behind it draw nothing.
TEST_F(ChannelsTest, TabSwitchShowsTheNewTabsScreen) {
    addSecondConnection();
    ASSERT_TRUE(clientstandin::addConnection(3, host::STATUS_DISCONNECTED, 0));
    startOnList();

    switchTab(2);
    EXPECT_TRUE(waitForLines("--", listLines("Channel 20 (2)", {"Eve"})));
    switchTab(3);
    EXPECT_TRUE(waitForHelp());
    const long long frames = display.count(CallKind::Update);

    // Tab 1 drops and comes back in the background, and tab 3 reports its
    // own status again: Help stays, and no frame of tab 1 comes in between.
    reportStatus(1, host::STATUS_DISCONNECTED);
    reportStatus(1, host::STATUS_ESTABLISHED);
    plugin.onConnectStatusChangeEvent(3, host::STATUS_DISCONNECTED, 0);
    ASSERT_TRUE(waitForRendered());
    EXPECT_EQ(display.count(CallKind::Update), frames);
    EXPECT_TRUE(showsHelp(display));

    // Closing tab 3 leaves tab 1 current: its list, not a stale Help.
    clientstandin::removeConnection(3);
    switchTab(1);
    EXPECT_TRUE(waitForLines("--", listLines("Lobby (3)", {"Anna", "Ben"})));
}

// Talk events and messages of every tab are shown; a tab in the background
// that loses its server takes its talkers along but leaves the list shown.
TEST_F(ChannelsTest, EventsOfABackgroundTabLeaveTheShownList) {
    addSecondConnection();
    startOnList();
    const std::size_t mark = display.calls().size();

    plugin.onTalkStatusChangeEvent(2, 1, 0, 8);
    EXPECT_TRUE(display.waitUntil([&] { return visibleTitle() == "Eve"; }));
    EXPECT_EQ(plugin.onTextMessageEvent(2, 2, 0, 8, "Eve", "eve-uid", "hello from two", 0), 0);
    reportStatus(2, host::STATUS_DISCONNECTED);
    plugin.onClientMoveEvent(2, 8, 20, 0, 0, "");
    clientstandin::addClient(1, 5, "Dora", LOBBY);
    plugin.onClientMoveEvent(1, 5, 0, LOBBY, 0, "");

    Lines frame = listLines("Lobby (4)", {"Anna", "Ben", "Dora"});
    frame[6] = "Eve - Channel";
    frame[7] = "hello from two";
    EXPECT_TRUE(waitForLines("--", frame));
    EXPECT_TRUE(hasColour(display.visibleTitle(), colour::titleRed));
    const std::vector<standin::Call> calls = display.calls();
    EXPECT_TRUE(std::none_of(calls.begin() + static_cast<std::ptrdiff_t>(mark), calls.end(),
                             [](const standin::Call& call) { return call.text == u"Help"; }))
        << "Help was drawn for the tab in the background";
}

// Move Channels stays on a tab switch and shows the new tab's channels; OK
// then moves the user there, on the new tab.
TEST_F(ChannelsTest, TabSwitchOnMoveChannelsMovesOnTheNewTab) {
    addSecondConnection();
    startOnList();
    ASSERT_TRUE(pressButton(lcd::BUTTON_RIGHT));
    ASSERT_TRUE(pressButton(lcd::BUTTON_DOWN));
    ASSERT_TRUE(pressButton(lcd::BUTTON_DOWN));
    ASSERT_TRUE(waitForLines("Move (Page 1/1)", channelLines({"Lobby", "Lounge", "Studio"}, 2)));

    switchTab(2);
    const std::vector<std::string> firstPage = {"Channel 20", "Channel 21", "Channel 22", "Channel 23",
                                                "Channel 24", "Channel 25", "Channel 26", "Channel 27"};
    EXPECT_TRUE(waitForLines("Move (Page 1/2)", channelLines(firstPage, 2)));
    ASSERT_TRUE(pressButton(lcd::BUTTON_OK));

    const std::vector<clientstandin::Call> requests = moveRequests();
    ASSERT_EQ(requests.size(), 1u);
    expectMoveRequest(requests[0], 2, 7, 22);
    EXPECT_TRUE(waitForLines("--", listLines("Channel 22 (1)", {})));
}

// --- A client that holds its own lock ---

TEST_F(ChannelsTest, MoveBurstUnderTheClientsLockWhileAButtonIsHeld) {
    startOnList();
    constexpr anyID POOL = 100;
    constexpr int POOL_SIZE = 10;
    ASSERT_TRUE(clientstandin::addClients(1, LOUNGE, POOL_SIZE, POOL));
    clientstandin::setLockingMode(true);
    clientstandin::setCallDelay(20us);
    // Up held on the list is looked at on every pass, and the moves redraw
    // the list shown, so the plugin thread keeps calling into the client
    // between the deliveries.
    display.hold(lcd::BUTTON_UP, true);
    const long long upBefore = display.queries(lcd::BUTTON_UP);
    long long heldPasses = 0;
    bool released = false;

    runOnClientThread(
        [&] {
            const auto deadline = std::chrono::steady_clock::now() + 30s;
            // Until three passes have seen the button held during the burst,
            // so that the drawing and the deliveries overlap.
            for (int i = 0; display.queries(lcd::BUTTON_UP) < upBefore + 3; ++i) {
                if (std::chrono::steady_clock::now() > deadline)
                    break;
                const anyID id = static_cast<anyID>(POOL + i % POOL_SIZE);
                const uint64 from = clientstandin::channelOfClient(1, id).value_or(LOUNGE);
                const uint64 to = from == LOBBY ? LOUNGE : LOBBY;
                clientstandin::moveClient(1, id, to);
                clientstandin::deliver([&] {
                    switch (i % 3) {
                        case 0:
                            plugin.onClientMoveEvent(1, id, from, to, 0, "");
                            break;
                        case 1:
                            plugin.onClientMoveMovedEvent(1, id, from, to, 0, BEN, "Ben", "ben-uid", "");
                            break;
                        default:
                            plugin.onClientMoveTimeoutEvent(1, id, from, to, 0, "");
                            break;
                    }
                });
            }
            heldPasses = display.queries(lcd::BUTTON_UP) - upBefore;
            // Once the button is up and a pass has begun after that, only the
            // last event can show the last change.
            display.hold(lcd::BUTTON_UP, false);
            const long long ok = display.queries(lcd::BUTTON_OK);
            released = display.waitUntil([&] { return display.queries(lcd::BUTTON_OK) > ok; });
            for (anyID id = POOL; id < POOL + POOL_SIZE; ++id)
                clientstandin::moveClient(1, id, LOUNGE);
            clientstandin::moveClient(1, POOL + 4, LOBBY);
            clientstandin::moveClient(1, POOL + 5, LOBBY);
            clientstandin::deliver([&] { plugin.onClientMoveEvent(1, POOL + 5, LOUNGE, LOBBY, 0, ""); });
        },
        60s);

    EXPECT_GE(heldPasses, 3) << "the burst ended before three passes saw the held button";
    ASSERT_TRUE(released) << "no button pass followed the release";
    EXPECT_TRUE(waitForLines("--", listLines("Lobby (5)", {"Anna", "Ben", "Client 104", "Client 105"})));
}

}  // namespace
