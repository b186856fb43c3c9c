// The talker title as the client drives it through the loaded module: talk
// events reach the title bar through the plugin thread, and a connection that
// goes away takes its talkers with it.
#include <gtest/gtest.h>

#include <string>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "model/ui_state.h"
#include "present/frame.h"
#include "support/client_setup.h"
#include "support/plugin_fixture.h"
#include "view/layout.h"

namespace {

constexpr anyID OWN = 1;
constexpr anyID ANA = 5;
constexpr anyID BO = 5;
constexpr uint64 LOBBY = 100;
constexpr uint64 HALL = 200;
constexpr int TALKING = 1;
constexpr int STOPPED = 0;

class TalkersEndToEndTest : public testsupport::PluginTest {
  protected:
    // Starts on Help with connection 1 (Ana) and connection 2 (Bo, the same
    // client ID) on their servers. Start-up forgets the talkers that earlier
    // tests left in the module.
    void SetUp() override {
        PluginTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(start(), 0);
        ASSERT_TRUE(waitForHelp());
        ASSERT_TRUE(clientstandin::setConnectionStatus(1, host::STATUS_ESTABLISHED));
        ASSERT_TRUE(testsupport::addLobby(1, OWN, LOBBY, {{ANA, "Ana"}}));
        ASSERT_TRUE(testsupport::addHallTab(2, OWN, HALL, BO));
    }
};

TEST_F(TalkersEndToEndTest, TalkerIsShownUntilTheStop) {
    plugin.onTalkStatusChangeEvent(1, TALKING, 0, ANA);
    EXPECT_TRUE(waitForTitle("Ana", colour::white));

    plugin.onTalkStatusChangeEvent(1, STOPPED, 0, ANA);
    EXPECT_TRUE(waitForTitle("Help", colour::titleRed));
}

TEST_F(TalkersEndToEndTest, DisconnectTakesItsTalkersAlong) {
    plugin.onTalkStatusChangeEvent(2, TALKING, 0, BO);
    plugin.onTalkStatusChangeEvent(1, TALKING, 0, ANA);
    ASSERT_TRUE(waitForTitle("Ana +1", colour::white));

    reportStatus(1, host::STATUS_DISCONNECTED);
    EXPECT_TRUE(waitForTitle("Bo", colour::white));

    // Ana would be the talker left had her connection kept her.
    plugin.onTalkStatusChangeEvent(2, STOPPED, 0, BO);
    EXPECT_TRUE(waitForTitle("Help", colour::titleRed));
}

// A stop sent while the plugin is off never arrives, so a start must not
// take over the talkers of the run before.
TEST_F(TalkersEndToEndTest, ARestartForgetsWhoWasTalking) {
    plugin.onTalkStatusChangeEvent(1, TALKING, 0, ANA);
    ASSERT_TRUE(waitForTitle("Ana", colour::white));
    stop();
    plugin.onTalkStatusChangeEvent(1, STOPPED, 0, ANA);

    ASSERT_EQ(start(), 0);
    plugin.onTalkStatusChangeEvent(2, TALKING, 0, BO);
    ASSERT_TRUE(waitForTitle("Bo", colour::white));
    plugin.onTalkStatusChangeEvent(2, STOPPED, 0, BO);
    EXPECT_TRUE(waitForTitle("--", colour::titleRed));
}

}  // namespace
