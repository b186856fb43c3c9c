// Spacer channels: the tag is never shown, the text after it is laid out in
// the row as the tag's mark says, and a name that only looks like a tag is
// shown as it stands. Rows are 29 columns, a wide character taking two.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "view/spacer.h"

namespace {

// Checks how a channel's name becomes the text of its row, by comparing exact strings from tables
// of names, depths and prefixes. An expected row is put together as indent, prefix, padding and
// text, so each part can be counted against the row's columns. Full-width rows come first, then
// rows with little or no room after the prefix, and last the name by itself, without any layout.
// Depth matters throughout: the same tagged name is a spacer at depth 0 and an ordinary name below
// it.
constexpr std::size_t ROW = 29;
const std::string NOT_SELECTED = "   ";
// Both prefixes take three columns, so a row's text stays in place when the selector reaches or
// leaves it.
const std::string SELECTED = " > ";

std::string spaces(std::size_t count) {
    return std::string(count, ' ');
}

// Gives whole copies only. A case whose fill ends inside the text adds the rest itself: eight
// copies of "abc" are 24 columns, and "ab" completes the 26.
std::string repeated(const std::string& text, std::size_t times) {
    std::string result;
    for (std::size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// The name is the raw one, tag included. Each level of depth indents by two columns, up to eight.
// The row is expected without trailing padding, so "Lobby" at the root gives 8 columns, not 29.
struct RowCase {
    const char* what;
    std::string name;
    int depth;
    std::string prefix;
    std::string row;
};

TEST(Spacer, RowsOfSpacersAndNames) {
    // After the three columns of the prefix, 26 are left at the root.
    const RowCase cases[] = {
        {"an ordinary name", "Lobby", 0, NOT_SELECTED, "   Lobby"},
        {"the selector", "Lobby", 0, SELECTED, " > Lobby"},
        {"a sub-channel", "Lobby", 1, SELECTED, "   > Lobby"},
        {"indent stops at four levels", "Deep", 7, NOT_SELECTED, spaces(8) + "   Deep"},
        {"no mark is left", "[spacer0]Heading", 0, NOT_SELECTED, "   Heading"},
        {"left", "[lspacer2]Left", 0, SELECTED, " > Left"},
        {"centred, even room", "[cspacer1]Centre", 0, NOT_SELECTED, "   " + spaces(10) + "Centre"},
        {"centred, odd room rounds to the left", "[cspacer]Odd", 0, NOT_SELECTED, "   " + spaces(11) + "Odd"},
        {"right", "[rspacer]Right", 0, SELECTED, " > " + spaces(21) + "Right"},
        {"right, wide characters", "[rspacer]中文", 0, NOT_SELECTED, "   " + spaces(22) + "中文"},
        {"centred, wide characters", "[cspacer]中文", 0, NOT_SELECTED, "   " + spaces(11) + "中文"},
        {"the tag ends at the first bracket", "[cspacer_top]A]B", 0, NOT_SELECTED,
         "   " + spaces(11) + "A]B"},
        {"the tag's text is kept as it stands", "[spacer] two  spaces ", 0, NOT_SELECTED, "    two  spaces "},
        {"repeated to the row's end", "[*spacer3]-=", 0, NOT_SELECTED, "   " + repeated("-=", 13)},
        {"repeated, the fill ends within the text", "[*spacer]abc", 0, SELECTED,
         " > " + repeated("abc", 8) + "ab"},
        {"repeated, ending on a wide character", "[*spacer]中-", 0, NOT_SELECTED,
         "   " + repeated("中-", 8) + "中"},
        {"repeated, a wide character that would not fit is left out", "[*spacer]-中", 0, NOT_SELECTED,
         "   " + repeated("-中", 8) + "-"},
        // Measured as a reader sees characters: an accent adds no column.
        {"right, an accent counts with its letter", "[rspacer]Cafe\u0301", 0, NOT_SELECTED,
         "   " + spaces(22) + "Cafe\u0301"},
        {"repeated, an accent counts with its letter", "[*spacer]e\u0301-", 0, NOT_SELECTED,
         "   " + repeated("e\u0301-", 13)},
        {"an accent on the row's last column stays", "[spacer]" + std::string(25, 'x') + "e\u0301", 0,
         NOT_SELECTED, "   " + std::string(25, 'x') + "e\u0301"},
        {"empty centred spacer keeps the selector", "[cspacer]", 0, SELECTED, " > "},
        {"empty repeated spacer", "[*spacer]", 0, NOT_SELECTED, "   "},
        {"a long spacer text is cut", "[spacer]" + std::string(40, 'x'), 0, NOT_SELECTED,
         "   " + std::string(26, 'x')},
        {"a long centred text is cut, with no padding", "[cspacer]" + std::string(40, 'x'), 0, NOT_SELECTED,
         "   " + std::string(26, 'x')},
        {"a long name is cut between characters, with the ellipsis", "a" + repeated("中", 13), 0,
         NOT_SELECTED, "   a" + repeated("中", 12) + "\u2026"},
        {"not at the root", "[cspacer]Centre", 1, NOT_SELECTED, "     [cspacer]Centre"},
        {"no closing bracket", "[cspacer Centre", 0, NOT_SELECTED, "   [cspacer Centre"},
        {"another word", "[spacey]Hi", 0, NOT_SELECTED, "   [spacey]Hi"},
        {"another mark", "[xspacer]Hi", 0, NOT_SELECTED, "   [xspacer]Hi"},
        {"an upper-case word", "[SPACER]Hi", 0, NOT_SELECTED, "   [SPACER]Hi"},
        {"an upper-case mark", "[Cspacer]Hi", 0, NOT_SELECTED, "   [Cspacer]Hi"},
        {"the tag not at the start", " [spacer]Hi", 0, NOT_SELECTED, "    [spacer]Hi"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(channelRowText(c.name, c.depth, c.prefix, ROW), c.row);
    }
}

// A row narrower than its indent and prefix shows what fits of them, and
// nothing of the text.
TEST(Spacer, ANarrowRowIsCutToItsColumns) {
    // The indent takes 8 of the 10 columns, which leaves room for two of the prefix's three.
    EXPECT_EQ(channelRowText("Lobby", 4, SELECTED, 10), spaces(8) + " >");
    EXPECT_EQ(channelRowText("[rspacer]Right", 0, SELECTED, 3), " > ");
    // One column is left after the prefix, too few for a wide character, so the fill stays empty.
    EXPECT_EQ(channelRowText("[*spacer]中", 0, SELECTED, 4), " > ");
    // The wide character leaves one column of three; half of that rounds down to no padding.
    EXPECT_EQ(channelRowText("[cspacer]中", 0, "", 3), "中");
}

TEST(Spacer, DisplayNames) {
    const struct {
        const char* name;
        int depth;
        bool spacer;
        const char* shown;
    } cases[] = {
        {"[cspacer1]Games", 0, true, "Games"},
        {"[*spacer]", 0, true, ""},
        {"[cspacer1]Games", 2, false, "[cspacer1]Games"},
        {"Lobby", 0, false, "Lobby"},
        {"[spacey]x", 0, false, "[spacey]x"},
        {"[", 0, false, "["},
        {"", 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both functions get the same depth because they must agree: where a name is no spacer,
        // its tag stays in the shown text. The lone bracket and the empty name check that input
        // shorter than a tag is accepted.
        EXPECT_EQ(isSpacer(c.name, c.depth), c.spacer);
        EXPECT_EQ(channelDisplayName(c.name, c.depth), c.shown);
    }
}

}  // namespace
