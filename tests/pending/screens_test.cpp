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

// Help covers all eight lines without blanking first, so it ends a shown
// message: no line is kept for it under the screens drawn after it.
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
    EXPECT_EQ(p.ui.overlayLines, 0);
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
// survive, so a one-line message stays whole and a taller one loses its top,
// which ends it.
TEST_F(ScreensTest, MenuDrawnOverAMessageKeepsOnlyItsBottomTwoLines) {
    const std::array<std::string, 6> rows = {" > Channel Client List", "   Move Channels", "   View Messages",
                                             "   Mute microphone",     "   Mute Speakers", "   Help"};
    const struct {
        std::string text;
        const char* blanking;
        const char* line6;
        const char* line7;
        std::int32_t overlayLinesAfter;
    } cases[] = {
        {"short", "L0 L1 L2 L3 L4 L5 U", "Zed - Poke", "short", 1},
        // A taller message ends under the rows before they are drawn.
        {std::string(29, 'a') + std::string(29, 'b') + "c", "L0 L1 L2 L3 L4 L5 L6 L7 U", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        display.reset();
        p.ui = UiState{};
        p.ui.screen = screen::ChannelClientList;
        showMessage(p, "Zed", c.text, " - Poke");
        p.ui.screen = screen::Menu;
        const std::size_t from = mark();

        renderScreen(p);

        EXPECT_EQ(trace(from), std::string("T ") + c.blanking + " " + MENU_ROWS_TRACE);
        expectMenuRows(rows);
        expectWhite(6, c.line6);
        expectWhite(7, c.line7);
        EXPECT_EQ(p.ui.overlayLines, c.overlayLinesAfter);
    }
}

// Help hides a one-line message and ends it, so the next screen blanks all
// eight lines: Help's "Cancel: Go back" does not stay where the message was.
TEST_F(ScreensTest, HelpOverAMessageLeavesNothingOfItUnderTheNextScreen) {
    p.ui.screen = screen::ChannelClientList;
    showMessage(p, "Zed", "hello", " - Private");
    ASSERT_EQ(visibleText(6), "Zed - Private");

    p.ui.screen = screen::Help;
    renderScreen(p);
    expectWhite(6, "Cancel: Go back");
    expectWhite(7, "");
    EXPECT_EQ(p.ui.overlayLines, 0);

    p.ui.screen = screen::Menu;
    p.ui.selector = 0;
    const std::size_t from = mark();
    renderScreen(p);

    EXPECT_EQ(trace(from), std::string("T L0 L1 L2 L3 L4 L5 L6 L7 U ") + MENU_ROWS_TRACE);
    expectTitle("Menu");
    expectMenuRows({" > Channel Client List", "   Move Channels", "   View Messages", "   Mute microphone",
                    "   Mute Speakers", "   Help"});
    expectWhite(6, "");
    expectWhite(7, "");
}

// Whether a screen ends the message shown below it: it does when it writes
// on any of the message's lines, and then the channel list drawn next blanks
// all eight lines; a screen that stays above the message leaves it whole
// below the list.
TEST_F(ScreensTest, ScreenThatWritesOverTheMessageEndsIt) {
    constexpr uint64 HANDLER = 1;
    constexpr anyID OWN = 1;
    constexpr uint64 LOBBY = 10;
    const struct {
        const char* name;
        ScreenId shown;
        std::size_t channels;  // besides Lobby
        std::int32_t messageLines;
        bool ends;
    } cases[] = {
        {"Help over one line", screen::Help, 0, 1, true},
        {"Help over three lines", screen::Help, 0, 3, true},
        {"Menu above one line", screen::Menu, 0, 1, false},
        {"Menu over two lines", screen::Menu, 0, 2, true},
        {"five channels above two lines", screen::MoveChannels, 4, 2, false},
        {"six channels over two lines", screen::MoveChannels, 5, 2, true},
        {"a full page over one line", screen::MoveChannels, 10, 1, true},
        {"the list above six lines", screen::ChannelClientList, 0, 6, false},
        {"the list's header over seven lines", screen::ChannelClientList, 0, 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clientstandin::accountingProblems(), "");
        display.reset();
        clientstandin::reset();
        p.ui = UiState{};
        ASSERT_TRUE(clientstandin::addConnection(HANDLER, host::STATUS_ESTABLISHED, OWN));
        clientstandin::setCurrentHandler(HANDLER);
        ASSERT_TRUE(clientstandin::addChannel(HANDLER, LOBBY, "Lobby"));
        if (c.channels > 0) {
            ASSERT_TRUE(clientstandin::addChannels(HANDLER, c.channels, LOBBY + 1));
        }
        ASSERT_TRUE(clientstandin::addClient(HANDLER, OWN, "Me", LOBBY));
        fillLines();
        p.ui.screen = c.shown;
        const std::string text =
            std::string(MESSAGE_LINE_COLUMNS * static_cast<std::size_t>(c.messageLines - 1), 'm') + "e";
        showMessage(p, "Zed", text, " - Private");
        ASSERT_EQ(p.ui.overlayLines, c.messageLines);
        const int header = c.messageLines == 1 ? 6 : 7 - c.messageLines;

        renderScreen(p);
        p.ui.screen = screen::ChannelClientList;
        renderScreen(p);

        EXPECT_EQ(p.ui.overlayLines, c.ends ? 0 : c.messageLines);
        EXPECT_EQ(visibleText(0), "Lobby (1)");
        for (int line = 1; line < lcd::LINE_COUNT; ++line) {
            if (c.ends || line < header)
                expectWhite(line, "");
            else if (line == header)
                expectWhite(line, "Zed - Private");
            else if (line == LAST_LINE)
                expectWhite(line, "e");
            else
                expectWhite(line, std::string(MESSAGE_LINE_COLUMNS, 'm'));
        }
    }
}

}  // namespace
