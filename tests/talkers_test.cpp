// The talker title on a fresh plugin record against the client stand-in: the
// newest talker whose name can be read, in white, else the screen's own title
// in red; names asked on each talker's own connection; connections that go
// away with their talkers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "model/talkers.h"
#include "model/ui_state.h"
#include "present/frame.h"
#include "support/client_setup.h"
#include "support/expected_screens.h"
#include "support/screen_fixture.h"
#include "view/channel_client_list.h"
#include "view/layout.h"
#include "view/move_channels.h"
#include "view/overlay.h"
#include "view/screen_draw.h"

namespace {

using testsupport::HELP_LINES;

// Client ID 5 is Ana on connection 1 and Bo on connection 2: only the
// connection tells them apart.
constexpr uint64 ONE = 1;
constexpr uint64 TWO = 2;
constexpr anyID ANA = 5;
constexpr anyID BO = 5;
constexpr anyID BEN = 6;
constexpr anyID CLEO = 7;
constexpr uint64 HALL = 200;
// No client of either connection has this ID or any after it.
constexpr anyID UNKNOWN = 900;

constexpr int TALKING = host::TALK_STATUS_TALKING;
constexpr int STOPPED = 0;

constexpr Colour WHITE = colour::white;
constexpr Colour RED = colour::titleRed;

class TalkersTest : public testsupport::ScreenTest {
  protected:
    // Starts on Help, shown on connection 1 (Ana, Ben, Cleo), with connection 2
    // (Bo) on its server in another tab.
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(HANDLER, ONE);
        refreshDisplay(p, true);
        ASSERT_TRUE(showsTitle("Help", RED));
    }

    void setUpCase() override {
        ASSERT_NO_FATAL_FAILURE(ScreenTest::setUpCase());
        ASSERT_TRUE(testsupport::addClientsTo(ONE, LOBBY, {{ANA, "Ana"}, {BEN, "Ben"}, {CLEO, "Cleo"}}));
        ASSERT_TRUE(testsupport::addHallTab(TWO, OWN, HALL, BO));
    }

    // A talker changes the title alone.
    void expectHelpRows() const {
        for (int line = 0; line < lcd::LINE_COUNT; ++line)
            EXPECT_TRUE(shows(line, HELP_LINES[static_cast<std::size_t>(line)], WHITE));
    }

    void disconnect(uint64 handler) {
        ASSERT_TRUE(clientstandin::setConnectionStatus(handler, host::STATUS_DISCONNECTED));
        connectStatusChanged(p, handler, host::STATUS_DISCONNECTED);
        refreshDisplay(p);
    }

    bool talkersOf(uint64 handler) const {
        return std::any_of(p.model.talkers.begin(), p.model.talkers.end(),
                           [&](const Talker& t) { return t.handler == handler; });
    }
};

// --- Who is shown ---

struct TalkStep {
    uint64 handler;
    anyID client;
    int status;
    const char* title;
    Colour colour;
};

struct SequenceCase {
    const char* name;
    std::vector<TalkStep> steps;
};

class TalkSequenceTest : public TalkersTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(TalkSequenceTest, ShowsTheNewestTalkerOrTheScreensTitle) {
    int n = 0;
    for (const TalkStep& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++n) + ": connection " + std::to_string(step.handler) +
                     ", client " + std::to_string(step.client) + ", status " + std::to_string(step.status));
        talk(step.handler, step.client, step.status);
        EXPECT_TRUE(showsTitle(step.title, step.colour));
        expectHelpRows();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Talkers, TalkSequenceTest,
    ::testing::Values(SequenceCase{"NewestStopsFirst",
                                   {{ONE, ANA, TALKING, "Ana", WHITE},
                                    {ONE, BEN, TALKING, "Ben +1", WHITE},
                                    {ONE, BEN, STOPPED, "Ana", WHITE},
                                    {ONE, ANA, STOPPED, "Help", RED}}},
                      SequenceCase{"OldestStopsFirst",
                                   {{ONE, ANA, TALKING, "Ana", WHITE},
                                    {ONE, BEN, TALKING, "Ben +1", WHITE},
                                    {ONE, ANA, STOPPED, "Ben", WHITE},
                                    {ONE, BEN, STOPPED, "Help", RED}}},
                      SequenceCase{"TwoStartsNeedOneStop",
                                   {{ONE, ANA, TALKING, "Ana", WHITE},
                                    {ONE, ANA, TALKING, "Ana", WHITE},
                                    {ONE, ANA, STOPPED, "Help", RED}}},
                      SequenceCase{"RepeatedStartMakesTheNewest",
                                   {{ONE, ANA, TALKING, "Ana", WHITE},
                                    {ONE, BEN, TALKING, "Ben +1", WHITE},
                                    {ONE, ANA, TALKING, "Ana +1", WHITE},
                                    {ONE, ANA, STOPPED, "Ben", WHITE},
                                    {ONE, BEN, STOPPED, "Help", RED}}},
                      SequenceCase{"EveryOtherStatusStops",
                                   {{ONE, ANA, TALKING, "Ana", WHITE},
                                    {ONE, BEN, TALKING, "Ben +1", WHITE},
                                    {ONE, CLEO, TALKING, "Cleo +2", WHITE},
                                    {ONE, CLEO, 2, "Ben +1", WHITE},
                                    {ONE, BEN, -1, "Ana", WHITE},
                                    {ONE, ANA, 0, "Help", RED}}},
                      SequenceCase{"StopOfASilentClientKeepsTheTalker",
                                   {{ONE, ANA, TALKING, "Ana", WHITE}, {ONE, CLEO, STOPPED, "Ana", WHITE}}},
                      SequenceCase{"StopWhileNobodyTalks", {{ONE, ANA, STOPPED, "Help", RED}}},
                      // The same ID on two connections names two clients.
                      SequenceCase{"NameIsAskedOnTheTalkersConnection",
                                   {{TWO, BO, TALKING, "Bo", WHITE},
                                    {ONE, ANA, TALKING, "Ana +1", WHITE},
                                    {ONE, ANA, STOPPED, "Bo", WHITE},
                                    {TWO, BO, STOPPED, "Help", RED}}},
                      SequenceCase{"StopOnOneConnectionKeepsTheOther",
                                   {{ONE, ANA, TALKING, "Ana", WHITE},
                                    {TWO, BO, TALKING, "Bo +1", WHITE},
                                    {ONE, ANA, STOPPED, "Bo", WHITE},
                                    {ONE, ANA, TALKING, "Ana +1", WHITE},
                                    {TWO, BO, STOPPED, "Ana", WHITE},
                                    {ONE, ANA, STOPPED, "Help", RED}}}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// A name the client cannot give is passed over for the next newest talker, and
// asked again at the next frame: the talker is still known. Never a name from
// an earlier frame, which could be that of someone who has stopped.
TEST_F(TalkersTest, UnreadableNameShowsTheNewestReadableTalker) {
    talk(ONE, ANA, TALKING);
    ASSERT_TRUE(showsTitle("Ana", WHITE));

    // Ben, unread, still talks: he is counted.
    clientstandin::failMember(host::getClientDisplayName, clientstandin::ERROR_INJECTED, 1);
    talk(ONE, BEN, TALKING);
    EXPECT_TRUE(showsTitle("Ana +1", WHITE));

    // Unknown to the client, not injected: the same path.
    talk(ONE, UNKNOWN, TALKING);
    EXPECT_TRUE(showsTitle("Ben +2", WHITE));
    talk(ONE, ANA, STOPPED);
    EXPECT_TRUE(showsTitle("Ben +1", WHITE));
    talk(ONE, BEN, STOPPED);
    EXPECT_TRUE(showsTitle("Help", RED));
    talk(ONE, UNKNOWN, STOPPED);
    EXPECT_TRUE(showsTitle("Help", RED));
}

TEST_F(TalkersTest, NoReadableNameShowsTheScreensTitle) {
    clientstandin::failMember(host::getClientDisplayName);

    talk(ONE, ANA, TALKING);
    EXPECT_TRUE(showsTitle("Help", RED));
    talk(TWO, BO, TALKING);
    EXPECT_TRUE(showsTitle("Help", RED));
    talk(ONE, ANA, STOPPED);
    EXPECT_TRUE(showsTitle("Help", RED));
    EXPECT_TRUE(talkersOf(TWO));
}

// A frame asks for at most eight names, the newest talkers', however many
// talk: behind eight unreadable ones even a readable talker is not shown.
TEST_F(TalkersTest, TitleTriesAtMostTheEightNewestTalkers) {
    const struct {
        int unreadable;
        const char* title;
        Colour colour;
        std::size_t asked;
    } cases[] = {
        {0, "Ana", WHITE, 1},
        {7, "Ana +7", WHITE, 8},
        {8, "Help", RED, 8},
        {20, "Help", RED, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.unreadable) + " unreadable talkers after Ana");
        startOver();
        talkStatusChanged(p, ONE, TALKING, ANA);
        for (int i = 0; i < c.unreadable; ++i)
            talkStatusChanged(p, ONE, TALKING, static_cast<anyID>(UNKNOWN + i));
        clientstandin::clearCalls();

        drawScreen(screen::Help);

        EXPECT_TRUE(showsTitle(c.title, c.colour));
        EXPECT_EQ(clientstandin::calls(host::getClientDisplayName).size(), c.asked);
    }
}

// Only the newest talkers are kept; the oldest is forgotten, not the newest.
TEST_F(TalkersTest, TheListKeepsTheNewestTalkers) {
    for (std::size_t i = 0; i <= TALKERS_KEPT; ++i)
        talkStatusChanged(p, ONE, TALKING, static_cast<anyID>(1000 + i));
    talk(ONE, ANA, TALKING);

    ASSERT_EQ(p.model.talkers.size(), TALKERS_KEPT);
    EXPECT_EQ(p.model.talkers.front().clientId, 1002);
    EXPECT_EQ(p.model.talkers.back().clientId, ANA);
    EXPECT_TRUE(showsTitle("Ana +" + std::to_string(TALKERS_KEPT - 1), WHITE));
}

TEST_F(TalkersTest, NamesKeepEveryCharacter) {
    const struct {
        anyID client;
        const char* utf8;
        std::u16string shown;
    } names[] = {
        {20, "Zoë", u"Zoë"},
        {21, "Łukasz", u"Łukasz"},
        {22, "李雷", u"李雷"},
        // Four UTF-8 bytes, a surrogate pair on the display.
        {23, "Ærøskøbing 🎧", u"Ærøskøbing 🎧"},
    };
    for (const auto& name : names)
        ASSERT_TRUE(clientstandin::addClient(ONE, name.client, name.utf8, LOBBY));

    // Each is the newest, the ones before still talking.
    const std::u16string others[] = {u"", u" +1", u" +2", u" +3"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i].utf8);
        talk(ONE, names[i].client, TALKING);
        EXPECT_EQ(display.visibleTitle().text, names[i].shown + others[i]);
        EXPECT_TRUE(testsupport::hasColour(display.visibleTitle(), WHITE));
    }
    // Back through the list, newest first.
    for (int i = 3; i > 0; --i) {
        talk(ONE, names[i].client, STOPPED);
        EXPECT_EQ(display.visibleTitle().text, names[i - 1].shown + others[i - 1]);
    }
}

// Every screen's own title, the log page's included, gives way to a talker,
// and a drawing of the screen does not hide the talker again.
TEST_F(TalkersTest, TitleFollowsTheModelOnEveryScreen) {
    const struct {
        ScreenId screen;
        std::int32_t selector;
        const char* title;
    } cases[] = {
        {screen::Help, 0, "Help"},
        {screen::ChannelClientList, 0, "--"},
        {screen::Menu, 0, "Menu"},
        {screen::MoveChannels, 0, "Move (Page 1/1)"},
        {screen::MessageLog, LOG_ENTRIES - 1, "Message Log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        startOver();
        drawScreen(c.screen, c.selector);
        EXPECT_TRUE(showsTitle(c.title, RED));
        const std::u16string firstRow = display.visible(0).text;

        talk(ONE, ANA, TALKING);
        EXPECT_TRUE(showsTitle("Ana", WHITE));
        EXPECT_EQ(display.visible(0).text, firstRow);

        drawScreen(c.screen, c.selector);
        EXPECT_TRUE(showsTitle("Ana", WHITE));

        talk(ONE, ANA, STOPPED);
        EXPECT_TRUE(showsTitle(c.title, RED));
        EXPECT_EQ(p.model.ui.screen, c.screen);
    }
}

// --- Connections that go away ---

// Nobody talks on a connection that is gone, shown or not; the talkers of the
// others stay in the title, over the screen the disconnect brings.
TEST_F(TalkersTest, DisconnectTakesItsTalkersAlong) {
    const struct {
        const char* name;
        uint64 gone;
        std::vector<Talker> talking;
        const char* title;
        Colour colour;
    } cases[] = {
        {"talkers on both", ONE, {{TWO, BO}, {ONE, BEN}, {ONE, ANA}}, "Bo", WHITE},
        {"talkers only there", ONE, {{ONE, BEN}, {ONE, ANA}}, "Help", RED},
        {"talkers only elsewhere", ONE, {{TWO, BO}}, "Bo", WHITE},
        {"nobody talks", ONE, {}, "Help", RED},
        // A tab in the background leaves the screen as it is.
        {"the other tab", TWO, {{ONE, ANA}, {TWO, BO}}, "Ana", WHITE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        for (const Talker& t : c.talking)
            talk(t.handler, t.clientId, TALKING);

        disconnect(c.gone);

        EXPECT_TRUE(showsTitle(c.title, c.colour));
        expectHelpRows();
        EXPECT_FALSE(talkersOf(c.gone));
        // Had a talker of the gone connection stayed, the last stop would show it.
        for (const Talker& t : c.talking) {
            if (t.handler != c.gone)
                talk(t.handler, t.clientId, STOPPED);
        }
        EXPECT_TRUE(showsTitle("Help", RED));
    }
}

class StillConnectedTest : public TalkersTest, public ::testing::WithParamInterface<int> {};

// Still on the server: the talkers stay, and the title keeps showing them over
// the screen the status picks.
TEST_P(StillConnectedTest, KeepsTheTalkersOfThatConnection) {
    const int status = GetParam();
    const bool listed = status >= host::STATUS_CONNECTED;
    talk(ONE, ANA, TALKING);
    talk(TWO, BO, TALKING);
    ASSERT_TRUE(clientstandin::setConnectionStatus(ONE, status));

    connectStatusChanged(p, ONE, status);
    refreshDisplay(p);

    EXPECT_EQ(p.model.ui.screen, listed ? screen::ChannelClientList : screen::Help);
    EXPECT_EQ(visibleText(0), listed ? "Lobby (4)" : HELP_LINES[0]);
    EXPECT_TRUE(showsTitle("Bo +1", WHITE));
    talk(TWO, BO, STOPPED);
    EXPECT_TRUE(showsTitle("Ana", WHITE));
    talk(ONE, ANA, STOPPED);
    EXPECT_TRUE(showsTitle(listed ? "--" : "Help", RED));
}

INSTANTIATE_TEST_SUITE_P(Talkers, StillConnectedTest,
                         ::testing::Values(host::STATUS_CONNECTING, host::STATUS_CONNECTED,
                                           host::STATUS_ESTABLISHING, host::STATUS_ESTABLISHED),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Status" + std::to_string(info.param);
                         });

}  // namespace
