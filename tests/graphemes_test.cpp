// What a reader sees as one character: Unicode's own test cases of extended
// grapheme clusters, and the properties the cut reads for each character.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "messages/graphemes.h"
#include "messages/utf8.h"

namespace {

struct BreakCase {
    // "÷ 0020 × 0308 ÷": code points, with ÷ where a cluster starts and ×
    // where none does.
    const char* breaks;
    // Which rules decide, for the failure message.
    const char* rules;
};

// Generated at build time from Unicode's GraphemeBreakTest.txt.
const BreakCase BREAK_CASES[] = {
#include "grapheme_break_test.inc"
};

struct Parsed {
    std::vector<char32_t> codePoints;
    // Whether a cluster starts at each of them.
    std::vector<bool> starts;
};

Parsed parse(const std::string& breaks) {
    Parsed parsed;
    bool starts = false;
    for (std::size_t at = 0; at < breaks.size();) {
        const std::size_t end = std::min(breaks.find(' ', at), breaks.size());
        const std::string token = breaks.substr(at, end - at);
        at = end + 1;
        if (token == "÷" || token == "×") {
            starts = token == "÷";
        } else {
            parsed.codePoints.push_back(static_cast<char32_t>(std::strtoul(token.c_str(), nullptr, 16)));
            parsed.starts.push_back(starts);
        }
    }
    return parsed;
}

TEST(Graphemes, UnicodeBreakTestCasesAllPass) {
    ASSERT_GT(std::size(BREAK_CASES), 500u);
    for (const BreakCase& c : BREAK_CASES) {
        const Parsed parsed = parse(c.breaks);
        ASSERT_FALSE(parsed.codePoints.empty()) << c.breaks;
        ClusterState state;
        std::vector<bool> starts;
        for (char32_t codePoint : parsed.codePoints)
            starts.push_back(startsCluster(state, characterRunOf(codePoint)));
        EXPECT_EQ(starts, parsed.starts) << c.breaks << "\n" << c.rules;
    }
}

// The cut skips the tables while characters stay in the run last looked up,
// so a run must hold the code point, be alike throughout and end where
// something changes.
TEST(Graphemes, RunAroundACodePointIsAlikeAndEndsWhereSomethingChanges) {
    const auto alike = [](const CharacterRun& a, const CharacterRun& b) {
        return a.graphemeBreak == b.graphemeBreak && a.extendedPictographic == b.extendedPictographic &&
               a.emoji == b.emoji && a.emojiPresentation == b.emojiPresentation && a.columns == b.columns;
    };
    for (char32_t codePoint :
         {char32_t{0},       char32_t{'#'},     char32_t{'a'},     char32_t{0x7F},    char32_t{0xA9},
          char32_t{0x301},   char32_t{0x915},   char32_t{0x93F},   char32_t{0xE33},   char32_t{0x1100},
          char32_t{0x200D},  char32_t{0x2764},  char32_t{0x4E00},  char32_t{0xAC00},  char32_t{0xAC01},
          char32_t{0xFE0F},  char32_t{0x1F1E6}, char32_t{0x1F3FD}, char32_t{0x1F468}, char32_t{0xE0020},
          char32_t{0x10FFFF}}) {
        SCOPED_TRACE(static_cast<unsigned>(codePoint));
        const CharacterRun run = characterRunOf(codePoint);
        EXPECT_LE(run.first, codePoint);
        EXPECT_GE(run.last, codePoint);
        EXPECT_EQ(run.columns, characterColumns(codePoint));
        EXPECT_TRUE(alike(characterRunOf(run.first), run));
        EXPECT_TRUE(alike(characterRunOf(run.last), run));
        if (run.first > 0) {
            EXPECT_FALSE(alike(characterRunOf(run.first - 1), run));
        }
        if (run.last < 0x10FFFF) {
            EXPECT_FALSE(alike(characterRunOf(run.last + 1), run));
        }
    }
}

// The properties the width of a cluster comes from, read from emoji-data.txt;
// the range ends show an off-by-one in reading it.
TEST(Graphemes, EmojiPropertiesComeFromUnicodesData) {
    const struct {
        char32_t codePoint;
        bool pictographic;
        bool emoji;
        bool presentation;
    } cases[] = {
        {U'a', false, false, false},
        {U'#', false, true, false},
        {U'0', false, true, false},
        {U'9', false, true, false},
        {0xA9, true, true, false} /* © */,
        {0x2764, true, true, false} /* heavy black heart */,
        {0x231A, true, true, true} /* watch */,
        {0x1F1E6, false, true, true} /* regional indicator A */,
        {0x1F3FB, false, true, true} /* skin tone */,
        {0x1F600, true, true, true},
        {0x1F3FA, true, true, true},
        {0x1FFFD, true, false, false} /* reserved, pictographic */,
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.codePoint));
        const CharacterRun run = characterRunOf(c.codePoint);
        EXPECT_EQ(run.extendedPictographic, c.pictographic);
        EXPECT_EQ(run.emoji, c.emoji);
        EXPECT_EQ(run.emojiPresentation, c.presentation);
    }
}

}  // namespace
