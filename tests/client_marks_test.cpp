// Every row of the Channel Client List ends in what the client's own tree
// shows beside that client: away, muted speakers, a muted microphone, read
// at every drawing; the client's update event redraws the list of the tab
// shown, and only of that tab.
#include <gtest/gtest.h>

#include <string>

#include "client/client_standin.h"
#include "client/community_server.h"
#include "client/plugin_module.h"
#include "host/host_functions.h"
#include "model/ui_state.h"
#include "plugin/button_pass.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "present/frame.h"
#include "support/client_setup.h"
#include "support/plugin_fixture.h"
#include "support/unit_fixture.h"

namespace {

using standin::CallKind;
using testsupport::hasColour;

constexpr uint64 HANDLER = 1;
constexpr uint64 OTHER_TAB = 2;
constexpr anyID OWN = 10;
constexpr anyID ANN = 11;
constexpr anyID BEN = 12;
constexpr anyID CAT = 13;
constexpr uint64 LOBBY = 100;
constexpr uint64 ARENA = 200;

using State = testsupport::Marks;

void setState(uint64 handler, anyID client, const State& state) {
    ASSERT_TRUE(testsupport::setClientMarks(handler, client, state));
}

// Ann, Ben and Cat with the user in Lobby, the list shown on both displays;
// a second tab with Dora in Arena.
class ClientMarksTest : public testsupport::CaseTest {
  protected:
    void setUpCase() override {
        serveBothDisplays();
        ASSERT_TRUE(useConnection(OTHER_TAB, host::STATUS_ESTABLISHED, OWN));
        ASSERT_TRUE(testsupport::addChannelWith(OTHER_TAB, ARENA, "Arena", {{OWN, "Me"}, {ANN, "Dora"}}));
        ASSERT_TRUE(useLobby(HANDLER, OWN, LOBBY, {{ANN, "Ann"}, {BEN, "Ben"}, {CAT, "Cat"}}));
        pushScreen(screen::ChannelClientList, HANDLER);
    }

    // Ann's and Cat's rows, around Ben's, as they are without a mark.
    void expectNeighboursPlain() const {
        EXPECT_TRUE(shows(1, "   Ann", colour::listBlue));
        EXPECT_TRUE(shows(3, "   Cat", colour::listBlue));
        EXPECT_EQ(monoText(1), "  Ann");
        EXPECT_EQ(monoText(3), "  Cat");
    }
};

// Away says the most, then the speakers, which mute the microphone too. Who
// is away is grey, unless talking.
TEST_F(ClientMarksTest, EachRowEndsInItsClientsMark) {
    const struct {
        State state;
        bool talking;
        const char* row;
        Colour colour;
        const char* monoRow;
    } cases[] = {
        {{0, 0, 0}, false, "   Ben", colour::listBlue, "  Ben"},
        {{1, 0, 0}, false, "   Ben [mic off]", colour::listBlue, "  Ben [mic off]"},
        {{0, 1, 0}, false, "   Ben [spk off]", colour::listBlue, "  Ben [spk off]"},
        {{1, 1, 0}, false, "   Ben [spk off]", colour::listBlue, "  Ben [spk off]"},
        {{0, 0, 1}, false, "   Ben [away]", colour::awayGrey, "  Ben [away]"},
        {{1, 1, 1}, false, "   Ben [away]", colour::awayGrey, "  Ben [away]"},
        {{0, 0, 1}, true, "   Ben [away]", colour::white, "* Ben [away]"},
        {{1, 0, 0}, true, "   Ben [mic off]", colour::white, "* Ben [mic off]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + (c.talking ? ", talking" : ""));
        freshCase();
        setState(HANDLER, BEN, c.state);
        if (c.talking)
            talkStatusChanged(p, HANDLER, host::TALK_STATUS_TALKING, BEN);

        drawScreen(screen::ChannelClientList);

        EXPECT_TRUE(shows(2, c.row, c.colour));
        EXPECT_EQ(monoText(2), c.monoRow);
        expectNeighboursPlain();
        EXPECT_TRUE(shows(0, "Lobby (4)", colour::headerTeal));
    }
}

// A long name gives way with the ellipsis; the mark is never cut.
TEST_F(ClientMarksTest, TheMarkStaysWholeWhenTheNameIsCut) {
    const struct {
        State state;
        const char* row;
        const char* monoRow;
    } cases[] = {
        {{0, 0, 0}, "   Benedict the Unmutable Ra…", "  Benedict the Unmutable…"},
        {{1, 0, 0}, "   Benedict the Un… [mic off]", "  Benedict the… [mic off]"},
        {{0, 0, 1}, "   Benedict the Unmut… [away]", "  Benedict the Unm… [away]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        freshCase();
        ASSERT_TRUE(clientstandin::renameClient(HANDLER, BEN, "Benedict the Unmutable Raid Leader"));
        setState(HANDLER, BEN, c.state);

        drawScreen(screen::ChannelClientList);

        EXPECT_EQ(visibleText(2), c.row);
        EXPECT_EQ(monoText(2), c.monoRow);
    }
}

// Without an answer a row shows no mark, in the list's blue: the reads of
// one client failing leave the others' marks.
TEST_F(ClientMarksTest, AFailedReadShowsNoMark) {
    const struct {
        const char* name;
        int times;  // of the reads failing, from the first: -1 all
        const char* ann;
        const char* ben;
        Colour benColour;
    } cases[] = {
        {"every read fails", -1, "   Ann", "   Ben", colour::listBlue},
        {"Ann's three reads fail", 3, "   Ann", "   Ben [away]", colour::awayGrey},
        {"nothing fails", 0, "   Ann [mic off]", "   Ben [away]", colour::awayGrey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        setState(HANDLER, ANN, {1, 0, 0});
        setState(HANDLER, BEN, {0, 1, 1});
        clientstandin::failMember(host::getClientVariableAsInt, clientstandin::ERROR_INJECTED, c.times);

        drawScreen(screen::ChannelClientList);

        EXPECT_TRUE(shows(1, c.ann, colour::listBlue));
        EXPECT_TRUE(shows(2, c.ben, c.benColour));
        EXPECT_TRUE(shows(3, "   Cat", colour::listBlue));
    }
}

// A mark that could not be read leaves the frame short of it: the next look
// draws the list again, with the mark.
TEST_F(ClientMarksTest, AMarkThatCouldNotBeReadHealsAtTheNextLook) {
    setState(HANDLER, BEN, {0, 0, 1});
    // Ann's three reads, then Ben's first.
    clientstandin::failMember(host::getClientVariableAsInt, clientstandin::ERROR_INJECTED, 4);
    drawScreen(screen::ChannelClientList);
    ASSERT_TRUE(shows(2, "   Ben", colour::listBlue));

    runButtonPass(p);

    EXPECT_TRUE(shows(2, "   Ben [away]", colour::awayGrey));
    EXPECT_EQ(monoText(2), "  Ben [away]");
}

// Ben, between Ann and Cat, mutes his microphone, then his speakers, then
// unmutes both. The client's state alone draws nothing until the client
// reports the update; then one frame shows it, and the rows around stay.
TEST_F(ClientMarksTest, AClientMutingAndUnmutingMidListIsRedrawn) {
    const struct {
        State state;
        const char* row;
    } steps[] = {
        {{1, 0, 0}, "   Ben [mic off]"},
        {{1, 1, 0}, "   Ben [spk off]"},
        {{1, 0, 0}, "   Ben [mic off]"},
        {{0, 0, 0}, "   Ben"},
    };
    std::string before = "   Ben";
    for (const auto& step : steps) {
        SCOPED_TRACE(step.row);
        setState(HANDLER, BEN, step.state);
        refreshDisplay(p);
        EXPECT_EQ(visibleText(2), before);
        const long long updates = display.count(CallKind::Update);

        clientUpdated(p, HANDLER);
        refreshDisplay(p);

        EXPECT_TRUE(shows(2, step.row, colour::listBlue));
        EXPECT_EQ(monoText(2), "  " + std::string(step.row + 3));
        EXPECT_EQ(display.count(CallKind::Update) - updates, 1);
        expectNeighboursPlain();
        before = step.row;
    }
}

// An update on a tab in the background changes nothing shown: nothing is
// drawn, and nobody's state is read. Its list reads the state when it is
// shown.
TEST_F(ClientMarksTest, ABackgroundTabsUpdateDrawsNothing) {
    setState(OTHER_TAB, ANN, {0, 0, 1});
    clientstandin::clearCalls();
    const std::size_t from = mark();

    clientUpdated(p, OTHER_TAB);
    refreshDisplay(p);

    EXPECT_EQ(trace(from), "");
    EXPECT_TRUE(clientstandin::calls(host::getClientVariableAsInt).empty());

    showTab(OTHER_TAB);
    EXPECT_TRUE(shows(1, "   Dora [away]", colour::awayGrey));
}

// Ben goes away and comes back: the client changes his state and calls the
// module's update export, which brings the mark and the grey, then takes
// them away.
class ClientMarksEndToEndTest : public testsupport::PluginTest {
  protected:
    void setUpClient() override {
        ASSERT_TRUE(clientstandin::setConnectionStatus(1, host::STATUS_ESTABLISHED));
        ASSERT_TRUE(testsupport::addLobby(1, 1, LOBBY, {{ANN, "Ann"}, {BEN, "Ben"}}));
    }

    bool rowShows(int line, const std::string& text, const Colour& colour) const {
        return display.waitUntil([&] { return shows(line, text, colour); });
    }
};

TEST_F(ClientMarksEndToEndTest, AwayAndBackThroughTheUpdateEvent) {
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(rowShows(2, "   Ben", colour::listBlue));

    ASSERT_TRUE(clientstandin::setClientVariableAndTell(plugin, 1, BEN, host::CLIENT_AWAY, 1));
    EXPECT_TRUE(rowShows(2, "   Ben [away]", colour::awayGrey));
    ASSERT_TRUE(clientstandin::setClientVariableAndTell(plugin, 1, BEN, host::CLIENT_AWAY, 0));
    EXPECT_TRUE(rowShows(2, "   Ben", colour::listBlue));
    EXPECT_TRUE(shows(1, "   Ann", colour::listBlue));
}

}  // namespace
