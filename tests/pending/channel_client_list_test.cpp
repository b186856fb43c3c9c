// The Channel Client List drawn on a fresh plugin record against the client
// stand-in: the rows above a shown message, the header that counts everybody,
// the failures that stop the drawing, the client-move events of the tab
// shown, and the own client ID kept per connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "plugin/lifecycle.h"
#include "support/unit_fixture.h"
#include "ui/channels.h"
#include "ui/screens.h"
#include "ui/ui_state.h"

namespace {

using testsupport::EARLIER_COLOUR;
using testsupport::hasColour;

// Not 0: setCurrentHandler(0) is how a test below says that no tab is current.
constexpr uint64 HANDLER = 1;
// Not 0 either, since p.ui.ownClientId holds 0 as long as the own ID is unknown. The other clients
// in Lobby get IDs from 11 up, so they never collide with it.
constexpr anyID OWN = 10;
constexpr uint64 LOBBY = 100;

// The trace of blanking all eight lines followed by one update. The title's "T" is not part of it,
// so tests put "T " in front and append whatever is drawn afterwards.
const char* const FULL_BLANKING = "L0 L1 L2 L3 L4 L5 L6 L7 U";

// Reads the client ID out of the first argument of each logged call, in call order. A call that
// was made to fail is logged too, which FailedNameTakesNoLineButCounts relies on.
std::vector<anyID> displayNamesAsked() {
    std::vector<anyID> asked;
    for (const clientstandin::Call& call : clientstandin::calls(host::getClientDisplayName))
        asked.push_back(static_cast<anyID>(call.args[0]));
    return asked;
}

// Gives one entry per call, so comparing the result with a list checks both how often the member
// was called and for which connection.
std::vector<uint64> handlersAsked(int member) {
    std::vector<uint64> handlers;
    for (const clientstandin::Call& call : clientstandin::calls(member))
        handlers.push_back(call.handler);
    return handlers;
}

class ChannelClientListTest : public testsupport::UnitTest {
  protected:
    void SetUp() override {
        UnitTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the lobby would be built on a fixture that is not ready.
        if (!HasFatalFailure())
            joinLobby();
    }

    // Connection 1, current, with the user alone in Lobby.
    static void joinLobby() {
        ASSERT_TRUE(clientstandin::addConnection(HANDLER, host::STATUS_ESTABLISHED, OWN));
        clientstandin::setCurrentHandler(HANDLER);
        ASSERT_TRUE(clientstandin::addChannel(HANDLER, LOBBY, "Lobby"));
        ASSERT_TRUE(clientstandin::addClient(HANDLER, OWN, "Me", LOBBY));
    }

    // For tables: every case starts from the state a test starts from, and
    // leaves nothing handed out behind it.
    void freshCase() {
        // Looks at what the previous case left, so it has to come before the reset. The last case
        // of a table is covered by TearDown instead.
        EXPECT_EQ(clientstandin::accountingProblems(), "");
        display.reset();
        clientstandin::reset();
        p.ui = UiState{};
        // A failed ASSERT in joinLobby leaves joinLobby and not the test. The case then runs on,
        // and its own expectations fail as well.
        joinLobby();
    }

    // Checks the title as written to the display and the copy kept in the record, which must
    // agree. Whether the title is also visible is a separate question, which tests ask through
    // visibleTitle().
    void expectTitleWritten(const std::string& text) {
        EXPECT_EQ(standin::toUtf8(display.writtenTitle().text), text);
        EXPECT_TRUE(hasColour(display.writtenTitle(), colour::titleRed));
        EXPECT_EQ(p.ui.storedTitle, text);
    }

    void expectLine(int line, const std::string& text, const Colour& colour) {
        SCOPED_TRACE("line " + std::to_string(line));
        EXPECT_EQ(visibleText(line), text);
        EXPECT_TRUE(hasColour(display.visible(line), colour));
    }

    // Blank means empty text in white, so a line that was emptied but kept the blue or teal of its
    // old content fails here.
    void expectBlank(int line) { expectLine(line, "", colour::white); }
    // Holds only after fillLines() has run in the same case, and shows that the drawing did not
    // touch the line.
    void expectEarlier(int line) { expectLine(line, earlierText(line), EARLIER_COLOUR); }
};

TEST_F(ChannelClientListTest, AloneInTheChannelShowsOnlyTheHeader) {
    fillLines();
    p.ui.screen = screen::ChannelClientList;
    p.ui.storedTitle = "Menu";
    // Taken after fillLines(), so that trace(from) holds what renderScreen wrote and not the
    // filling.
    const std::size_t from = mark();

    renderScreen(p);

    EXPECT_EQ(trace(from), std::string("T ") + FULL_BLANKING + " L0 U");
    expectTitleWritten("--");
    EXPECT_EQ(visibleTitle(), "--");
    expectLine(0, "Lobby (1)", colour::headerTeal);
    for (int line = 1; line < lcd::LINE_COUNT; ++line)
        expectBlank(line);
    EXPECT_TRUE(displayNamesAsked().empty());
    EXPECT_EQ(handlersAsked(host::getClientID), std::vector<uint64>{HANDLER});
    EXPECT_EQ(p.ui.ownClientId, OWN);
}

// Ten clients, the user second among them. Rows stop above the message and
// never reach line 7; a client without a line is not even asked for its name.
// A message that reaches line 0 would lose it to the header, so the list ends
// it before drawing and has the whole display.
TEST_F(ChannelClientListTest, RowsStopAboveTheMessageAndTheHeaderCountsEverybody) {
    const std::vector<std::string> others = {"   Ann",       "   Client 12", "   Client 13",
                                             "   Client 14", "   Client 15", "   Client 16"};
    const std::vector<anyID> otherIds = {11, 12, 13, 14, 15, 16};
    const struct {
        std::int32_t overlayLines;
        // Lines 0 up to this bound are blanked; the ones from it on are left alone.
        int freeLines;
        std::size_t rows;
        const char* trace;
        std::int32_t overlayLinesAfter;
    } cases[] = {
        {0, 8, 6, "T L0 L1 L2 L3 L4 L5 L6 L7 U L1 U L2 U L3 U L4 U L5 U L6 U L0 U", 0},
        {1, 6, 5, "T L0 L1 L2 L3 L4 L5 U L1 U L2 U L3 U L4 U L5 U L0 U", 1},
        {5, 2, 1, "T L0 L1 U L1 U L0 U", 5},
        {6, 1, 0, "T L0 U L0 U", 6},
        {7, 8, 6, "T L0 L1 L2 L3 L4 L5 L6 L7 U L1 U L2 U L3 U L4 U L5 U L6 U L0 U", 0},
        {9, 8, 6, "T L0 L1 L2 L3 L4 L5 L6 L7 U L1 U L2 U L3 U L4 U L5 U L6 U L0 U", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("overlayLines " + std::to_string(c.overlayLines));
        freshCase();
        ASSERT_TRUE(clientstandin::removeClient(HANDLER, OWN));
        ASSERT_TRUE(clientstandin::addClient(HANDLER, 11, "Ann", LOBBY));
        ASSERT_TRUE(clientstandin::addClient(HANDLER, OWN, "Me", LOBBY));
        // Adds clients 12 to 19. With Ann and the user that makes the 10 in the header, more than
        // any case has rows for.
        ASSERT_TRUE(clientstandin::addClients(HANDLER, LOBBY, 8, 12));
        fillLines();
        p.ui.overlayLines = c.overlayLines;
        const std::size_t from = mark();

        drawChannelClientList(p, HANDLER);

        EXPECT_EQ(trace(from), c.trace);
        expectLine(0, "Lobby (10)", colour::headerTeal);
        for (int line = 1; line < lcd::LINE_COUNT; ++line) {
            const std::size_t row = static_cast<std::size_t>(line - 1);
            if (row < c.rows)
                expectLine(line, others[row], colour::listBlue);
            else if (line < c.freeLines)
                expectBlank(line);
            else
                expectEarlier(line);
        }
        EXPECT_EQ(displayNamesAsked(), std::vector<anyID>(otherIds.begin(), otherIds.begin() + c.rows));
        EXPECT_EQ(p.ui.overlayLines, c.overlayLinesAfter);
    }
}

TEST_F(ChannelClientListTest, FailedNameTakesNoLineButCounts) {
    // Clients 11 to 17, seven besides the user, so the header must say 8 although one of them gets
    // no row.
    ASSERT_TRUE(clientstandin::addClients(HANDLER, LOBBY, 7, 11));
    clientstandin::failMember(host::getClientDisplayName, clientstandin::ERROR_INJECTED, 1);

    drawChannelClientList(p, HANDLER);

    expectLine(0, "Lobby (8)", colour::headerTeal);
    for (int line = 1; line <= 6; ++line)
        expectLine(line, "   Client " + std::to_string(11 + line), colour::listBlue);
    expectBlank(7);
    EXPECT_EQ(displayNamesAsked(), (std::vector<anyID>{11, 12, 13, 14, 15, 16, 17}));
}

// Without the user's channel there is nothing to list, but the buttons act on
// this screen already: its title becomes visible and its free lines are
// blanked, whatever message is shown keeps its lines.
TEST_F(ChannelClientListTest, UnknownChannelStillShowsTheEmptyScreen) {
    const struct {
        const char* name;
        int failing;  // -1: none
        bool connected;
        bool currentTab;
        std::int32_t overlayLines;
    } cases[] = {
        {"getChannelOfClient fails", host::getChannelOfClient, true, true, 0},
        {"getChannelClientList fails", host::getChannelClientList, true, true, 0},
        {"not connected", -1, false, true, 0},
        {"no current tab", -1, true, false, 0},
        {"not connected, under a message", -1, false, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        // Gives the list somebody to show. If a failure were passed over, Ann's name would be
        // asked for and the checks below would notice.
        ASSERT_TRUE(clientstandin::addClient(HANDLER, 11, "Ann", LOBBY));
        if (c.failing >= 0)
            clientstandin::failMember(c.failing);
        if (!c.connected) {
            ASSERT_TRUE(clientstandin::setConnectionStatus(HANDLER, host::STATUS_DISCONNECTED));
        }
        if (!c.currentTab)
            clientstandin::setCurrentHandler(0);
        fillLines();
        p.ui.screen = screen::ChannelClientList;
        p.ui.storedTitle = "Menu";
        p.ui.overlayLines = c.overlayLines;
        const int freeLines = c.overlayLines == 0 ? lcd::LINE_COUNT : 7 - c.overlayLines;
        const std::size_t from = mark();

        renderScreen(p);

        std::string blanking;
        for (int line = 0; line < freeLines; ++line)
            blanking += " L" + std::to_string(line);
        // Ends at the first update: neither a row nor a header may follow when there is no list.
        EXPECT_EQ(trace(from), "T" + blanking + " U");
        expectTitleWritten("--");
        EXPECT_EQ(visibleTitle(), "--");
        for (int line = 0; line < lcd::LINE_COUNT; ++line) {
            if (line < freeLines)
                expectBlank(line);
            else
                expectEarlier(line);
        }
        EXPECT_EQ(p.ui.overlayLines, c.overlayLines);
        EXPECT_TRUE(displayNamesAsked().empty());
        EXPECT_EQ(clientstandin::callCount(host::getChannelVariableAsString), 0u);
    }
}

TEST_F(ChannelClientListTest, UnreadableChannelNameKeepsTheRowsWithoutAHeader) {
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 11, "Ann", LOBBY));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 12, "Bob", LOBBY));
    // Without a count the member fails on every call, not just on the next one.
    clientstandin::failMember(host::getChannelVariableAsString);
    fillLines();
    const std::size_t from = mark();

    drawChannelClientList(p, HANDLER);

    EXPECT_EQ(trace(from), std::string("T ") + FULL_BLANKING + " L1 U L2 U");
    expectTitleWritten("--");
    expectBlank(0);
    expectLine(1, "   Ann", colour::listBlue);
    expectLine(2, "   Bob", colour::listBlue);
    for (int line = 3; line < lcd::LINE_COUNT; ++line)
        expectBlank(line);
    // The list itself must still come back; TearDown checks it did.
    EXPECT_EQ(clientstandin::callCount(host::freeMemory), 1u);
}

TEST_F(ChannelClientListTest, ClientMoveOffTheListChangesNothing) {
    for (ScreenId shown :
         {screen::Help, screen::MoveChannels, screen::Menu, screen::MessageLog, ScreenId{0}}) {
        SCOPED_TRACE("screen " + std::to_string(shown));
        freshCase();
        fillLines();
        p.ui.screen = shown;
        const std::size_t from = mark();

        clientMoved(p, HANDLER);

        EXPECT_EQ(trace(from), "");
        // The screen is checked before the client is asked anything, even which tab is current, so
        // moves cost no calls while another screen is shown.
        EXPECT_TRUE(clientstandin::calls().empty());
        // The title a fresh UiState starts with. It would read "--" if the list had been drawn.
        EXPECT_EQ(p.ui.storedTitle, "TS3 LCD Display");
        EXPECT_EQ(p.ui.ownClientId, 0);
        EXPECT_EQ(p.ui.screen, shown);
    }
}

TEST_F(ChannelClientListTest, ClientMoveOnTheListFollowsPeopleJoiningAndLeaving) {
    constexpr uint64 HALL = 200;
    ASSERT_TRUE(clientstandin::addChannel(HANDLER, HALL, "Hall"));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 11, "Ann", LOBBY));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 12, "Bob", HALL));
    p.ui.screen = screen::ChannelClientList;
    renderScreen(p);
    ASSERT_EQ(visibleText(0), "Lobby (2)");

    ASSERT_TRUE(clientstandin::moveClient(HANDLER, 12, LOBBY));
    clientMoved(p, HANDLER);
    expectLine(0, "Lobby (3)", colour::headerTeal);
    expectLine(1, "   Ann", colour::listBlue);
    expectLine(2, "   Bob", colour::listBlue);

    ASSERT_TRUE(clientstandin::moveClient(HANDLER, 11, HALL));
    clientMoved(p, HANDLER);
    expectLine(0, "Lobby (2)", colour::headerTeal);
    expectLine(1, "   Bob", colour::listBlue);
    expectBlank(2);
}

// A move on a tab in the background leaves the list of the tab shown alone;
// once that tab is the current one, its own move events draw it.
TEST_F(ChannelClientListTest, ClientMoveOfAnotherTabDrawsNothing) {
    constexpr uint64 OTHER = 2;
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 11, "Ann", LOBBY));
    ASSERT_TRUE(clientstandin::addConnection(OTHER, host::STATUS_ESTABLISHED, 20));
    ASSERT_TRUE(clientstandin::addChannel(OTHER, 300, "Games"));
    ASSERT_TRUE(clientstandin::addClient(OTHER, 20, "Me", 300));
    ASSERT_TRUE(clientstandin::addClient(OTHER, 21, "Zed", 300));
    p.ui.screen = screen::ChannelClientList;
    renderScreen(p);
    ASSERT_EQ(visibleText(0), "Lobby (2)");
    // Drops the calls of the first drawing, which were for connection 1. The check at the end
    // expects connection 2 and nothing else.
    clientstandin::clearCalls();
    std::size_t from = mark();

    clientMoved(p, OTHER);

    EXPECT_EQ(trace(from), "");
    // Asking which tab is current is the one call allowed here, since that is how the move is
    // found to belong to another tab.
    for (const clientstandin::Call& call : clientstandin::calls())
        EXPECT_EQ(call.member, host::getCurrentServerConnectionHandlerID);
    expectLine(0, "Lobby (2)", colour::headerTeal);
    expectLine(1, "   Ann", colour::listBlue);

    clientstandin::setCurrentHandler(OTHER);
    from = mark();
    clientMoved(p, OTHER);

    EXPECT_NE(trace(from), "");
    expectLine(0, "Games (2)", colour::headerTeal);
    expectLine(1, "   Zed", colour::listBlue);
    expectBlank(2);
    for (int member : {host::getClientID, host::getChannelOfClient, host::getChannelClientList,
                       host::getChannelVariableAsString, host::getClientDisplayName}) {
        SCOPED_TRACE("member " + std::to_string(member));
        // One call per member across both moves. The own ID is asked for again because the one
        // known belonged to connection 1, and the single name is Zed's.
        EXPECT_EQ(handlersAsked(member), std::vector<uint64>{OTHER});
    }
}

// The same client ID names someone else on another server, so each connection
// has its own channel drawn and its own entry left out. With equal IDs the
// drawing cannot tell, but the client must still be asked.
TEST_F(ChannelClientListTest, OwnClientIdIsTakenAgainOnAnotherConnection) {
    constexpr uint64 OTHER = 2;
    const struct {
        const char* name;
        anyID otherOwn;
    } cases[] = {
        {"different own IDs", 20},
        {"the same own ID", OWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        ASSERT_TRUE(clientstandin::addClient(HANDLER, 11, "Ann", LOBBY));
        ASSERT_TRUE(clientstandin::addConnection(OTHER, host::STATUS_ESTABLISHED, c.otherOwn));
        ASSERT_TRUE(clientstandin::addChannel(OTHER, 300, "Games"));
        ASSERT_TRUE(clientstandin::addChannel(OTHER, 400, "Elsewhere"));
        ASSERT_TRUE(clientstandin::addClient(OTHER, c.otherOwn, "Me too", 300));
        ASSERT_TRUE(clientstandin::addClient(OTHER, 21, "Zed", 300));
        // ID 10 kept for connection 2 would draw "Elsewhere (1)", and ID 20 kept for connection 1
        // would draw "Hall (1)". With equal IDs these clients would clash with the users
        // themselves, so they are left out.
        if (c.otherOwn != OWN) {
            // Where a stale ID would lead on either connection.
            ASSERT_TRUE(clientstandin::addClient(OTHER, OWN, "Stranger", 400));
            ASSERT_TRUE(clientstandin::addChannel(HANDLER, 500, "Hall"));
            ASSERT_TRUE(clientstandin::addClient(HANDLER, c.otherOwn, "Namesake", 500));
        }
        p.ui.screen = screen::ChannelClientList;

        renderScreen(p);
        expectLine(0, "Lobby (2)", colour::headerTeal);
        expectLine(1, "   Ann", colour::listBlue);

        clientstandin::setCurrentHandler(OTHER);
        renderScreen(p);
        expectLine(0, "Games (2)", colour::headerTeal);
        expectLine(1, "   Zed", colour::listBlue);
        expectBlank(2);
        EXPECT_EQ(p.ui.ownClientId, c.otherOwn);

        // The record remembers the own ID of one connection at a time, so coming back to the first
        // tab means asking a second time.
        clientstandin::setCurrentHandler(HANDLER);
        renderScreen(p);
        expectLine(0, "Lobby (2)", colour::headerTeal);
        expectLine(1, "   Ann", colour::listBlue);
        expectBlank(2);

        // Known for the connection now: not asked again.
        renderScreen(p);
        // Four drawings but three questions: the last one repeats the connection of the drawing
        // before it.
        EXPECT_EQ(handlersAsked(host::getClientID), (std::vector<uint64>{HANDLER, OTHER, HANDLER}));
    }
}

// A reconnect brings a new own ID, and the old one may now be somebody else's.
TEST_F(ChannelClientListTest, OwnClientIdIsTakenAgainAfterAReconnect) {
    constexpr uint64 HALL = 200;
    constexpr anyID NEW_OWN = 30;
    ASSERT_TRUE(clientstandin::addChannel(HANDLER, HALL, "Hall"));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 11, "Ann", LOBBY));
    p.ui.screen = screen::ChannelClientList;
    renderScreen(p);
    ASSERT_EQ(visibleText(0), "Lobby (2)");

    ASSERT_TRUE(clientstandin::setConnectionStatus(HANDLER, host::STATUS_DISCONNECTED));
    connectStatusChanged(p, 1, host::STATUS_DISCONNECTED);
    // The old ID 10 stays in Lobby under another name. A record that still used it would draw
    // "Lobby (2)" again instead of "Hall (2)".
    ASSERT_TRUE(clientstandin::renameClient(HANDLER, OWN, "Stranger"));
    ASSERT_TRUE(clientstandin::setOwnClientId(HANDLER, NEW_OWN));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, NEW_OWN, "Me", HALL));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 12, "Bob", HALL));
    ASSERT_TRUE(clientstandin::setConnectionStatus(HANDLER, host::STATUS_ESTABLISHED));
    connectStatusChanged(p, 1, host::STATUS_ESTABLISHED);

    ASSERT_EQ(p.ui.screen, screen::ChannelClientList);
    expectLine(0, "Hall (2)", colour::headerTeal);
    expectLine(1, "   Bob", colour::listBlue);
    expectBlank(2);
    EXPECT_EQ(p.ui.ownClientId, NEW_OWN);
    // One question for the first drawing and one after the reconnect; the disconnect itself asks
    // for no ID.
    EXPECT_EQ(handlersAsked(host::getClientID), (std::vector<uint64>{HANDLER, HANDLER}));
}

TEST_F(ChannelClientListTest, OwnClientIdIsAskedAgainWhileTheClientCannotTell) {
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 11, "Ann", LOBBY));
    // Fails the first question only, so the second drawing can succeed with nothing else changed.
    clientstandin::failMember(host::getClientID, clientstandin::ERROR_INJECTED, 1);
    fillLines();
    std::size_t from = mark();

    drawChannelClientList(p, HANDLER);

    EXPECT_EQ(trace(from), std::string("T ") + FULL_BLANKING);
    EXPECT_EQ(p.ui.ownClientId, 0);
    const std::vector<clientstandin::Call> lookedUp = clientstandin::calls(host::getChannelOfClient);
    ASSERT_EQ(lookedUp.size(), 1u);
    // The channel is looked up even with the unknown ID 0. That finds none, so the drawing ends
    // after the blanking.
    EXPECT_EQ(lookedUp[0].args[0], 0u);

    from = mark();
    drawChannelClientList(p, HANDLER);
    EXPECT_EQ(trace(from), std::string("T ") + FULL_BLANKING + " L1 U L0 U");
    expectLine(0, "Lobby (2)", colour::headerTeal);
    expectLine(1, "   Ann", colour::listBlue);
    EXPECT_EQ(p.ui.ownClientId, OWN);

    drawChannelClientList(p, HANDLER);
    // Two questions for three drawings: the failed one and the one that succeeded, whose answer
    // the third drawing uses again.
    EXPECT_EQ(clientstandin::callCount(host::getClientID), 2u);
}

}  // namespace
