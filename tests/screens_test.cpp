#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "support/expected_screens.h"
#include "support/unit_fixture.h"
#include "ui/overlay.h"
#include "ui/screens.h"
#include "ui/ui_state.h"

namespace {

using testsupport::hasColour;
using testsupport::HELP_LINES;

const char* const HELP_TRACE = "T L0 L1 L2 L3 L4 L5 L6 L7 U";
const char* const MENU_ROWS_TRACE = "L0 U L1 U L2 U L3 U L4 U L5 U";

class ScreensTest : public testsupport::UnitTest {
  protected:
    void expectTitle(const std::string& text) {
        EXPECT_EQ(visibleTitle(), text);
        EXPECT_TRUE(hasColour(display.visibleTitle(), colour::titleRed));
        EXPECT_EQ(p.ui.storedTitle, text);
    }

    void expectMenuRows(const std::array<std::string, 6>& rows) {
        for (int line = 0; line < 6; ++line) {
            SCOPED_TRACE("line " + std::to_string(line));
            EXPECT_EQ(visibleText(line), rows[line]);
            EXPECT_TRUE(hasColour(display.visible(line), colour::listBlue));
        }
    }

    void expectWhite(int line, const std::string& text) {
        SCOPED_TRACE("line " + std::to_string(line));
        EXPECT_EQ(visibleText(line), text);
        EXPECT_TRUE(hasColour(display.visible(line), colour::white));
    }
};

TEST_F(ScreensTest, UnknownScreenDrawsNothing) {
    for (ScreenId id : {0u, 6u, 7u, std::numeric_limits<ScreenId>::max()}) {
        SCOPED_TRACE("screen " + std::to_string(id));
        display.reset();
        clientstandin::clearCalls();
        p.ui = UiState{};
        p.ui.screen = id;
        p.ui.overlayLines = 2;

        renderScreen(p);

        EXPECT_EQ(trace(), "");
        EXPECT_TRUE(clientstandin::calls().empty());
        EXPECT_EQ(p.ui.storedTitle, "TS3 LCD Display");
        EXPECT_EQ(p.ui.overlayLines, 2);
    }
}

// Help covers all eight lines without blanking first and keeps the message's
// claim on the bottom lines for the screens drawn after it.
TEST_F(ScreensTest, HelpWritesItsEightLinesAndOneUpdate) {
    fillLines();
    p.ui.screen = screen::Help;
    p.ui.overlayLines = 3;
    const std::size_t from = mark();

    renderScreen(p);

    EXPECT_EQ(trace(from), HELP_TRACE);
    expectTitle("Help");
    for (int line = 0; line < lcd::LINE_COUNT; ++line)
        expectWhite(line, HELP_LINES[line]);
    EXPECT_EQ(p.ui.overlayLines, 3);
    EXPECT_EQ(p.ui.screen, screen::Help);
}

TEST_F(ScreensTest, MenuHighlightsTheSelectedRow) {
    const struct {
        std::int32_t selector;
        std::array<std::string, 6> rows;
    } cases[] = {
        {0,
         {" > Channel Client List", "   Move Channels", "   View Messages", "   Mute microphone",
          "   Mute Speakers", "   Help"}},
        {2,
         {"   Channel Client List", "   Move Channels", " > View Messages", "   Mute microphone",
          "   Mute Speakers", "   Help"}},
        {5,
         {"   Channel Client List", "   Move Channels", "   View Messages", "   Mute microphone",
          "   Mute Speakers", " > Help"}},
        // A selector off the six rows highlights none of them.
        {6,
         {"   Channel Client List", "   Move Channels", "   View Messages", "   Mute microphone",
          "   Mute Speakers", "   Help"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("selector " + std::to_string(c.selector));
        display.reset();
        fillLines();
        p.ui = UiState{};
        p.ui.screen = screen::Menu;
        p.ui.selector = c.selector;
        const std::size_t from = mark();

        renderScreen(p);

        // Title, the blanking with its one update, then each row with its own.
        EXPECT_EQ(trace(from), std::string("T L0 L1 L2 L3 L4 L5 L6 L7 U ") + MENU_ROWS_TRACE);
        expectTitle("Menu");
        expectMenuRows(c.rows);
        expectWhite(6, "");
        expectWhite(7, "");
        EXPECT_EQ(p.ui.selector, c.selector);
        EXPECT_EQ(p.ui.overlayLines, 0);
    }
}

// The rows take lines 0-5 whatever is shown; only lines 6 and 7 of a message
// survive, so a one-line message stays whole and a taller one loses its top.
TEST_F(ScreensTest, MenuDrawnOverAMessageKeepsOnlyItsBottomTwoLines) {
    const std::array<std::string, 6> rows = {" > Channel Client List", "   Move Channels", "   View Messages",
                                             "   Mute microphone",     "   Mute Speakers", "   Help"};
    const struct {
        std::string text;
        const char* blanking;
        const char* line6;
        const char* line7;
    } cases[] = {
        {"short", "L0 L1 L2 L3 L4 L5 U", "Zed - Poke", "short"},
        {std::string(29, 'a') + std::string(29, 'b') + "c", "L0 L1 L2 L3 U", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
         "c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        display.reset();
        p.ui = UiState{};
        p.ui.screen = screen::ChannelClientList;
        showMessage(p, "Zed", c.text, " - Poke");
        const std::int32_t overlayLines = p.ui.overlayLines;
        p.ui.screen = screen::Menu;
        const std::size_t from = mark();

        renderScreen(p);

        EXPECT_EQ(trace(from), std::string("T ") + c.blanking + " " + MENU_ROWS_TRACE);
        expectMenuRows(rows);
        expectWhite(6, c.line6);
        expectWhite(7, c.line7);
        EXPECT_EQ(p.ui.overlayLines, overlayLines);
    }
}

// Help hides a one-line message but leaves overlayLines alone, so the next
// screen blanks only lines 0-5 and Help's last two lines stay below it.
TEST_F(ScreensTest, HelpOverAMessageLeavesItsLastLinesUnderTheNextScreen) {
    p.ui.screen = screen::ChannelClientList;
    showMessage(p, "Zed", "hello", " - Private");
    ASSERT_EQ(visibleText(6), "Zed - Private");

    p.ui.screen = screen::Help;
    renderScreen(p);
    expectWhite(6, "Cancel: Go back");
    expectWhite(7, "");
    EXPECT_EQ(p.ui.overlayLines, 1);

    p.ui.screen = screen::Menu;
    p.ui.selector = 0;
    const std::size_t from = mark();
    renderScreen(p);

    EXPECT_EQ(trace(from), std::string("T L0 L1 L2 L3 L4 L5 U ") + MENU_ROWS_TRACE);
    expectTitle("Menu");
    expectMenuRows({" > Channel Client List", "   Move Channels", "   View Messages", "   Mute microphone",
                    "   Mute Speakers", "   Help"});
    expectWhite(6, "Cancel: Go back");
    expectWhite(7, "");
}

}  // namespace
