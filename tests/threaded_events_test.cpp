// Events from a client thread while the plugin thread draws what the events
// before them changed: every event's change reaches the model under its
// lock. ThreadSanitizer (the tsan preset runs this suite) reports a change
// made without it, however the frames happened to fall; natively the last
// frame must still show what the last events left.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "client/client_standin.h"
#include "client/plugin_module.h"
#include "host/host_functions.h"
#include "support/client_thread.h"
#include "support/community_fixture.h"

namespace {

using testsupport::ANNA;
using testsupport::BEN;
using testsupport::CommunityTest;
using testsupport::SERVER;

using namespace std::chrono_literals;

using ThreadedEventsTest = CommunityTest;

TEST_F(ThreadedEventsTest, MuteTalkAndMessageEventsFromAClientThreadWhileThePluginDraws) {
    constexpr int ROUNDS = 300;
    ASSERT_NO_FATAL_FAILURE(startOnList());
    // Each frame asks for names and lists, so the thread is inside one for
    // much of the time the events come.
    clientstandin::setCallDelay(20us);

    testsupport::runOnClientThread(
        [&] {
            for (int round = 0; round < ROUNDS; ++round) {
                const std::string text = "message " + std::to_string(round);
                clientstandin::muteFromClient(plugin, SERVER, host::CLIENT_INPUT_MUTED, round % 2);
                plugin.onTalkStatusChangeEvent(SERVER, host::TALK_STATUS_TALKING, 0, ANNA);
                plugin.onTextMessageEvent(SERVER, host::TARGET_MODE_CHANNEL, 0, ANNA, "Anna", "anna-uid",
                                          text.c_str(), 0);
                plugin.onTalkStatusChangeEvent(SERVER, host::TALK_STATUS_TALKING, 0, BEN);
                plugin.onTalkStatusChangeEvent(SERVER, 0, 0, ANNA);
                plugin.onClientPokeEvent(SERVER, ANNA, "Anna", "anna-uid", text.c_str(), 0);
                if (round + 1 < ROUNDS)
                    plugin.onTalkStatusChangeEvent(SERVER, 0, 0, BEN);
            }
        },
        60s);

    // The last round left the microphone muted, Ben talking and the poke
    // shown below the list.
    EXPECT_TRUE(waitForLines(
        "Ben", {"Lobby (3) [mic off]", "   Anna", "   Mod", "", "", "", "Anna - POKED", "message 299"}));
}

}  // namespace
