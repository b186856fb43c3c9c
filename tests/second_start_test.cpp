// A second start without a shutdown between: from the client, from inside a
// call the plugin thread made, and from inside one of start-up's own calls.
// The first start stands.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <thread>

#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "support/client_thread.h"
#include "support/lobby_list_fixture.h"
#include "support/plugin_fixture.h"
#include "support/system.h"

namespace {

using standin::CallKind;
using testsupport::utf8;

using namespace std::chrono_literals;

struct SecondStartCase {
    const char* name;
    // Starts the plugin through `start` (as the client does: the table, then
    // init) and, somewhere in its life, once more; returns what the second
    // start answered, -1 when the first failed.
    std::function<int(const std::function<int()>& start, const clientstandin::PluginModule&)> startTwice;
};

void PrintTo(const SecondStartCase& c, std::ostream* os) {
    *os << c.name;
}

class SecondStartTest : public testsupport::LobbyListTest,
                        public ::testing::WithParamInterface<SecondStartCase> {};

// Catches a second start that waits for the running thread to end (it never
// does), one that binds and initialises the display library again or starts
// a second thread, and one that refuses while the plugin runs.
TEST_P(SecondStartTest, AnswersAtOnceAndStartsNothingTwice) {
    // ThreadSanitizer's runtime starts a thread of its own along with the
    // process's first other one; a thread started and ended first keeps it
    // out of the count.
    std::thread([] {}).join();
    const std::size_t threadsBefore = testsupport::threadCount();
    int second = -1;
    testsupport::runOnClientThread(
        [&] { second = GetParam().startTwice([this] { return start(); }, plugin); }, 10s);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(display.count(CallKind::Init), 1);
    EXPECT_EQ(testsupport::threadCount(), threadsBefore + 1);

    // The first start serves on, and one shutdown ends it.
    plugin.onClientPokeEvent(1, 5, "Ana", "ana-uid", "still served", 0);
    EXPECT_TRUE(display.waitUntil([&] { return utf8(display.visible(7).text) == "still served"; }));
    EXPECT_EQ(stop(), "PLUGIN: shutdown\n");
    EXPECT_EQ(display.count(CallKind::Shutdown), 1);
    EXPECT_FALSE(display.initialised());
    EXPECT_EQ(testsupport::threadCount(), threadsBefore);

    // And the plugin starts again after it.
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(display.waitUntil([&] { return utf8(display.visible(0).text) == "Lobby (2)"; }));
}

INSTANTIATE_TEST_SUITE_P(
    From, SecondStartTest,
    ::testing::Values(
        // As a client does that hands over its table and starts the plugin
        // once more.
        SecondStartCase{"TheClient",
                        [](const std::function<int()>& start, const clientstandin::PluginModule& plugin) {
                            if (start() != 0)
                                return -1;
                            plugin.setFunctionPointers(clientstandin::functionTable());
                            return plugin.init();
                        }},
        SecondStartCase{"InsideAFrameCall",
                        [](const std::function<int()>& start, const clientstandin::PluginModule& plugin) {
                            if (start() != 0)
                                return -1;
                            std::promise<int> answered;
                            clientstandin::duringNextCall(host::getCurrentServerConnectionHandlerID,
                                                          [&] { answered.set_value(plugin.init()); });
                            plugin.onTalkStatusChangeEvent(1, host::TALK_STATUS_TALKING, 0, 5);
                            std::future<int> second = answered.get_future();
                            return second.wait_for(10s) == std::future_status::ready ? second.get() : -1;
                        }},
        SecondStartCase{"InsideStartUp",
                        [](const std::function<int()>& start, const clientstandin::PluginModule& plugin) {
                            int second = -1;
                            clientstandin::duringNextCall(host::getConnectionStatus,
                                                          [&] { second = plugin.init(); });
                            return start() == 0 ? second : -1;
                        }}),
    [](const ::testing::TestParamInfo<SecondStartCase>& info) { return std::string(info.param.name); });

}  // namespace
