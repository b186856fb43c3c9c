// The plugin's life as the client drives it through the loaded module: what it
// tells the client about itself, start-up with and without a display, the
// connection-status event, shutdown and a second start in the same module.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "support/plugin_fixture.h"
#include "support/system.h"

namespace {

using standin::CallKind;
using testsupport::PluginTest;
using LifecycleTest = PluginTest;
using testsupport::utf8;

using DisplayCalls = std::vector<standin::Call>;

DisplayCalls::const_iterator findTitle(const DisplayCalls& calls, const std::u16string& title) {
    return std::find_if(calls.begin(), calls.end(), [&](const standin::Call& call) {
        return call.kind == CallKind::SetTitle && call.text == title;
    });
}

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
    EXPECT_TRUE(clientstandin::calls().empty());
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

INSTANTIATE_TEST_SUITE_P(Missing, NoDisplayTest,
                         ::testing::Values(MissingDisplay::NotConnected, MissingDisplay::NoSetting),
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

TEST_P(StartupTest, WritesTheStartTitleThenTheScreenTheStatusChooses) {
    // A handler of its own, to see that the status query takes the current one.
    useConnection(7, GetParam().status);
    ASSERT_EQ(start(), 0);

    const DisplayCalls calls = display.calls();
    auto init = findKind(calls, CallKind::Init);
    ASSERT_NE(init, calls.end());
    EXPECT_EQ(utf8(init->text), "Korvane Teamspeak Display");
    EXPECT_EQ(init->arg, lcd::TYPE_COLOR);

    auto startTitle = findKind(calls, CallKind::SetTitle);
    ASSERT_NE(startTitle, calls.end());
    EXPECT_EQ(utf8(startTitle->text), "TS3 LCD Display");
    EXPECT_EQ(std::vector<int>({startTitle->red, startTitle->green, startTitle->blue}),
              std::vector<int>({204, 0, 0}));
    EXPECT_LT(std::distance(calls.begin(), startTitle),
              std::distance(calls.begin(), findKind(calls, CallKind::SetText)));

    // Drawn before init returned: the plugin thread asks nothing without events.
    const std::vector<clientstandin::Call> asked = clientstandin::calls();
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[0].member, host::getCurrentServerConnectionHandlerID);
    EXPECT_EQ(asked[1].member, host::getConnectionStatus);
    EXPECT_EQ(asked[1].handler, 7u);
    const bool channelListAsked =
        std::any_of(asked.begin() + 2, asked.end(), [](const clientstandin::Call& call) {
            return call.member == host::getCurrentServerConnectionHandlerID;
        });

    if (GetParam().help) {
        EXPECT_TRUE(showsHelp(display));
        EXPECT_FALSE(channelListAsked);
    } else {
        EXPECT_EQ(findTitle(calls, u"Help"), calls.end());
        EXPECT_TRUE(channelListAsked);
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

TEST_F(LifecycleTest, UnreadableStatusShowsAnErrorThatHelpThenCovers) {
    // Without a status the screen stays what it was, and the module keeps it
    // from an earlier start: begin from Help.
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(waitForHelp());
    stop();
    display.reset();
    clientstandin::clearCalls();

    clientstandin::failMember(host::getConnectionStatus);
    ASSERT_EQ(start(), 0);

    const DisplayCalls calls = display.calls();
    const auto help = findTitle(calls, u"Help");
    ASSERT_NE(help, calls.end());
    const auto header = std::find_if(calls.begin(), help, [](const standin::Call& call) {
        return call.kind == CallKind::SetText && call.text == u"Error";
    });
    ASSERT_NE(header, help) << "no \"Error\" header before the Help screen";

    // The text may take several lines below the header, written in any order.
    DisplayCalls below;
    std::copy_if(calls.begin(), help, std::back_inserter(below), [&](const standin::Call& call) {
        return call.kind == CallKind::SetText && call.arg > header->arg;
    });
    std::sort(below.begin(), below.end(),
              [](const standin::Call& a, const standin::Call& b) { return a.arg < b.arg; });
    std::u16string text;
    for (const standin::Call& call : below)
        text += call.text;
    EXPECT_EQ(utf8(text), "Could not get current connection status");

    EXPECT_TRUE(showsHelp(display));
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

class StatusEventTest : public PluginTest, public ::testing::WithParamInterface<StatusEventCase> {};

TEST_P(StatusEventTest, SwitchesToTheScreenOfTheNewStatus) {
    const StatusEventCase c = GetParam();
    clientstandin::setConnectionStatus(1, c.startStatus);
    ASSERT_EQ(start(), 0);
    // Start-up puts status 2 on Help, one step short of the event's threshold.
    ASSERT_EQ(showsHelp(display), c.startStatus <= host::STATUS_CONNECTED);
    const long long helpBefore = helpDraws();
    const std::size_t queriesBefore = handlerQueries();

    plugin.onConnectStatusChangeEvent(1, c.eventStatus, 0);
    // Events are applied in order, so once this poke is shown the event under
    // test has had its whole effect. A message, since the queue may merge a
    // status into a later one, but never across a message.
    plugin.onClientPokeEvent(1, 2, "Marker", "uid", "after the status", 0);
    ASSERT_TRUE(display.waitUntil([&] { return utf8(display.visible(7).text) == "after the status"; }));

    EXPECT_EQ(helpDraws(), helpBefore + (c.help ? 1 : 0));
    // The status event asks which tab is shown, and the list asks again.
    EXPECT_EQ(handlerQueries(), queriesBefore + 1 + (c.help ? 0 : 1));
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
    EXPECT_EQ(stop(), "PLUGIN: shutdown\n");

    // Applied, the status would ask the client for the handler, the talk event
    // for a name, and the texts would reach the display.
    plugin.onConnectStatusChangeEvent(1, host::STATUS_ESTABLISHED, 0);
    plugin.onTalkStatusChangeEvent(1, 1, 0, 2);
    EXPECT_EQ(plugin.onTextMessageEvent(1, 1, 1, 2, "Late", "late-uid", "sent after shutdown", 0), 0);
    EXPECT_EQ(plugin.onClientPokeEvent(1, 2, "Late", "late-uid", "poked after shutdown", 0), 0);
    plugin.onClientMoveEvent(1, 2, 0, 0, 0, "moved after shutdown");
    plugin.onClientMoveTimeoutEvent(1, 2, 0, 0, 0, "timed out after shutdown");
    plugin.onClientMoveMovedEvent(1, 2, 0, 0, 0, 1, "Mover", "mover-uid", "moved after shutdown");

    const std::int64_t restartNs = clientstandin::nowNs();
    ASSERT_EQ(start(), 0);
    const std::size_t clientCallsAfterInit = clientstandin::calls().size();
    const long long helpAfterInit = helpDraws();

    plugin.onConnectStatusChangeEvent(1, host::STATUS_DISCONNECTED, 0);
    // Anything kept from before the second init would be applied before this.
    ASSERT_TRUE(display.waitUntil([&] { return helpDraws() > helpAfterInit; }));

    // The status event asked which tab is shown, and nothing else was asked.
    EXPECT_EQ(clientstandin::calls().size(), clientCallsAfterInit + 1);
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

    // Applied after whatever they queued: the plugin thread lived through them.
    const long long helpBefore = helpDraws();
    plugin.onConnectStatusChangeEvent(1, host::STATUS_DISCONNECTED, 0);
    EXPECT_TRUE(display.waitUntil([&] { return helpDraws() > helpBefore; }));
}

}  // namespace
