// How many talk: the title names the newest readable talker and " +N" for the
// N others it could have shown, on every tab; the list's rows of all talkers
// stay white. The title's parts stand in a fixed order and give way in a
// fixed order when they do not fit.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "model/talkers.h"
#include "model/ui_state.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "present/frame.h"
#include "support/client_setup.h"
#include "support/expected_screens.h"
#include "support/screen_fixture.h"
#include "view/layout.h"
#include "view/title.h"

namespace {

using testsupport::MonoLines;

// --- The title's parts, and what gives way ---

struct TitleCase {
    const char* name;
    TalkerTitle talker;
    std::size_t columns;
    const char* tail;
    const char* text;
};

// The name's start, cut to `columns` with the ellipsis in the last.
const std::string LONG_NAME = "Maximilian Sternberg";

const TitleCase TITLE_CASES[] = {
    {"AloneTheNameAlone", {"Ana", false, 0}, TITLE_COLUMNS, "", "Ana"},
    {"OthersCounted", {"Ana", false, 2}, TITLE_COLUMNS, "", "Ana +2"},
    {"TheWhisperBeforeTheCount", {"Jonas", true, 1}, TITLE_COLUMNS, "", "Jonas (whisper) +1"},
    {"TheTailLast", {"Bo", true, 1}, lcd::MONO_LINE_COLUMNS, " [mic off]", "Bo (whisper) +1 [mic off]"},
    {"TheTailAloneAfterTheName", {"Ana", false, 0}, lcd::MONO_LINE_COLUMNS, " [away]", "Ana [away]"},
    // 20 columns and " +12": the name gives way first.
    {"TheNameGivesWayToTheCount", {LONG_NAME, false, 12}, 20, "", "Maximilian Ster… +12"},
    {"TheNameGivesWayToTheWhisperAndTheCount",
     {LONG_NAME, true, 3},
     TITLE_COLUMNS,
     "",
     "Maximilian… (whisper) +3"},
    // " (whisper) +12" leaves the name four columns: three and the ellipsis.
    {"TheNameDownToThreeColumns", {LONG_NAME, true, 12}, 18, "", "Max… (whisper) +12"},
    // One column less and the count goes; the name takes its room back.
    {"ThenTheCountGoes", {LONG_NAME, true, 12}, 17, "", "Maximi… (whisper)"},
    {"ThenTheCountGoesBeforeTheTail",
     {LONG_NAME, true, 3},
     lcd::MONO_LINE_COLUMNS,
     " [spk off]",
     "Maxim… (whisper) [spk off]"},
    // What stays is kept whole, the name cut below three columns for it.
    {"TheWhisperAndTheTailStay", {LONG_NAME, true, 3}, 22, " [spk off]", "M… (whisper) [spk off]"},
    // A short name takes its own width only: the count goes when that and
    // the count do not fit.
    {"AShortNameKeepsTheCountWhileItFits", {"Bo", false, 1}, 5, "", "Bo +1"},
    {"AShortNameLosesTheCountItCannotHold", {"Bo", false, 1}, 4, "", "Bo"},
    // Two columns for the emoji sequence, one per other character.
    {"AWideNameByItsColumns",
     {"Ava \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80", false, 1},
     9,
     "",
     "Ava \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80 +1"},
    {"AWideNameCut",
     {"Ava \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80", false, 1},
     8,
     "",
     "Ava\xE2\x80\xA6 +1"},
};

class TitleTextTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleTextTest, PartsStandInOrderAndTheNameGivesWayFirst) {
    const TitleCase& c = GetParam();
    EXPECT_EQ(titleText(c.talker, c.columns, c.tail), c.text);
}

INSTANTIATE_TEST_SUITE_P(Title, TitleTextTest, ::testing::ValuesIn(TITLE_CASES),
                         [](const ::testing::TestParamInfo<TitleCase>& info) {
                             return std::string(info.param.name);
                         });

// --- Who is counted ---

constexpr uint64 ONE = 1;
constexpr uint64 TWO = 2;
constexpr anyID ANA = 2;
constexpr anyID BEN = 3;
constexpr anyID CLEO = 4;
// On tab 2, the same ID as Ana's.
constexpr anyID BO = 2;
// No client of either tab has this ID or any after it.
constexpr anyID UNKNOWN = 900;
constexpr uint64 HALL = 20;
constexpr int TALKING = host::TALK_STATUS_TALKING;
constexpr int STOPPED = 0;

class TitleCountTest : public testsupport::ScreenTest {
  protected:
    // Tab 1 shown, its list drawn: the user in Lobby with Ana, Ben and Cleo;
    // tab 2 has Bo in Hall. Both displays are served.
    void setUpCase() override {
        ASSERT_EQ(HANDLER, ONE);
        serveBothDisplays();
        ASSERT_NO_FATAL_FAILURE(ScreenTest::setUpCase());
        ASSERT_TRUE(testsupport::addClientsTo(ONE, LOBBY, {{ANA, "Ana"}, {BEN, "Ben"}, {CLEO, "Cleo"}}));
        ASSERT_TRUE(testsupport::addHallTab(TWO, OWN, HALL, BO));
        pushScreen(screen::ChannelClientList, ONE);
    }
};

// Three talk, then stop one by one from the middle: the newest is named,
// the others counted, and every talker's row is white on the colour display
// and marked on the monochrome one.
TEST_F(TitleCountTest, ThreeTalkersTheNewestNamedTheOthersCounted) {
    talk(ONE, ANA, TALKING);
    talk(ONE, BEN, TALKING);
    talk(ONE, CLEO, TALKING);
    EXPECT_TRUE(showsTitle("Cleo +2", colour::white));
    EXPECT_EQ(monoTitle(), "Cleo +2");
    EXPECT_TRUE(shows(0, "Lobby (4)", colour::headerTeal));
    EXPECT_TRUE(shows(1, "   Ana", colour::white));
    EXPECT_TRUE(shows(2, "   Ben", colour::white));
    EXPECT_TRUE(shows(3, "   Cleo", colour::white));
    EXPECT_EQ(display.visibleMonoFrame(), (MonoLines{"Cleo +2", "* Ana", "* Ben", "* Cleo"}));

    talk(ONE, BEN, STOPPED);
    EXPECT_TRUE(showsTitle("Cleo +1", colour::white));
    EXPECT_TRUE(shows(2, "   Ben", colour::listBlue));
    EXPECT_EQ(display.visibleMonoFrame(), (MonoLines{"Cleo +1", "* Ana", "  Ben", "* Cleo"}));

    talk(ONE, CLEO, STOPPED);
    EXPECT_TRUE(showsTitle("Ana", colour::white));
    EXPECT_EQ(monoTitle(), "Ana");

    talk(ONE, ANA, STOPPED);
    EXPECT_TRUE(showsTitle("--", colour::titleRed));
    EXPECT_EQ(monoTitle(), "Lobby (4)");
}

// The count is of the talkers the title picks from: those of every tab, one
// whose name cannot be read too. Each step adds to the talkers before it.
TEST_F(TitleCountTest, CountsTheTalkersOfEveryTab) {
    const struct {
        const char* what;
        uint64 handler;
        anyID client;
        const char* title;
    } steps[] = {
        {"Bo on the other tab", TWO, BO, "Bo"},
        {"Ana, the same ID on the shown tab", ONE, ANA, "Ana +1"},
        {"someone the client cannot name", ONE, UNKNOWN, "Ana +2"},
        {"Ben, after the unnamed one", ONE, BEN, "Ben +3"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        talk(step.handler, step.client, TALKING);
        EXPECT_TRUE(showsTitle(step.title, colour::white));
        EXPECT_EQ(monoTitle(), step.title);
    }
}

// The title asks for a few names only, but counts everyone who talks.
TEST_F(TitleCountTest, CountsMoreTalkersThanTheTitleAsksFor) {
    const std::size_t others = TITLE_TALKERS_TRIED + 4;
    for (std::size_t i = 0; i < others; ++i)
        talkStatusChanged(p, ONE, TALKING, static_cast<anyID>(100 + i));
    talk(ONE, ANA, TALKING);

    const std::string title = "Ana +" + std::to_string(others);
    EXPECT_TRUE(showsTitle(title, colour::white));
    EXPECT_EQ(monoTitle(), title);
}

// A long name gives way on each display at its own width, the count whole.
TEST_F(TitleCountTest, ALongNameGivesWayToTheCountOnEachDisplay) {
    ASSERT_TRUE(clientstandin::renameClient(ONE, BEN, "Bartholomew von Oberwiesenfeld"));
    talk(ONE, ANA, TALKING);
    talk(ONE, BEN, TALKING);

    EXPECT_TRUE(showsTitle("Bartholomew von Ober… +1", colour::white));
    EXPECT_EQ(monoTitle(), "Bartholomew von Oberwi… +1");
}

// With other tabs hidden the title names and counts the talkers of the tab
// shown alone, however many talk elsewhere and however recently; a tab switch
// shows that tab's.
TEST_F(TitleCountTest, OtherTabsHiddenLeavesTheirTalkersOutOfTheTitle) {
    {
        std::lock_guard<ModelLock> hold(p.model.lock);
        p.model.settings.otherTabsShown = false;
    }
    talk(TWO, BO, TALKING);
    EXPECT_TRUE(showsTitle("--", colour::titleRed));
    EXPECT_EQ(monoTitle(), "Lobby (4)");

    talk(ONE, ANA, TALKING);
    talk(ONE, BEN, TALKING);
    // More talkers of the other tab than the title asks names of, newer
    // than those of the tab shown.
    const std::size_t guests = TITLE_TALKERS_TRIED + 2;
    for (std::size_t i = 0; i < guests; ++i) {
        const auto guest = static_cast<anyID>(100 + i);
        ASSERT_TRUE(clientstandin::addClient(TWO, guest, "Guest " + std::to_string(i), HALL));
        talk(TWO, guest, TALKING);
    }
    EXPECT_TRUE(showsTitle("Ben +1", colour::white));
    EXPECT_EQ(monoTitle(), "Ben +1");

    switchTab(TWO);
    refreshDisplay(p);
    const std::string title = "Guest " + std::to_string(guests - 1) + " +" + std::to_string(guests);
    EXPECT_TRUE(showsTitle(title, colour::white));
    EXPECT_EQ(monoTitle(), title);
}

}  // namespace
