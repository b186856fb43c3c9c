#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "support/cut_cases.h"
#include "support/message_text.h"
#include "support/unit_fixture.h"
#include "ui/overlay.h"
#include "ui/text.h"
#include "ui/ui_state.h"

namespace {

using testsupport::hasColour;
using testsupport::pieces;
using testsupport::run;

const std::string SENDER = "Someone with a long nickname";
const std::string SUFFIX = " - Private";
// Longer than a text line: the header is written whole.
const std::string HEADER = SENDER + SUFFIX;

class OverlayTest : public testsupport::UnitTest {
  protected:
    // Checks the visible frame line by line: a line expected to hold its
    // earlier text must still have it in its earlier colour; every other line
    // must hold the expected text in white.
    void expectLines(const std::array<std::string, 8>& expected) {
        for (int line = 0; line < lcd::LINE_COUNT; ++line) {
            SCOPED_TRACE("line " + std::to_string(line));
            const standin::Line shown = display.visible(line);
            EXPECT_EQ(standin::toUtf8(shown.text), expected[line]);
            const bool untouched = expected[line] == earlierText(line);
            EXPECT_TRUE(hasColour(shown, untouched ? testsupport::EARLIER_COLOUR : colour::white));
        }
    }
};

struct LayoutCase {
    std::size_t length;
    int overlayLines;
    std::array<std::string, 8> lines;
    const char* trace;
};

TEST_F(OverlayTest, MessageSitsAtTheBottomOfEveryScreenButTheLog) {
    const LayoutCase cases[] = {
        {0, 1, {"old 0", "old 1", "old 2", "old 3", "old 4", "old 5", HEADER, ""}, "L7 U L6 U"},
        {29, 1, {"old 0", "old 1", "old 2", "old 3", "old 4", "old 5", HEADER, run('a', 29)}, "L7 U L6 U"},
        {30, 2, {"old 0", "old 1", "old 2", "old 3", "old 4", HEADER, run('a', 29), "b"}, "L6 U L7 U L5 U"},
        {100,
         4,
         {"old 0", "old 1", "old 2", HEADER, run('a', 29), run('b', 29), run('c', 29), run('d', 13)},
         "L4 U L5 U L6 U L7 U L3 U"},
        {203,
         7,
         {HEADER, run('a', 29), run('b', 29), run('c', 29), run('d', 29), run('e', 29), run('f', 29),
          run('g', 29)},
         "L1 U L2 U L3 U L4 U L5 U L6 U L7 U L0 U"},
        // From eight pieces on the header and the first pieces fall above line 0.
        {204,
         8,
         {run('a', 29), run('b', 29), run('c', 29), run('d', 29), run('e', 29), run('f', 29), run('g', 29),
          "h"},
         "L0 U L1 U L2 U L3 U L4 U L5 U L6 U L7 U"},
        {300,
         11,
         {run('d', 29), run('e', 29), run('f', 29), run('g', 29), run('h', 29), run('i', 29), run('j', 29),
          run('k', 10)},
         "L0 U L1 U L2 U L3 U L4 U L5 U L6 U L7 U"},
    };
    // The layout depends only on whether the log is shown; Menu stands for the others.
    for (ScreenId shown : {screen::Help, screen::ChannelClientList, screen::Menu}) {
        for (const LayoutCase& c : cases) {
            SCOPED_TRACE("screen " + std::to_string(shown) + ", " + std::to_string(c.length) + " bytes");
            display.reset();
            fillLines();
            p.ui = UiState{};
            p.ui.screen = shown;
            const std::size_t from = mark();

            showMessage(p, SENDER, pieces(c.length), SUFFIX);

            EXPECT_EQ(trace(from), c.trace);
            EXPECT_EQ(p.ui.overlayLines, c.overlayLines);
            EXPECT_EQ(p.ui.screen, shown);
            expectLines(c.lines);
        }
    }
}

struct LogLayoutCase {
    std::int32_t overlayBefore;
    std::size_t length;
    std::array<std::string, 8> lines;
    const char* trace;
};

// On the log the message is part of the page: header on line 2, text from
// line 3, the lines a former overlay left free blanked first.
TEST_F(OverlayTest, OnTheLogTheMessageFollowsTheTopLines) {
    const LogLayoutCase cases[] = {
        {0,
         100,
         {"old 0", "old 1", HEADER, run('a', 29), run('b', 29), run('c', 29), run('d', 13), ""},
         "L2 L3 L4 L5 L6 L7 U L3 U L4 U L5 U L6 U L2 U"},
        {-4,
         30,
         {"old 0", "old 1", HEADER, run('a', 29), "b", "", "", ""},
         "L2 L3 L4 L5 L6 L7 U L3 U L4 U L2 U"},
        // Blanking reaches only the lines the former overlay left free.
        {2, 0, {"old 0", "old 1", HEADER, "", "", "old 5", "old 6", "old 7"}, "L2 L3 L4 U L3 U L2 U"},
        {1,
         203,
         {"old 0", "old 1", HEADER, run('a', 29), run('b', 29), run('c', 29), run('d', 29), run('e', 29)},
         "L2 L3 L4 L5 U L3 U L4 U L5 U L6 U L7 U L2 U"},
        {5, 29, {"old 0", "old 1", HEADER, run('a', 29), "old 4", "old 5", "old 6", "old 7"}, "U L3 U L2 U"},
    };
    for (const LogLayoutCase& c : cases) {
        SCOPED_TRACE("overlay " + std::to_string(c.overlayBefore) + ", " + std::to_string(c.length) +
                     " bytes");
        display.reset();
        fillLines();
        p.ui = UiState{};
        p.ui.screen = screen::MessageLog;
        p.ui.overlayLines = c.overlayBefore;
        const std::size_t from = mark();

        showMessage(p, SENDER, pieces(c.length), SUFFIX);

        EXPECT_EQ(trace(from), c.trace);
        EXPECT_EQ(p.ui.overlayLines, 0);
        expectLines(c.lines);
    }
}

TEST_F(OverlayTest, ShorterMessageLeavesTheTallerOnesUpperLinesUntilCleared) {
    p.ui.screen = screen::ChannelClientList;
    fillLines();
    showMessage(p, "Bob", pieces(87), " - Channel");
    ASSERT_EQ(p.ui.overlayLines, 3);

    showMessage(p, "Eve", "hi", " - Poke");
    EXPECT_EQ(p.ui.overlayLines, 1);
    expectLines({"old 0", "old 1", "old 2", "old 3", "Bob - Channel", run('a', 29), "Eve - Poke", "hi"});

    // What the next screen does before drawing its rows.
    clearFreeLines(p);
    expectLines({"", "", "", "", "", "", "Eve - Poke", "hi"});
}

// Lines of at most 29 columns: as many lines as the cut gives, at the bottom.
TEST_F(OverlayTest, TextIsCutIntoLinesOfAtMost29Columns) {
    for (const testsupport::CutCase& c : testsupport::cutCases()) {
        SCOPED_TRACE(c.name);
        display.reset();
        fillLines();
        p.ui = UiState{};
        p.ui.screen = screen::ChannelClientList;

        showMessage(p, "Ann", c.text, " - Channel");

        const int k = static_cast<int>(c.lines.size());
        EXPECT_EQ(p.ui.overlayLines, k);
        EXPECT_EQ(visibleText(LAST_LINE - k), "Ann - Channel");
        for (int i = 0; i < k; ++i)
            EXPECT_EQ(display.visible(LAST_LINE - k + 1 + i).text,
                      widenText(c.lines[static_cast<std::size_t>(i)]))
                << "text line " << i;
        EXPECT_EQ(visibleText(LAST_LINE - k - 1), earlierText(LAST_LINE - k - 1));
    }
}

// What the queue keeps of a long text draws what the whole text would: the
// last eight lines, and as many lines in overlayLines as the whole text has.
TEST_F(OverlayTest, KeptLongTextDrawsItsLastLines) {
    const std::string cjk = "你好世界今天天气很好我们去公园散步吧";
    constexpr std::size_t MIB = 1 << 20;
    // 27 letters and a CJK character fill 29 columns.
    std::string mixed;
    for (std::size_t i = 0; i < 40'000; ++i)
        mixed += std::string(27, static_cast<char>('a' + i % 26)) + testsupport::cycle(cjk, 3, i, 1);
    const struct {
        const char* name;
        std::string text;
        std::int32_t lines;
        std::array<std::string, 8> shown;
    } cases[] = {
        // 36157 whole lines and one of 23 bytes; pieces(MIB) byte 29i is letter i.
        {"ascii, 1 MiB",
         pieces(MIB),
         36158,
         {run('k', 29), run('l', 29), run('m', 29), run('n', 29), run('o', 29), run('p', 29), run('q', 29),
          run('r', 23)}},
        // 349525 characters, fourteen a line: 24966 whole lines and one of one.
        {"cjk, 1 MiB",
         testsupport::cycle(cjk, 3, 0, MIB / 3),
         24967,
         {testsupport::cycle(cjk, 3, 24959 * 14, 14), testsupport::cycle(cjk, 3, 24960 * 14, 14),
          testsupport::cycle(cjk, 3, 24961 * 14, 14), testsupport::cycle(cjk, 3, 24962 * 14, 14),
          testsupport::cycle(cjk, 3, 24963 * 14, 14), testsupport::cycle(cjk, 3, 24964 * 14, 14),
          testsupport::cycle(cjk, 3, 24965 * 14, 14), testsupport::cycle(cjk, 3, 24966 * 14, 1)}},
        {"mixed, 40000 lines",
         mixed,
         40'000,
         {mixed.substr(39'992 * 30, 30), mixed.substr(39'993 * 30, 30), mixed.substr(39'994 * 30, 30),
          mixed.substr(39'995 * 30, 30), mixed.substr(39'996 * 30, 30), mixed.substr(39'997 * 30, 30),
          mixed.substr(39'998 * 30, 30), mixed.substr(39'999 * 30, 30)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        display.reset();
        p.ui = UiState{};
        p.ui.screen = screen::ChannelClientList;
        const std::size_t from = mark();

        showMessage(p, "Big", keepText(c.text.c_str()), "");

        EXPECT_EQ(trace(from), "L0 U L1 U L2 U L3 U L4 U L5 U L6 U L7 U");
        EXPECT_EQ(p.ui.overlayLines, c.lines);
        for (int line = 0; line < lcd::LINE_COUNT; ++line)
            EXPECT_EQ(visibleText(line), c.shown[static_cast<std::size_t>(line)]) << "line " << line;
    }
}

// A text of any size costs only the lines it shows.
TEST_F(OverlayTest, HugeTextWritesOnlyTheLinesItShows) {
    const std::string text = pieces(10'000'000);
    const std::int32_t k = 344'828;  // 344'827 full pieces and one of 17 bytes
    const struct {
        ScreenId shown;
        long long setTexts;
        long long updates;
    } cases[] = {
        // Lines 0-7 take the last eight pieces; the header is above the display.
        {screen::ChannelClientList, 8, 8},
        // Six blank lines sharing an update, pieces 0-4 on lines 3-7, the header.
        {screen::MessageLog, 6 + 5 + 1, 1 + 5 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("screen " + std::to_string(c.shown));
        display.reset();
        p.ui = UiState{};
        p.ui.screen = c.shown;

        showMessage(p, "Big", text, "");

        EXPECT_EQ(display.count(standin::CallKind::SetText), c.setTexts);
        EXPECT_EQ(display.count(standin::CallKind::Update), c.updates);
        EXPECT_EQ(p.ui.overlayLines, c.shown == screen::MessageLog ? 0 : k);
        if (c.shown == screen::MessageLog) {
            EXPECT_EQ(visibleText(2), "Big");
            EXPECT_EQ(visibleText(3), text.substr(0, 29));
            EXPECT_EQ(visibleText(7), text.substr(4 * 29, 29));
        } else {
            EXPECT_EQ(visibleText(0), text.substr(text.size() - 17 - 7 * 29, 29));
            EXPECT_EQ(visibleText(7), text.substr(text.size() - 17));
        }
    }
}

TEST_F(OverlayTest, ClearFreeLinesBlanksAboveTheMessageWithOneUpdate) {
    const struct {
        std::int32_t overlayLines;
        int freeLines;
        const char* trace;
    } cases[] = {
        {0, 8, "L0 L1 L2 L3 L4 L5 L6 L7 U"},
        {-1, 8, "L0 L1 L2 L3 L4 L5 L6 L7 U"},
        {std::numeric_limits<std::int32_t>::min(), 8, "L0 L1 L2 L3 L4 L5 L6 L7 U"},
        {1, 6, "L0 L1 L2 L3 L4 L5 U"},
        {3, 4, "L0 L1 L2 L3 U"},
        {6, 1, "L0 U"},
        {7, 0, "U"},
        {8, 0, "U"},
        {std::numeric_limits<std::int32_t>::max(), 0, "U"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("overlayLines " + std::to_string(c.overlayLines));
        display.reset();
        fillLines();
        p.ui.overlayLines = c.overlayLines;
        const std::size_t from = mark();

        clearFreeLines(p);

        EXPECT_EQ(trace(from), c.trace);
        EXPECT_EQ(p.ui.overlayLines, c.overlayLines);
        std::array<std::string, 8> expected;
        for (int line = 0; line < lcd::LINE_COUNT; ++line)
            expected[line] = line < c.freeLines ? "" : earlierText(line);
        expectLines(expected);
    }
}

}  // namespace
