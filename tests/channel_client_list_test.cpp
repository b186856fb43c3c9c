// The Channel Client List rendered on a fresh plugin record against the client
// stand-in: the rows above a shown message, the header that counts everybody,
// a drawing the client cannot answer, the client-move events of the tab shown
// and of tabs in the background, and the own client ID kept per connection.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "input/buttons.h"
#include "input/requests.h"
#include "model/settle.h"
#include "model/ui_state.h"
#include "plugin/button_pass.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "present/frame.h"
#include "support/client_calls.h"
#include "support/expected_screens.h"
#include "support/message_text.h"
#include "support/unit_fixture.h"
#include "view/channel_client_list.h"
#include "view/layout.h"
#include "view/render.h"

namespace {

using testsupport::handlersAsked;
using testsupport::hasColour;

using testsupport::Lines;
using testsupport::listLines;

constexpr uint64 HANDLER = 1;
constexpr anyID OWN = 10;
constexpr uint64 LOBBY = 100;

std::vector<anyID> displayNamesAsked() {
    std::vector<anyID> asked;
    for (const clientstandin::Call& call : clientstandin::calls(host::getClientDisplayName))
        asked.push_back(static_cast<anyID>(call.args[0]));
    return asked;
}

class ChannelClientListTest : public testsupport::CaseTest {
  protected:
    // Connection 1, current, with the user alone in Lobby.
    void setUpCase() override { ASSERT_TRUE(useLobby(HANDLER, OWN, LOBBY)); }

    // The header in teal, the rows in blue, white below them.
    void expectList(const std::string& header, const std::vector<std::string>& names) {
        EXPECT_EQ(visibleLines(), listLines(header, names));
        EXPECT_TRUE(hasColour(display.visible(0), header.empty() ? colour::white : colour::headerTeal));
        for (int line = 1; line < lcd::LINE_COUNT; ++line) {
            const bool row = static_cast<std::size_t>(line) <= names.size();
            EXPECT_TRUE(hasColour(display.visible(line), row ? colour::listBlue : colour::white))
                << "line " << line;
        }
    }

    anyID ownIdKnown(uint64 handler) const {
        const ConnectionRecord* record = findConnection(p.model, handler);
        return record ? record->ownClientId : 0;
    }
};

TEST_F(ChannelClientListTest, AloneInTheChannelShowsOnlyTheHeader) {
    fillLines();

    drawScreen(screen::ChannelClientList);

    EXPECT_TRUE(showsTitle("--", colour::titleRed));
    expectList("Lobby (1)", {});
    EXPECT_TRUE(displayNamesAsked().empty());
    EXPECT_EQ(handlersAsked(host::getClientID), std::vector<uint64>{HANDLER});
    EXPECT_EQ(ownIdKnown(HANDLER), OWN);
}

// Ten clients, the user second among them. Rows stop above the message and
// never reach line 7, the last of them telling how many of the nine others
// it has no room for; a client without a line is not even asked for its
// name. A message takes at most seven lines, so the header keeps line 0 and
// the list's drawing ends none: a longer text shows its first five lines and
// the ellipsis.
TEST_F(ChannelClientListTest, RowsStopAboveTheMessageAndTheHeaderCountsEverybody) {
    const std::vector<std::string> others = {"Ann", "Client 12", "Client 13", "Client 14", "Client 15"};
    const std::vector<anyID> otherIds = {11, 12, 13, 14, 15};
    const struct {
        std::size_t messageLines;  // 0: no message
        std::size_t rows;
        bool messageKept;
    } cases[] = {
        {0, 6, false}, {1, 5, true}, {5, 1, true}, {6, 0, true}, {7, 0, true}, {9, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.messageLines) + " message lines");
        freshCase();
        ASSERT_TRUE(clientstandin::removeClient(HANDLER, OWN));
        ASSERT_TRUE(clientstandin::addClient(HANDLER, 11, "Ann", LOBBY));
        ASSERT_TRUE(clientstandin::addClient(HANDLER, OWN, "Me", LOBBY));
        ASSERT_TRUE(clientstandin::addClients(HANDLER, LOBBY, 8, 12));
        if (c.messageLines > 0)
            messageArrived(p, "Zed", testsupport::pieces(29 * c.messageLines).c_str(), " - Private");

        drawScreen(screen::ChannelClientList);

        const std::size_t names = c.rows > 0 ? c.rows - 1 : 0;
        std::vector<std::string> rows(others.begin(), others.begin() + static_cast<std::ptrdiff_t>(names));
        if (c.rows > 0)
            rows.push_back("+" + std::to_string(9 - names) + " more");
        Lines expected = listLines("Lobby (10)", rows);
        if (c.messageKept) {
            const int header = LAST_LINE - static_cast<int>(std::min<std::size_t>(c.messageLines, 6));
            expected[header] = "Zed - Private";
            for (int line = header + 1; line < lcd::LINE_COUNT; ++line)
                expected[line] = testsupport::run(static_cast<char>('a' + line - header - 1), 29);
            if (c.messageLines > 6)
                expected[LAST_LINE] = "\u2026";
        }
        EXPECT_EQ(visibleLines(), expected);
        EXPECT_TRUE(hasColour(display.visible(0), colour::headerTeal));
        for (std::size_t row = 1; row <= c.rows; ++row)
            EXPECT_TRUE(hasColour(display.visible(static_cast<int>(row)), colour::listBlue)) << "row " << row;
        EXPECT_EQ(
            displayNamesAsked(),
            std::vector<anyID>(otherIds.begin(), otherIds.begin() + static_cast<std::ptrdiff_t>(names)));
        EXPECT_EQ(p.model.message != nullptr, c.messageKept);
    }
}

// The first name fails: six others fit the six rows, and the line it would
// have taken stays blank; of seven, the last row counts it among those not
// shown.
TEST_F(ChannelClientListTest, FailedNameTakesNoLineButCounts) {
    const std::vector<std::string> shown = {"Client 12", "Client 13", "Client 14", "Client 15", "Client 16"};
    const struct {
        std::size_t others;
        const char* last;  // null: no row after the names
        std::vector<anyID> asked;
    } cases[] = {
        {6, nullptr, {11, 12, 13, 14, 15, 16}},
        {7, "+2 more", {11, 12, 13, 14, 15, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.others) + " others");
        freshCase();
        ASSERT_TRUE(clientstandin::addClients(HANDLER, LOBBY, c.others, 11));
        clientstandin::failMember(host::getClientDisplayName, clientstandin::ERROR_INJECTED, 1);

        drawScreen(screen::ChannelClientList);

        std::vector<std::string> rows = shown;
        if (c.last)
            rows.push_back(c.last);
        expectList("Lobby (" + std::to_string(c.others + 1) + ")", rows);
        EXPECT_EQ(displayNamesAsked(), c.asked);
    }
}

// Whatever the client cannot answer, the buttons act on the list already: its
// title shows and its rows are blank, never what the screen before it showed
// (Help, or the list itself before the client stopped answering); a shown
// message keeps its lines. Without the channel's name only the header is
// blank; a tab without a server says so in the header. Every list and text
// handed out comes back (TearDown, freshCase).
TEST_F(ChannelClientListTest, DrawingTheClientCannotAnswerShowsTheTitleAndBlankRows) {
    const struct {
        const char* name;
        int failing;  // -1: none
        bool connected;
        bool currentTab;
        bool message;
        Lines lines;
        std::size_t namesAsked;
    } cases[] = {
        {"getClientID fails", host::getClientID, true, true, false, {}, 0},
        {"getChannelOfClient fails", host::getChannelOfClient, true, true, false, {}, 0},
        {"getChannelClientList fails", host::getChannelClientList, true, true, false, {}, 0},
        {"the current tab cannot be told",
         host::getCurrentServerConnectionHandlerID,
         true,
         true,
         false,
         {},
         0},
        {"not connected", -1, false, true, false, {NOT_CONNECTED}, 0},
        {"no current tab", -1, true, false, false, {}, 0},
        {"not connected, under a message",
         -1,
         false,
         true,
         true,
         {NOT_CONNECTED, "", "", "", "", "Zed - Private", testsupport::run('a', 29),
          testsupport::run('b', 29)},
         0},
        {"the channel's name unreadable", host::getChannelVariableAsString, true, true, false,
         listLines("", {"Ann", "Bob"}), 2},
    };
    for (const ScreenId before : {screen::Help, screen::ChannelClientList}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (before == screen::Help ? ", after Help" : ", after the list"));
            freshCase();
            ASSERT_TRUE(clientstandin::addClient(HANDLER, 11, "Ann", LOBBY));
            ASSERT_TRUE(clientstandin::addClient(HANDLER, 12, "Bob", LOBBY));
            drawScreen(before);
            ASSERT_EQ(visibleText(1), before == screen::Help ? testsupport::HELP_LINES[1] : "   Ann");
            // Known from the list drawn before until a reconnect forgets it.
            if (c.failing == host::getClientID)
                connectStatusChanged(p, HANDLER, host::STATUS_ESTABLISHED);
            if (c.failing >= 0)
                clientstandin::failMember(c.failing);
            if (!c.connected) {
                ASSERT_TRUE(clientstandin::setConnectionStatus(HANDLER, host::STATUS_DISCONNECTED));
            }
            if (!c.currentTab)
                clientstandin::setCurrentHandler(0);
            if (c.message)
                messageArrived(p, "Zed", testsupport::pieces(58).c_str(), " - Private");
            clientstandin::clearCalls();

            actOnButton(p, lcd::BUTTON_CANCEL);

            EXPECT_EQ(p.model.ui.screen, screen::ChannelClientList);
            EXPECT_TRUE(showsTitle("--", colour::titleRed));
            EXPECT_EQ(visibleLines(), c.lines);
            for (int line = 0; line < lcd::LINE_COUNT; ++line) {
                if (c.lines[line].empty()) {
                    EXPECT_TRUE(hasColour(display.visible(line), colour::white)) << "line " << line;
                }
            }
            EXPECT_EQ(displayNamesAsked().size(), c.namesAsked);
        }
    }
}

TEST_F(ChannelClientListTest, ClientMoveOffTheListChangesNothing) {
    for (ScreenId shown :
         {screen::Help, screen::MoveChannels, screen::Menu, screen::MessageLog, ScreenId{0}}) {
        SCOPED_TRACE("screen " + std::to_string(shown));
        freshCase();
        drawScreen(shown);
        clientstandin::clearCalls();
        const std::size_t from = mark();

        clientMoved(p, HANDLER, 0, 1);
        refreshDisplay(p);

        EXPECT_EQ(trace(from), "");
        EXPECT_EQ(handlersAsked(host::getCurrentServerConnectionHandlerID), std::vector<uint64>{HANDLER});
        EXPECT_EQ(clientstandin::calls().size(), 1u);
        EXPECT_EQ(p.model.ui.screen, shown);
        EXPECT_EQ(ownIdKnown(HANDLER), 0);
    }
}

TEST_F(ChannelClientListTest, ClientMoveOnTheListFollowsPeopleJoiningAndLeaving) {
    constexpr uint64 HALL = 200;
    ASSERT_TRUE(clientstandin::addChannel(HANDLER, HALL, "Hall"));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 11, "Ann", LOBBY));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 12, "Bob", HALL));
    drawScreen(screen::ChannelClientList);
    ASSERT_EQ(visibleText(0), "Lobby (2)");

    ASSERT_TRUE(clientstandin::moveClient(HANDLER, 12, LOBBY));
    clientMoved(p, HANDLER, 0, 1);
    refreshDisplay(p);
    expectList("Lobby (3)", {"Ann", "Bob"});

    ASSERT_TRUE(clientstandin::moveClient(HANDLER, 11, HALL));
    clientMoved(p, HANDLER, 0, 1);
    refreshDisplay(p);
    expectList("Lobby (2)", {"Bob"});
}

// A move on a tab in the background pushes no frame, not even a title, over
// the list of the tab shown; once that tab is the current one, its own move
// events draw it, with everything asked of that tab.
TEST_F(ChannelClientListTest, ClientMoveOfAnotherTabMakesNoFrame) {
    constexpr uint64 OTHER = 2;
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 11, "Ann", LOBBY));
    ASSERT_TRUE(clientstandin::addConnection(OTHER, host::STATUS_ESTABLISHED, 20));
    ASSERT_TRUE(clientstandin::addChannel(OTHER, 300, "Games"));
    ASSERT_TRUE(clientstandin::addClient(OTHER, 20, "Me", 300));
    ASSERT_TRUE(clientstandin::addClient(OTHER, 21, "Zed", 300));
    drawScreen(screen::ChannelClientList);
    talkStatusChanged(p, OTHER, host::TALK_STATUS_TALKING, 21);
    refreshDisplay(p);
    ASSERT_EQ(visibleTitle(), "Zed");
    ASSERT_EQ(visibleText(0), "Lobby (2)");
    clientstandin::clearCalls();
    std::size_t from = mark();

    clientMoved(p, OTHER, 0, 1);
    refreshDisplay(p);

    EXPECT_EQ(trace(from), "");
    EXPECT_EQ(handlersAsked(host::getCurrentServerConnectionHandlerID), std::vector<uint64>{HANDLER});
    EXPECT_EQ(clientstandin::calls().size(), 1u);
    EXPECT_EQ(visibleTitle(), "Zed");
    expectList("Lobby (2)", {"Ann"});

    clientstandin::setCurrentHandler(OTHER);
    clientstandin::clearCalls();
    from = mark();
    clientMoved(p, OTHER, 0, 1);
    refreshDisplay(p);

    EXPECT_NE(trace(from), "");
    EXPECT_EQ(visibleLines(), listLines("Games (2)", {"Zed"}));
    EXPECT_TRUE(hasColour(display.visible(1), colour::white)) << "Zed talks";
    for (int member : {host::getClientID, host::getChannelOfClient, host::getChannelClientList,
                       host::getChannelVariableAsString, host::getClientDisplayName}) {
        SCOPED_TRACE(clientstandin::memberName(member));
        EXPECT_FALSE(handlersAsked(member).empty());
        for (uint64 handler : handlersAsked(member))
            EXPECT_EQ(handler, OTHER);
    }
}

// The same client ID names someone else on another server, so each connection
// has its own channel drawn and its own entry left out, and keeps its own ID
// across tab switches: each is asked once. With equal IDs the drawing cannot
// tell, but the client must still be asked.
TEST_F(ChannelClientListTest, OwnClientIdIsKeptPerConnection) {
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
        if (c.otherOwn != OWN) {
            // Where the other connection's ID would lead on either connection.
            ASSERT_TRUE(clientstandin::addClient(OTHER, OWN, "Stranger", 400));
            ASSERT_TRUE(clientstandin::addChannel(HANDLER, 500, "Hall"));
            ASSERT_TRUE(clientstandin::addClient(HANDLER, c.otherOwn, "Namesake", 500));
        }
        drawScreen(screen::ChannelClientList);
        expectList("Lobby (2)", {"Ann"});

        showTab(OTHER);
        expectList("Games (2)", {"Zed"});

        showTab(HANDLER);
        expectList("Lobby (2)", {"Ann"});

        showTab(OTHER);
        expectList("Games (2)", {"Zed"});

        EXPECT_EQ(handlersAsked(host::getClientID), (std::vector<uint64>{HANDLER, OTHER}));
        EXPECT_EQ(ownIdKnown(HANDLER), OWN);
        EXPECT_EQ(ownIdKnown(OTHER), c.otherOwn);
    }
}

// A reconnect brings a new own ID, and the old one may now be somebody else's:
// the status event forgets the ID and the channel count at once, before any
// drawing.
TEST_F(ChannelClientListTest, StatusEventForgetsTheOwnClientIdAndTheChannelCount) {
    constexpr uint64 HALL = 200;
    constexpr anyID NEW_OWN = 30;
    ASSERT_TRUE(clientstandin::addChannel(HANDLER, HALL, "Hall"));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 11, "Ann", LOBBY));
    drawScreen(screen::MoveChannels);
    drawScreen(screen::ChannelClientList);
    ASSERT_EQ(visibleText(0), "Lobby (2)");
    const ConnectionRecord* record = findConnection(p.model, HANDLER);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->ownClientId, OWN);
    ASSERT_EQ(record->channelCount, 2);

    ASSERT_TRUE(clientstandin::setConnectionStatus(HANDLER, host::STATUS_DISCONNECTED));
    connectStatusChanged(p, HANDLER, host::STATUS_DISCONNECTED);
    EXPECT_EQ(record->ownClientId, 0);
    EXPECT_EQ(record->channelCount, 0);
    refreshDisplay(p);
    ASSERT_EQ(p.model.ui.screen, screen::Help);

    ASSERT_TRUE(clientstandin::renameClient(HANDLER, OWN, "Stranger"));
    ASSERT_TRUE(clientstandin::setOwnClientId(HANDLER, NEW_OWN));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, NEW_OWN, "Me", HALL));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 12, "Bob", HALL));
    ASSERT_TRUE(clientstandin::setConnectionStatus(HANDLER, host::STATUS_ESTABLISHED));
    connectStatusChanged(p, HANDLER, host::STATUS_ESTABLISHED);
    refreshDisplay(p);

    ASSERT_EQ(p.model.ui.screen, screen::ChannelClientList);
    expectList("Hall (2)", {"Bob"});
    EXPECT_EQ(ownIdKnown(HANDLER), NEW_OWN);
    EXPECT_EQ(handlersAsked(host::getClientID), (std::vector<uint64>{HANDLER, HANDLER}));
}

// A reconnect while a drawing has the old ID in hand: what that drawing
// learnt is not kept, and the next frame asks for the new ID.
TEST_F(ChannelClientListTest, StatusEventDuringADrawingKeepsNothingItLearnt) {
    constexpr uint64 HALL = 200;
    constexpr anyID NEW_OWN = 30;
    ASSERT_TRUE(clientstandin::addChannel(HANDLER, HALL, "Hall"));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 11, "Ann", LOBBY));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 12, "Bob", HALL));
    clientstandin::duringNextCall(host::getChannelOfClient, [this] {
        clientstandin::renameClient(HANDLER, OWN, "Stranger");
        clientstandin::setOwnClientId(HANDLER, NEW_OWN);
        clientstandin::addClient(HANDLER, NEW_OWN, "Me", HALL);
        connectStatusChanged(p, HANDLER, host::STATUS_ESTABLISHED);
    });

    drawScreen(screen::ChannelClientList);
    EXPECT_EQ(ownIdKnown(HANDLER), 0);

    refreshDisplay(p);

    expectList("Hall (2)", {"Bob"});
    EXPECT_EQ(ownIdKnown(HANDLER), NEW_OWN);
    EXPECT_EQ(handlersAsked(host::getClientID), (std::vector<uint64>{HANDLER, HANDLER}));
}

TEST_F(ChannelClientListTest, OwnClientIdIsAskedAgainWhileTheClientCannotTell) {
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 11, "Ann", LOBBY));
    clientstandin::failMember(host::getClientID, clientstandin::ERROR_INJECTED, 1);

    drawScreen(screen::ChannelClientList);
    expectList("", {});
    EXPECT_EQ(ownIdKnown(HANDLER), 0);

    drawScreen(screen::ChannelClientList);
    expectList("Lobby (2)", {"Ann"});
    EXPECT_EQ(ownIdKnown(HANDLER), OWN);

    drawScreen(screen::ChannelClientList);
    EXPECT_EQ(clientstandin::callCount(host::getClientID), 2u);
}

}  // namespace
