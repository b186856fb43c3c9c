// Move Channels rendered on a fresh plugin record against the client stand-in:
// the page title, the highlighted row, rows over a message, channels that come
// and go between drawings, a drawing without the channel list, paging with Up
// and Down, and the move request with its error line.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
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
#include "support/message_text.h"
#include "support/unit_fixture.h"
#include "view/channel_client_list.h"
#include "view/layout.h"
#include "view/move_channels.h"
#include "view/overlay.h"
#include "view/render.h"
#include "view/screen_draw.h"

namespace {

using testsupport::hasColour;

using testsupport::Lines;
using testsupport::MOVE_ERROR;

constexpr uint64 HANDLER = 7;
constexpr anyID OWN = 10;
// Channels are "Channel <id>" with IDs from here on, in list order.
constexpr uint64 FIRST_CHANNEL = 101;

// The rows of a page of `count` channels from FIRST_CHANNEL on, `selector`
// highlighted; blank lines below them.
Lines pageLines(std::int32_t count, std::int32_t page, std::int32_t selector) {
    Lines lines{};
    for (std::int32_t row = 0; row < CHANNELS_PER_PAGE && page * CHANNELS_PER_PAGE + row < count; ++row) {
        const uint64 id = FIRST_CHANNEL + static_cast<uint64>(page * CHANNELS_PER_PAGE + row);
        lines[row] = testsupport::selectorRow("Channel " + std::to_string(id), row == selector);
    }
    return lines;
}

Lines rowLines(const std::vector<std::string>& rows) {
    Lines lines{};
    for (std::size_t row = 0; row < rows.size(); ++row)
        lines[row] = rows[row];
    return lines;
}

class MoveChannelsTest : public testsupport::CaseTest {
  protected:
    void setUpCase() override { ASSERT_TRUE(useConnection(HANDLER, host::STATUS_ESTABLISHED, OWN)); }

    static void addChannels(std::size_t count, uint64 handler = HANDLER, uint64 first = FIRST_CHANNEL) {
        if (count > 0) {
            ASSERT_TRUE(clientstandin::addChannels(handler, count, first));
        }
    }

    void redraw() {
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            redrawScreen(p.model);
        }
        refreshDisplay(p);
    }

    // The rows in blue, blank white lines below them.
    void expectChannelRows(const Lines& lines) {
        EXPECT_EQ(visibleLines(), lines);
        for (int line = 0; line < lcd::LINE_COUNT; ++line) {
            const Colour& expected = lines[line].empty() ? colour::white : colour::listBlue;
            EXPECT_TRUE(hasColour(display.visible(line), expected)) << "line " << line;
        }
    }

    std::int32_t channelsCounted(uint64 handler = HANDLER) const {
        const ConnectionRecord* record = findConnection(p.model, handler);
        return record ? record->channelCount : 0;
    }
};

TEST_F(MoveChannelsTest, TitleNamesThePageAndThePageCount) {
    const struct {
        std::int32_t channels;
        std::int32_t page;
        std::int32_t pages;
        const char* title;
    } cases[] = {
        {0, 0, 1, "Move (Page 1/1)"}, {1, 0, 1, "Move (Page 1/1)"},  {8, 0, 1, "Move (Page 1/1)"},
        {9, 0, 2, "Move (Page 1/2)"}, {16, 0, 2, "Move (Page 1/2)"}, {17, 0, 3, "Move (Page 1/3)"},
        {9, 1, 2, "Move (Page 2/2)"}, {16, 1, 2, "Move (Page 2/2)"}, {17, 2, 3, "Move (Page 3/3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, page " + std::to_string(c.page));
        freshCase();
        addChannels(static_cast<std::size_t>(c.channels));

        drawChannelPage(c.page, 0);

        EXPECT_TRUE(showsTitle(c.title, colour::titleRed));
        expectChannelRows(pageLines(c.channels, c.page, 0));
        EXPECT_EQ(channelsCounted(), c.channels);
        EXPECT_EQ(p.model.ui.channelPage, c.page);
        EXPECT_EQ(channelPageCount(c.channels), c.pages);
    }
}

TEST_F(MoveChannelsTest, SelectorRowIsHighlightedAndRecordsItsChannel) {
    const struct {
        std::int32_t channels;
        std::int32_t page;
        std::int32_t selector;
        uint64 selected;
    } cases[] = {
        {5, 0, 2, 103},
        {11, 1, 1, 110},
        {20, 1, 7, 116},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page) + ", selector " + std::to_string(c.selector));
        freshCase();
        addChannels(static_cast<std::size_t>(c.channels));
        p.model.ui.selectedChannelId = 999;

        drawChannelPage(c.page, c.selector);

        expectChannelRows(pageLines(c.channels, c.page, c.selector));
        EXPECT_EQ(p.model.ui.selectedChannelId, c.selected);
        EXPECT_EQ(p.model.ui.channelRow, c.selector);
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
        addChannels(static_cast<std::size_t>(c.channels));
        if (c.nameFailures != 0)
            clientstandin::failMember(host::getChannelVariableAsString, clientstandin::ERROR_INJECTED,
                                      c.nameFailures);
        p.model.ui.selectedChannelId = 999;

        drawChannelPage(c.page, c.selector);

        expectChannelRows(rowLines(c.rows));
        EXPECT_EQ(p.model.ui.channelRow, c.selectorAfter);
        EXPECT_EQ(p.model.ui.selectedChannelId, c.selected);
        EXPECT_EQ(p.model.ui.channelPage, c.page);
    }
}

// Channels deleted between two drawings: the count, the page and the
// selector follow, so no page beyond the last one is shown and the highlight
// is on a drawn channel, which is the one recorded. Another tab is another
// list, counted the same way; only the names of the page drawn are asked.
TEST_F(MoveChannelsTest, EveryDrawingCountsTheChannelsAgain) {
    constexpr uint64 OTHER = 2;
    struct Before {
        std::int32_t page;
        std::int32_t selector;
    };
    struct Churn {
        uint64 deletedFrom;     // this ID and all after it; 0: none
        uint64 deleted;         // one more; 0: none
        std::int32_t otherTab;  // channels of another tab switched to; -1: no switch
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
        drawChannelPage(c.before.page, c.before.selector);
        ASSERT_EQ(channelsCounted(), 20);
        ASSERT_NE(p.model.ui.selectedChannelId, 0u);

        if (c.churn.deletedFrom != 0) {
            for (uint64 id = FIRST_CHANNEL + 19; id >= c.churn.deletedFrom; --id)
                ASSERT_TRUE(clientstandin::removeChannel(HANDLER, id));
        }
        if (c.churn.deleted != 0) {
            ASSERT_TRUE(clientstandin::removeChannel(HANDLER, c.churn.deleted));
        }
        clientstandin::clearCalls();
        uint64 counted = HANDLER;
        if (c.churn.otherTab >= 0) {
            ASSERT_TRUE(clientstandin::addConnection(OTHER, host::STATUS_ESTABLISHED, OWN));
            addChannels(static_cast<std::size_t>(c.churn.otherTab), OTHER, 201);
            clientstandin::setCurrentHandler(OTHER);
            currentConnectionChanged(p, OTHER);
            refreshDisplay(p);
            counted = OTHER;
        } else {
            redraw();
        }

        EXPECT_EQ(channelsCounted(counted), c.after.count);
        EXPECT_EQ(p.model.ui.channelPage, c.after.page);
        EXPECT_EQ(p.model.ui.channelRow, c.after.selector);
        EXPECT_TRUE(showsTitle(c.after.title, colour::titleRed));
        expectChannelRows(rowLines(c.after.rows));
        EXPECT_EQ(p.model.ui.selectedChannelId, c.after.selected);
        EXPECT_EQ(clientstandin::callCount(host::getChannelVariableAsString), c.after.rows.size());
    }
}

// The client hands out the list, then the channel goes before its name is
// asked: it takes no row, and the selector comes up to the last row drawn.
TEST_F(MoveChannelsTest, ChannelDeletedWhileThePageIsReadTakesNoRow) {
    addChannels(8);
    p.model.ui.selectedChannelId = 999;
    clientstandin::changeAfterNextCall(host::getChannelList,
                                       [] { clientstandin::removeChannel(HANDLER, FIRST_CHANNEL + 4); });

    drawChannelPage(0, 7);

    EXPECT_TRUE(showsTitle("Move (Page 1/1)", colour::titleRed));
    expectChannelRows(rowLines({"   Channel 101", "   Channel 102", "   Channel 103", "   Channel 104",
                                "   Channel 106", "   Channel 107", " > Channel 108"}));
    EXPECT_EQ(p.model.ui.channelRow, 6);
    EXPECT_EQ(p.model.ui.selectedChannelId, 108u);
}

TEST_F(MoveChannelsTest, ChannelWithoutANameTakesNoRow) {
    addChannels(10);
    clientstandin::failMember(host::getChannelVariableAsString, clientstandin::ERROR_INJECTED, 1);

    drawChannelPage(0, 0);

    expectChannelRows(rowLines({" > Channel 102", "   Channel 103", "   Channel 104", "   Channel 105",
                                "   Channel 106", "   Channel 107", "   Channel 108", "   Channel 109"}));
    EXPECT_EQ(p.model.ui.selectedChannelId, 102u);
    EXPECT_EQ(channelsCounted(), 10);
}

// Without the channel list the page is drawn with its title and blank rows,
// never the rows drawn before, and highlights nothing, so OK moves nowhere:
// it shows the move error instead. The page is kept for when the list can
// be read again; the title never names a page beyond those counted.
TEST_F(MoveChannelsTest, DrawingWithoutTheChannelListShowsTheTitleAndBlankRows) {
    constexpr uint64 NO_SERVER = 3;
    const struct {
        const char* name;
        int failing;  // -1: none
        bool connected;
        std::optional<uint64> switchTo;
        const char* title;
    } cases[] = {
        {"getChannelList fails", host::getChannelList, true, std::nullopt, "Move (Page 2/2)"},
        {"the current tab cannot be told", host::getCurrentServerConnectionHandlerID, true, std::nullopt,
         "Move (Page 1/1)"},
        {"not connected", -1, false, std::nullopt, "Move (Page 2/2)"},
        {"a switch to a tab without a server", -1, true, NO_SERVER, "Move (Page 1/1)"},
        {"a switch to no tab at all", -1, true, uint64{0}, "Move (Page 1/1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        addChannels(10);
        ASSERT_TRUE(clientstandin::addClient(HANDLER, OWN, "Me", FIRST_CHANNEL));
        ASSERT_TRUE(clientstandin::addConnection(NO_SERVER, host::STATUS_DISCONNECTED, 0));
        drawChannelPage(1, 1);
        ASSERT_EQ(visibleText(1), " > Channel 110");
        if (c.failing >= 0)
            clientstandin::failMember(c.failing);
        if (!c.connected) {
            ASSERT_TRUE(clientstandin::setConnectionStatus(HANDLER, host::STATUS_DISCONNECTED));
        }
        clientstandin::clearCalls();

        if (c.switchTo) {
            clientstandin::setCurrentHandler(*c.switchTo);
            currentConnectionChanged(p, *c.switchTo);
            refreshDisplay(p);
        } else {
            redraw();
        }

        EXPECT_EQ(p.model.ui.screen, screen::MoveChannels);
        EXPECT_TRUE(showsTitle(c.title, colour::titleRed));
        expectChannelRows(Lines{});
        EXPECT_EQ(p.model.ui.selectedChannelId, 0u);
        EXPECT_EQ(p.model.ui.channelPage, 1);
        EXPECT_EQ(clientstandin::callCount(host::getChannelVariableAsString), 0u);

        actOnButton(p, lcd::BUTTON_OK);

        EXPECT_EQ(clientstandin::callCount(host::requestClientMove), 0u);
        EXPECT_EQ(p.model.ui.screen, screen::ChannelClientList);
        EXPECT_EQ(visibleText(4), MOVE_ERROR);
    }
}

// Rows that reach a three-line message (header on line 4) end it, and the
// page takes the whole display; four rows leave it its lines.
TEST_F(MoveChannelsTest, RowsThatReachAShownMessageEndIt) {
    const struct {
        std::int32_t channels;
        bool messageKept;
    } cases[] = {{10, false}, {5, false}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels");
        freshCase();
        addChannels(static_cast<std::size_t>(c.channels));
        messageArrived(p, "Zed", (testsupport::pieces(58) + "ccc").c_str(), " - Private");

        drawChannelPage(0, 0);

        Lines expected = pageLines(c.channels, 0, 0);
        if (c.messageKept)
            expected = {expected[0],     expected[1],          expected[2],          expected[3],
                        "Zed - Private", std::string(29, 'a'), std::string(29, 'b'), "ccc"};
        EXPECT_EQ(visibleLines(), expected);
        for (int row = 0; row < std::min(c.channels, CHANNELS_PER_PAGE); ++row)
            EXPECT_TRUE(hasColour(display.visible(row), colour::listBlue)) << "row " << row;
        EXPECT_EQ(p.model.message != nullptr, c.messageKept);
    }
}

// Channels created after the first drawing count at the next one, so Down
// reaches them.
TEST_F(MoveChannelsTest, ChannelsCreatedLaterCanBeReached) {
    addChannels(3);
    drawChannelPage(0, 2);
    ASSERT_EQ(channelsCounted(), 3);

    addChannels(7, HANDLER, FIRST_CHANNEL + 3);
    redraw();
    EXPECT_EQ(channelsCounted(), 10);
    EXPECT_TRUE(showsTitle("Move (Page 1/2)", colour::titleRed));

    actOnButton(p, lcd::BUTTON_DOWN);

    EXPECT_EQ(p.model.ui.channelRow, 3);
    EXPECT_EQ(p.model.ui.selectedChannelId, 104u);
    expectChannelRows(pageLines(10, 0, 3));
}

// A connection without channels yet: the first drawing that finds some
// takes their count.
TEST_F(MoveChannelsTest, EmptyChannelListIsCountedAgain) {
    drawChannelPage(0, 0);
    ASSERT_EQ(channelsCounted(), 0);

    addChannels(9);
    redraw();

    EXPECT_EQ(channelsCounted(), 9);
    EXPECT_TRUE(showsTitle("Move (Page 1/2)", colour::titleRed));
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
        ui.channelPage = c.page;
        ui.channelRow = c.selector;

        if (c.key == Up)
            selectPreviousChannel(ui);
        else
            selectNextChannel(ui, c.channels);

        EXPECT_EQ(ui.channelPage, c.pageAfter);
        EXPECT_EQ(ui.channelRow, c.selectorAfter);
    }
}

// OK sends the request to the current connection with the user's ID there,
// which is asked for first whenever it is not known for that connection, and
// the list then shows the channel moved to.
TEST_F(MoveChannelsTest, OkMovesToTheHighlightedChannel) {
    constexpr uint64 TARGET = 103;
    const struct {
        const char* name;
        anyID keptId;
        uint64 keptHandler;  // 0: none kept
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
        drawChannelPage(0, 2);
        ASSERT_EQ(p.model.ui.selectedChannelId, TARGET);
        if (c.keptHandler != 0) {
            std::lock_guard<ModelLock> hold(p.model.lock);
            connectionRecord(p.model, c.keptHandler).ownClientId = c.keptId;
        }
        clientstandin::clearCalls();

        actOnButton(p, lcd::BUTTON_OK);

        std::vector<int> order;
        for (const clientstandin::Call& call : clientstandin::calls()) {
            if (call.member == host::getClientID || call.member == host::requestClientMove)
                order.push_back(call.member);
            if (call.member == host::requestClientMove)
                break;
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
        EXPECT_EQ(p.model.ui.screen, screen::ChannelClientList);
        EXPECT_FALSE(p.model.ui.moveError);
        EXPECT_EQ(visibleText(0), "Channel 103 (1)");
        EXPECT_EQ(visibleText(4), "");
    }
}

// A refused move, and a move that cannot be asked for without the user's ID
// or without a highlighted channel, show the error line over the list; a
// message of three lines keeps the lines below it.
TEST_F(MoveChannelsTest, MoveThatCannotBeMadeShowsTheErrorLine) {
    const struct {
        const char* name;
        int failing;        // member made to fail, -1: none
        int failures;       // how many calls fail; -1: every one
        anyID clientOwnId;  // what getClientID answers when it does not fail
        bool requestSent;
        const char* header;
    } cases[] = {
        {"refused", host::requestClientMove, -1, OWN, true, "Channel 101 (1)"},
        {"own ID unknown", host::getClientID, -1, OWN, false, ""},
        {"the client tells ID 0", -1, 0, 0, false, ""},
        {"no channel highlighted", host::getChannelVariableAsString, 3, OWN, false, "Channel 101 (1)"},
    };
    for (const bool underMessage : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (underMessage ? " under a message" : ""));
            freshCase();
            addChannels(3);
            ASSERT_TRUE(clientstandin::setOwnClientId(HANDLER, c.clientOwnId));
            if (c.clientOwnId != 0) {
                ASSERT_TRUE(clientstandin::addClient(HANDLER, c.clientOwnId, "Me", FIRST_CHANNEL));
            }
            if (c.failing >= 0)
                clientstandin::failMember(c.failing, clientstandin::ERROR_INJECTED, c.failures);
            if (underMessage)
                messageArrived(p, "Zed", (testsupport::pieces(58) + "ccc").c_str(), " - Private");
            drawChannelPage(0, 2);
            clientstandin::clearCalls();

            actOnButton(p, lcd::BUTTON_OK);

            Lines expected{};
            expected[0] = c.header;
            expected[4] = MOVE_ERROR;
            if (underMessage) {
                expected[5] = std::string(29, 'a');
                expected[6] = std::string(29, 'b');
                expected[7] = "ccc";
            }
            EXPECT_EQ(p.model.ui.screen, screen::ChannelClientList);
            EXPECT_EQ(visibleLines(), expected);
            EXPECT_TRUE(hasColour(display.visible(4), colour::white));
            EXPECT_EQ(clientstandin::callCount(host::requestClientMove), c.requestSent ? 1u : 0u);
            if (c.clientOwnId != 0) {
                EXPECT_EQ(clientstandin::channelOfClient(HANDLER, c.clientOwnId),
                          std::optional<uint64>(FIRST_CHANNEL));
            }
        }
    }
}

// The error is the answer to the user's OK: it stays over the list through
// whatever the client sends, and goes with the next button action or a
// change of screen.
TEST_F(MoveChannelsTest, MoveErrorStaysUntilTheNextButtonActionOrScreenChange) {
    constexpr uint64 OTHER = 2;
    const struct {
        const char* name;
        std::function<void(PluginState&)> act;
        bool stays;
    } cases[] = {
        {"a client moves on the tab shown", [](PluginState& s) { clientMoved(s, HANDLER, 0, 1); }, true},
        {"a message arrives", [](PluginState& s) { messageArrived(s, "Zed", "hi", " - Private"); }, true},
        {"someone talks",
         [](PluginState& s) { talkStatusChanged(s, HANDLER, host::TALK_STATUS_TALKING, 11); }, true},
        {"the tab's status keeps the list",
         [](PluginState& s) { connectStatusChanged(s, HANDLER, host::STATUS_ESTABLISHED); }, true},
        {"a background tab disconnects",
         [](PluginState& s) { connectStatusChanged(s, OTHER, host::STATUS_DISCONNECTED); }, true},
        {"Up on the list", [](PluginState& s) { actOnButton(s, lcd::BUTTON_UP); }, false},
        {"OK on the list", [](PluginState& s) { actOnButton(s, lcd::BUTTON_OK); }, false},
        {"Cancel", [](PluginState& s) { actOnButton(s, lcd::BUTTON_CANCEL); }, false},
        {"Menu", [](PluginState& s) { actOnButton(s, lcd::BUTTON_MENU); }, false},
        {"the tab disconnects",
         [](PluginState& s) {
             clientstandin::setConnectionStatus(HANDLER, host::STATUS_DISCONNECTED);
             connectStatusChanged(s, HANDLER, host::STATUS_DISCONNECTED);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        addChannels(3);
        ASSERT_TRUE(clientstandin::addClient(HANDLER, OWN, "Me", FIRST_CHANNEL));
        ASSERT_TRUE(clientstandin::addClient(HANDLER, 11, "Ann", FIRST_CHANNEL));
        ASSERT_TRUE(clientstandin::addConnection(OTHER, host::STATUS_ESTABLISHED, 20));
        clientstandin::failMember(host::requestClientMove);
        drawChannelPage(0, 1);
        actOnButton(p, lcd::BUTTON_OK);
        ASSERT_EQ(visibleText(4), MOVE_ERROR);

        c.act(p);
        refreshDisplay(p);

        EXPECT_EQ(p.model.ui.moveError, c.stays);
        EXPECT_EQ(visibleText(4) == MOVE_ERROR, c.stays) << visibleText(4);
    }
}

}  // namespace
