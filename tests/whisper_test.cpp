// Whispers: a talk start the client marks as a whisper to the user shows the
// talker with " (whisper)" in yellow on the colour title and with the same
// words on the monochrome line 0; a whisperer from another channel is never
// a row of the list. On a fresh plugin record serving both displays, and
// through the loaded module's talk export.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "model/ui_state.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "present/frame.h"
#include "support/client_setup.h"
#include "support/expected_screens.h"
#include "support/plugin_fixture.h"
#include "support/screen_fixture.h"

namespace {

using testsupport::MonoLines;

constexpr uint64 ONE = 1;
constexpr uint64 TWO = 2;
constexpr anyID ANA = 2;
constexpr anyID BEN = 3;
constexpr anyID JONAS = 4;
// On the other tab.
constexpr anyID BO = 2;
constexpr uint64 GAMING = 11;
constexpr uint64 HALL = 20;

constexpr int TALKING = host::TALK_STATUS_TALKING;
constexpr int STOPPED = 0;

constexpr Colour YELLOW{255, 200, 0};
constexpr Colour WHITE = colour::white;
constexpr Colour RED = colour::titleRed;
constexpr Colour BLUE = colour::listBlue;

class WhisperTest : public testsupport::ScreenTest {
  protected:
    // Tab 1 shown: the user in Lobby with Ana and Ben, Jonas in Gaming; tab 2
    // has Bo in Hall. Both displays are served.
    void setUpCase() override {
        ASSERT_EQ(HANDLER, ONE);
        serveBothDisplays();
        ASSERT_NO_FATAL_FAILURE(ScreenTest::setUpCase());
        ASSERT_TRUE(testsupport::addClientsTo(ONE, LOBBY, {{ANA, "Ana"}, {BEN, "Ben"}}));
        ASSERT_TRUE(testsupport::addChannelWith(ONE, GAMING, "Gaming", {{JONAS, "Jonas"}}));
        ASSERT_TRUE(testsupport::addHallTab(TWO, OWN, HALL, BO));
        pushScreen(screen::ChannelClientList, ONE);
    }
};

struct WhisperStep {
    uint64 handler;
    anyID client;
    int status;
    bool whisper;
    // Both displays' title; the list's own where nobody talks.
    const char* title;
    Colour colour;
};

struct WhisperCase {
    const char* name;
    std::vector<WhisperStep> steps;
};

class WhisperSequenceTest : public WhisperTest, public ::testing::WithParamInterface<WhisperCase> {};

// The list's header is the monochrome title while nobody talks.
TEST_P(WhisperSequenceTest, TheTitleTellsAWhisperFromAVoice) {
    int n = 0;
    for (const WhisperStep& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++n) + ": connection " + std::to_string(step.handler) +
                     ", client " + std::to_string(step.client) + ", status " + std::to_string(step.status) +
                     (step.whisper ? ", a whisper" : ""));
        talk(step.handler, step.client, step.status, step.whisper);
        const bool someone = step.colour != RED;
        EXPECT_TRUE(showsTitle(someone ? step.title : "--", step.colour));
        EXPECT_EQ(monoTitle(), someone ? step.title : "Lobby (3)");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Whispers, WhisperSequenceTest,
    ::testing::Values(WhisperCase{"FromAnotherChannel",
                                  {{ONE, JONAS, TALKING, true, "Jonas (whisper)", YELLOW},
                                   {ONE, JONAS, STOPPED, true, "", RED}}},
                      // The client may say it no more on the stop.
                      WhisperCase{"EndsWithAPlainStop",
                                  {{ONE, JONAS, TALKING, true, "Jonas (whisper)", YELLOW},
                                   {ONE, JONAS, STOPPED, false, "", RED}}},
                      // Each start says afresh what the voice is.
                      WhisperCase{"TurnsIntoAVoiceAndBack",
                                  {{ONE, ANA, TALKING, true, "Ana (whisper)", YELLOW},
                                   {ONE, ANA, TALKING, false, "Ana", WHITE},
                                   {ONE, ANA, TALKING, true, "Ana (whisper)", YELLOW},
                                   {ONE, ANA, STOPPED, false, "", RED}}},
                      WhisperCase{"OverAVoice",
                                  {{ONE, ANA, TALKING, false, "Ana", WHITE},
                                   {ONE, JONAS, TALKING, true, "Jonas (whisper) +1", YELLOW},
                                   {ONE, JONAS, STOPPED, false, "Ana", WHITE},
                                   {ONE, ANA, STOPPED, false, "", RED}}},
                      WhisperCase{"BehindAVoice",
                                  {{ONE, JONAS, TALKING, true, "Jonas (whisper)", YELLOW},
                                   {ONE, ANA, TALKING, false, "Ana +1", WHITE},
                                   {ONE, ANA, STOPPED, false, "Jonas (whisper)", YELLOW},
                                   {ONE, JONAS, STOPPED, false, "", RED}}},
                      // The same client ID on the shown tab talks plainly.
                      WhisperCase{"OnAnotherTab",
                                  {{TWO, BO, TALKING, true, "Bo (whisper)", YELLOW},
                                   {ONE, ANA, TALKING, false, "Ana +1", WHITE},
                                   {ONE, ANA, STOPPED, false, "Bo (whisper)", YELLOW},
                                   {TWO, BO, STOPPED, false, "", RED}}}),
    [](const ::testing::TestParamInfo<WhisperCase>& info) { return std::string(info.param.name); });

// Jonas whispers from Gaming: he takes no row and no place in the count.
// Ana's whisper shows her row as a talker's; once Jonas joins Lobby, his
// whisper is a row too.
TEST_F(WhisperTest, AWhispererIsARowOnlyInTheUsersChannel) {
    talk(ONE, JONAS, TALKING, true);
    EXPECT_TRUE(shows(0, "Lobby (3)", colour::headerTeal));
    EXPECT_TRUE(shows(1, "   Ana", BLUE));
    EXPECT_TRUE(shows(2, "   Ben", BLUE));
    EXPECT_TRUE(shows(3, "", WHITE));
    EXPECT_EQ(display.visibleMonoFrame(), (MonoLines{"Jonas (whisper)", "  Ana", "  Ben", ""}));

    talk(ONE, ANA, TALKING, true);
    EXPECT_TRUE(shows(1, "   Ana", WHITE));
    EXPECT_TRUE(shows(3, "", WHITE));
    EXPECT_EQ(display.visibleMonoFrame(), (MonoLines{"Ana (whisper) +1", "* Ana", "  Ben", ""}));

    ASSERT_TRUE(clientstandin::moveClient(ONE, JONAS, LOBBY));
    clientMoved(p, ONE, JONAS, LOBBY);
    refreshDisplay(p);
    EXPECT_TRUE(shows(0, "Lobby (4)", colour::headerTeal));
    EXPECT_TRUE(shows(3, "   Jonas", WHITE));
    EXPECT_EQ(display.visibleMonoFrame(), (MonoLines{"Ana (whisper) +1", "* Ana", "  Ben", "* Jonas"}));
}

// The client's talk export: its third argument says whether the voice is a
// whisper to the user. Help stays shown under the title.
using WhisperEndToEndTest = testsupport::PluginTest;

TEST_F(WhisperEndToEndTest, TheTalkExportCarriesTheWhisper) {
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(waitForHelp());
    ASSERT_TRUE(clientstandin::setConnectionStatus(ONE, host::STATUS_ESTABLISHED));
    ASSERT_TRUE(testsupport::addChannelWith(ONE, GAMING, "Gaming", {{JONAS, "Jonas"}}));

    plugin.onTalkStatusChangeEvent(ONE, TALKING, 1, JONAS);
    EXPECT_TRUE(waitForTitle("Jonas (whisper)", YELLOW));
    plugin.onTalkStatusChangeEvent(ONE, TALKING, 0, JONAS);
    EXPECT_TRUE(waitForTitle("Jonas", WHITE));
    plugin.onTalkStatusChangeEvent(ONE, TALKING, 1, JONAS);
    EXPECT_TRUE(waitForTitle("Jonas (whisper)", YELLOW));
    plugin.onTalkStatusChangeEvent(ONE, STOPPED, 1, JONAS);
    EXPECT_TRUE(waitForTitle("Help", RED));
}

}  // namespace
