// The message overlay: where a message's header and lines land on each
// screen, what of the screen stays above it, how its text is cut into lines,
// and what of a long text is shown.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "messages/message_lines.h"
#include "messages/text.h"
#include "model/ui_state.h"
#include "present/frame.h"
#include "support/cut_cases.h"
#include "support/expected_screens.h"
#include "support/message_text.h"
#include "support/screen_fixture.h"
#include "view/channel_client_list.h"
#include "view/layout.h"
#include "view/move_channels.h"
#include "view/overlay.h"
#include "view/screen_draw.h"

namespace {

using testsupport::EARLIER_COLOUR;
using testsupport::pieces;
using testsupport::run;

using testsupport::earlierText;
using testsupport::Lines;

const std::string SENDER = "Someone with a long nickname";
const std::string SUFFIX = " - Private";
// Longer than a row: the sender's name gives way so the suffix stays.
const std::string HEADER = "Someone with a lon\u2026" + SUFFIX;

// "old <n>" on every line n, in a colour no screen writes, so a line the
// overlay leaves alone can be told from one it writes.
Frame earlierFrame() {
    Frame frame;
    for (int line = 0; line < lcd::LINE_COUNT; ++line)
        frame.lines[line] = {earlierText(line), EARLIER_COLOUR};
    return frame;
}

// A line expected to hold its earlier text must have kept its earlier colour;
// every other line holds the expected text in white.
void expectFrame(const Frame& frame, const Lines& expected) {
    for (int line = 0; line < lcd::LINE_COUNT; ++line) {
        SCOPED_TRACE("line " + std::to_string(line));
        const std::string& text = expected[static_cast<std::size_t>(line)];
        EXPECT_EQ(frame.lines[line].text, text);
        EXPECT_EQ(frame.lines[line].colour, text == earlierText(line) ? EARLIER_COLOUR : colour::white);
    }
}

class OverlayTest : public testsupport::ScreenTest {};

TEST(Overlay, MessageSitsAtTheBottomOfEveryScreenButTheLog) {
    const struct {
        std::size_t length;
        int top;
        Lines lines;
    } cases[] = {
        {0, 6, {"old 0", "old 1", "old 2", "old 3", "old 4", "old 5", HEADER, ""}},
        {29, 6, {"old 0", "old 1", "old 2", "old 3", "old 4", "old 5", HEADER, run('a', 29)}},
        {30, 5, {"old 0", "old 1", "old 2", "old 3", "old 4", HEADER, run('a', 29), "b"}},
        {100, 3, {"old 0", "old 1", "old 2", HEADER, run('a', 29), run('b', 29), run('c', 29), run('d', 13)}},
        {174,
         1,
         {"old 0", HEADER, run('a', 29), run('b', 29), run('c', 29), run('d', 29), run('e', 29),
          run('f', 29)}},
        // From seven lines on the overlay keeps its seven lines: the header
        // stays on line 1, the text shows its first five lines and the
        // ellipsis.
        {175,
         1,
         {"old 0", HEADER, run('a', 29), run('b', 29), run('c', 29), run('d', 29), run('e', 29), "\u2026"}},
        {300,
         1,
         {"old 0", HEADER, run('a', 29), run('b', 29), run('c', 29), run('d', 29), run('e', 29), "\u2026"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes");
        const KeptText text = keepText(std::string_view(pieces(c.length)));
        Frame frame = earlierFrame();

        renderMessage(SENDER, text, SUFFIX, false, frame);

        EXPECT_EQ(messageTop(text, false), c.top);
        expectFrame(frame, c.lines);
    }
}

// On the log the message belongs to the page: header on line 2, text from
// line 3, every line below it blank, lines 0 and 1 the page's own.
TEST(Overlay, OnTheLogTheMessageFollowsThePagesTopLines) {
    const struct {
        std::size_t length;
        Lines lines;
    } cases[] = {
        {0, {"old 0", "old 1", HEADER, "", "", "", "", ""}},
        {29, {"old 0", "old 1", HEADER, run('a', 29), "", "", "", ""}},
        {30, {"old 0", "old 1", HEADER, run('a', 29), "b", "", "", ""}},
        {100, {"old 0", "old 1", HEADER, run('a', 29), run('b', 29), run('c', 29), run('d', 13), ""}},
        {203,
         {"old 0", "old 1", HEADER, run('a', 29), run('b', 29), run('c', 29), run('d', 29), run('e', 29)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes");
        const KeptText text = keepText(std::string_view(pieces(c.length)));
        Frame frame = earlierFrame();

        renderMessage(SENDER, text, SUFFIX, true, frame);

        EXPECT_EQ(messageTop(text, true), LOG_FIRST_LINE);
        expectFrame(frame, c.lines);
    }
}

// What lies above a message is the screen's: a shorter message that takes
// the place of a taller one leaves none of the taller one's lines behind. The
// list's last row above either tells how many others it has no room for.
TEST_F(OverlayTest, LinesAboveAMessageAreTheScreensOwn) {
    ASSERT_TRUE(clientstandin::addClients(HANDLER, LOBBY, 6, 5));
    const Lines aboveTall = testsupport::listLines("Lobby (7)", {"Client 5", "Client 6", "+4 more"});
    const Lines list =
        testsupport::listLines("Lobby (7)", {"Client 5", "Client 6", "Client 7", "Client 8", "+2 more"});
    const Lines menu = testsupport::menuLines(0);
    const struct {
        const char* name;
        ScreenId shown;
        const Lines& aboveTall;
        const Lines& rows;
    } cases[] = {
        {"Help", screen::Help, testsupport::HELP_LINES, testsupport::HELP_LINES},
        {"the list", screen::ChannelClientList, aboveTall, list},
        {"the Menu", screen::Menu, menu, menu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        drawScreen(c.shown);

        arrive("Bob", pieces(87), " - Channel");
        for (int line = 0; line < 4; ++line)
            EXPECT_EQ(visibleText(line), c.aboveTall[static_cast<std::size_t>(line)]) << "line " << line;
        EXPECT_TRUE(shows(4, "Bob - Channel", colour::white));

        arrive("Eve", "hi", " - Poke");
        for (int line = 0; line < OVERLAY_HEADER_LINE; ++line)
            EXPECT_EQ(visibleText(line), c.rows[static_cast<std::size_t>(line)]) << "line " << line;
        EXPECT_TRUE(shows(6, "Eve - Poke", colour::white));
        EXPECT_TRUE(shows(7, "hi", colour::white));
    }
}

// Lines of at most 29 columns: as many lines as the cut gives, at the bottom,
// with the list's header and blank rows above them.
TEST_F(OverlayTest, TextIsCutIntoLinesOfAtMost29Columns) {
    for (const testsupport::CutCase& c : testsupport::cutCases()) {
        SCOPED_TRACE(c.name);
        startOver();
        drawScreen(screen::ChannelClientList);

        arrive("Ann", c.text, " - Channel");

        const int k = static_cast<int>(c.lines.size());
        const int header = LAST_LINE - k;
        EXPECT_TRUE(shows(0, "Lobby (1)", colour::headerTeal));
        for (int line = 1; line < header; ++line)
            EXPECT_TRUE(shows(line, "", colour::white));
        EXPECT_TRUE(shows(header, "Ann - Channel", colour::white));
        for (int i = 0; i < k; ++i) {
            EXPECT_EQ(display.visible(header + 1 + i).text, widenText(c.lines[static_cast<std::size_t>(i)]))
                << "text line " << i;
        }
    }
}

// A text that ends one byte short of a full line: its last line holds just
// the bytes that are left, whatever lies in memory after the text.
TEST_F(OverlayTest, TextEndingOneByteShortOfAFullLineShowsItsLastLineWhole) {
    const struct {
        std::size_t length;
        std::vector<std::string> lines;
    } cases[] = {
        {28, {run('a', 28)}},
        {57, {run('a', 29), run('b', 28)}},
        {86, {run('a', 29), run('b', 29), run('c', 28)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes");
        startOver();
        drawScreen(screen::Help);
        // More letters after the text's end, as a client's buffer may hold.
        std::string buffer = pieces(c.length + 29);
        buffer[c.length] = '\0';

        messageArrived(p, "Ann", buffer.c_str(), " - Channel");
        refreshDisplay(p);

        ASSERT_NE(shownMessage(), nullptr);
        EXPECT_EQ(testsupport::keptLines(shownMessage()->text), c.lines);
        const int header = LAST_LINE - static_cast<int>(c.lines.size());
        EXPECT_TRUE(
            shows(header - 1, testsupport::HELP_LINES[static_cast<std::size_t>(header - 1)], colour::white));
        EXPECT_TRUE(shows(header, "Ann - Channel", colour::white));
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_TRUE(shows(header + 1 + static_cast<int>(i), c.lines[i], colour::white));
    }
}

// A text of any length shows its first five lines below its header and the
// ellipsis on the line after them, however many lines it has; the log page
// shows its first five lines. Line 0 stays the screen's.
TEST_F(OverlayTest, LongTextShowsItsFirstLines) {
    const std::string cjk = "你好世界今天天气很好我们去公园散步吧";
    constexpr std::size_t MIB = 1 << 20;
    // 27 letters and a CJK character fill 29 columns.
    std::string mixed;
    for (std::size_t i = 0; i < 40'000; ++i)
        mixed += std::string(27, static_cast<char>('a' + i % 26)) + testsupport::cycle(cjk, 3, i, 1);
    const std::string huge = pieces(10'000'000);
    const std::string ellipsis = "\u2026";
    const struct {
        const char* name;
        std::string text;
        ScreenId shown;
        std::size_t keptBytes;
        // Lines 1 to 7.
        std::array<std::string, 7> below;
    } cases[] = {
        // 36157 whole lines and one of 23 bytes; pieces(MIB) byte 29i is letter i.
        {"ascii, 1 MiB",
         pieces(MIB),
         screen::ChannelClientList,
         7 * 29,
         {"Big", run('a', 29), run('b', 29), run('c', 29), run('d', 29), run('e', 29), ellipsis}},
        // 349525 characters, fourteen a line: 24966 whole lines and one of one.
        {"cjk, 1 MiB",
         testsupport::cycle(cjk, 3, 0, MIB / 3),
         screen::ChannelClientList,
         7 * 14 * 3,
         {"Big", testsupport::cycle(cjk, 3, 0, 14), testsupport::cycle(cjk, 3, 14, 14),
          testsupport::cycle(cjk, 3, 2 * 14, 14), testsupport::cycle(cjk, 3, 3 * 14, 14),
          testsupport::cycle(cjk, 3, 4 * 14, 14), ellipsis}},
        {"mixed, 40000 lines",
         mixed,
         screen::Help,
         7 * 30,
         {"Big", mixed.substr(0, 30), mixed.substr(30, 30), mixed.substr(2 * 30, 30),
          mixed.substr(3 * 30, 30), mixed.substr(4 * 30, 30), ellipsis}},
        // 344827 whole lines and one of 17 bytes.
        {"ascii, 10 MB",
         huge,
         screen::Menu,
         7 * 29,
         {"Big", huge.substr(0, 29), huge.substr(29, 29), huge.substr(2 * 29, 29), huge.substr(3 * 29, 29),
          huge.substr(4 * 29, 29), ellipsis}},
        {"ascii, 10 MB on the log page",
         huge,
         screen::MessageLog,
         7 * 29,
         {testsupport::logPosition(1, 1), "Big", huge.substr(0, 29), huge.substr(29, 29),
          huge.substr(2 * 29, 29), huge.substr(3 * 29, 29), huge.substr(4 * 29, 29)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        drawScreen(c.shown, c.shown == screen::MessageLog ? LOG_ENTRIES - 1 : 0);
        const std::uint64_t pushed = p.display.presenter.framesPushed;

        arrive("Big", c.text, "");

        EXPECT_EQ(p.display.presenter.framesPushed, pushed + 1);
        ASSERT_NE(shownMessage(), nullptr);
        // The model keeps only what the first seven lines show.
        EXPECT_EQ(testsupport::keptLines(shownMessage()->text).size(), KEPT_LINES);
        EXPECT_EQ(shownMessage()->text.bytes.size(), c.keptBytes);
        for (int line = 1; line < lcd::LINE_COUNT; ++line)
            EXPECT_EQ(visibleText(line), c.below[static_cast<std::size_t>(line - 1)]) << "line " << line;
    }
}

}  // namespace
