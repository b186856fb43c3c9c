// Start-up and shutdown over and over while the client's threads keep
// delivering events of every kind, and shutdown arriving while a button pass
// waits on a slow client: nothing reaches the client or the display once
// shutdown has returned, and the display library's shutdown is its last call.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "support/plugin_fixture.h"

namespace {

using standin::CallKind;

using namespace std::chrono_literals;

constexpr uint64 HANDLER = 1;
constexpr uint64 OTHER_TAB = 2;
constexpr anyID OWN_ID = 1;
constexpr uint64 LOBBY = 10;

constexpr int CYCLES = 1000;
// Every this many cycles shutdown waits for a button pass to be under way,
// with a held button whose action asks a slow client.
constexpr int PASS_EVERY = 100;
constexpr int SENDERS = 4;

class LifecycleStressTest : public testsupport::PluginTest {
  protected:
    void setUpClient() override {
        clientstandin::setConnectionStatus(HANDLER, host::STATUS_ESTABLISHED);
        ASSERT_TRUE(clientstandin::setOwnClientId(HANDLER, OWN_ID));
        ASSERT_TRUE(clientstandin::addChannel(HANDLER, LOBBY, "Lobby"));
        // Thirteen full pages, so whichever page the module kept from earlier
        // tests shows eight channels.
        ASSERT_TRUE(clientstandin::addChannels(HANDLER, 103, LOBBY + 1));
        ASSERT_TRUE(clientstandin::addClient(HANDLER, OWN_ID, "Me", LOBBY));
        ASSERT_TRUE(clientstandin::addClients(HANDLER, LOBBY, 8, 2));
        ASSERT_TRUE(clientstandin::addConnection(OTHER_TAB, host::STATUS_ESTABLISHED, OWN_ID));
    }

    // One event of every kind in turn, on both tabs, as the client sends them.
    void deliver(unsigned n) const {
        const uint64 handler = n % 3 == 0 ? OTHER_TAB : HANDLER;
        const anyID client = static_cast<anyID>(2 + n % 8);
        switch (n % 9) {
            case 0:
                plugin.onConnectStatusChangeEvent(handler, static_cast<int>(n / 9 % 5), 0);
                break;
            case 1:
                plugin.currentServerConnectionChanged(handler);
                break;
            case 2:
                plugin.onTalkStatusChangeEvent(handler, static_cast<int>(n / 9 % 2), 0, client);
                break;
            case 3:
                plugin.onTextMessageEvent(handler, static_cast<anyID>(n % 5), 1, client, "Sender", "uid",
                                          std::string(n % 200, 'm').c_str(), static_cast<int>(n % 7 == 0));
                break;
            case 4:
                plugin.onClientPokeEvent(handler, client, "Poker", "uid", "poke", 0);
                break;
            case 5:
                plugin.onClientMoveEvent(handler, client, LOBBY, LOBBY + 1, 0, "");
                break;
            case 6:
                plugin.onClientMoveTimeoutEvent(handler, client, LOBBY, 0, 0, "timeout");
                break;
            case 7:
                plugin.onClientMoveMovedEvent(handler, client, LOBBY, LOBBY + 2, 0, OWN_ID, "Mover", "uid",
                                              "");
                break;
            default:
                plugin.onConnectStatusChangeEvent(HANDLER, host::STATUS_ESTABLISHED, 0);
                break;
        }
    }

    // Everything both stand-ins logged since the last clear lies between the
    // start of init and the return of shutdown, and the display library's
    // shutdown came last.
    ::testing::AssertionResult allCallsWithin(std::int64_t initNs) const {
        const std::vector<standin::Call> shown = display.calls();
        if (shown.empty() || shown.back().kind != CallKind::Shutdown)
            return ::testing::AssertionFailure() << "the display library was not shut down last";
        if (display.count(CallKind::Shutdown) != 1)
            return ::testing::AssertionFailure() << display.count(CallKind::Shutdown) << " display shutdowns";
        for (const standin::Call& call : shown) {
            if (call.timeNs < initNs || call.timeNs > stoppedNs)
                return ::testing::AssertionFailure() << "a display call outside init to shutdown";
        }
        for (const clientstandin::Call& call : clientstandin::calls()) {
            if (call.enteredNs < initNs || call.returnedNs > stoppedNs)
                return ::testing::AssertionFailure() << "a client call outside init to shutdown";
        }
        return ::testing::AssertionSuccess();
    }
};

// The senders end with the scope, also when a failed assertion leaves it.
struct Senders {
    ~Senders() {
        done = true;
        for (std::thread& thread : threads)
            thread.join();
    }
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
};

TEST_F(LifecycleStressTest, StartsAndStopsWhileFourThreadsDeliverEvents) {
    std::atomic<unsigned> delivered{0};
    Senders senders;
    for (int t = 0; t < SENDERS; ++t) {
        senders.threads.emplace_back([&, t] {
            for (unsigned n = static_cast<unsigned>(t); !senders.done.load(); n += SENDERS) {
                deliver(n);
                delivered.fetch_add(1);
                // Enough to keep the plugin thread rendering without taking
                // every core from it.
                std::this_thread::sleep_for(20us);
            }
        });
    }

    int passes = 0;
    for (int cycle = 0; cycle < CYCLES && !HasFailure(); ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const bool duringPass = cycle % PASS_EVERY == PASS_EVERY - 1;
        if (duringPass) {
            // Up on the channel list redraws it, asking the client for every name.
            clientstandin::setCallDelay(1ms);
            display.hold(lcd::BUTTON_UP, true);
        }
        const std::int64_t initNs = clientstandin::nowNs();
        ASSERT_EQ(start(), 0);
        if (duringPass) {
            const long long before = display.queries(lcd::BUTTON_UP);
            ASSERT_TRUE(display.waitUntil([&] { return display.queries(lcd::BUTTON_UP) > before; }));
            ++passes;
        }
        ASSERT_EQ(stop(), "PLUGIN: shutdown\n");
        EXPECT_TRUE(allCallsWithin(initNs));

        clientstandin::setCallDelay(0us);
        display.reset();
        clientstandin::clearCalls();
    }
    EXPECT_EQ(passes, CYCLES / PASS_EVERY);
    // The senders really ran alongside: many events per cycle on average.
    EXPECT_GT(delivered.load(), static_cast<unsigned>(CYCLES));
}

TEST_F(LifecycleStressTest, ShutdownInTheMiddleOfAButtonPassWaitsForItsSlowClientAndNoMore) {
    ASSERT_EQ(start(), 0);
    const std::string before = visibleTitle();
    clientstandin::setCallDelay(20ms);
    const std::size_t handlerQueriesBefore = handlerQueries();
    const std::size_t listsBefore = clientstandin::callCount(host::getChannelList);
    const std::size_t namesBefore = clientstandin::callCount(host::getChannelVariableAsString);

    // Right opens Move Channels: the handler, the channel list, then a name
    // for each of the eight rows, every answer 20 ms late.
    display.press(lcd::BUTTON_RIGHT);
    ASSERT_TRUE(clientstandin::waitForCalls(host::getChannelList, listsBefore + 1, 10s));
    ASSERT_EQ(handlerQueries(), handlerQueriesBefore + 1);
    const std::int64_t shutdownCalledNs = clientstandin::nowNs();
    EXPECT_EQ(stop(), "PLUGIN: shutdown\n");

    // The action ended with the call in progress: the page it was drawing
    // was never shown.
    EXPECT_LT(clientstandin::callCount(host::getChannelVariableAsString), namesBefore + 8);
    EXPECT_EQ(visibleTitle(), before);
    const std::vector<clientstandin::Call> asked = clientstandin::calls();
    const auto late = std::count_if(asked.begin(), asked.end(), [&](const clientstandin::Call& call) {
        return call.returnedNs > shutdownCalledNs;
    });
    EXPECT_GT(late, 0) << "shutdown did not arrive in the middle of the pass";
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [&](const clientstandin::Call& call) { return call.returnedNs > stoppedNs; }),
              0);

    const std::vector<standin::Call> shown = display.calls();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().kind, CallKind::Shutdown);
    EXPECT_EQ(display.count(CallKind::Shutdown), 1);
    EXPECT_LE(shown.back().timeNs, stoppedNs);
}

}  // namespace
