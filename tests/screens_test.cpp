// The screens on a fresh plugin record: what Help and the Menu show, a screen
// the model cannot name, which screen drawings end a shown message, and that
// a frame is a function of its snapshot and the client's answers.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "messages/message_lines.h"
#include "model/settle.h"
#include "model/ui_state.h"
#include "plugin/frame_loop.h"
#include "present/frame.h"
#include "support/expected_screens.h"
#include "support/screen_fixture.h"
#include "support/ui_rows.h"
#include "view/channel_client_list.h"
#include "view/layout.h"
#include "view/move_channels.h"
#include "view/overlay.h"
#include "view/render.h"
#include "view/screen_draw.h"

namespace {

using testsupport::HELP_LINES;

using testsupport::Lines;
using testsupport::menuLines;

// k display lines, the last one "e", the others full of 'm'.
std::string linesOfText(int k) {
    return std::string(MESSAGE_LINE_COLUMNS * static_cast<std::size_t>(k - 1), 'm') + "e";
}

MessageRef message(const std::string& sender, const std::string& text, const std::string& suffix) {
    auto shown = std::make_shared<ShownMessage>();
    shown->sender = sender;
    shown->text = keepText(std::string_view(text));
    shown->suffix = suffix;
    return shown;
}

class ScreensTest : public testsupport::ScreenTest {
  protected:
    // The Menu's first `count` rows, all of them unless a message leaves
    // fewer; what lies below them is each case's own.
    void expectMenuRows(const Lines& rows, std::size_t count = testsupport::MENU_ENTRIES.size()) {
        for (std::size_t line = 0; line < count; ++line)
            EXPECT_TRUE(shows(static_cast<int>(line), rows[line], colour::listBlue));
    }
};

// A screen the model cannot name still gives a whole frame: the start title
// and blank rows, with no client asked; it claims no line, so it ends no
// message.
TEST_F(ScreensTest, UnknownScreenShowsTheStartTitleAndBlankRows) {
    for (ScreenId id : {0u, 7u, 8u, std::numeric_limits<ScreenId>::max()}) {
        SCOPED_TRACE("screen " + std::to_string(id));
        clientstandin::clearCalls();
        Snapshot s;
        s.ui.screen = id;
        s.handler = HANDLER;
        s.message = message("Zed", "hello", " - Private");
        s.redrawScreen = true;
        Learnt learnt;

        const Frame frame = renderFrame(s, p.host, learnt);

        EXPECT_TRUE(clientstandin::calls().empty());
        EXPECT_EQ(frame.title, (FrameLine{"TS3 LCD Display", colour::titleRed}));
        for (int line = 0; line < OVERLAY_HEADER_LINE; ++line)
            EXPECT_EQ(frame.lines[line], (FrameLine{"", colour::white})) << "line " << line;
        EXPECT_EQ(frame.lines[OVERLAY_HEADER_LINE], (FrameLine{"Zed - Private", colour::white}));
        EXPECT_EQ(frame.lines[LAST_LINE], (FrameLine{"hello", colour::white}));
        EXPECT_FALSE(learnt.messageEnded);
    }
}

TEST_F(ScreensTest, HelpShowsItsEightLines) {
    fillLines();

    drawScreen(screen::Help);

    EXPECT_TRUE(showsTitle("Help", colour::titleRed));
    for (int line = 0; line < lcd::LINE_COUNT; ++line)
        EXPECT_TRUE(shows(line, HELP_LINES[static_cast<std::size_t>(line)], colour::white));
}

TEST_F(ScreensTest, MenuHighlightsTheSelectedRow) {
    const struct {
        std::int32_t selector;
        Lines rows;
    } cases[] = {
        {0, menuLines(0)},
        {2, menuLines(2)},
        {7, menuLines(7)},
        // A selector off the eight rows highlights none of them.
        {8, menuLines(8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("selector " + std::to_string(c.selector));
        startOver();
        fillLines();

        drawScreen(screen::Menu, c.selector);

        EXPECT_TRUE(showsTitle("Menu", colour::titleRed));
        expectMenuRows(c.rows);
        EXPECT_EQ(p.model.ui.menuRow, c.selector);
    }
}

// The rows stop above the message, which stays whole below them: a one-line
// message leaves six rows, one of three lines four.
TEST_F(ScreensTest, MenuDrawnOverAMessageKeepsItBelowTheRowsThatFit) {
    const struct {
        std::string text;
        std::size_t rows;
        const char* lastLine;
    } cases[] = {
        {"short", 6, "short"},
        {linesOfText(3), 4, "e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        startOver();
        drawScreen(screen::ChannelClientList);
        arrive("Zed", c.text, " - Poke");

        drawScreen(screen::Menu);

        expectMenuRows(menuLines(0), c.rows);
        EXPECT_TRUE(shows(static_cast<int>(c.rows), "Zed - Poke", colour::white));
        EXPECT_TRUE(shows(7, c.lastLine, colour::white));
        EXPECT_NE(shownMessage(), nullptr);
    }
}

// Help ends a one-line message under its last two lines, so the Menu drawn
// next leaves line 7 blank: neither Help's lines nor the message stay.
TEST_F(ScreensTest, HelpOverAMessageLeavesNothingOfItUnderTheNextScreen) {
    drawScreen(screen::ChannelClientList);
    arrive("Zed", "hello", " - Private");
    ASSERT_TRUE(shows(6, "Zed - Private", colour::white));

    drawScreen(screen::Help);
    EXPECT_TRUE(shows(6, HELP_LINES[6], colour::white));
    EXPECT_TRUE(shows(7, HELP_LINES[7], colour::white));
    EXPECT_EQ(shownMessage(), nullptr);

    drawScreen(screen::Menu);
    EXPECT_TRUE(showsTitle("Menu", colour::titleRed));
    expectMenuRows(menuLines(0));
}

// A screen drawn over a message ends it when its rows reach the message's
// lines (Help and the log page 8, the Menu all its 7 where fewer than three
// fit above the message, Move Channels its rows); the
// list drawn next then has the display to itself. A screen whose rows stay
// above leaves the message below the list; the list's header alone never
// reaches a message, which takes seven lines at most (a longer text shows
// its first five and the ellipsis).
TEST_F(ScreensTest, ScreenDrawingEndsTheMessageItsRowsReach) {
    const struct {
        const char* name;
        ScreenId shown;
        std::size_t channels;  // besides Lobby
        int messageLines;
        bool ends;
    } cases[] = {
        {"Help over one line", screen::Help, 0, 1, true},
        {"Help over three lines", screen::Help, 0, 3, true},
        {"Menu above one line", screen::Menu, 0, 1, false},
        {"Menu above four lines", screen::Menu, 0, 4, false},
        {"Menu over five lines", screen::Menu, 0, 5, true},
        {"five channels above two lines", screen::MoveChannels, 4, 2, false},
        {"six channels over two lines", screen::MoveChannels, 5, 2, true},
        {"a full page over one line", screen::MoveChannels, 10, 1, true},
        {"the list above six lines", screen::ChannelClientList, 0, 6, false},
        {"the list's header above seven lines", screen::ChannelClientList, 0, 7, false},
        {"the list's header above nine lines", screen::ChannelClientList, 0, 9, false},
        // There the message belongs to the page, from line 2 down.
        {"the log page over one line", screen::MessageLog, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        if (c.channels > 0) {
            ASSERT_TRUE(clientstandin::addChannels(HANDLER, c.channels, LOBBY + 1));
        }
        const std::int32_t selector = c.shown == screen::MessageLog ? LOG_ENTRIES - 1 : 0;
        drawScreen(c.shown, selector);
        arrive("Zed", linesOfText(c.messageLines), " - Private");
        ASSERT_NE(shownMessage(), nullptr);

        drawScreen(c.shown, selector);
        EXPECT_EQ(shownMessage() == nullptr, c.ends);
        drawScreen(screen::ChannelClientList);

        const bool cut = c.messageLines > OVERLAY_TEXT_LINES;
        const int header = LAST_LINE - std::min(c.messageLines, OVERLAY_TEXT_LINES);
        EXPECT_TRUE(shows(0, "Lobby (1)", colour::headerTeal));
        for (int line = 1; line < lcd::LINE_COUNT; ++line) {
            if (c.ends || line < header)
                EXPECT_TRUE(shows(line, "", colour::white));
            else if (line == header)
                EXPECT_TRUE(shows(line, "Zed - Private", colour::white));
            else if (line == LAST_LINE && cut)
                EXPECT_TRUE(shows(line, "\u2026", colour::white));
            else if (line == LAST_LINE)
                EXPECT_TRUE(shows(line, "e", colour::white));
            else
                EXPECT_TRUE(shows(line, std::string(MESSAGE_LINE_COLUMNS, 'm'), colour::white));
        }
    }
}

// Only a screen drawing ends a message: the frames a message or a talker
// brings draw the screen below it again, and it stays, even where the
// screen's rows reach its lines.
TEST_F(ScreensTest, FramesForAMessageOrATalkerNeverEndAMessage) {
    constexpr anyID ANA = 5;
    ASSERT_TRUE(clientstandin::addClient(HANDLER, ANA, "Ana", LOBBY));
    const struct {
        const char* name;
        ScreenId shown;
        int header;
    } cases[] = {
        {"Help", screen::Help, 4},
        {"Menu", screen::Menu, 4},
        {"Move Channels", screen::MoveChannels, 4},
        {"the list", screen::ChannelClientList, 4},
        {"the log page", screen::MessageLog, LOG_FIRST_LINE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        drawScreen(c.shown, c.shown == screen::MessageLog ? LOG_ENTRIES - 1 : 0);

        arrive("Bob", linesOfText(3), " - Channel");
        const MessageRef first = shownMessage();
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(shows(c.header, "Bob - Channel", colour::white));

        arrive("Zed", "hi", " - Private");
        const MessageRef second = shownMessage();
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second, first);
        const Lines lines = visibleLines();
        const int header = c.shown == screen::MessageLog ? LOG_FIRST_LINE : OVERLAY_HEADER_LINE;
        EXPECT_TRUE(shows(header, "Zed - Private", colour::white));
        EXPECT_TRUE(shows(header + 1, "hi", colour::white));

        talk(HANDLER, ANA, host::TALK_STATUS_TALKING);
        EXPECT_TRUE(showsTitle("Ana", colour::white));
        talk(HANDLER, ANA, 0);

        EXPECT_EQ(shownMessage(), second);
        for (int line = 0; line < lcd::LINE_COUNT; ++line)
            EXPECT_EQ(visibleText(line), lines[static_cast<std::size_t>(line)]) << "line " << line;
    }
}

// The renderer is pure but for the client: given the same snapshot and the
// same answers, it gives the same frame and learns the same.
TEST_F(ScreensTest, SameSnapshotAndAnswersGiveTheSameFrame) {
    constexpr anyID ANA = 5;
    ASSERT_TRUE(clientstandin::addClient(HANDLER, ANA, "Ana", LOBBY));
    ASSERT_TRUE(clientstandin::addChannels(HANDLER, 10, LOBBY + 1));
    auto entry = std::make_shared<LogEntry>();
    entry->sender = "Ivo";
    entry->text = keepText("newest");
    entry->suffix = " - Server";

    const struct {
        const char* name;
        ScreenId screen;
        std::int32_t selector;
        std::int32_t channelPage;
        bool withMessage;
        bool talking;
        bool redraw;
    } cases[] = {
        {"Help below a message", screen::Help, 0, 0, true, false, false},
        {"Help drawn over a message", screen::Help, 0, 0, true, true, true},
        {"the list with a talker", screen::ChannelClientList, 0, 0, true, true, false},
        {"Move Channels, second page", screen::MoveChannels, 1, 1, false, false, true},
        {"Move Channels, a page too far", screen::MoveChannels, 7, 5, false, true, true},
        {"the Menu", screen::Menu, 3, 0, true, false, true},
        {"the log page", screen::MessageLog, LOG_ENTRIES - 1, 0, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Snapshot s;
        s.ui.screen = c.screen;
        testsupport::placeRow(s.ui, c.screen, c.selector);
        s.ui.channelPage = c.channelPage;
        s.handler = HANDLER;
        if (c.withMessage)
            s.message = message("Zed", linesOfText(2), " - Private");
        if (c.screen == screen::MessageLog)
            s.logEntry = entry;
        if (c.talking) {
            s.talkers[0] = Talker{HANDLER, ANA};
            s.talkerCount = 1;
        }
        s.redrawScreen = c.redraw;

        Learnt first;
        const Frame once = renderFrame(s, p.host, first);
        Learnt second;
        const Frame twice = renderFrame(s, p.host, second);

        EXPECT_TRUE(once == twice);
        EXPECT_EQ(once.title.text, twice.title.text);
        for (int line = 0; line < lcd::LINE_COUNT; ++line)
            EXPECT_EQ(once.lines[line].text, twice.lines[line].text) << "line " << line;
        EXPECT_EQ(first.channelRow, second.channelRow);
        EXPECT_EQ(first.channelPage, second.channelPage);
        EXPECT_EQ(first.selectedChannelId, second.selectedChannelId);
        EXPECT_EQ(first.ownClientId, second.ownClientId);
        EXPECT_EQ(first.channelCount, second.channelCount);
        EXPECT_EQ(first.messageEnded, second.messageEnded);
    }
}

}  // namespace
