// The plugin thread against the client's threads: a client that holds its own
// lock while it delivers events, a slow client, and shutdown with the thread
// busy or in its pause.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "support/client_thread.h"
#include "support/plugin_fixture.h"
#include "support/system.h"

namespace {

using standin::CallKind;
using testsupport::PluginTest;
using ThreadingTest = PluginTest;
using testsupport::runOnClientThread;

using namespace std::chrono_literals;

TEST_F(ThreadingTest, EveryEventDeliveredUnderTheClientsLockIsApplied) {
    ASSERT_EQ(start(), 0);
    clientstandin::setLockingMode(true);
    clientstandin::setCallDelay(50us);
    const long long helpBefore = helpDraws();
    const std::size_t queriesBefore = handlerQueries();

    // Three of five events switch to the channel list, which asks the client
    // for the handler, so the plugin thread keeps wanting the client's lock
    // while the deliveries hold it. No status follows itself: the queue drops
    // such repeats.
    const int cycle[] = {host::STATUS_ESTABLISHED, host::STATUS_DISCONNECTED, host::STATUS_CONNECTED,
                         host::STATUS_CONNECTING, host::STATUS_ESTABLISHING};
    constexpr int EVENTS = 3000;
    std::vector<int> statuses;
    long long helpEvents = 0;
    for (int i = 0; i < EVENTS; ++i) {
        statuses.push_back(cycle[i % 5]);
        helpEvents += statuses.back() < host::STATUS_CONNECTED ? 1 : 0;
    }
    const std::size_t channelEvents = EVENTS - static_cast<std::size_t>(helpEvents);

    runOnClientThread(
        [&] {
            for (int status : statuses)
                clientstandin::deliver([&] { plugin.onConnectStatusChangeEvent(1, status, 0); });
        },
        120s);

    // Every status event asks which tab is shown, and the list asks again.
    const std::size_t queries = queriesBefore + EVENTS + channelEvents;
    ASSERT_TRUE(clientstandin::waitForCalls(host::getCurrentServerConnectionHandlerID, queries, 120s));
    ASSERT_TRUE(display.waitUntil([&] { return helpDraws() >= helpBefore + helpEvents; }, 120s));
    EXPECT_EQ(handlerQueries(), queries);
    EXPECT_EQ(helpDraws(), helpBefore + helpEvents);
}

TEST_F(ThreadingTest, EventExportsReturnWhileThePluginThreadWaitsOnTheClient) {
    ASSERT_EQ(start(), 0);
    clientstandin::setCallDelay(300ms);
    const std::size_t queriesBefore = handlerQueries();

    // Two slow queries back to back (two statuses, as a repeat would be
    // dropped): once the first is answered, the plugin thread is on its way
    // into the second.
    plugin.onConnectStatusChangeEvent(1, host::STATUS_ESTABLISHED, 0);
    plugin.onConnectStatusChangeEvent(1, host::STATUS_ESTABLISHING, 0);
    ASSERT_TRUE(
        clientstandin::waitForCalls(host::getCurrentServerConnectionHandlerID, queriesBefore + 1, 10s));

    std::vector<std::pair<std::string, std::int64_t>> returned;
    auto note = [&returned](const char* name) { returned.emplace_back(name, clientstandin::nowNs()); };
    plugin.onConnectStatusChangeEvent(1, host::STATUS_DISCONNECTED, 0);
    note("onConnectStatusChangeEvent");
    plugin.onTalkStatusChangeEvent(1, 1, 0, 1);
    note("onTalkStatusChangeEvent");
    plugin.onTextMessageEvent(1, 1, 1, 2, "Sender", "sender-uid", "hello", 0);
    note("onTextMessageEvent");
    plugin.onClientPokeEvent(1, 2, "Sender", "sender-uid", "poke", 0);
    note("onClientPokeEvent");
    plugin.onClientMoveEvent(1, 2, 0, 0, 0, "");
    note("onClientMoveEvent");
    plugin.onClientMoveTimeoutEvent(1, 2, 0, 0, 0, "");
    note("onClientMoveTimeoutEvent");
    plugin.onClientMoveMovedEvent(1, 2, 0, 0, 0, 1, "Mover", "mover-uid", "");
    note("onClientMoveMovedEvent");

    ASSERT_TRUE(
        clientstandin::waitForCalls(host::getCurrentServerConnectionHandlerID, queriesBefore + 2, 10s));
    const clientstandin::Call second =
        clientstandin::calls(host::getCurrentServerConnectionHandlerID).at(queriesBefore + 1);
    for (const auto& [name, returnedNs] : returned)
        EXPECT_LT(returnedNs, second.returnedNs) << name << " waited for the plugin thread's client call";
}

TEST_F(ThreadingTest, ShutdownEndsTheBusyPluginThreadBeforeItReturns) {
    // ThreadSanitizer's runtime starts a thread of its own along with the
    // process's first other one; a thread started and ended first keeps it
    // out of the count.
    std::thread([] {}).join();
    const std::size_t threadsBefore = testsupport::threadCount();
    ASSERT_EQ(start(), 0);
    clientstandin::setCallDelay(1ms);
    const std::size_t queriesBefore = handlerQueries();
    for (int i = 0; i < 20; ++i) {
        plugin.onConnectStatusChangeEvent(1, host::STATUS_ESTABLISHED, 0);
        plugin.onConnectStatusChangeEvent(1, host::STATUS_DISCONNECTED, 0);
    }
    // With the first event answered the thread is busy with the rest.
    ASSERT_TRUE(
        clientstandin::waitForCalls(host::getCurrentServerConnectionHandlerID, queriesBefore + 1, 10s));

    EXPECT_EQ(stop(), "PLUGIN: shutdown\n");
    // No plugin thread is left that could still call anything.
    EXPECT_EQ(testsupport::threadCount(), threadsBefore);

    const std::vector<standin::Call> calls = display.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().kind, CallKind::Shutdown);
    EXPECT_EQ(display.count(CallKind::Shutdown), 1);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [&](const standin::Call& call) { return call.timeNs > stoppedNs; }),
              0);
    const std::vector<clientstandin::Call> asked = clientstandin::calls();
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [&](const clientstandin::Call& call) { return call.returnedNs > stoppedNs; }),
              0);
}

TEST_F(ThreadingTest, ShutdownCutsThePauseWithoutAnotherButtonPass) {
    const int buttons[] = {lcd::BUTTON_OK,   lcd::BUTTON_LEFT, lcd::BUTTON_RIGHT, lcd::BUTTON_CANCEL,
                           lcd::BUTTON_MENU, lcd::BUTTON_UP,   lcd::BUTTON_DOWN};
    auto queries = [&] {
        std::vector<long long> counts;
        for (int button : buttons)
            counts.push_back(display.queries(button));
        return counts;
    };
    ASSERT_EQ(start(), 0);

    // Down is the last button of a pass; right after its query the next pause
    // has only begun.
    const long long downBefore = display.queries(lcd::BUTTON_DOWN);
    ASSERT_TRUE(display.waitUntil([&] { return display.queries(lcd::BUTTON_DOWN) > downBefore; }));
    const std::vector<long long> before = queries();

    EXPECT_EQ(stop(), "PLUGIN: shutdown\n");
    EXPECT_EQ(queries(), before);
}

}  // namespace
