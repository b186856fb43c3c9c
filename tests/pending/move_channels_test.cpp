// Move Channels drawn on a fresh plugin record against the client stand-in:
// the page title, the highlighted row, rows over a message, channels that come
// and go between drawings, paging with Up and Down, and the move request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "plugin/lifecycle.h"
#include "support/unit_fixture.h"
#include "ui/channels.h"
#include "ui/overlay.h"
#include "ui/screens.h"
#include "ui/ui_state.h"

namespace {

using testsupport::EARLIER_COLOUR;
using testsupport::hasColour;

constexpr uint64 HANDLER = 7;
constexpr anyID OWN = 10;
// Channels are "Channel <id>" with IDs from here on, in list order.
constexpr uint64 FIRST_CHANNEL = 101;

const char* const TITLE_AND_BLANKING = "T U L0 L1 L2 L3 L4 L5 L6 L7 U";

// The title, the blanking, then rows 0 .. rows - 1, each with its update.
std::string pageTrace(int rows, const char* blanking = TITLE_AND_BLANKING) {
    std::string trace = blanking;
    for (int row = 0; row < rows; ++row)
        trace += " L" + std::to_string(row) + " U";
    return trace;
}

class MoveChannelsTest : public testsupport::UnitTest {
  protected:
    void SetUp() override {
        UnitTest::SetUp();
        if (!HasFatalFailure())
            connect();
    }

    static void connect() {
        ASSERT_TRUE(clientstandin::addConnection(HANDLER, host::STATUS_ESTABLISHED, OWN));
        clientstandin::setCurrentHandler(HANDLER);
    }

    static void addChannels(std::size_t count, uint64 handler = HANDLER, uint64 first = FIRST_CHANNEL) {
        if (count > 0) {
            ASSERT_TRUE(clientstandin::addChannels(handler, count, first));
        }
    }

    void freshCase() {
        EXPECT_EQ(clientstandin::accountingProblems(), "");
        display.reset();
        clientstandin::reset();
        p.ui = UiState{};
        connect();
    }

    void expectTitle(const std::string& text) {
        EXPECT_EQ(visibleTitle(), text);
        EXPECT_TRUE(hasColour(display.visibleTitle(), colour::titleRed));
        EXPECT_EQ(p.ui.storedTitle, text);
    }

    void expectLine(int line, const std::string& text, const Colour& colour) {
        SCOPED_TRACE("line " + std::to_string(line));
        EXPECT_EQ(visibleText(line), text);
        EXPECT_TRUE(hasColour(display.visible(line), colour));
    }

    // Lines 0 .. rows.size() - 1 hold the rows, the lines below are blank.
    void expectPage(const std::vector<std::string>& rows) {
        for (int line = 0; line < lcd::LINE_COUNT; ++line) {
            const std::size_t row = static_cast<std::size_t>(line);
            if (row < rows.size())
                expectLine(line, rows[row], colour::listBlue);
            else
                expectLine(line, "", colour::white);
        }
    }
};

TEST_F(MoveChannelsTest, TitleNamesThePageAndThePageCount) {
    const struct {
        std::int32_t channels;
        std::int32_t page;
        std::int32_t pages;
        const char* title;
        int rows;
    } cases[] = {
        {0, 0, 1, "Move (Page 1/1)", 0}, {1, 0, 1, "Move (Page 1/1)", 1},  {8, 0, 1, "Move (Page 1/1)", 8},
        {9, 0, 2, "Move (Page 1/2)", 8}, {16, 0, 2, "Move (Page 1/2)", 8}, {17, 0, 3, "Move (Page 1/3)", 8},
        {9, 1, 2, "Move (Page 2/2)", 1}, {16, 1, 2, "Move (Page 2/2)", 8}, {17, 2, 3, "Move (Page 3/3)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, page " + std::to_string(c.page));
        freshCase();
        addChannels(c.channels);
        p.ui.channelPage = c.page;
        p.ui.storedTitle = "Menu";
        const std::size_t from = mark();

        drawMoveChannels(p);

        EXPECT_EQ(trace(from), pageTrace(c.rows));
        expectTitle(c.title);
        EXPECT_EQ(p.ui.channelCount, c.channels);
        EXPECT_EQ(p.ui.channelPage, c.page);
        EXPECT_EQ(channelPageCount(c.channels), c.pages);
    }
}

TEST_F(MoveChannelsTest, SelectorRowIsHighlightedAndRecordsItsChannel) {
    const struct {
        std::int32_t channels;
        std::int32_t page;
        std::int32_t selector;
        std::vector<std::string> rows;
        uint64 selected;
    } cases[] = {
        {5,
         0,
         2,
         {"   Channel 101", "   Channel 102", " > Channel 103", "   Channel 104", "   Channel 105"},
         103},
        {11, 1, 1, {"   Channel 109", " > Channel 110", "   Channel 111"}, 110},
        {20,
         1,
         7,
         {"   Channel 109", "   Channel 110", "   Channel 111", "   Channel 112", "   Channel 113",
          "   Channel 114", "   Channel 115", " > Channel 116"},
         116},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page) + ", selector " + std::to_string(c.selector));
        freshCase();
        addChannels(c.channels);
        p.ui.screen = screen::MoveChannels;
        p.ui.channelPage = c.page;
        p.ui.selector = c.selector;
        p.ui.selectedChannelId = 999;

        renderScreen(p);

        expectPage(c.rows);
        EXPECT_EQ(p.ui.selectedChannelId, c.selected);
        EXPECT_EQ(p.ui.selector, c.selector);
    }
}

// The selector never rests on a row without a channel: below a short last
// page, after unreadable names, or on the Menu's row 1 of a one-channel
// server, it comes to the last drawn row and records that row's channel.
TEST_F(MoveChannelsTest, SelectorIsBroughtOntoTheLastDrawnRow) {
    const struct {
        const char* name;
        std::int32_t channels;
        int nameFailures;  // the first names asked fail; -1: all
        std::int32_t page;
        std::int32_t selector;
        std::vector<std::string> rows;
        std::int32_t selectorAfter;
        uint64 selected;
    } cases[] = {
        {"far below a short page",
         5,
         0,
         0,
         7,
         {"   Channel 101", "   Channel 102", "   Channel 103", "   Channel 104", " > Channel 105"},
         4,
         105},
        {"just below a short page",
         5,
         0,
         0,
         5,
         {"   Channel 101", "   Channel 102", "   Channel 103", "   Channel 104", " > Channel 105"},
         4,
         105},
        {"the Menu's row on one channel", 1, 0, 0, 1, {" > Channel 101"}, 0, 101},
        {"a name unreadable on the last page", 11, 1, 1, 2, {"   Channel 110", " > Channel 111"}, 1, 111},
        {"no name readable", 3, -1, 0, 1, {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        addChannels(c.channels);
        if (c.nameFailures != 0)
            clientstandin::failMember(host::getChannelVariableAsString, clientstandin::ERROR_INJECTED,
                                      c.nameFailures);
        p.ui.channelPage = c.page;
        p.ui.selector = c.selector;
        p.ui.selectedChannelId = 999;

        drawMoveChannels(p);

        expectPage(c.rows);
        EXPECT_EQ(p.ui.selector, c.selectorAfter);
        EXPECT_EQ(p.ui.selectedChannelId, c.selected);
        EXPECT_EQ(p.ui.channelPage, c.page);
    }
}

// Channels deleted between two drawings: the count, the page and the
// selector follow, so no page beyond the last one is shown and the highlight
// is on a drawn channel, which is the one recorded. Another tab is another
// list, counted the same way.
TEST_F(MoveChannelsTest, EveryDrawingCountsTheChannelsAgain) {
    constexpr uint64 OTHER = 2;
    struct Before {
        std::int32_t page;
        std::int32_t selector;
    };
    struct Churn {
        uint64 deletedFrom;     // this ID and all after it; 0: none
        uint64 deleted;         // one more; 0: none
        std::int32_t otherTab;  // channels of another tab made current; -1: no switch
    };
    struct After {
        std::int32_t count;
        std::int32_t page;
        std::int32_t selector;
        const char* title;
        std::vector<std::string> rows;
        uint64 selected;
    };
    const struct {
        const char* name;
        Before before;
        Churn churn;
        After after;
    } cases[] = {
        {"the last page emptied",
         {2, 0},
         {117, 0, -1},
         {16,
          1,
          0,
          "Move (Page 2/2)",
          {" > Channel 109", "   Channel 110", "   Channel 111", "   Channel 112", "   Channel 113",
           "   Channel 114", "   Channel 115", "   Channel 116"},
          109}},
        {"the highlighted last channel deleted",
         {2, 3},
         {120, 0, -1},
         {19, 2, 2, "Move (Page 3/3)", {"   Channel 117", "   Channel 118", " > Channel 119"}, 119}},
        {"the highlighted channel deleted mid-page",
         {0, 2},
         {0, 103, -1},
         {19,
          0,
          2,
          "Move (Page 1/3)",
          {"   Channel 101", "   Channel 102", " > Channel 104", "   Channel 105", "   Channel 106",
           "   Channel 107", "   Channel 108", "   Channel 109"},
          104}},
        {"two pages deleted", {2, 3}, {110, 0, -1}, {9, 1, 0, "Move (Page 2/2)", {" > Channel 109"}, 109}},
        {"every channel deleted", {1, 4}, {101, 0, -1}, {0, 0, 0, "Move (Page 1/1)", {}, 0}},
        {"another tab with fewer pages",
         {2, 3},
         {0, 0, 9},
         {9, 1, 0, "Move (Page 2/2)", {" > Channel 209"}, 209}},
        {"another tab without channels", {2, 3}, {0, 0, 0}, {0, 0, 0, "Move (Page 1/1)", {}, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        addChannels(20);
        p.ui.channelPage = c.before.page;
        p.ui.selector = c.before.selector;
        drawMoveChannels(p);
        ASSERT_EQ(p.ui.channelCount, 20);
        ASSERT_NE(p.ui.selectedChannelId, 0u);

        if (c.churn.deletedFrom != 0) {
            for (uint64 id = FIRST_CHANNEL + 19; id >= c.churn.deletedFrom; --id)
                ASSERT_TRUE(clientstandin::removeChannel(HANDLER, id));
        }
        if (c.churn.deleted != 0) {
            ASSERT_TRUE(clientstandin::removeChannel(HANDLER, c.churn.deleted));
        }
        if (c.churn.otherTab >= 0) {
            ASSERT_TRUE(clientstandin::addConnection(OTHER, host::STATUS_ESTABLISHED, OWN));
            addChannels(static_cast<std::size_t>(c.churn.otherTab), OTHER, 201);
            clientstandin::setCurrentHandler(OTHER);
        }
        clientstandin::clearCalls();

        drawMoveChannels(p);

        EXPECT_EQ(p.ui.channelCount, c.after.count);
        EXPECT_EQ(p.ui.channelPage, c.after.page);
        EXPECT_EQ(p.ui.selector, c.after.selector);
        expectTitle(c.after.title);
        expectPage(c.after.rows);
        EXPECT_EQ(p.ui.selectedChannelId, c.after.selected);
        EXPECT_EQ(clientstandin::callCount(host::getChannelVariableAsString), c.after.rows.size());
    }
}

// The client hands out the list, then the channel goes before its name is
// asked: it takes no row, and the selector comes up to the last row drawn.
TEST_F(MoveChannelsTest, ChannelDeletedWhileThePageIsReadTakesNoRow) {
    addChannels(8);
    p.ui.selector = 7;
    p.ui.selectedChannelId = 999;
    clientstandin::changeAfterNextCall(host::getChannelList,
                                       [] { clientstandin::removeChannel(HANDLER, FIRST_CHANNEL + 4); });

    drawMoveChannels(p);

    expectTitle("Move (Page 1/1)");
    expectPage({"   Channel 101", "   Channel 102", "   Channel 103", "   Channel 104", "   Channel 106",
                "   Channel 107", " > Channel 108"});
    EXPECT_EQ(p.ui.selector, 6);
    EXPECT_EQ(p.ui.selectedChannelId, 108u);
}

TEST_F(MoveChannelsTest, ChannelWithoutANameTakesNoRow) {
    addChannels(10);
    clientstandin::failMember(host::getChannelVariableAsString, clientstandin::ERROR_INJECTED, 1);
    const std::size_t from = mark();

    drawMoveChannels(p);

    EXPECT_EQ(trace(from), pageTrace(8));
    expectPage({" > Channel 102", "   Channel 103", "   Channel 104", "   Channel 105", "   Channel 106",
                "   Channel 107", "   Channel 108", "   Channel 109"});
    EXPECT_EQ(p.ui.selectedChannelId, 102u);
    EXPECT_EQ(p.ui.channelCount, 10);
}

TEST_F(MoveChannelsTest, UnreadableChannelListDrawsNothingAndForgetsTheSelection) {
    const struct {
        const char* name;
        int failing;  // -1: none, the connection is down instead
    } cases[] = {
        {"getChannelList fails", host::getChannelList},
        {"no current handler", host::getCurrentServerConnectionHandlerID},
        {"not connected", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        addChannels(10);
        if (c.failing >= 0)
            clientstandin::failMember(c.failing);
        else
            ASSERT_TRUE(clientstandin::setConnectionStatus(HANDLER, host::STATUS_DISCONNECTED));
        fillLines();
        p.ui.channelPage = 1;
        p.ui.selector = 1;
        p.ui.selectedChannelId = 42;
        p.ui.storedTitle = "Menu";
        const std::size_t from = mark();

        drawMoveChannels(p);

        EXPECT_EQ(trace(from), "");
        EXPECT_EQ(p.ui.channelCount, 0);
        EXPECT_EQ(p.ui.channelPage, 1);
        // The display does not show this screen's highlight: OK must not move.
        EXPECT_EQ(p.ui.selectedChannelId, 0u);
        EXPECT_EQ(p.ui.storedTitle, "Menu");
        EXPECT_EQ(clientstandin::callCount(host::getChannelVariableAsString), 0u);
        for (int line = 0; line < lcd::LINE_COUNT; ++line)
            expectLine(line, earlierText(line), EARLIER_COLOUR);
    }
}

// The blanking spares a three-line message (header on line 4), but the rows
// do not: a row on one of its lines ends the message, and the next screen
// blanks what is left of it.
TEST_F(MoveChannelsTest, RowsAreWrittenOverAShownMessage) {
    const std::string text = std::string(29, 'a') + std::string(29, 'b') + "ccc";
    const struct {
        std::int32_t channels;
        std::vector<std::string> lines;
        std::int32_t overlayLinesAfter;
    } cases[] = {
        // Rows that reach the message end it before anything is drawn: the
        // page is drawn as over an empty display.
        {10,
         {" > Channel 101", "   Channel 102", "   Channel 103", "   Channel 104", "   Channel 105",
          "   Channel 106", "   Channel 107", "   Channel 108"},
         0},
        {5,
         {" > Channel 101", "   Channel 102", "   Channel 103", "   Channel 104", "   Channel 105", "", "",
          ""},
         0},
        {4,
         {" > Channel 101", "   Channel 102", "   Channel 103", "   Channel 104", "Zed - Private",
          std::string(29, 'a'), std::string(29, 'b'), "ccc"},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels");
        freshCase();
        addChannels(c.channels);
        p.ui.screen = screen::MoveChannels;
        showMessage(p, "Zed", text, " - Private");
        ASSERT_EQ(p.ui.overlayLines, 3);
        const std::size_t from = mark();

        renderScreen(p);

        const char* blanking =
            c.overlayLinesAfter == 0 ? "T U L0 L1 L2 L3 L4 L5 L6 L7 U" : "T U L0 L1 L2 L3 U";
        EXPECT_EQ(trace(from), pageTrace(std::min(c.channels, 8), blanking));
        for (int line = 0; line < lcd::LINE_COUNT; ++line) {
            const bool row = line < c.channels;
            expectLine(line, c.lines[static_cast<std::size_t>(line)], row ? colour::listBlue : colour::white);
        }
        EXPECT_EQ(p.ui.overlayLines, c.overlayLinesAfter);
    }
}

// Channels created after the first drawing count at the next one, so Down
// reaches them.
TEST_F(MoveChannelsTest, ChannelsCreatedLaterCanBeReached) {
    addChannels(3);
    p.ui.selector = 2;
    drawMoveChannels(p);
    ASSERT_EQ(p.ui.channelCount, 3);

    addChannels(7, HANDLER, FIRST_CHANNEL + 3);
    drawMoveChannels(p);
    EXPECT_EQ(p.ui.channelCount, 10);
    expectTitle("Move (Page 1/2)");

    selectNextChannel(p.ui);
    drawMoveChannels(p);
    EXPECT_EQ(p.ui.selector, 3);
    EXPECT_EQ(p.ui.selectedChannelId, 104u);
    expectPage({"   Channel 101", "   Channel 102", "   Channel 103", " > Channel 104", "   Channel 105",
                "   Channel 106", "   Channel 107", "   Channel 108"});
}

// A connection without channels yet: the first drawing that finds some
// takes their count.
TEST_F(MoveChannelsTest, EmptyChannelListIsCountedAgain) {
    drawMoveChannels(p);
    ASSERT_EQ(p.ui.channelCount, 0);

    addChannels(9);
    drawMoveChannels(p);

    EXPECT_EQ(p.ui.channelCount, 9);
    expectTitle("Move (Page 1/2)");
}

// Down and Up follow only the counted channels: the selector stays on rows
// that hold one, and the page changes at rows 7 and 0.
TEST_F(MoveChannelsTest, UpAndDownWalkTheCountedChannels) {
    enum Key { Up, Down };
    const struct {
        Key key;
        std::int32_t channels;
        std::int32_t page;
        std::int32_t selector;
        std::int32_t pageAfter;
        std::int32_t selectorAfter;
    } cases[] = {
        {Down, 20, 0, 0, 0, 1},  // within the page
        {Down, 20, 0, 7, 1, 0},  // row 7 to the next page
        {Down, 20, 1, 7, 2, 0},
        {Down, 20, 2, 2, 2, 3},  // last page: up to the last channel,
        {Down, 20, 2, 3, 2, 3},  // and no further
        {Down, 20, 2, 7, 2, 7},
        {Down, 16, 1, 7, 1, 7},  // a full last page
        {Down, 8, 0, 7, 0, 7},
        {Down, 9, 0, 7, 1, 0},
        {Down, 9, 1, 0, 1, 0},
        {Down, 1, 0, 0, 0, 0},
        {Down, 2, 0, 0, 0, 1},
        {Down, 0, 0, 0, 0, 0},  // not counted yet
        {Down, 0, 0, 7, 0, 7},
        {Up, 20, 0, 3, 0, 2},
        {Up, 20, 1, 0, 0, 7},  // row 0 to row 7 of the
                               // previous page
        {Up, 20, 2, 0, 1, 7},
        {Up, 20, 0, 0, 0, 0},  // row 0 of page 0 stays
        {Up, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key == Up ? "Up" : "Down") + " with " + std::to_string(c.channels) +
                     " channels from page " + std::to_string(c.page) + ", row " + std::to_string(c.selector));
        UiState ui;
        ui.channelCount = c.channels;
        ui.channelPage = c.page;
        ui.selector = c.selector;

        if (c.key == Up)
            selectPreviousChannel(ui);
        else
            selectNextChannel(ui);

        EXPECT_EQ(ui.channelPage, c.pageAfter);
        EXPECT_EQ(ui.selector, c.selectorAfter);
        EXPECT_EQ(ui.channelCount, c.channels);
    }
}

// The request goes to the current connection with the user's ID there, which
// is asked for first whenever it is not known for that connection.
TEST_F(MoveChannelsTest, AcceptedMoveAsksTheClientAndDrawsNothing) {
    constexpr uint64 TARGET = 103;
    const struct {
        const char* name;
        anyID keptId;
        uint64 keptHandler;
        bool asked;
    } cases[] = {
        {"own ID known", OWN, HANDLER, false},
        {"own ID not yet known", 0, 0, true},
        {"own ID known for another connection", 33, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        addChannels(3);
        ASSERT_TRUE(clientstandin::addClient(HANDLER, OWN, "Me", FIRST_CHANNEL));
        p.ui.ownClientId = c.keptId;
        p.ui.ownClientHandler = c.keptHandler;
        p.ui.selectedChannelId = TARGET;
        const std::size_t from = mark();

        requestChannelMove(p);

        EXPECT_EQ(trace(from), "");
        std::vector<int> order;
        for (const clientstandin::Call& call : clientstandin::calls()) {
            if (call.member == host::getClientID || call.member == host::requestClientMove)
                order.push_back(call.member);
        }
        const std::vector<int> expected = c.asked
                                              ? std::vector<int>{host::getClientID, host::requestClientMove}
                                              : std::vector<int>{host::requestClientMove};
        EXPECT_EQ(order, expected);
        for (const clientstandin::Call& call : clientstandin::calls(host::getClientID))
            EXPECT_EQ(call.handler, HANDLER);
        const std::vector<clientstandin::Call> moves = clientstandin::calls(host::requestClientMove);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].handler, HANDLER);
        ASSERT_EQ(moves[0].argCount, 2u);
        EXPECT_EQ(moves[0].args[0], uint64{OWN});
        EXPECT_EQ(moves[0].args[1], TARGET);
        EXPECT_EQ(moves[0].text, std::optional<std::string>(""));
        EXPECT_EQ(moves[0].returnCode, std::nullopt);
        EXPECT_EQ(moves[0].result, host::ERROR_OK);
        EXPECT_EQ(clientstandin::channelOfClient(HANDLER, OWN), std::optional<uint64>(TARGET));
        EXPECT_EQ(p.ui.ownClientId, OWN);
    }
}

// A refused move, and a move that cannot be asked for without the user's ID
// or without a highlighted channel, show the error line; a message of three
// lines keeps the lines below it.
TEST_F(MoveChannelsTest, MoveThatCannotBeMadeShowsTheErrorLine) {
    const struct {
        const char* name;
        std::int32_t overlayLines;
        int failing;       // member made to fail, -1: none
        anyID modelOwnId;  // what getClientID answers when it does not fail
        uint64 selected;   // 0: the drawing highlighted no channel
        bool requestSent;
        const char* trace;
    } cases[] = {
        {"refused", 0, host::requestClientMove, OWN, 103, true, "L0 L1 L2 L3 L4 L5 L6 L7 U L4 U"},
        {"refused under a message", 3, host::requestClientMove, OWN, 103, true, "L0 L1 L2 L3 U L4 U"},
        {"own ID unknown", 0, host::getClientID, OWN, 103, false, "L0 L1 L2 L3 L4 L5 L6 L7 U L4 U"},
        {"own ID unknown under a message", 3, host::getClientID, OWN, 103, false, "L0 L1 L2 L3 U L4 U"},
        {"client tells ID 0", 0, -1, 0, 103, false, "L0 L1 L2 L3 L4 L5 L6 L7 U L4 U"},
        {"no channel highlighted", 0, -1, OWN, 0, false, "L0 L1 L2 L3 L4 L5 L6 L7 U L4 U"},
        {"no channel highlighted under a message", 3, -1, OWN, 0, false, "L0 L1 L2 L3 U L4 U"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        addChannels(3);
        ASSERT_TRUE(clientstandin::setOwnClientId(HANDLER, c.modelOwnId));
        if (c.modelOwnId != 0) {
            ASSERT_TRUE(clientstandin::addClient(HANDLER, c.modelOwnId, "Me", FIRST_CHANNEL));
        }
        if (c.failing >= 0)
            clientstandin::failMember(c.failing);
        fillLines();
        p.ui.overlayLines = c.overlayLines;
        p.ui.selectedChannelId = c.selected;
        const std::size_t from = mark();

        requestChannelMove(p);

        EXPECT_EQ(trace(from), c.trace);
        const int freeLines = c.overlayLines == 0 ? lcd::LINE_COUNT : 7 - c.overlayLines;
        for (int line = 0; line < lcd::LINE_COUNT; ++line) {
            if (line == 4)
                expectLine(line, "    ERROR    ", colour::white);
            else if (line < freeLines)
                expectLine(line, "", colour::white);
            else
                expectLine(line, earlierText(line), EARLIER_COLOUR);
        }
        EXPECT_EQ(clientstandin::callCount(host::requestClientMove), c.requestSent ? 1u : 0u);
        EXPECT_EQ(clientstandin::callCount(host::getClientID), c.selected != 0 ? 1u : 0u);
        EXPECT_EQ(p.ui.overlayLines, c.overlayLines);
        if (c.modelOwnId != 0) {
            EXPECT_EQ(clientstandin::channelOfClient(HANDLER, c.modelOwnId),
                      std::optional<uint64>(FIRST_CHANNEL));
        }
    }
}

}  // namespace
