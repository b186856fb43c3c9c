// The monochrome display keeps the user's own state in sight while someone
// talks: line 0 shows the talker, then the user's mark, on every screen; the
// talker's name gives way to the mark.
#include <gtest/gtest.h>

#include <string>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "model/ui_state.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "present/frame.h"
#include "support/client_setup.h"
#include "support/screen_fixture.h"

namespace {

constexpr anyID ZOE = 2;

using OwnState = testsupport::Marks;

// The user and Zoë in Lobby; the monochrome display served beside the
// colour one.
class MonoOwnMarkTest : public testsupport::ScreenTest {
  protected:
    void setUpCase() override {
        serveBothDisplays();
        ASSERT_NO_FATAL_FAILURE(ScreenTest::setUpCase());
        ASSERT_TRUE(clientstandin::addClient(HANDLER, ZOE, "Zoë", LOBBY));
        setOwnState({0, 0, 0});
    }

    static void setOwnState(const OwnState& state) { ASSERT_TRUE(testsupport::setOwnMarks(HANDLER, state)); }
};

// The list's header shows the mark already, but not while someone talks;
// the other screens have no header to show it. The colour title has the
// talker alone: the colour list keeps its header.
TEST_F(MonoOwnMarkTest, WhileSomeoneTalksLineZeroEndsInTheOwnMark) {
    const struct {
        ScreenId screen;
        std::int32_t selector;
        OwnState state;
        const char* title;
    } cases[] = {
        {screen::ChannelClientList, 0, {0, 0, 0}, "Zoë"},
        {screen::ChannelClientList, 0, {1, 0, 0}, "Zoë [mic off]"},
        {screen::ChannelClientList, 0, {1, 1, 0}, "Zoë [spk off]"},
        {screen::ChannelClientList, 0, {1, 1, 1}, "Zoë [away]"},
        {screen::Menu, 2, {0, 1, 0}, "Zoë [spk off]"},
        {screen::MoveChannels, 0, {0, 0, 1}, "Zoë [away]"},
        {screen::MessageLog, LOG_ENTRIES - 1, {1, 0, 0}, "Zoë [mic off]"},
        {screen::Help, 0, {1, 0, 0}, "Zoë [mic off]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " on screen " + std::to_string(c.screen));
        freshCase();
        setOwnState(c.state);
        talkStatusChanged(p, HANDLER, host::TALK_STATUS_TALKING, ZOE);

        drawScreen(c.screen, c.selector);

        EXPECT_EQ(monoTitle(), c.title);
        EXPECT_TRUE(showsTitle("Zoë", colour::white));
    }
}

// A long name gives way first, down to its ellipsis; the mark stays whole.
TEST_F(MonoOwnMarkTest, TheTalkersNameGivesWayToTheMark) {
    const struct {
        OwnState state;
        const char* title;
    } cases[] = {
        {{0, 0, 0}, "Zoë the Everlasting Raid…"},
        {{0, 1, 0}, "Zoë the Everlas… [spk off]"},
        {{0, 0, 1}, "Zoë the Everlastin… [away]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        freshCase();
        ASSERT_TRUE(clientstandin::renameClient(HANDLER, ZOE, "Zoë the Everlasting Raid Leader"));
        setOwnState(c.state);
        talkStatusChanged(p, HANDLER, host::TALK_STATUS_TALKING, ZOE);

        drawScreen(screen::Menu);

        EXPECT_EQ(monoTitle(), c.title);
    }
}

// The mark comes last on line 0, after the whisper tag and the count of the
// other talkers, which the colour title shows without it.
TEST_F(MonoOwnMarkTest, TheMarkComesAfterTheWhisperAndTheCount) {
    ASSERT_TRUE(clientstandin::addClient(HANDLER, ZOE + 1, "Marek", LOBBY));
    setOwnState({1, 0, 0});
    talkStatusChanged(p, HANDLER, host::TALK_STATUS_TALKING, ZOE + 1);
    talkStatusChanged(p, HANDLER, host::TALK_STATUS_TALKING, ZOE, true);

    drawScreen(screen::Menu);

    EXPECT_EQ(monoTitle(), "Zoë (whisper) +1 [mic off]");
    EXPECT_EQ(visibleTitle(), "Zoë (whisper) +1");
}

// The mark follows the user's own changes while Zoë talks, and goes with
// her: the screen's own title comes back, the list's with the mark.
TEST_F(MonoOwnMarkTest, TheMarkFollowsTheUserAndGoesWithTheTalker) {
    pushScreen(screen::ChannelClientList, HANDLER);
    talkStatusChanged(p, HANDLER, host::TALK_STATUS_TALKING, ZOE);
    refreshDisplay(p);
    ASSERT_EQ(monoTitle(), "Zoë");

    setOwnState({1, 0, 0});
    selfVariableChanged(p, static_cast<int>(host::CLIENT_INPUT_MUTED));
    refreshDisplay(p);
    EXPECT_EQ(monoTitle(), "Zoë [mic off]");

    talkStatusChanged(p, HANDLER, 0, ZOE);
    refreshDisplay(p);
    EXPECT_EQ(monoTitle(), "Lobby (2) [mic off]");

    drawScreen(screen::Menu);
    EXPECT_EQ(monoTitle(), "Menu");
}

}  // namespace
