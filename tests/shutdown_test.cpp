// Shutdown while the plugin thread is busy: called from another thread while
// the thread waits on a slow client, it waits for the call in progress and
// for nothing else; called from inside a display call, it neither aborts nor
// hangs, and a later start works.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "model/change.h"
#include "model/ui_state.h"
#include "plugin/events.h"
#include "plugin/lifecycle.h"
#include "plugin/plugin_thread.h"
#include "support/client_thread.h"
#include "support/display_checks.h"
#include "support/lobby_list_fixture.h"
#include "support/plugin_fixture.h"
#include "support/system.h"
#include "support/unit_fixture.h"

namespace {

using standin::CallKind;
using testsupport::utf8;

using DisplayCalls = std::vector<standin::Call>;
using namespace std::chrono_literals;

// --- Shutdown from another thread, while the plugin thread waits on the client ---

struct BusyCase {
    const char* name;
    // The member the plugin thread is inside when shutdown is called.
    int member;
    // Brings the plugin thread to that member, from Lobby's list.
    std::function<void(Plugin&, const standin::Display&)> prepare;
    std::function<void(Plugin&, const standin::Display&)> trigger;
};

void PrintTo(const BusyCase& c, std::ostream* os) {
    *os << c.name;
}

class PromptShutdownTest : public testsupport::UnitTest, public ::testing::WithParamInterface<BusyCase> {
  protected:
    // The thread serves Lobby's list of a tab with twelve channels, Ana
    // beside the own client.
    void SetUp() override {
        UnitTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(clientstandin::addConnection(1, host::STATUS_ESTABLISHED, 1));
        clientstandin::setCurrentHandler(1);
        ASSERT_TRUE(clientstandin::addChannels(1, 12, 10));
        ASSERT_TRUE(clientstandin::addClient(1, 1, "Me", 10));
        ASSERT_TRUE(clientstandin::addClient(1, 5, "Ana", 10));
        p.model.accepting = true;
        p.model.ui.screen = screen::ChannelClientList;
        ASSERT_TRUE(startPluginThread(p));
        currentConnectionChanged(p, 1);
        ASSERT_TRUE(display.waitUntil([&] { return visibleText(0) == "Channel 10 (2)"; }));
    }

    void TearDown() override {
        stopPluginThread(p);
        UnitTest::TearDown();
    }
};

// Catches a frame or a button pass that goes on to its end after shutdown
// cleared `running`: every client call it still made, and every display
// call, came after the client's shutdown was under way.
TEST_P(PromptShutdownTest, AsksNothingPastTheCallInProgress) {
    const BusyCase& c = GetParam();
    c.prepare(p, display);
    std::promise<void> inside;
    std::atomic<std::int64_t> cutNs{0};
    clientstandin::duringNextCall(c.member, [&] {
        inside.set_value();
        // Until the shutdown on the test's thread has cleared `running`:
        // from here on the plugin thread is to ask nothing more.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (p.running.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        cutNs = clientstandin::nowNs();
    });
    c.trigger(p, display);
    ASSERT_EQ(inside.get_future().wait_for(10s), std::future_status::ready)
        << clientstandin::memberName(c.member) << " was never called";
    {
        testsupport::StdoutCapture quiet;
        shutdownPlugin(p);
    }
    ASSERT_NE(cutNs.load(), 0);

    for (const clientstandin::Call& call : clientstandin::calls()) {
        // What the client handed out still goes back.
        if (call.member == host::freeMemory)
            continue;
        EXPECT_LT(call.enteredNs, cutNs.load())
            << clientstandin::memberName(call.member) << " after shutdown";
    }
    const DisplayCalls after = testsupport::callsAfter(display.calls(), cutNs.load());
    EXPECT_EQ(testsupport::callTrace(after), "S");
}

void talk(Plugin& p, const standin::Display&) {
    talkStatusChanged(p, 1, host::TALK_STATUS_TALKING, 5);
}

void nothingFirst(Plugin&, const standin::Display&) {}

void press(int mask, Plugin&, const standin::Display& display) {
    display.press(mask);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, PromptShutdownTest,
    ::testing::Values(
        // The frame's look at the tab, before it settles.
        BusyCase{"AskingForTheTab", host::getCurrentServerConnectionHandlerID, nothingFirst, talk},
        // Drawing: the title's talker, the list's clients, a move's rows.
        BusyCase{"NamingAClient", host::getClientDisplayName, nothingFirst, talk},
        BusyCase{"ListingAChannel", host::getChannelClientList, nothingFirst,
                 [](Plugin& p, const standin::Display&) { clientMoved(p, 1, 5, 11); }},
        BusyCase{"NamingAChannelToMoveTo", host::getChannelVariableAsString, nothingFirst,
                 [](Plugin& p, const standin::Display& display) { press(lcd::BUTTON_RIGHT, p, display); }},
        // A button's request, with its frames still to come.
        BusyCase{"RequestingAMove", host::requestClientMove,
                 [](Plugin& p, const standin::Display& display) {
                     press(lcd::BUTTON_RIGHT, p, display);
                     ASSERT_TRUE(display.waitUntil(
                         [&] { return utf8(display.visibleTitle().text).rfind("Move (Page 1/", 0) == 0; }));
                 },
                 [](Plugin& p, const standin::Display& display) { press(lcd::BUTTON_OK, p, display); }},
        BusyCase{"TogglingTheMicrophone", host::setClientSelfVariableAsInt, nothingFirst,
                 [](Plugin& p, const standin::Display& display) { press(lcd::BUTTON_DOWN, p, display); }}),
    [](const ::testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });

// --- Shutdown from inside a display call ---

struct DisplayCallCase {
    const char* name;
    CallKind kind;
    // Made by start-up; else by the plugin thread, after what `trigger` does.
    bool duringStartUp;
    std::function<void(const clientstandin::PluginModule&)> trigger;
};

void PrintTo(const DisplayCallCase& c, std::ostream* os) {
    *os << c.name;
}

class ShutdownInsideDisplayCallTest : public testsupport::LobbyListTest,
                                      public ::testing::WithParamInterface<DisplayCallCase> {};

// A shutdown that hangs leaves the plugin thread, or start-up, stuck with the
// display's lock: nothing after could end, so the run ends here.
void endUnless(std::future_status status, const char* what) {
    if (status == std::future_status::ready)
        return;
    // Standard output may be the capture of the shutdown that hung.
    std::fprintf(stderr, "%s\n", what);
    ADD_FAILURE() << what;
    std::fflush(stdout);
    std::_Exit(EXIT_FAILURE);
}

// Catches a shutdown that takes the display's lock again from inside a
// display call (an abort in a checking build, a hang in a release build),
// one that lets the thread or start-up call on, and a plugin that cannot
// start again afterwards.
TEST_P(ShutdownInsideDisplayCallTest, NeverHangsAndNothingButTheDisplaysEndFollowsIt) {
    const DisplayCallCase& c = GetParam();
    testsupport::InsideShutdown shutdown;
    const auto shutDown = testsupport::shutDownFromInside(plugin, shutdown);
    if (c.duringStartUp) {
        display.duringNextCall(c.kind, shutDown);
        int result = -1;
        testsupport::runOnClientThread([&] { result = start(); }, 10s);
        EXPECT_EQ(result, 1);
    } else {
        ASSERT_EQ(start(), 0);
        ASSERT_EQ(utf8(display.visible(0).text), "Lobby (2)");
        display.duringNextCall(c.kind, shutDown);
        c.trigger(plugin);
    }
    endUnless(shutdown.returned.get_future().wait_for(10s), "shutdown hung");
    ASSERT_TRUE(display.waitUntil([&] { return display.count(CallKind::Shutdown) == 1; }));
    // Waits for a thread left to end on its own.
    stop();

    // The call shutdown came from is logged as it returns.
    DisplayCalls after = testsupport::callsAfter(display.calls(), shutdown.returnedNs);
    ASSERT_FALSE(after.empty());
    if (after.front().kind == c.kind)
        after.erase(after.begin());
    EXPECT_EQ(testsupport::callTrace(after), "S");
    EXPECT_EQ(display.count(CallKind::Shutdown), 1);
    for (const clientstandin::Call& call : clientstandin::calls())
        EXPECT_LT(call.enteredNs, shutdown.returnedNs)
            << clientstandin::memberName(call.member) << " after shutdown";

    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(display.waitUntil([&] { return utf8(display.visible(0).text) == "Lobby (2)"; }));
    EXPECT_TRUE(display.initialised());
}

void poke(const clientstandin::PluginModule& plugin) {
    plugin.onClientPokeEvent(1, 5, "Ana", "ana-uid", "a poke to draw", 0);
}

void nextPass(const clientstandin::PluginModule&) {}

INSTANTIATE_TEST_SUITE_P(
    Calls, ShutdownInsideDisplayCallTest,
    ::testing::Values(DisplayCallCase{"StartUpInit", CallKind::Init, true, nullptr},
                      DisplayCallCase{"StartUpConnectedQuery", CallKind::IsConnected, true, nullptr},
                      DisplayCallCase{"StartUpText", CallKind::SetText, true, nullptr},
                      DisplayCallCase{"StartUpUpdate", CallKind::Update, true, nullptr},
                      DisplayCallCase{"FrameText", CallKind::SetText, false, poke},
                      DisplayCallCase{"FrameUpdate", CallKind::Update, false, poke},
                      DisplayCallCase{"FrameTitle", CallKind::SetTitle, false,
                                      [](const clientstandin::PluginModule& plugin) {
                                          plugin.onTalkStatusChangeEvent(1, host::TALK_STATUS_TALKING, 0, 5);
                                      }},
                      DisplayCallCase{"PassConnectedQuery", CallKind::IsConnected, false, nextPass},
                      DisplayCallCase{"PassButtonQuery", CallKind::IsButtonPressed, false, nextPass}),
    [](const ::testing::TestParamInfo<DisplayCallCase>& info) { return std::string(info.param.name); });

}  // namespace
