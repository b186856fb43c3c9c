// How a message text becomes display lines, what is kept of it for the queue
// and the log, and how wide a character is.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "messages/message_lines.h"
#include "messages/utf8.h"
#include "support/cut_cases.h"
#include "support/message_text.h"

namespace {

using testsupport::cycle;
using testsupport::keptLines;
using testsupport::pieces;

// All lines of a text short enough to be kept whole.
std::vector<std::string> linesOf(const KeptText& kept) {
    EXPECT_EQ(kept.firstLines, kept.lines);
    EXPECT_EQ(kept.lastLines, 0);
    return keptLines(kept);
}

TEST(MessageLines, CutIntoLinesOfAtMost29Columns) {
    for (const testsupport::CutCase& c : testsupport::cutCases()) {
        SCOPED_TRACE(c.name);
        const KeptText viewed = keepText(std::string_view(c.text));
        EXPECT_EQ(viewed.lines, c.lines.size());
        EXPECT_EQ(linesOf(viewed), c.lines);
        // The client's NUL-terminated text is cut alike.
        const KeptText terminated = keepText(c.text.c_str());
        EXPECT_EQ(terminated.lines, c.lines.size());
        EXPECT_EQ(linesOf(terminated), c.lines);
    }
}

TEST(MessageLines, TextEndsAtItsNulOrItsLength) {
    const std::string withNul("abc\0def", 7);
    EXPECT_EQ(linesOf(keepText(withNul.c_str())), std::vector<std::string>{"abc"});
    EXPECT_EQ(linesOf(keepText(std::string_view(withNul))), std::vector<std::string>{withNul});
    const char* missing = nullptr;
    EXPECT_EQ(linesOf(keepText(missing)), std::vector<std::string>{""});
    // A lead byte right before the NUL: the sequence stops at the NUL.
    EXPECT_EQ(linesOf(keepText("ab\xF0")), std::vector<std::string>{"ab\xF0"});
    EXPECT_EQ(linesOf(KeptText{}), std::vector<std::string>{""});
}

// A text made of whole lines given by `line`, and what is left after them.
struct LongText {
    const char* name;
    std::string (*line)(std::size_t i);
    std::size_t wholeLines;
    std::string rest;
};

std::string asciiLine(std::size_t i) {
    return std::string(29, static_cast<char>('a' + i % 26));
}

const std::string CJK = "你好世界今天天气很好我们去公园散步吧";

// 27 letters and a CJK character: 29 columns, 30 bytes.
std::string mixedLine(std::size_t i) {
    return std::string(27, static_cast<char>('a' + i % 26)) + cycle(CJK, 3, i, 1);
}

// Fourteen CJK characters: 28 columns, and the fifteenth would not fit.
std::string cjkLine(std::size_t i) {
    return cycle(CJK, 3, i, 14);
}

// The queue keeps the first five and the last eight lines, whole lines, and
// nothing else; a text of up to thirteen lines whole. A log entry keeps the
// first five.
TEST(MessageLines, LongTextKeepsItsFirstFiveAndLastEightLines) {
    constexpr std::size_t MIB = 1 << 20;
    const LongText cases[] = {
        {"ascii, 13 lines", asciiLine, 13, ""},
        {"ascii, 14 lines", asciiLine, 13, "n"},
        // pieces(MIB): 36157 whole lines and 23 bytes.
        {"ascii, 1 MiB", asciiLine, MIB / 29, std::string(MIB % 29, static_cast<char>('a' + MIB / 29 % 26))},
        {"mixed, 20 lines", mixedLine, 20, ""},
        {"cjk, 1 MiB", cjkLine, MIB / 42, "你"},
    };
    for (const LongText& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (std::size_t i = 0; i < c.wholeLines; ++i)
            text += c.line(i);
        text += c.rest;
        const std::size_t lines = c.wholeLines + (c.rest.empty() ? 0 : 1);
        const auto lineAt = [&](std::size_t i) { return i < c.wholeLines ? c.line(i) : c.rest; };

        const KeptText kept = keepText(text.c_str());
        ASSERT_EQ(kept.lines, lines);
        std::vector<std::string> expected;
        std::string expectedBytes;
        for (std::size_t i = 0; i < lines; ++i) {
            if (i < KEPT_FIRST_LINES || i + KEPT_LAST_LINES >= lines) {
                expected.push_back(lineAt(i));
                expectedBytes += lineAt(i);
            } else {
                EXPECT_FALSE(keptLine(kept, i)) << "line " << i;
            }
        }
        EXPECT_EQ(keptLines(kept), expected);
        EXPECT_EQ(kept.bytes, expectedBytes);
        EXPECT_FALSE(keptLine(kept, lines));

        const KeptText logged = keepFirstLines(kept);
        EXPECT_EQ(logged.lines, lines);
        expected.resize(KEPT_FIRST_LINES);
        EXPECT_EQ(keptLines(logged), expected);
        EXPECT_EQ(logged.bytes.size(),
                  (expected[0] + expected[1] + expected[2] + expected[3] + expected[4]).size());
        EXPECT_FALSE(keptLine(logged, KEPT_FIRST_LINES));
    }
}

// The longest kept text: thirteen lines of 29 narrow four-byte characters.
TEST(MessageLines, KeptBytesAreBoundedWhateverTheCharacters) {
    const std::string bold = "\xF0\x9D\x90\x80";  // U+1D400, narrow
    const std::string text = cycle(bold, 4, 0, 29 * 100);
    const KeptText kept = keepText(text.c_str());
    EXPECT_EQ(kept.lines, 100u);
    EXPECT_EQ(kept.bytes.size(), (KEPT_FIRST_LINES + KEPT_LAST_LINES) * 29 * 4);
}

TEST(MessageLines, SenderIsKeptUpTo128BytesBetweenCharacters) {
    const struct {
        const char* name;
        std::string sender;
        std::string kept;
    } cases[] = {
        {"short", "Zoë", "Zoë"},
        {"128 bytes", std::string(128, 's'), std::string(128, 's')},
        {"200 bytes", std::string(200, 's'), std::string(128, 's')},
        {"two bytes ending at 128", std::string(126, 's') + "éé", std::string(126, 's') + "é"},
        {"two bytes crossing 128", std::string(127, 's') + "é", std::string(127, 's')},
        {"four bytes crossing 128", std::string(125, 's') + "🎮", std::string(125, 's')},
        {"invalid bytes one by one", std::string(127, 's') + "\xF0\x9F", std::string(127, 's') + "\xF0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keepSender(c.sender.c_str()), c.kept);
    }
    EXPECT_EQ(keepSender(nullptr), "");
}

// Wide and Fullwidth take two columns; the range ends come from Unicode's
// table, so an off-by-one in reading it shows here.
TEST(CharacterColumns, WideAndFullwidthTakeTwo) {
    const struct {
        char32_t codePoint;
        int columns;
    } cases[] = {
        {U'a', 1},
        {0x0416, 1} /* Ж */,
        {0x10FF, 1},
        {0x1100, 2} /* Hangul choseong, first W */,
        {0x115F, 2},
        {0x1160, 1},
        {0x2013, 1} /* en dash, A */,
        {0x231A, 2} /* watch */,
        {0x2764, 1} /* heavy black heart, N */,
        {0x3000, 2} /* ideographic space, F */,
        {0x4E00, 2},
        {0x9FFF, 2},
        {0xAC00, 2} /* Hangul syllable */,
        {0xFF01, 2} /* fullwidth !, F */,
        {0xFF61, 1} /* halfwidth, H */,
        {0xFFFD, 1},
        {0x1D400, 1},
        {0x1F1E6, 1} /* regional indicator, N */,
        {0x1F3A7, 2},
        {0x1F600, 2},
        {0x20000, 2},
        {0x2A6E0, 2} /* reserved in plane 2, W */,
        {0x3FFFD, 2},
        {0x3FFFE, 1},
        {0x10FFFF, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(characterColumns(c.codePoint), c.columns)
            << std::hex << "U+" << static_cast<unsigned>(c.codePoint);
}

// The cut skips the table while characters stay in the run last looked up, so
// a run must hold the code point, be of one width and end where the width
// changes.
TEST(CharacterColumns, RunAroundACodePointIsOfOneWidthAndEndsWhereTheWidthChanges) {
    for (char32_t codePoint :
         {char32_t{0}, char32_t{0x416}, char32_t{0x1100}, char32_t{0x2013}, char32_t{0x3000},
          char32_t{0x4E00}, char32_t{0xFF61}, char32_t{0x1F3A7}, char32_t{0x2A6E0}, char32_t{0x10FFFF}}) {
        SCOPED_TRACE(static_cast<unsigned>(codePoint));
        const ColumnRun run = columnRunOf(codePoint);
        EXPECT_LE(run.first, codePoint);
        EXPECT_GE(run.last, codePoint);
        EXPECT_EQ(run.columns, characterColumns(codePoint));
        EXPECT_EQ(characterColumns(run.first), run.columns);
        EXPECT_EQ(characterColumns(run.last), run.columns);
        if (run.first > 0) {
            EXPECT_NE(characterColumns(run.first - 1), run.columns);
        }
        if (run.last < 0x10FFFF) {
            EXPECT_NE(characterColumns(run.last + 1), run.columns);
        }
    }
}

}  // namespace
