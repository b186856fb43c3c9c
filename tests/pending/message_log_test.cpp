// The ten-entry log and the Message Log screen on a fresh plugin record: what
// the log keeps, how a page of it is drawn, how the page follows the selector,
// and a message that arrives while the log is shown.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "messages/message_log.h"
#include "support/cut_cases.h"
#include "support/message_text.h"
#include "support/unit_fixture.h"
#include "ui/messages.h"
#include "ui/overlay.h"
#include "ui/screens.h"
#include "ui/text.h"
#include "ui/ui_state.h"

namespace {

using testsupport::hasColour;
using testsupport::keptText;
using testsupport::pieces;
using testsupport::run;

// Lines 2 to 7 of a log page: the header, then the text lines.
using PageLines = std::array<std::string, 6>;

// Blanking, one text line, the header: the drawing of a short entry.
constexpr const char* SHORT_ENTRY_TRACE = "L2 L3 L4 L5 L6 L7 U L3 U L2 U";
// The screen's own lines before the entry.
constexpr const char* PAGE_TOP_TRACE = "T L0 U L1 U ";

class MessageLogTest : public testsupport::UnitTest {
  protected:
    void record(const std::string& sender, const std::string& text, const std::string& suffix) {
        recordMessage(p, sender, keepText(text), suffix);
    }

    void showLog(std::int32_t selector) {
        p.ui.screen = screen::MessageLog;
        p.ui.selector = selector;
        renderScreen(p);
    }

    static std::string position(int n) { return "Message: " + std::to_string(n) + " / 10"; }

    void expectPage(const PageLines& lines) {
        for (int line = 2; line < lcd::LINE_COUNT; ++line) {
            SCOPED_TRACE("line " + std::to_string(line));
            EXPECT_EQ(visibleText(line), lines[static_cast<std::size_t>(line - 2)]);
            EXPECT_TRUE(hasColour(display.visible(line), colour::white));
        }
    }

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
        record(sent[i].sender, sent[i].text, sent[i].suffix);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        expectEntry(logEntry(p.log, i), "", "", "");
    }
    for (int i = 7; i < 10; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        expectEntry(logEntry(p.log, i), sent[i - 7].sender, sent[i - 7].text, sent[i - 7].suffix);
    }

    for (int i = 3; i < 11; ++i)
        record(sent[i].sender, sent[i].text, sent[i].suffix);
    for (int i = 0; i < LOG_ENTRIES; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        expectEntry(logEntry(p.log, i), sent[i + 1].sender, sent[i + 1].text, sent[i + 1].suffix);
    }
    for (int outside : {-1, LOG_ENTRIES, INT32_MIN})
        expectEntry(logEntry(p.log, outside), "", "", "");

    // Each message is shown as it is logged.
    EXPECT_EQ(visibleText(6), sent[10].sender + sent[10].suffix);
    EXPECT_EQ(visibleText(7), sent[10].text);
}

// --- The Message Log screen ---

TEST_F(MessageLogTest, PageOfTheEmptyLogShowsOnlyTheTopLines) {
    fillLines();
    p.ui.storedTitle = "Move (Page 2/3)";
    const std::size_t from = mark();

    showLog(9);

    EXPECT_EQ(trace(from), std::string(PAGE_TOP_TRACE) + SHORT_ENTRY_TRACE);
    EXPECT_EQ(visibleTitle(), "Message Log");
    EXPECT_TRUE(hasColour(display.visibleTitle(), colour::titleRed));
    EXPECT_EQ(display.visible(0).text, u"UP: Older \t DOWN: Newer");
    EXPECT_TRUE(hasColour(display.visible(0), colour::hintBlue));
    EXPECT_EQ(visibleText(1), "Message: 10 / 10");
    EXPECT_TRUE(hasColour(display.visible(1), colour::headerTeal));
    expectPage({"", "", "", "", "", ""});
    EXPECT_EQ(p.ui.overlayLines, 0);
    EXPECT_EQ(p.ui.storedTitle, "Move (Page 2/3)");
}

// Five text lines fit below the header; from 146 bytes the rest stays unseen.
TEST_F(MessageLogTest, LongEntryFillsLinesThreeToSeven) {
    const PageLines fivePieces{"Long - Server", run('a', 29), run('b', 29),
                               run('c', 29),    run('d', 29), run('e', 29)};
    const struct {
        std::size_t length;
        PageLines lines;
    } cases[] = {
        {117, {"Long - Server", run('a', 29), run('b', 29), run('c', 29), run('d', 29), "e"}},
        {145, fivePieces},
        {146, fivePieces},
        {400, fivePieces},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes");
        p.ui = UiState{};
        record("Long", pieces(c.length), " - Server");
        fillLines();
        const std::size_t from = mark();

        showLog(9);

        EXPECT_EQ(trace(from),
                  std::string(PAGE_TOP_TRACE) + "L2 L3 L4 L5 L6 L7 U L3 U L4 U L5 U L6 U L7 U L2 U");
        EXPECT_EQ(visibleText(1), "Message: 10 / 10");
        expectPage(c.lines);
        EXPECT_EQ(p.ui.overlayLines, 0);
    }
}

// The page is the newest entry, five lines long; the message that arrives
// replaces it on the page while the position line is left as it was.
TEST_F(MessageLogTest, MessageArrivingOnTheLogIsDrawnAtOnceAndShiftsTheLog) {
    for (int i = 0; i < 9; ++i)
        record("Old " + std::to_string(i), "old text", " - Private");
    record("Long", pieces(140), " - Server");
    showLog(9);
    const PageLines longPage{"Long - Server", run('a', 29), run('b', 29),
                             run('c', 29),    run('d', 29), run('e', 24)};
    ASSERT_NO_FATAL_FAILURE(expectPage(longPage));
    const std::size_t from = mark();

    record("Nia", "fresh news", " - Channel");

    EXPECT_EQ(trace(from), SHORT_ENTRY_TRACE);
    EXPECT_EQ(visibleTitle(), "Message Log");
    EXPECT_EQ(visibleText(1), "Message: 10 / 10");
    expectPage({"Nia - Channel", "fresh news", "", "", "", ""});
    EXPECT_EQ(p.ui.screen, screen::MessageLog);
    EXPECT_EQ(p.ui.selector, 9);
    EXPECT_EQ(p.ui.overlayLines, 0);

    renderScreen(p);
    EXPECT_EQ(visibleText(1), "Message: 10 / 10");
    expectPage({"Nia - Channel", "fresh news", "", "", "", ""});

    showLog(8);
    EXPECT_EQ(visibleText(1), "Message: 9 / 10");
    expectPage(longPage);

    // The oldest entry was Old 0 before; Old 1 has moved into its place.
    showLog(0);
    EXPECT_EQ(visibleText(1), "Message: 1 / 10");
    expectPage({"Old 1 - Private", "old text", "", "", "", ""});
}

// Long entries sit between short ones, so a page that leaves the lines of the
// page before shows in both directions.
TEST_F(MessageLogTest, PageFollowsTheSelector) {
    const struct {
        const char* sender;
        const char* suffix;
        std::string text;
        PageLines lines;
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
        record(e.sender, e.text, e.suffix);

    for (int selector = 0; selector < LOG_ENTRIES; ++selector) {
        SCOPED_TRACE("selector " + std::to_string(selector));
        showLog(selector);
        EXPECT_EQ(visibleText(1), position(selector + 1));
        expectPage(entries[selector].lines);
        EXPECT_EQ(p.ui.overlayLines, 0);
    }
    for (int selector = LOG_ENTRIES - 1; selector >= 0; --selector) {
        SCOPED_TRACE("back to selector " + std::to_string(selector));
        showLog(selector);
        EXPECT_EQ(visibleText(1), position(selector + 1));
        expectPage(entries[selector].lines);
    }
}

// The page shows the header and the first five lines of the column cut.
TEST_F(MessageLogTest, PageShowsTheFirstLinesOfTheColumnCut) {
    for (const testsupport::CutCase& c : testsupport::cutCases()) {
        SCOPED_TRACE(c.name);
        p.ui = UiState{};
        record("Zoë", c.text, " - Private");
        fillLines();

        showLog(9);

        EXPECT_EQ(display.visible(2).text, u"Zoë - Private");
        for (int line = 3; line < lcd::LINE_COUNT; ++line) {
            const std::size_t i = static_cast<std::size_t>(line - 3);
            EXPECT_EQ(display.visible(line).text, i < c.lines.size() ? widenText(c.lines[i]) : u"")
                << "line " << line;
        }
        EXPECT_EQ(keptText(logEntry(p.log, 9).text), c.text);
        EXPECT_EQ(p.ui.overlayLines, 0);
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
        p.ui = UiState{};
        record("Long", c.text, " - Server");
        const LogEntry& entry = logEntry(p.log, 9);
        EXPECT_EQ(entry.sender, "Long");
        EXPECT_EQ(entry.suffix, " - Server");
        EXPECT_EQ(testsupport::keptLines(entry.text), c.page);
        fillLines();

        showLog(9);

        expectPage({"Long - Server", c.page[0], c.page[1], c.page[2], c.page[3], c.page[4]});
    }
}

}  // namespace
