// The talker title on a fresh plugin record against the client stand-in: the
// newest talker's name in white, the stored title in red once nobody talks,
// names asked on each talker's own connection, and connections that go away
// with their talkers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "plugin/lifecycle.h"
#include "support/unit_fixture.h"
#include "ui/screens.h"
#include "ui/talkers.h"
#include "ui/ui_state.h"

namespace {

using standin::CallKind;
using testsupport::hasColour;

// Client ID 5 is Ana on connection 1 and Bo on connection 2: only the
// connection tells them apart.
constexpr uint64 ONE = 1;
constexpr uint64 TWO = 2;
constexpr anyID OWN = 1;
constexpr anyID ANA = 5;
constexpr anyID BO = 5;
constexpr anyID BEN = 6;
constexpr anyID CLEO = 7;
constexpr uint64 LOBBY = 100;
constexpr uint64 HALL = 200;

constexpr int TALKING = 1;
constexpr int STOPPED = 0;

class TalkersTest : public testsupport::UnitTest {
  protected:
    void SetUp() override {
        UnitTest::SetUp();
        if (HasFatalFailure())
            return;
        buildModel();
        // Help stores its title, so the fallback is a screen's real one.
        renderScreen(p);
        ASSERT_EQ(p.ui.storedTitle, "Help");
    }

    static void buildModel() {
        ASSERT_TRUE(clientstandin::addConnection(ONE, host::STATUS_ESTABLISHED, OWN));
        ASSERT_TRUE(clientstandin::addChannel(ONE, LOBBY, "Lobby"));
        ASSERT_TRUE(clientstandin::addClient(ONE, OWN, "Me", LOBBY));
        ASSERT_TRUE(clientstandin::addClient(ONE, ANA, "Ana", LOBBY));
        ASSERT_TRUE(clientstandin::addClient(ONE, BEN, "Ben", LOBBY));
        ASSERT_TRUE(clientstandin::addClient(ONE, CLEO, "Cleo", LOBBY));
        ASSERT_TRUE(clientstandin::addConnection(TWO, host::STATUS_ESTABLISHED, OWN));
        ASSERT_TRUE(clientstandin::addChannel(TWO, HALL, "Hall"));
        ASSERT_TRUE(clientstandin::addClient(TWO, OWN, "Me", HALL));
        ASSERT_TRUE(clientstandin::addClient(TWO, BO, "Bo", HALL));
        clientstandin::setCurrentHandler(ONE);
    }

    // The display calls the event made, as a trace.
    std::string talk(uint64 handler, anyID client, int status) {
        const std::size_t from = mark();
        talkStatusChanged(p, handler, status, client);
        return trace(from);
    }

    ::testing::AssertionResult showsTitle(const std::string& text, const Colour& colour) const {
        const standin::Line title = display.visibleTitle();
        if (standin::toUtf8(title.text) != text)
            return ::testing::AssertionFailure()
                   << "title is \"" << standin::toUtf8(title.text) << "\", expected \"" << text << "\"";
        return hasColour(title, colour);
    }

    std::vector<std::string> titlesWrittenSince(std::size_t from) const {
        std::vector<std::string> titles;
        const std::vector<standin::Call> calls = display.calls();
        for (std::size_t i = from; i < calls.size(); ++i) {
            if (calls[i].kind == CallKind::SetTitle)
                titles.push_back(standin::toUtf8(calls[i].text));
        }
        return titles;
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

// Every event writes the title once and ends with one update, whether a name
// or the stored title is shown.
TEST_P(TalkSequenceTest, ShowsTheNewestTalkerOrTheStoredTitle) {
    int n = 0;
    for (const TalkStep& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++n) + ": connection " + std::to_string(step.handler) +
                     ", client " + std::to_string(step.client) + ", status " + std::to_string(step.status));
        EXPECT_EQ(talk(step.handler, step.client, step.status), "T U");
        EXPECT_TRUE(showsTitle(step.title, step.colour));
    }
}

constexpr Colour WHITE = colour::white;
constexpr Colour RED = colour::titleRed;

INSTANTIATE_TEST_SUITE_P(
    Talkers, TalkSequenceTest,
    ::testing::Values(SequenceCase{"NewestStopsFirst",
                                   {{ONE, ANA, TALKING, "Ana", WHITE},
                                    {ONE, BEN, TALKING, "Ben", WHITE},
                                    {ONE, BEN, STOPPED, "Ana", WHITE},
                                    {ONE, ANA, STOPPED, "Help", RED}}},
                      SequenceCase{"OldestStopsFirst",
                                   {{ONE, ANA, TALKING, "Ana", WHITE},
                                    {ONE, BEN, TALKING, "Ben", WHITE},
                                    {ONE, ANA, STOPPED, "Ben", WHITE},
                                    {ONE, BEN, STOPPED, "Help", RED}}},
                      SequenceCase{"TwoStartsNeedOneStop",
                                   {{ONE, ANA, TALKING, "Ana", WHITE},
                                    {ONE, ANA, TALKING, "Ana", WHITE},
                                    {ONE, ANA, STOPPED, "Help", RED}}},
                      SequenceCase{"RepeatedStartMakesTheNewest",
                                   {{ONE, ANA, TALKING, "Ana", WHITE},
                                    {ONE, BEN, TALKING, "Ben", WHITE},
                                    {ONE, ANA, TALKING, "Ana", WHITE},
                                    {ONE, ANA, STOPPED, "Ben", WHITE},
                                    {ONE, BEN, STOPPED, "Help", RED}}},
                      SequenceCase{"EveryOtherStatusStops",
                                   {{ONE, ANA, TALKING, "Ana", WHITE},
                                    {ONE, BEN, TALKING, "Ben", WHITE},
                                    {ONE, CLEO, TALKING, "Cleo", WHITE},
                                    {ONE, CLEO, 2, "Ben", WHITE},
                                    {ONE, BEN, -1, "Ana", WHITE},
                                    {ONE, ANA, 0, "Help", RED}}},
                      SequenceCase{"StopOfASilentClientKeepsTheTalker",
                                   {{ONE, ANA, TALKING, "Ana", WHITE}, {ONE, CLEO, STOPPED, "Ana", WHITE}}},
                      SequenceCase{"StopWhileNobodyTalks", {{ONE, ANA, STOPPED, "Help", RED}}},
                      // The same ID on two connections names two clients.
                      SequenceCase{"NameIsAskedOnTheTalkersConnection",
                                   {{TWO, BO, TALKING, "Bo", WHITE},
                                    {ONE, ANA, TALKING, "Ana", WHITE},
                                    {ONE, ANA, STOPPED, "Bo", WHITE},
                                    {TWO, BO, STOPPED, "Help", RED}}},
                      SequenceCase{"StopOnOneConnectionKeepsTheOther",
                                   {{ONE, ANA, TALKING, "Ana", WHITE},
                                    {TWO, BO, TALKING, "Bo", WHITE},
                                    {ONE, ANA, STOPPED, "Bo", WHITE},
                                    {ONE, ANA, TALKING, "Ana", WHITE},
                                    {TWO, BO, STOPPED, "Ana", WHITE},
                                    {ONE, ANA, STOPPED, "Help", RED}}}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// A name the client cannot give shows the stored title, as if nobody talked,
// rather than a name from before: that could be someone who has stopped. The
// talker is still known for later.
TEST_F(TalkersTest, UnreadableNameShowsTheStoredTitle) {
    ASSERT_EQ(talk(ONE, ANA, TALKING), "T U");

    clientstandin::failMember(host::getClientDisplayName, clientstandin::ERROR_INJECTED, 1);
    EXPECT_EQ(talk(ONE, BEN, TALKING), "T U");
    EXPECT_TRUE(showsTitle("Help", RED));

    // Unknown to the client, not injected: the same path. Ana has not stopped,
    // but the newest talker is the one the title is about.
    EXPECT_EQ(talk(ONE, 99, TALKING), "T U");
    EXPECT_TRUE(showsTitle("Help", RED));
    EXPECT_EQ(talk(ONE, ANA, STOPPED), "T U");
    EXPECT_TRUE(showsTitle("Help", RED));

    EXPECT_EQ(talk(ONE, 99, STOPPED), "T U");
    EXPECT_TRUE(showsTitle("Ben", WHITE));
    EXPECT_EQ(talk(ONE, BEN, STOPPED), "T U");
    EXPECT_TRUE(showsTitle("Help", RED));
}

TEST_F(TalkersTest, UnreadableNameOfTheFirstTalkerKeepsTheScreenTitle) {
    clientstandin::failMember(host::getClientDisplayName);

    EXPECT_EQ(talk(ONE, ANA, TALKING), "T U");
    EXPECT_TRUE(showsTitle("Help", RED));
    EXPECT_EQ(talk(ONE, ANA, STOPPED), "T U");
    EXPECT_TRUE(showsTitle("Help", RED));
}

// Only the newest talkers are kept; the oldest is forgotten, not the newest.
TEST_F(TalkersTest, TheListKeepsTheNewestTalkers) {
    for (std::size_t i = 0; i <= TALKERS_KEPT; ++i)
        talk(ONE, static_cast<anyID>(1000 + i), TALKING);
    ASSERT_EQ(p.talkers.size(), TALKERS_KEPT);
    EXPECT_EQ(p.talkers.front().clientId, 1001);
    EXPECT_EQ(p.talkers.back().clientId, static_cast<anyID>(1000 + TALKERS_KEPT));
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

    for (const auto& name : names) {
        SCOPED_TRACE(name.utf8);
        EXPECT_EQ(talk(ONE, name.client, TALKING), "T U");
        EXPECT_EQ(display.visibleTitle().text, name.shown);
        EXPECT_TRUE(hasColour(display.visibleTitle(), WHITE));
    }
    // Back through the list, newest first.
    for (int i = 3; i > 0; --i) {
        talk(ONE, names[i].client, STOPPED);
        EXPECT_EQ(display.visibleTitle().text, names[i - 1].shown);
    }
}

// The log's title is not stored: the fallback is the screen before it.
TEST_F(TalkersTest, FallbackOnTheMessageLogIsTheEarlierScreensTitle) {
    for (ScreenId earlier : {screen::Help, screen::Menu}) {
        const std::string stored = earlier == screen::Help ? "Help" : "Menu";
        SCOPED_TRACE(stored);
        p.ui.screen = earlier;
        renderScreen(p);
        p.ui.screen = screen::MessageLog;
        p.ui.selector = 9;
        renderScreen(p);
        ASSERT_TRUE(showsTitle("Message Log", RED));

        EXPECT_EQ(talk(ONE, ANA, TALKING), "T U");
        EXPECT_TRUE(showsTitle("Ana", WHITE));
        EXPECT_EQ(talk(ONE, ANA, STOPPED), "T U");
        EXPECT_TRUE(showsTitle(stored, RED));
        EXPECT_EQ(p.ui.screen, screen::MessageLog);
    }
}

// --- Connections that go away ---

TEST_F(TalkersTest, DisconnectShowsTheTalkerOfAnotherConnection) {
    talk(TWO, BO, TALKING);
    talk(ONE, BEN, TALKING);
    talk(ONE, ANA, TALKING);
    ASSERT_TRUE(showsTitle("Ana", WHITE));

    ASSERT_TRUE(clientstandin::setConnectionStatus(ONE, host::STATUS_DISCONNECTED));
    const std::size_t from = mark();
    connectStatusChanged(p, ONE, host::STATUS_DISCONNECTED);

    EXPECT_EQ(titlesWrittenSince(from), (std::vector<std::string>{"Help", "Bo"}));
    EXPECT_EQ(display.calls().back().kind, CallKind::Update);
    EXPECT_TRUE(showsTitle("Bo", WHITE));

    // Had Ana or Ben stayed, the stop would show one of them.
    EXPECT_EQ(talk(TWO, BO, STOPPED), "T U");
    EXPECT_TRUE(showsTitle("Help", RED));
}

TEST_F(TalkersTest, DisconnectOfTheLastTalkersConnectionShowsTheStoredTitle) {
    talk(ONE, BEN, TALKING);
    talk(ONE, ANA, TALKING);

    ASSERT_TRUE(clientstandin::setConnectionStatus(ONE, host::STATUS_DISCONNECTED));
    const std::size_t from = mark();
    connectStatusChanged(p, ONE, host::STATUS_DISCONNECTED);

    EXPECT_EQ(titlesWrittenSince(from), (std::vector<std::string>{"Help", "Help"}));
    EXPECT_EQ(display.calls().back().kind, CallKind::Update);
    EXPECT_TRUE(showsTitle("Help", RED));

    // Nobody is left from before: the last stop falls back at once.
    talk(TWO, BO, TALKING);
    EXPECT_EQ(talk(TWO, BO, STOPPED), "T U");
    EXPECT_TRUE(showsTitle("Help", RED));
}

// Only the screen's own drawing, whoever talks elsewhere.
TEST_F(TalkersTest, DisconnectWithoutTalkersThereDrawsOnlyTheScreen) {
    for (bool otherTalks : {false, true}) {
        SCOPED_TRACE(otherTalks ? "Bo talks on connection 2" : "nobody talks");
        if (otherTalks)
            talk(TWO, BO, TALKING);
        const std::size_t from = mark();

        connectStatusChanged(p, ONE, host::STATUS_DISCONNECTED);

        EXPECT_EQ(trace(from), "T L0 L1 L2 L3 L4 L5 L6 L7 U");
        EXPECT_TRUE(showsTitle("Help", RED));
    }
    EXPECT_EQ(talk(TWO, BO, STOPPED), "T U");
}

class StillConnectedTest : public TalkersTest, public ::testing::WithParamInterface<int> {};

// Still on the server: the talkers stay, though the screen's title covers them.
TEST_P(StillConnectedTest, KeepsTheTalkersOfThatConnection) {
    const int status = GetParam();
    const std::string screenTitle = status >= host::STATUS_CONNECTED ? "--" : "Help";
    talk(ONE, ANA, TALKING);
    talk(TWO, BO, TALKING);
    ASSERT_TRUE(clientstandin::setConnectionStatus(ONE, status));
    const std::size_t from = mark();

    connectStatusChanged(p, ONE, status);

    EXPECT_EQ(titlesWrittenSince(from), std::vector<std::string>{screenTitle});
    EXPECT_TRUE(showsTitle(screenTitle, RED));
    EXPECT_EQ(talk(TWO, BO, STOPPED), "T U");
    EXPECT_TRUE(showsTitle("Ana", WHITE));
    EXPECT_EQ(talk(ONE, ANA, STOPPED), "T U");
    EXPECT_TRUE(showsTitle(screenTitle, RED));
}

INSTANTIATE_TEST_SUITE_P(Talkers, StillConnectedTest,
                         ::testing::Values(host::STATUS_CONNECTING, host::STATUS_CONNECTED,
                                           host::STATUS_ESTABLISHING, host::STATUS_ESTABLISHED),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Status" + std::to_string(info.param);
                         });

}  // namespace
