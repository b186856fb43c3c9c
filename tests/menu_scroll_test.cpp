// The colour Menu over a shown message: as many of its rows as fit above the
// message, scrolled so that the selected one is shown, and the message kept
// whole below them; a message that leaves fewer than three rows ends under
// the whole Menu. The monochrome Menu keeps its pages of three.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "lcd/lcd_api.h"
#include "model/ui_state.h"
#include "plugin/button_pass.h"
#include "present/frame.h"
#include "support/expected_screens.h"
#include "support/screen_fixture.h"
#include "view/layout.h"

namespace {

using testsupport::MENU_ENTRIES;
using testsupport::MonoLines;
using testsupport::selectorRow;

// A message of k display lines: k - 1 full ones, then "end".
std::string textOfLines(int k) {
    return std::string(ROW_COLUMNS * static_cast<std::size_t>(k - 1), 'w') + "end";
}

class MenuScrollTest : public testsupport::ScreenTest {
  protected:
    // The Menu from entry `first` down on lines 0 to rows - 1, `selected`
    // highlighted.
    ::testing::AssertionResult showsMenuFrom(std::size_t first, int rows, std::int32_t selected) const {
        for (int line = 0; line < rows; ++line) {
            const std::size_t entry = first + static_cast<std::size_t>(line);
            const std::string row =
                selectorRow(MENU_ENTRIES[entry], static_cast<std::int32_t>(entry) == selected);
            if (::testing::AssertionResult shown = shows(line, row, colour::listBlue); !shown)
                return shown;
        }
        return ::testing::AssertionSuccess();
    }

    // The message's header on line `top`, its last line at the bottom.
    ::testing::AssertionResult showsMessageFrom(int top) const {
        if (::testing::AssertionResult header = shows(top, "Zed - Private", colour::white); !header)
            return header;
        return shows(LAST_LINE, "end", colour::white);
    }
};

// The rows that fit above the message, the first of them the smallest entry
// that keeps the selected one shown.
TEST_F(MenuScrollTest, TheMenuScrollsAboveAMessageItKeeps) {
    const struct {
        int messageLines;
        std::int32_t selected;
        int rows;
        std::size_t first;
    } cases[] = {
        {2, 0, 5, 0}, {2, 4, 5, 0}, {2, 5, 5, 1}, {2, 6, 5, 2},
        {4, 0, 3, 0}, {4, 2, 3, 0}, {4, 3, 3, 1}, {4, 6, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.messageLines) + " lines, row " + std::to_string(c.selected));
        freshCase();
        drawScreen(screen::ChannelClientList);
        arrive("Zed", textOfLines(c.messageLines), " - Private");

        drawScreen(screen::Menu, c.selected);

        EXPECT_TRUE(showsTitle("Menu", colour::titleRed));
        EXPECT_TRUE(showsMenuFrom(c.first, c.rows, c.selected));
        EXPECT_TRUE(showsMessageFrom(c.rows));
        EXPECT_NE(shownMessage(), nullptr);
    }
}

// Up and Down walk under the message without ending it: the rows follow the
// selected one both ways, each time from the smallest first row that shows
// it, so Up from the last row shows the row above at once.
TEST_F(MenuScrollTest, WalkingTheMenuKeepsTheMessage) {
    drawScreen(screen::ChannelClientList);
    arrive("Zed", textOfLines(4), " - Private");
    drawScreen(screen::Menu, 0);

    const struct {
        int button;
        std::int32_t selected;
        std::size_t first;
    } steps[] = {
        {lcd::BUTTON_DOWN, 1, 0}, {lcd::BUTTON_DOWN, 2, 0}, {lcd::BUTTON_DOWN, 3, 1},
        {lcd::BUTTON_DOWN, 4, 2}, {lcd::BUTTON_DOWN, 5, 3}, {lcd::BUTTON_DOWN, 6, 4},
        {lcd::BUTTON_DOWN, 7, 5}, {lcd::BUTTON_DOWN, 7, 5}, {lcd::BUTTON_UP, 6, 4},
        {lcd::BUTTON_UP, 5, 3},   {lcd::BUTTON_UP, 4, 2},   {lcd::BUTTON_UP, 3, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE("to row " + std::to_string(step.selected));
        actOnButton(p, step.button);

        EXPECT_TRUE(showsMenuFrom(step.first, 3, step.selected));
        EXPECT_TRUE(showsMessageFrom(3));
        EXPECT_NE(shownMessage(), nullptr);
    }
}

// Six lines leave one row above the message: too few, so the whole Menu is
// drawn and the message ends under it; nothing of it stays.
TEST_F(MenuScrollTest, AMessageThatLeavesTooFewRowsEndsUnderTheWholeMenu) {
    drawScreen(screen::ChannelClientList);
    arrive("Zed", textOfLines(6), " - Private");
    ASSERT_TRUE(shows(1, "Zed - Private", colour::white));

    drawScreen(screen::Menu, 6);

    EXPECT_EQ(shownMessage(), nullptr);
    EXPECT_TRUE(showsMenuFrom(0, static_cast<int>(MENU_ENTRIES.size()), 6));
}

// On the monochrome display the Menu pages by three, the message or none: a
// message there takes the rows, and without one the page of the selected row
// shows, however the colour Menu scrolls.
TEST_F(MenuScrollTest, TheMonochromeMenuKeepsItsPagesOfThree) {
    serveBothDisplays();
    const struct {
        std::int32_t selected;
        MonoLines frame;
    } cases[] = {
        {2, {"Menu", "  Channel Client List", "  Move Channels", "> View Messages"}},
        {3, {"Menu", "> Mute microphone", "  Mute Speakers", "  Away"}},
        {5, {"Menu", "  Mute microphone", "  Mute Speakers", "> Away"}},
        {6, {"Menu", "> Settings", "  Help", ""}},
        {7, {"Menu", "  Settings", "> Help", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.selected));
        drawScreen(screen::Menu, c.selected);
        EXPECT_EQ(display.visibleMonoFrame(), c.frame);
    }

    arrive("Zed", textOfLines(2), " - Private");
    drawScreen(screen::Menu, 6);
    EXPECT_EQ(display.visibleMonoFrame(),
              (MonoLines{"Menu", "Zed - Private", std::string(26, 'w'), "wwwend"}));
}

}  // namespace
