// The ten-entry log and the Message Log page on a fresh plugin record: what
// the log keeps, how a page of it is drawn, how the page follows the selector,
// and a message that arrives while the page is shown.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "messages/message_log.h"
#include "messages/text.h"
#include "model/change.h"
#include "model/model.h"
#include "model/ui_state.h"
#include "present/frame.h"
#include "support/cut_cases.h"
#include "support/message_text.h"
#include "support/screen_fixture.h"
#include "view/channel_client_list.h"
#include "view/layout.h"
#include "view/move_channels.h"
#include "view/overlay.h"
#include "view/screen_draw.h"

namespace {

using testsupport::keptText;
using testsupport::pieces;
using testsupport::run;

using testsupport::LogPageLines;

class MessageLogTest : public testsupport::ScreenTest {
  protected:
    void showLog(std::int32_t selector) { drawScreen(screen::MessageLog, selector); }

    static void expectEntry(const LogEntry& entry, const std::string& sender, const std::string& text,
                            const std::string& suffix) {
        EXPECT_EQ(entry.sender, sender);
        EXPECT_EQ(keptText(entry.text), text);
        EXPECT_EQ(entry.suffix, suffix);
    }
};

// --- The log ---

TEST_F(MessageLogTest, NewestIsEntryNineAndTheEleventhDropsTheFirst) {
    const char* const suffixes[] = {" - Private", " - Channel", " - Server", " - Max", "", POKE_SUFFIX};
    struct Sent {
        std::string sender;
        std::string text;
        std::string suffix;
    };
    std::vector<Sent> sent;
    for (int i = 1; i <= 11; ++i)
        sent.push_back({"Sender " + std::to_string(i), "text " + std::to_string(i), suffixes[i % 6]});

    for (int i = 0; i < 3; ++i)
        arrive(sent[i].sender, sent[i].text, sent[i].suffix.c_str());
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        expectEntry(logEntryAt(p.model, i), "", "", "");
    }
    for (int i = 7; i < 10; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        expectEntry(logEntryAt(p.model, i), sent[i - 7].sender, sent[i - 7].text, sent[i - 7].suffix);
    }

    for (int i = 3; i < 11; ++i)
        arrive(sent[i].sender, sent[i].text, sent[i].suffix.c_str());
    for (int i = 0; i < LOG_ENTRIES; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        expectEntry(logEntryAt(p.model, i), sent[i + 1].sender, sent[i + 1].text, sent[i + 1].suffix);
    }
    for (int outside : {-1, LOG_ENTRIES, INT32_MIN})
        expectEntry(logEntryAt(p.model, outside), "", "", "");

    // Each message is shown as it is logged.
    EXPECT_TRUE(shows(6, sent[10].sender + sent[10].suffix, colour::white));
    EXPECT_TRUE(shows(7, sent[10].text, colour::white));
}

// The plugin's own messages (an error, say) are shown but never logged.
TEST_F(MessageLogTest, OwnMessagesAreShownButNotLogged) {
    arrive("Ann", "logged", " - Private");

    showOwnMessage(p, "Error", "Could not set mic status");
    refreshDisplay(p);

    EXPECT_TRUE(shows(6, "Error", colour::white));
    EXPECT_TRUE(shows(7, "Could not set mic status", colour::white));
    expectEntry(logEntryAt(p.model, LOG_ENTRIES - 1), "Ann", "logged", " - Private");
    expectEntry(logEntryAt(p.model, LOG_ENTRIES - 2), "", "", "");
}

// --- The Message Log page ---

TEST_F(MessageLogTest, PageOfTheEmptyLogShowsOnlyTheTopLines) {
    drawScreen(screen::Help);

    showLog(9);

    EXPECT_TRUE(showsTitle("Message Log", colour::titleRed));
    EXPECT_TRUE(shows(0, testsupport::LOG_HINT, colour::hintBlue));
    EXPECT_TRUE(shows(1, "No messages yet", colour::headerTeal));
    for (int line = LOG_FIRST_LINE; line < lcd::LINE_COUNT; ++line)
        EXPECT_TRUE(shows(line, "", colour::white)) << "line " << line;
}

// Five text lines fit below the header; from 146 bytes the rest stays unseen.
TEST_F(MessageLogTest, LongEntryFillsLinesThreeToSeven) {
    const LogPageLines fivePieces{"Long - Server", run('a', 29), run('b', 29),
                                  run('c', 29),    run('d', 29), run('e', 29)};
    const struct {
        std::size_t length;
        LogPageLines lines;
    } cases[] = {
        {117, {"Long - Server", run('a', 29), run('b', 29), run('c', 29), run('d', 29), "e"}},
        {145, fivePieces},
        {146, fivePieces},
        {400, fivePieces},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes");
        startOver();
        arrive("Long", pieces(c.length), " - Server");
        // Help fills every line the page must blank.
        drawScreen(screen::Help);

        showLog(9);

        expectLogPage(1, 1, c.lines);
    }
}

// The page is the newest entry, five lines long; the message that arrives
// takes its place on the page at once, the position line staying as it was.
// The next drawing of the page ends the message and shows the log it shifted.
TEST_F(MessageLogTest, MessageArrivingOnThePageIsDrawnAtOnceAndShiftsTheLog) {
    for (int i = 0; i < 9; ++i)
        arrive("Old " + std::to_string(i), "old text", " - Private");
    arrive("Long", pieces(140), " - Server");
    showLog(9);
    const LogPageLines longPage{"Long - Server", run('a', 29), run('b', 29),
                                run('c', 29),    run('d', 29), run('e', 24)};
    ASSERT_NO_FATAL_FAILURE(expectLogPage(10, 10, longPage));

    arrive("Nia", "fresh news", " - Channel");

    const LogPageLines niaPage{"Nia - Channel", "fresh news", "", "", "", ""};
    expectLogPage(10, 10, niaPage);
    EXPECT_EQ(p.model.ui.screen, screen::MessageLog);
    EXPECT_EQ(p.model.ui.logEntry, 9);
    ASSERT_NE(shownMessage(), nullptr);

    showLog(9);
    EXPECT_EQ(shownMessage(), nullptr);
    expectLogPage(10, 10, niaPage);

    showLog(8);
    expectLogPage(9, 10, longPage);

    // The oldest entry was Old 0 before; Old 1 has moved into its place.
    showLog(0);
    expectLogPage(1, 10, {"Old 1 - Private", "old text", "", "", "", ""});
}

// Long entries sit between short ones, so a page that leaves the lines of the
// page before shows in both directions.
TEST_F(MessageLogTest, PageFollowsTheSelector) {
    const struct {
        const char* sender;
        const char* suffix;
        std::string text;
        LogPageLines lines;
    } entries[] = {
        {"Ann", " - Private", "first", {"Ann - Private", "first", "", "", "", ""}},
        {"Bo", " - Channel", pieces(60), {"Bo - Channel", run('a', 29), run('b', 29), "cc", "", ""}},
        {"Cy", "", "third", {"Cy", "third", "", "", "", ""}},
        {"Di", POKE_SUFFIX, "", {"Di - POKED", "", "", "", "", ""}},
        {"Ed",
         " - Server",
         pieces(150),
         {"Ed - Server", run('a', 29), run('b', 29), run('c', 29), run('d', 29), run('e', 29)}},
        {"Flo", " - Max", "sixth", {"Flo - Max", "sixth", "", "", "", ""}},
        {"Gus", " - Private", pieces(30), {"Gus - Private", run('a', 29), "b", "", "", ""}},
        {"Hal", " - Channel", "eighth", {"Hal - Channel", "eighth", "", "", "", ""}},
        {"", "", "", {"", "", "", "", "", ""}},
        {"Ivo", " - Server", "newest", {"Ivo - Server", "newest", "", "", "", ""}},
    };
    for (const auto& e : entries)
        arrive(e.sender, e.text, e.suffix);

    for (int selector = 0; selector < LOG_ENTRIES; ++selector) {
        SCOPED_TRACE("selector " + std::to_string(selector));
        showLog(selector);
        expectLogPage(selector + 1, LOG_ENTRIES, entries[selector].lines);
    }
    for (int selector = LOG_ENTRIES - 1; selector >= 0; --selector) {
        SCOPED_TRACE("back to selector " + std::to_string(selector));
        showLog(selector);
        expectLogPage(selector + 1, LOG_ENTRIES, entries[selector].lines);
    }
}

// The page shows the header and the first five lines of the column cut.
TEST_F(MessageLogTest, PageShowsTheFirstLinesOfTheColumnCut) {
    for (const testsupport::CutCase& c : testsupport::cutCases()) {
        SCOPED_TRACE(c.name);
        startOver();
        arrive("Zoë", c.text, " - Private");
        drawScreen(screen::Help);

        showLog(9);

        EXPECT_EQ(display.visible(2).text, u"Zoë - Private");
        for (int line = 3; line < lcd::LINE_COUNT; ++line) {
            const std::size_t i = static_cast<std::size_t>(line - 3);
            EXPECT_EQ(display.visible(line).text, i < c.lines.size() ? widenText(c.lines[i]) : u"")
                << "line " << line;
        }
        EXPECT_EQ(keptText(logEntryAt(p.model, 9).text), c.text);
    }
}

// Of a long text the log entry keeps the first five lines, and the page is
// what it would be with the whole text: wide characters take two columns.
TEST_F(MessageLogTest, LongEntryKeepsWhatThePageShows) {
    const std::string cjk = "你好世界今天天气很好我们去公园散步吧";
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> page;
    } cases[] = {
        {"ascii, 1 MiB",
         pieces(1 << 20),
         {run('a', 29), run('b', 29), run('c', 29), run('d', 29), run('e', 29)}},
        {"cjk, 1 MiB",
         testsupport::cycle(cjk, 3, 0, (1 << 20) / 3),
         {testsupport::cycle(cjk, 3, 0, 14), testsupport::cycle(cjk, 3, 14, 14),
          testsupport::cycle(cjk, 3, 28, 14), testsupport::cycle(cjk, 3, 42, 14),
          testsupport::cycle(cjk, 3, 56, 14)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        arrive("Long", c.text, " - Server");
        const LogEntry& entry = logEntryAt(p.model, 9);
        EXPECT_EQ(entry.sender, "Long");
        EXPECT_EQ(entry.suffix, " - Server");
        EXPECT_EQ(testsupport::keptLines(entry.text), c.page);
        drawScreen(screen::Help);

        showLog(9);

        expectLogPage(1, 1, {"Long - Server", c.page[0], c.page[1], c.page[2], c.page[3], c.page[4]});
    }
}

}  // namespace
