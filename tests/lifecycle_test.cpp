// The plugin's life as the client drives it through the loaded module: what it
// tells the client about itself, start-up with and without a display, the
// connection-status event, shutdown and a second start in the same module.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "model/ui_state.h"
#include "present/frame.h"
#include "support/client_setup.h"
#include "support/client_thread.h"
#include "support/display_checks.h"
#include "support/expected_screens.h"
#include "support/lobby_list_fixture.h"
#include "support/plugin_fixture.h"
#include "support/system.h"
#include "view/layout.h"

namespace {

using standin::CallKind;
using testsupport::hasColour;
using testsupport::PluginTest;
using LifecycleTest = PluginTest;
using testsupport::utf8;

using DisplayCalls = std::vector<standin::Call>;
using namespace std::chrono_literals;

DisplayCalls::const_iterator findKind(const DisplayCalls& calls, CallKind kind) {
    return std::find_if(calls.begin(), calls.end(),
                        [&](const standin::Call& call) { return call.kind == kind; });
}

TEST(PluginIdentityTest, TellsTheClientWhatItIs) {
    const clientstandin::PluginModule& plugin = clientstandin::pluginModule();
    ASSERT_EQ(plugin.error, "");
    EXPECT_STREQ(plugin.name(), "Korvane Display");
    EXPECT_STREQ(plugin.version(), "1");
    EXPECT_EQ(plugin.apiVersion(), 26);
    EXPECT_STREQ(plugin.description(), "Show current transmitting client on Korvane display");
    ASSERT_NE(plugin.author(), nullptr);
    EXPECT_STRNE(plugin.author(), "");
    EXPECT_EQ(plugin.fn(), 0);
    EXPECT_EQ(*plugin.n, 0);
}

// --- No colour display ---

enum class MissingDisplay { NotConnected, NoSetting };

void PrintTo(MissingDisplay missing, std::ostream* os) {
    *os << (missing == MissingDisplay::NotConnected ? "display not connected" : "no setting");
}

class NoDisplayTest : public PluginTest, public ::testing::WithParamInterface<MissingDisplay> {};

TEST_P(NoDisplayTest, InitRefusesWithOneLineAndLeavesNothingBehind) {
    if (GetParam() == MissingDisplay::NotConnected)
        display.setConnected(false);
    else
        testsupport::clearLcdLibrarySetting();
    const std::size_t threadsBefore = testsupport::threadCount();

    testsupport::StdoutCapture output;
    EXPECT_EQ(start(), 1);
    EXPECT_EQ(testsupport::threadCount(), threadsBefore);
    EXPECT_EQ(display.count(CallKind::SetTitle), 0);
    EXPECT_EQ(display.count(CallKind::SetText), 0);
    EXPECT_EQ(display.count(CallKind::Update), 0);
    EXPECT_EQ(display.count(CallKind::Shutdown), 0);
    EXPECT_EQ(clientstandin::calls().size(), 2u);  // the client's log and chat tab say why
    if (GetParam() == MissingDisplay::NotConnected) {
        EXPECT_EQ(display.count(CallKind::Init), 1);
        EXPECT_EQ(display.count(CallKind::IsConnected), 1);
    } else {
        EXPECT_TRUE(display.calls().empty());
    }

    // The refusal's line must not keep the shutdown line from getting through.
    EXPECT_EQ(stop(), "PLUGIN: shutdown\n");
    EXPECT_EQ(output.text(), "hardware not found\nPLUGIN: shutdown\n");
}

INSTANTIATE_TEST_SUITE_P(Missing, NoDisplayTest, ::testing::Values(MissingDisplay::NoSetting),
                         [](const ::testing::TestParamInfo<MissingDisplay>& info) {
                             return info.param == MissingDisplay::NotConnected ? "NotConnected" : "NoSetting";
                         });

// --- Start-up ---

struct StartupCase {
    int status;
    bool help;
};

void PrintTo(const StartupCase& c, std::ostream* os) {
    *os << "status " << c.status << (c.help ? " -> Help" : " -> Channel Client List");
}

class StartupTest : public PluginTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(StartupTest, PushesTheScreenTheStatusChoosesAsOneFrameBeforeInitReturns) {
    // A handler of its own, to see that the status query takes the current one.
    useConnection(7, GetParam().status);
    ASSERT_EQ(start(), 0);

    const DisplayCalls calls = display.calls();
    auto init = findKind(calls, CallKind::Init);
    ASSERT_NE(init, calls.end());
    EXPECT_EQ(utf8(init->text), "Korvane Teamspeak Display");
    EXPECT_EQ(init->arg, lcd::TYPE_BOTH);
    // The whole frame, then its one update; the plugin thread draws nothing
    // more without an event.
    EXPECT_EQ(display.count(CallKind::SetTitle), 1);
    EXPECT_EQ(display.count(CallKind::SetText), lcd::LINE_COUNT);
    EXPECT_EQ(display.count(CallKind::Update), 1);
    const auto update = findKind(calls, CallKind::Update);
    EXPECT_TRUE(std::none_of(update, calls.end(), [](const standin::Call& call) {
        return call.kind == CallKind::SetTitle || call.kind == CallKind::SetText;
    }));

    // The settings' config folder comes first, before events are accepted.
    std::vector<clientstandin::Call> asked = clientstandin::calls();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].member, host::getConfigPath);
    asked.erase(asked.begin());
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[0].member, host::getCurrentServerConnectionHandlerID);
    EXPECT_EQ(asked[1].member, host::getConnectionStatus);
    EXPECT_EQ(asked[1].handler, 7u);

    if (GetParam().help) {
        EXPECT_TRUE(showsHelp(display));
    } else {
        // The list of a connection the client knows nothing of: its title
        // over blank rows.
        EXPECT_EQ(visibleTitle(), "--");
        EXPECT_TRUE(hasColour(display.visibleTitle(), colour::titleRed));
        EXPECT_EQ(clientstandin::calls(host::getChannelOfClient).size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Status, StartupTest,
                         ::testing::Values(StartupCase{host::STATUS_DISCONNECTED, true},
                                           StartupCase{host::STATUS_CONNECTING, true},
                                           StartupCase{host::STATUS_CONNECTED, true},
                                           StartupCase{host::STATUS_ESTABLISHING, false},
                                           StartupCase{host::STATUS_ESTABLISHED, false}),
                         [](const ::testing::TestParamInfo<StartupCase>& info) {
                             return "Status" + std::to_string(info.param.status);
                         });

TEST_F(LifecycleTest, UnreadableStatusShowsAnErrorBelowHelpUntilAScreenIsDrawn) {
    // Without a status the screen stays what it was, and the module keeps it
    // from an earlier start: begin from Help.
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(waitForHelp());
    stop();

    clientstandin::failMember(host::getConnectionStatus);
    ASSERT_EQ(start(), 0);

    int header = lcd::LINE_COUNT;
    for (int line = 0; line < lcd::LINE_COUNT && header == lcd::LINE_COUNT; ++line) {
        if (visibleText(line) == "Error")
            header = line;
    }
    ASSERT_LT(header, lcd::LINE_COUNT) << "no \"Error\" header on the display";
    std::string text;
    for (int line = header + 1; line < lcd::LINE_COUNT; ++line)
        text += visibleText(line);
    EXPECT_EQ(text, "Could not get current connection status");
    EXPECT_EQ(visibleTitle(), "Help");
    for (int line = 0; line < header; ++line)
        EXPECT_EQ(visibleText(line), testsupport::HELP_LINES[line]) << "line " << line;

    // Left draws Help, which takes every line.
    ASSERT_TRUE(pressButton(lcd::BUTTON_LEFT));
    EXPECT_TRUE(waitForHelp());
}

// --- The connection-status event ---

struct StatusEventCase {
    int startStatus;
    int eventStatus;
    bool help;
};

void PrintTo(const StatusEventCase& c, std::ostream* os) {
    *os << "start-up status " << c.startStatus << ", event status " << c.eventStatus
        << (c.help ? " -> Help" : " -> Channel Client List");
}

class StatusEventTest : public PluginTest, public ::testing::WithParamInterface<StatusEventCase> {
  protected:
    static constexpr uint64 LOBBY = 10;

    void setUpClient() override { ASSERT_TRUE(testsupport::addLobby(1, 1, LOBBY)); }

    bool showsTheListWithDora() const {
        return visibleTitle() == "--" && visibleText(0) == "Lobby (2)" && visibleText(1) == "   Dora";
    }
};

// The screen the event picks is drawn from the client's answers of now, and
// a screen drawn over a message that its rows reach ends it.
TEST_P(StatusEventTest, SwitchesToTheScreenOfTheNewStatus) {
    const StatusEventCase c = GetParam();
    clientstandin::setConnectionStatus(1, c.startStatus);
    ASSERT_EQ(start(), 0);
    // Start-up puts status 2 on Help, one step short of the event's threshold.
    if (c.startStatus <= host::STATUS_CONNECTED)
        ASSERT_TRUE(showsHelp(display));
    else
        ASSERT_EQ(visibleText(0), "Lobby (1)");
    plugin.onClientPokeEvent(1, 2, "Marker", "uid", "before the status", 0);
    ASSERT_TRUE(display.waitUntil([&] { return visibleText(7) == "before the status"; }));
    // Only a drawing of the list after the event shows her.
    ASSERT_TRUE(clientstandin::addClient(1, 5, "Dora", LOBBY));

    clientstandin::setConnectionStatus(1, c.eventStatus);
    plugin.onConnectStatusChangeEvent(1, c.eventStatus, 0);

    if (c.help) {
        EXPECT_TRUE(waitForHelp());
    } else {
        EXPECT_TRUE(display.waitUntil([&] { return showsTheListWithDora(); }));
        // The list claims its header line alone.
        EXPECT_EQ(visibleText(7), "before the status");
    }
}

std::vector<StatusEventCase> statusEventCases() {
    std::vector<StatusEventCase> cases;
    for (int before : {host::STATUS_CONNECTED, host::STATUS_ESTABLISHED}) {
        for (int status = host::STATUS_DISCONNECTED; status <= host::STATUS_ESTABLISHED; ++status)
            cases.push_back({before, status, status < host::STATUS_CONNECTED});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FromHelpAndChannelList, StatusEventTest, ::testing::ValuesIn(statusEventCases()),
                         [](const ::testing::TestParamInfo<StatusEventCase>& info) {
                             return std::string(info.param.startStatus <= host::STATUS_CONNECTED
                                                    ? "Help"
                                                    : "Channel") +
                                    "Then" + std::to_string(info.param.eventStatus);
                         });

// --- Shutdown and a second start ---

TEST_F(LifecycleTest, EventsAfterShutdownAreDroppedAndASecondInitServesNewOnes) {
    ASSERT_EQ(start(), 0);
    plugin.onClientPokeEvent(1, 2, "Early", "early-uid", "poked before shutdown", 0);
    ASSERT_TRUE(display.waitUntil([&] { return visibleText(7) == "poked before shutdown"; }));
    EXPECT_EQ(stop(), "PLUGIN: shutdown\n");

    plugin.onConnectStatusChangeEvent(1, host::STATUS_ESTABLISHED, 0);
    plugin.onTalkStatusChangeEvent(1, 1, 0, 2);
    EXPECT_EQ(plugin.onTextMessageEvent(1, 1, 1, 2, "Late", "late-uid", "sent after shutdown", 0), 0);
    EXPECT_EQ(plugin.onClientPokeEvent(1, 2, "Late", "late-uid", "poked after shutdown", 0), 0);
    plugin.onClientMoveEvent(1, 2, 0, 0, 0, "moved after shutdown");
    plugin.onClientMoveTimeoutEvent(1, 2, 0, 0, 0, "timed out after shutdown");
    plugin.onClientMoveMovedEvent(1, 2, 0, 0, 0, 1, "Mover", "mover-uid", "moved after shutdown");

    const std::int64_t restartNs = clientstandin::nowNs();
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(showsHelp(display));
    // The log outlives a restart: its newest entry is the last message
    // before shutdown.
    for (int button : {lcd::BUTTON_MENU, lcd::BUTTON_DOWN, lcd::BUTTON_DOWN, lcd::BUTTON_OK})
        ASSERT_TRUE(pressButton(button));
    ASSERT_TRUE(display.waitUntil([&] { return visibleTitle() == "Message Log"; }));
    EXPECT_EQ(visibleText(LOG_FIRST_LINE + 1), "poked before shutdown");

    plugin.onClientPokeEvent(1, 2, "New", "new-uid", "poked after the restart", 0);
    // On the log page a new message takes the entry's place.
    EXPECT_TRUE(
        display.waitUntil([&] { return visibleText(LOG_FIRST_LINE + 1) == "poked after the restart"; }));

    const std::vector<clientstandin::Call> asked = clientstandin::calls();
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [&](const clientstandin::Call& call) {
                                return call.returnedNs > stoppedNs && call.enteredNs < restartNs;
                            }),
              0);
    const DisplayCalls calls = display.calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [&](const standin::Call& call) {
                                return call.timeNs > stoppedNs && call.timeNs < restartNs;
                            }),
              0);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const standin::Call& call) {
                                return utf8(call.text).find("after shutdown") != std::string::npos;
                            }),
              0);
}

// --- Bad input ---

TEST_F(LifecycleTest, EventExportsAcceptNullTexts) {
    ASSERT_EQ(start(), 0);

    EXPECT_EQ(plugin.onTextMessageEvent(1, 1, 1, 2, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(plugin.onClientPokeEvent(1, 2, nullptr, nullptr, nullptr, 0), 0);
    plugin.onClientMoveEvent(1, 2, 0, 0, 0, nullptr);
    plugin.onClientMoveTimeoutEvent(1, 2, 0, 0, 0, nullptr);
    plugin.onClientMoveMovedEvent(1, 2, 0, 0, 0, 1, nullptr, nullptr, nullptr);

    // The plugin thread lived through them.
    plugin.onClientPokeEvent(1, 2, "Marker", "uid", "still serving", 0);
    EXPECT_TRUE(display.waitUntil([&] { return visibleText(7) == "still serving"; }));
}

// --- The client's calls made while start-up runs ---

// A client delivers events as its state moves on, also from inside a call
// that start-up makes. Catches start-up that drops such events, as it would
// if it took events only once its own calls were over.
class DuringStartUpTest : public testsupport::LobbyListTest, public ::testing::WithParamInterface<int> {};

TEST_P(DuringStartUpTest, EventsDeliveredFromInsideItsCallsAreApplied) {
    clientstandin::duringNextCall(GetParam(), [this] {
        plugin.onTalkStatusChangeEvent(1, host::TALK_STATUS_TALKING, 0, 5);
        plugin.onClientPokeEvent(1, 5, "Ana", "ana-uid", "poked during start-up", 0);
    });
    ASSERT_EQ(start(), 0);

    EXPECT_TRUE(display.waitUntil(
        [&] { return visibleTitle() == "Ana" && visibleText(7) == "poked during start-up"; }));
}

INSTANTIATE_TEST_SUITE_P(StartUpCalls, DuringStartUpTest,
                         ::testing::Values(host::getCurrentServerConnectionHandlerID,
                                           host::getConnectionStatus),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(clientstandin::memberName(info.param));
                         });

// --- Shutdown from inside a client call ---

struct InsideCallCase {
    const char* name;
    int member;
    // Made by start-up; else by the plugin thread, after what `trigger` does.
    bool duringStartUp;
    std::function<void(const clientstandin::PluginModule&, const standin::Display&)> trigger;
};

void PrintTo(const InsideCallCase& c, std::ostream* os) {
    *os << c.name;
}

class ShutdownInsideCallTest : public testsupport::LobbyListTest,
                               public ::testing::WithParamInterface<InsideCallCase> {
  protected:
    // Lounge after Lobby, for a move.
    void setUpClient() override {
        ASSERT_NO_FATAL_FAILURE(LobbyListTest::setUpClient());
        ASSERT_TRUE(clientstandin::addChannel(1, 11, "Lounge"));
    }
};

// Catches a shutdown that waits for the thread it is called on, or that
// leaves that thread or start-up free to call the display or the client once
// it has returned. A start-up cut short reports failure.
TEST_P(ShutdownInsideCallTest, NeverHangsAndNothingButTheDisplaysEndFollowsIt) {
    const InsideCallCase& c = GetParam();
    testsupport::InsideShutdown shutdown;
    const auto shutDown = testsupport::shutDownFromInside(plugin, shutdown);
    if (c.duringStartUp) {
        clientstandin::duringNextCall(c.member, shutDown);
        int result = -1;
        testsupport::runOnClientThread([&] { result = start(); }, 10s);
        EXPECT_EQ(result, 1);
    } else {
        ASSERT_EQ(start(), 0);
        ASSERT_EQ(visibleText(0), "Lobby (2)");
        clientstandin::duringNextCall(c.member, shutDown);
        c.trigger(plugin, display);
    }
    ASSERT_EQ(shutdown.returned.get_future().wait_for(10s), std::future_status::ready) << "shutdown hung";
    ASSERT_TRUE(display.waitUntil([&] { return display.count(CallKind::Shutdown) == 1; }));
    // Waits for a thread left to end on its own.
    stop();

    const DisplayCalls calls = display.calls();
    const DisplayCalls after = testsupport::callsAfter(calls, shutdown.returnedNs);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](const standin::Call& call) {
        return call.kind == CallKind::Shutdown;
    })) << testsupport::callTrace(after);
    EXPECT_EQ(display.count(CallKind::Shutdown), 1);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().kind, CallKind::Shutdown);
    for (const clientstandin::Call& call : clientstandin::calls())
        EXPECT_LT(call.enteredNs, shutdown.returnedNs)
            << clientstandin::memberName(call.member) << " after shutdown";
}

void talk(const clientstandin::PluginModule& plugin, const standin::Display&) {
    plugin.onTalkStatusChangeEvent(1, host::TALK_STATUS_TALKING, 0, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ShutdownInsideCallTest,
    ::testing::Values(
        InsideCallCase{"StartUpHandlerQuery", host::getCurrentServerConnectionHandlerID, true, nullptr},
        InsideCallCase{"StartUpStatusQuery", host::getConnectionStatus, true, nullptr},
        InsideCallCase{"FrameHandlerQuery", host::getCurrentServerConnectionHandlerID, false, talk},
        // On Help, whose drawing asks for no names the list would hold.
        InsideCallCase{"TalkerName", host::getClientDisplayName, false,
                       [](const clientstandin::PluginModule& plugin, const standin::Display& display) {
                           display.press(lcd::BUTTON_LEFT);
                           ASSERT_TRUE(display.waitUntil(
                               [&] { return utf8(display.visibleTitle().text) == "Help"; }));
                           talk(plugin, display);
                       }},
        InsideCallCase{"ChannelOfClient", host::getChannelOfClient, false,
                       [](const clientstandin::PluginModule& plugin, const standin::Display&) {
                           plugin.onClientMoveEvent(1, 5, 0, 10, 0, "");
                       }},
        InsideCallCase{"MuteToggle", host::getClientSelfVariableAsInt, false,
                       [](const clientstandin::PluginModule&, const standin::Display& display) {
                           display.press(lcd::BUTTON_DOWN);
                       }},
        InsideCallCase{"MoveRequest", host::requestClientMove, false,
                       [](const clientstandin::PluginModule&, const standin::Display& display) {
                           display.press(lcd::BUTTON_RIGHT);
                           ASSERT_TRUE(display.waitUntil(
                               [&] { return utf8(display.visibleTitle().text) == "Move (Page 1/1)"; }));
                           display.press(lcd::BUTTON_OK);
                       }}),
    [](const ::testing::TestParamInfo<InsideCallCase>& info) { return std::string(info.param.name); });

}  // namespace
