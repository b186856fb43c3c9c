// The plugin thread against the client's threads: a client that holds its own
// lock while it delivers events, a slow client, and shutdown with the thread
// busy or in its pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "model/ui_state.h"
#include "present/frame.h"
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
    // No more than the talkers kept, so none is forgotten for want of room.
    constexpr anyID TALKERS = 1000;
    constexpr anyID FIRST = 100;
    ASSERT_TRUE(clientstandin::setConnectionStatus(1, host::STATUS_ESTABLISHED));
    ASSERT_TRUE(clientstandin::addChannel(1, 1, "Lobby"));
    ASSERT_TRUE(clientstandin::addClients(1, 1, TALKERS, FIRST));
    ASSERT_TRUE(clientstandin::setOwnClientId(1, FIRST));
    ASSERT_EQ(start(), 0);
    clientstandin::setLockingMode(true);
    clientstandin::setCallDelay(50us);

    // Everyone starts, then all but the first stop, newest first: each frame
    // asks the client for names while the deliveries hold its lock, and
    // only when every event has been applied is the first the one left.
    runOnClientThread(
        [&] {
            for (anyID i = 0; i < TALKERS; ++i)
                clientstandin::deliver(
                    [&] { plugin.onTalkStatusChangeEvent(1, host::TALK_STATUS_TALKING, 0, FIRST + i); });
            for (anyID i = TALKERS - 1; i > 0; --i)
                clientstandin::deliver([&] { plugin.onTalkStatusChangeEvent(1, 0, 0, FIRST + i); });
        },
        120s);

    EXPECT_TRUE(display.waitUntil([&] { return visibleTitle() == "Client " + std::to_string(FIRST); }, 60s));
}

TEST_F(ThreadingTest, EventExportsReturnWhileThePluginThreadWaitsOnTheClient) {
    ASSERT_EQ(start(), 0);
    clientstandin::setCallDelay(300ms);
    const std::size_t queriesBefore = handlerQueries();

    // A status and a tab switch: settling them asks the slow client for the
    // current tab, then for its status. Once the plugin thread has made its
    // first call, it spends nearly all its time inside one.
    plugin.onConnectStatusChangeEvent(1, host::STATUS_ESTABLISHED, 0);
    plugin.currentServerConnectionChanged(1);
    ASSERT_TRUE(
        clientstandin::waitForCalls(host::getCurrentServerConnectionHandlerID, queriesBefore + 1, 10s));

    const std::int64_t exportsBeganNs = clientstandin::nowNs();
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

    // The new events call for another frame, and so for more calls.
    ASSERT_TRUE(
        clientstandin::waitForCalls(host::getCurrentServerConnectionHandlerID, queriesBefore + 2, 10s));
    std::int64_t firstAnswerNs = INT64_MAX;
    for (const clientstandin::Call& call : clientstandin::calls()) {
        if (call.returnedNs > exportsBeganNs)
            firstAnswerNs = std::min(firstAnswerNs, call.returnedNs);
    }
    for (const auto& [name, returnedNs] : returned)
        EXPECT_LT(returnedNs, firstAnswerNs) << name << " waited for the plugin thread's client call";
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
    // Forty clients the client does not know start talking; each frame asks
    // it in vain for the names of the newest.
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
