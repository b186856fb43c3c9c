// Move Channels drawn on a fresh plugin record against the client stand-in:
// the page title, the highlighted row, rows over a message, the channel count
// kept per connection, paging with Up and Down, and the move request.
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

TEST_F(MoveChannelsTest, SelectorOnARowWithoutAChannelKeepsTheEarlierChannel) {
    addChannels(5);
    p.ui.selector = 2;
    drawMoveChannels(p);
    ASSERT_EQ(p.ui.selectedChannelId, 103u);

    for (std::int32_t selector : {5, 7}) {
        SCOPED_TRACE("selector " + std::to_string(selector));
        p.ui.selector = selector;

        drawMoveChannels(p);

        expectPage(
            {"   Channel 101", "   Channel 102", "   Channel 103", "   Channel 104", "   Channel 105"});
        EXPECT_EQ(p.ui.selectedChannelId, 103u);
    }
}

// Channels removed after the count leave the counted last page empty or short.
TEST_F(MoveChannelsTest, PageAtOrBeyondTheListsEndDrawsNoRow) {
    const struct {
        int remaining;
        std::vector<std::string> rows;
    } cases[] = {
        {17, {" > Channel 117"}},
        {16, {}},
        {9, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.remaining) + " channels left");
        freshCase();
        addChannels(17);
        drawMoveChannels(p);
        ASSERT_EQ(p.ui.channelCount, 17);
        for (uint64 id = FIRST_CHANNEL + 16; id >= FIRST_CHANNEL + c.remaining; --id)
            ASSERT_TRUE(clientstandin::removeChannel(HANDLER, id));
        p.ui.channelPage = 2;
        clientstandin::clearCalls();
        const std::size_t from = mark();

        drawMoveChannels(p);

        EXPECT_EQ(trace(from), pageTrace(static_cast<int>(c.rows.size())));
        expectTitle("Move (Page 3/3)");
        expectPage(c.rows);
        EXPECT_EQ(clientstandin::callCount(host::getChannelVariableAsString), c.rows.size());
    }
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

TEST_F(MoveChannelsTest, UnreadableChannelListDrawsNothingAndKeepsTheState) {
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
        EXPECT_EQ(p.ui.channelCountHandler, 0u);
        EXPECT_EQ(p.ui.channelPage, 1);
        EXPECT_EQ(p.ui.selectedChannelId, 42u);
        EXPECT_EQ(p.ui.storedTitle, "Menu");
        EXPECT_EQ(clientstandin::callCount(host::getChannelVariableAsString), 0u);
        for (int line = 0; line < lcd::LINE_COUNT; ++line)
            expectLine(line, earlierText(line), EARLIER_COLOUR);
    }
}

// The blanking spares a three-line message, but the rows do not.
TEST_F(MoveChannelsTest, RowsAreWrittenOverAShownMessage) {
    const std::string text = std::string(29, 'a') + std::string(29, 'b') + "ccc";
    const struct {
        std::int32_t channels;
        std::vector<std::string> lines;
    } cases[] = {
        {10,
         {" > Channel 101", "   Channel 102", "   Channel 103", "   Channel 104", "   Channel 105",
          "   Channel 106", "   Channel 107", "   Channel 108"}},
        {5,
         {" > Channel 101", "   Channel 102", "   Channel 103", "   Channel 104", "   Channel 105",
          std::string(29, 'a'), std::string(29, 'b'), "ccc"}},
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

        EXPECT_EQ(trace(from), pageTrace(std::min(c.channels, 8), "T U L0 L1 L2 L3 U"));
        for (int line = 0; line < lcd::LINE_COUNT; ++line) {
            const bool row = line < c.channels;
            expectLine(line, c.lines[static_cast<std::size_t>(line)], row ? colour::listBlue : colour::white);
        }
        EXPECT_EQ(p.ui.overlayLines, 3);
    }
}

TEST_F(MoveChannelsTest, ChannelsAddedAfterTheCountAreDrawnInTheirPlace) {
    addChannels(3);
    drawMoveChannels(p);
    ASSERT_EQ(p.ui.channelCount, 3);

    addChannels(7, HANDLER, FIRST_CHANNEL + 3);
    drawMoveChannels(p);

    EXPECT_EQ(p.ui.channelCount, 3);
    expectTitle("Move (Page 1/1)");
    expectPage({" > Channel 101", "   Channel 102", "   Channel 103", "   Channel 104", "   Channel 105",
                "   Channel 106", "   Channel 107", "   Channel 108"});
}

// Each way the count is taken anew, and the kept page when the new count has
// fewer pages.
TEST_F(MoveChannelsTest, CountIsTakenAgainForAnotherConnectionOrAfterAStatusChange) {
    constexpr uint64 OTHER = 2;
    const struct {
        const char* name;
        bool statusChange;
        std::int32_t page;
        std::int32_t newCount;
        std::int32_t newPage;
        const char* title;
        const char* firstRow;  // nullptr: no row
    } cases[] = {
        {"another connection, page clamped", false, 2, 9, 1, "Move (Page 2/2)", " > Channel 209"},
        {"another connection, page kept", false, 1, 12, 1, "Move (Page 2/2)", " > Channel 209"},
        {"another connection, page kept on the last one", false, 2, 17, 2, "Move (Page 3/3)",
         " > Channel 217"},
        {"another connection without channels", false, 2, 0, 0, "Move (Page 1/1)", nullptr},
        {"a status change, page clamped", true, 2, 9, 1, "Move (Page 2/2)", " > Channel 109"},
        {"a status change, more channels", true, 0, 25, 0, "Move (Page 1/4)", " > Channel 101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        addChannels(20);
        drawMoveChannels(p);
        ASSERT_EQ(p.ui.channelCount, 20);
        p.ui.channelPage = c.page;

        if (c.statusChange) {
            for (uint64 id = FIRST_CHANNEL + 19; id >= FIRST_CHANNEL + c.newCount; --id)
                ASSERT_TRUE(clientstandin::removeChannel(HANDLER, id));
            if (c.newCount > 20)
                addChannels(static_cast<std::size_t>(c.newCount - 20), HANDLER, FIRST_CHANNEL + 20);
            // Unchanged until the status event.
            drawMoveChannels(p);
            EXPECT_EQ(p.ui.channelCount, 20);
            connectStatusChanged(p, 1, host::STATUS_ESTABLISHED);
        } else {
            ASSERT_TRUE(clientstandin::addConnection(OTHER, host::STATUS_ESTABLISHED, OWN));
            addChannels(static_cast<std::size_t>(c.newCount), OTHER, 201);
            clientstandin::setCurrentHandler(OTHER);
        }
        p.ui.screen = screen::MoveChannels;
        p.ui.selector = 0;
        renderScreen(p);

        EXPECT_EQ(p.ui.channelCount, c.newCount);
        EXPECT_EQ(p.ui.channelCountHandler, c.statusChange ? HANDLER : OTHER);
        EXPECT_EQ(p.ui.channelPage, c.newPage);
        expectTitle(c.title);
        if (c.firstRow)
            expectLine(0, c.firstRow, colour::listBlue);
        else
            expectPage({});
    }
}

// A connection without channels is counted again on every drawing, so the
// first drawing that finds channels takes their count.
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

// A refused move, and a move that cannot be asked for without the user's ID,
// show the error line; a message of three lines keeps the lines below it.
TEST_F(MoveChannelsTest, MoveThatCannotBeMadeShowsTheErrorLine) {
    const struct {
        const char* name;
        std::int32_t overlayLines;
        int failing;       // member made to fail, -1: none
        anyID modelOwnId;  // what getClientID answers when it does not fail
        bool requestSent;
        const char* trace;
    } cases[] = {
        {"refused", 0, host::requestClientMove, OWN, true, "L0 L1 L2 L3 L4 L5 L6 L7 U L4 U"},
        {"refused under a message", 3, host::requestClientMove, OWN, true, "L0 L1 L2 L3 U L4 U"},
        {"own ID unknown", 0, host::getClientID, OWN, false, "L0 L1 L2 L3 L4 L5 L6 L7 U L4 U"},
        {"own ID unknown under a message", 3, host::getClientID, OWN, false, "L0 L1 L2 L3 U L4 U"},
        {"client tells ID 0", 0, -1, 0, false, "L0 L1 L2 L3 L4 L5 L6 L7 U L4 U"},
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
        p.ui.selectedChannelId = FIRST_CHANNEL + 2;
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
        EXPECT_EQ(clientstandin::callCount(host::getClientID), 1u);
        EXPECT_EQ(p.ui.overlayLines, c.overlayLines);
        if (c.modelOwnId != 0) {
            EXPECT_EQ(clientstandin::channelOfClient(HANDLER, c.modelOwnId),
                      std::optional<uint64>(FIRST_CHANNEL));
        }
    }
}

}  // namespace
