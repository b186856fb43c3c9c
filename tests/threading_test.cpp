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
using testsupport::utf8;

using namespace std::chrono_literals;

TEST_F(ThreadingTest, EveryEventDeliveredUnderTheClientsLockIsApplied) {
    constexpr anyID LAST = 3000;
    ASSERT_TRUE(clientstandin::setConnectionStatus(1, host::STATUS_ESTABLISHED));
    ASSERT_TRUE(clientstandin::addChannel(1, 1, "Lobby"));
    ASSERT_TRUE(clientstandin::addClient(1, LAST, "Zed", 1));
    ASSERT_EQ(start(), 0);
    clientstandin::setLockingMode(true);
    clientstandin::setCallDelay(50us);
    const std::size_t namesBefore = clientstandin::callCount(host::getClientDisplayName);

    // Each event starts a client of its own, so none supersedes another, and
    // each one's title asks the client for a name: the plugin thread keeps
    // wanting the client's lock while the deliveries hold it.
    runOnClientThread(
        [&] {
            for (anyID client = 1; client <= LAST; ++client)
                clientstandin::deliver(
                    [&] { plugin.onTalkStatusChangeEvent(1, host::TALK_STATUS_TALKING, 0, client); });
        },
        120s);

    ASSERT_TRUE(clientstandin::waitForCalls(host::getClientDisplayName, namesBefore + LAST, 120s));
    EXPECT_EQ(clientstandin::callCount(host::getClientDisplayName), namesBefore + LAST);
    ASSERT_TRUE(display.waitUntil([&] { return utf8(display.visibleTitle().text) == "Zed"; }));
}

TEST_F(ThreadingTest, EventExportsReturnWhileThePluginThreadWaitsOnTheClient) {
    ASSERT_EQ(start(), 0);
    clientstandin::setCallDelay(300ms);
    const std::size_t queriesBefore = handlerQueries();

    // Two slow queries back to back (a status and a tab switch, which the
    // queue does not merge): once the first is answered, the plugin thread is
    // on its way into the second.
    plugin.onConnectStatusChangeEvent(1, host::STATUS_ESTABLISHED, 0);
    plugin.currentServerConnectionChanged(1);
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
    const std::size_t namesBefore = clientstandin::callCount(host::getClientDisplayName);
    // Forty clients start talking, none superseding another; each title asks
    // the client for a name.
    for (anyID client = 100; client < 140; ++client)
        plugin.onTalkStatusChangeEvent(1, host::TALK_STATUS_TALKING, 0, client);
    // With the first event answered the thread is busy with the rest.
    ASSERT_TRUE(clientstandin::waitForCalls(host::getClientDisplayName, namesBefore + 1, 10s));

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
