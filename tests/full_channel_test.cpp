// A channel with more clients than the list has rows says so: the last row
// counts the others not shown, on the colour display above a shown message
// and on the monochrome display's third row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "model/ui_state.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "present/frame.h"
#include "support/expected_screens.h"
#include "support/message_text.h"
#include "support/screen_fixture.h"

namespace {

using testsupport::hasColour;
using testsupport::listLines;

constexpr anyID FIRST_OTHER = 2;

// The user first in Lobby, both displays served.
class FullChannelTest : public testsupport::ScreenTest {
  protected:
    void setUpCase() override {
        serveBothDisplays();
        ASSERT_NO_FATAL_FAILURE(ScreenTest::setUpCase());
    }

    static std::vector<std::string> othersNamed(std::size_t count) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < count; ++i)
            names.push_back("Client " + std::to_string(FIRST_OTHER + i));
        return names;
    }
};

// Six rows on the colour display, three on the monochrome one: a channel
// that fills them shows every name; one more, and the last row counts the
// rest.
TEST_F(FullChannelTest, TheLastRowCountsTheOthersNotShown) {
    const struct {
        std::size_t others;
        std::size_t names;
        const char* last;  // null: a name
        std::vector<std::string> monoRows;
    } cases[] = {
        {3, 3, nullptr, {"  Client 2", "  Client 3", "  Client 4"}},
        {4, 4, nullptr, {"  Client 2", "  Client 3", "  +2 more"}},
        {6, 6, nullptr, {"  Client 2", "  Client 3", "  +4 more"}},
        {7, 5, "+2 more", {"  Client 2", "  Client 3", "  +5 more"}},
        {11, 5, "+6 more", {"  Client 2", "  Client 3", "  +9 more"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("a channel of " + std::to_string(c.others + 1));
        freshCase();
        ASSERT_TRUE(clientstandin::addClients(HANDLER, LOBBY, c.others, FIRST_OTHER));

        drawScreen(screen::ChannelClientList);

        std::vector<std::string> rows = othersNamed(c.names);
        if (c.last)
            rows.push_back(c.last);
        const std::string header = "Lobby (" + std::to_string(c.others + 1) + ")";
        EXPECT_EQ(visibleLines(), listLines(header, rows));
        for (std::size_t row = 1; row <= rows.size(); ++row)
            EXPECT_TRUE(hasColour(display.visible(static_cast<int>(row)), colour::listBlue)) << "row " << row;
        std::vector<std::string> mono = {header};
        mono.insert(mono.end(), c.monoRows.begin(), c.monoRows.end());
        EXPECT_EQ(display.visibleMonoFrame(), mono);
    }
}

// The count is nobody's row: a talker among those not shown leaves it blue
// and unmarked, and shows in the title.
TEST_F(FullChannelTest, ATalkerNotShownLeavesTheCountAsItIs) {
    ASSERT_TRUE(clientstandin::addClients(HANDLER, LOBBY, 11, FIRST_OTHER));
    talkStatusChanged(p, HANDLER, host::TALK_STATUS_TALKING, FIRST_OTHER + 10);

    drawScreen(screen::ChannelClientList);

    EXPECT_TRUE(showsTitle("Client 12", colour::white));
    EXPECT_TRUE(shows(6, "   +6 more", colour::listBlue));
    EXPECT_EQ(display.visibleMonoFrame(),
              (std::vector<std::string>{"Client 12", "  Client 2", "  Client 3", "  +9 more"}));
}

// Above a message the rows are fewer, and so are the names: the last row
// above it counts the rest; with one row left, that row alone. A channel of
// twelve.
TEST_F(FullChannelTest, AboveAMessageTheLastRowCountsTheRest) {
    const struct {
        std::size_t messageLines;
        std::size_t names;
        const char* last;  // null: no row
    } cases[] = {
        {1, 4, "+7 more"},
        {3, 2, "+9 more"},
        {5, 0, "+11 more"},
        {6, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.messageLines) + " message lines");
        freshCase();
        ASSERT_TRUE(clientstandin::addClients(HANDLER, LOBBY, 11, FIRST_OTHER));
        messageArrived(p, "Zed", testsupport::pieces(29 * c.messageLines).c_str(), " - Private");

        drawScreen(screen::ChannelClientList);

        const int messageHeader = LAST_LINE - static_cast<int>(c.messageLines);
        std::vector<std::string> rows = othersNamed(c.names);
        if (c.last)
            rows.push_back(c.last);
        const testsupport::Lines lines = visibleLines();
        for (int line = 0; line < messageHeader; ++line)
            EXPECT_EQ(lines[line], listLines("Lobby (12)", rows)[line]) << "line " << line;
        EXPECT_EQ(lines[messageHeader], "Zed - Private");
        if (c.last) {
            EXPECT_TRUE(hasColour(display.visible(static_cast<int>(rows.size())), colour::listBlue));
        }
    }
}

// The count follows the channel: one of twelve leaves, one more comes.
TEST_F(FullChannelTest, TheCountFollowsPeopleLeavingAndJoining) {
    ASSERT_TRUE(clientstandin::addClients(HANDLER, LOBBY, 11, FIRST_OTHER));
    pushScreen(screen::ChannelClientList, HANDLER);
    ASSERT_EQ(visibleText(6), "   +6 more");
    ASSERT_EQ(monoText(3), "  +9 more");

    ASSERT_TRUE(clientstandin::removeClient(HANDLER, FIRST_OTHER + 10));
    clientMoved(p, HANDLER, FIRST_OTHER + 10, 0);
    refreshDisplay(p);
    EXPECT_EQ(visibleText(0), "Lobby (11)");
    EXPECT_EQ(visibleText(6), "   +5 more");
    EXPECT_EQ(monoText(3), "  +8 more");

    ASSERT_TRUE(clientstandin::addClient(HANDLER, 50, "Newcomer", LOBBY));
    clientMoved(p, HANDLER, 50, LOBBY);
    refreshDisplay(p);
    EXPECT_EQ(visibleText(6), "   +6 more");
    EXPECT_EQ(visibleText(5), "   Client 6");
}

}  // namespace
