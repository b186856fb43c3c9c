// How a message text becomes its own lines, how they are laid out in display
// lines, what is kept of it for the queue and the log, and how wide a
// character is.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "messages/graphemes.h"
#include "messages/markup.h"
#include "messages/message_lines.h"
#include "messages/names.h"
#include "messages/utf8.h"
#include "support/cut_cases.h"
#include "support/message_text.h"

namespace {

using testsupport::cycle;
using testsupport::keptLines;
using testsupport::pieces;
using testsupport::run;

// The display lines of a kept text at the colour display's width.
std::vector<std::string> linesOf(const KeptText& kept) {
    return keptLines(kept);
}

std::vector<std::string> ownLinesOf(const KeptText& kept) {
    std::vector<std::string> lines;
    for (std::size_t line = 0; line < kept.lines; ++line)
        lines.emplace_back(ownLine(kept, line));
    return lines;
}

// The text both ways the cut reads one: NUL-terminated, as the client hands
// it over, and as a view.
void expectLines(const std::string& text, const std::vector<std::string>& lines) {
    EXPECT_EQ(linesOf(keepText(std::string_view(text))), lines);
    EXPECT_EQ(linesOf(keepText(text.c_str())), lines);
}

TEST(MessageLines, CutIntoLinesOfAtMost29Columns) {
    for (const testsupport::CutCase& c : testsupport::cutCases()) {
        SCOPED_TRACE(c.name);
        expectLines(c.text, c.lines);
    }
}

TEST(MessageLines, TextEndsAtItsNulOrItsLength) {
    const std::string withNul("abc\0def", 7);
    EXPECT_EQ(linesOf(keepText(withNul.c_str())), std::vector<std::string>{"abc"});
    // Within a view a NUL is a control character, which is not shown.
    EXPECT_EQ(linesOf(keepText(std::string_view(withNul))), std::vector<std::string>{"abcdef"});
    const char* missing = nullptr;
    EXPECT_EQ(linesOf(keepText(missing)), std::vector<std::string>{""});
    // A lead byte right before the NUL: the sequence stops at the NUL.
    EXPECT_EQ(linesOf(keepText("ab\xF0")), std::vector<std::string>{"ab\xF0"});
    EXPECT_EQ(linesOf(KeptText{}), std::vector<std::string>{""});
}

// Plain text is cut a line at a time; where it ends short of a line, the cut
// must not take a byte beyond it, whatever follows in memory.
TEST(MessageLines, PlainTextEndsWhereItsBytesEnd) {
    const struct {
        std::size_t length;
        std::vector<std::string> lines;
    } cases[] = {
        {1, {"a"}},
        {27, {run('a', 27)}},
        {28, {run('a', 28)}},
        {29, {run('a', 29)}},
        {30, {run('a', 29), "b"}},
        {56, {run('a', 29), run('b', 27)}},
        {57, {run('a', 29), run('b', 28)}},
        {58, {run('a', 29), run('b', 29)}},
        {59, {run('a', 29), run('b', 29), "c"}},
        {86, {run('a', 29), run('b', 29), run('c', 28)}},
        {87, {run('a', 29), run('b', 29), run('c', 29)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text = pieces(c.length);
        // A view out of a longer text, and a NUL-terminated text with more
        // letters after its NUL.
        const std::string longer = text + "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz";
        EXPECT_EQ(linesOf(keepText(std::string_view(longer).substr(0, c.length))), c.lines);
        std::string buffer = longer;
        buffer[c.length] = '\0';
        EXPECT_EQ(linesOf(keepText(buffer.c_str())), c.lines);
    }
}

// A line of plain bytes but one, at every place in the line: the line is
// shown as the one byte asks.
TEST(MessageLines, ByteThatIsNotPlainIsShownAsItAsksWhereverItStands) {
    const struct {
        const char* name;
        char byte;
        // What the text shows instead of the byte, or nullptr for a line break.
        const char* shown;
    } bytes[] = {
        {"bracket", '[', "["},         {"tab", '\t', " "},           {"control", '\x01', ""},
        {"delete", '\x7F', ""},        {"line feed", '\n', nullptr}, {"carriage return", '\r', nullptr},
        {"lead byte", '\xC3', "\xC3"},
    };
    for (const auto& b : bytes) {
        for (std::size_t at = 0; at < 40; ++at) {
            SCOPED_TRACE(std::string(b.name) + " at " + std::to_string(at));
            std::string text = pieces(70);
            text[at] = b.byte;
            std::vector<std::string> lines;
            const auto cut = [&](const std::string& shown) {
                for (std::size_t from = 0; from < shown.size() || from == 0; from += 29)
                    lines.push_back(shown.substr(from, 29));
            };
            if (b.shown) {
                cut(text.substr(0, at) + b.shown + text.substr(at + 1));
            } else {
                cut(text.substr(0, at));
                cut(text.substr(at + 1));
            }
            expectLines(text, lines);
        }
    }
}

// Chat as the client shows it: markup hidden, line breaks kept, control
// characters not shown.
TEST(MessageLines, TextIsShownAsTheClientShowsChat) {
    const std::string x28 = run('x', 28);
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"styles", "[b]bold[/b], [i]it[/i], [u]u[/u] and [s]s[/s]", {"bold, it, u and s"}},
        {"any case", "[B]a[/b][Color=#FF0000]b[/COLOR][SIZE=12]c[/size]", {"abc"}},
        {"link as the client wraps it",
         "see [URL]http://example.com/a?b=c[/URL]!",
         {"see http://example.com/a?b=c!"}},
        {"link with a text", "[url=http://example.com]the site[/url]", {"the site"}},
        {"image", "[img]http://x.org/a.png[/img]", {"http://x.org/a.png"}},
        {"quote, code and alignment",
         "[quote]q[/quote][code]c[/code][left]l[/left][center]m[/center][right]r[/right]",
         {"qclmr"}},
        {"tags that are never closed", "[b][color=red]loud", {"loud"}},
        {"closing tags alone", "a[/b][/url][/quote]b", {"ab"}},
        {"list items", "[list][*]one[*]two[/list]", {"- one", "- two"}},
        {"list items on lines of their own", "[*]one\n[*]two", {"- one", "- two"}},
        {"list item after a full line", run('x', 29) + "[*]y", {run('x', 29), "- y"}},
        {"rule", "a[hr]b", {"a", "", "b"}},
        {"rule on a line of its own", "a\n[hr]\nb", {"a", "", "b"}},
        {"rules", "[hr][hr]", {"", ""}},
        {"rule at the end", "a[hr]", {"a", ""}},
        {"list item after a rule", "[hr][*]a", {"", "- a"}},
        {"unknown tag", "[afk] back in 5", {"[afk] back in 5"}},
        {"unknown name", "[colour=red]x[bb]", {"[colour=red]x[bb]"}},
        {"no closing bracket", "[b bold", {"[b bold"}},
        {"space in the tag", "[b ]x[/b ]", {"[b ]x[/b ]"}},
        {"closing tag with a value", "[/url=x]", {"[/url=x]"}},
        {"empty brackets", "[][/][=x]", {"[][/][=x]"}},
        // A value ends at the bracket that closes the tag's own.
        {"brackets in pairs inside the value", "[url=a[b]c]", {""}},
        {"a link with brackets in its target", "[url=https://x.example/a[1]]link[/url]", {"link"}},
        {"an address in brackets", "[url=http://[::1]:8080/]local[/url]", {"local"}},
        {"a bracket after the tag's own", "[url=a]]b", {"]b"}},
        {"a value never closed shows, its tags hidden", "[url=a[b]c", {"[url=ac"}},
        {"brackets nested four deep", "[url=a[[[[b]]]]]x", {"x"}},
        {"brackets nested five deep", "[url=a[[[[[b]]]]]]x", {"[url=a[[[[]]]]]x"}},
        {"a link's target of 2 KiB", "[url=" + std::string(2048, 'x') + "]link[/url]", {"link"}},
        {"a tag as long as a tag may be",
         "[url=" + std::string(MARKUP_TAG_MAX_BYTES - 6, 'x') + "]link",
         {"link"}},
        {"a tag longer than that is text",
         "[url=" + std::string(MARKUP_TAG_MAX_BYTES - 5, 'x') + "]link",
         {"[url=" + run('x', 24), run('x', 29), run('x', 29), run('x', 29), run('x', 29), run('x', 29),
          run('x', 29)}},
        {"brackets around a tag", "[[b]]", {"[]"}},
        {"line break in the value", "[color=\nred]x", {"[color=", "red]x"}},
        {"line separator in the value", "[color=\u2028red]x", {"[color=", "red]x"}},
        {"tag across the cut", x28 + "a[b]b", {x28 + "a", "b"}},
        {"line feed", "a\nb", {"a", "b"}},
        {"carriage return and line feed", "a\r\nb", {"a", "b"}},
        {"carriage return", "a\rb", {"a", "b"}},
        {"line feed and carriage return", "a\n\rb", {"a", "", "b"}},
        {"empty line", "a\n\nb", {"a", "", "b"}},
        {"next line", "a\u0085b", {"a", "b"}},
        {"line separator", "a\u2028b", {"a", "b"}},
        {"paragraph separator", "a\u2029b", {"a", "b"}},
        {"next line after a full line", run('x', 29) + "\u0085y", {run('x', 29), "y"}},
        // A line break that ends the text ends its last line.
        {"line break alone", "\n", {""}},
        {"line break at the end", "a\n", {"a"}},
        {"line separator at the end", "a\u2028", {"a"}},
        {"an empty line at the end", "a\r\n\r\n", {"a", ""}},
        {"line break at the end, then a closing tag", "a\n[/b]", {"a"}},
        {"six lines and a line break", "1\n2\n3\n4\n5\n6\n", {"1", "2", "3", "4", "5", "6"}},
        {"rule, then a line break at the end", "a[hr]\n", {"a", ""}},
        {"line break after a full line", run('x', 29) + "\ny", {run('x', 29), "y"}},
        {"tab", "a\tb", {"a b"}},
        {"control characters",
         "\x01"
         "a\x1F"
         "b\x7F",
         {"ab"}},
        {"escape sequence", "\x1B[1mbold", {"[1mbold"}},
        // What the display hides does not split a cluster, and joins no bytes
        // that did not follow each other in the text into a character.
        {"accent after a tag", x28 + "e[b]\u0301y", {x28 + "e\u0301", "y"}},
        {"flag halves around a tag", "🇩[i]🇪", {"🇩🇪"}},
        {"lead and continuation around a tag", "\xC3[b]\xA9", {"\xC3\xEF\xBF\xBD"}},
        {"lead and continuation around a control", "\xE4\xBD\x01\xA0", {"\xE4\xBD\xEF\xBF\xBD"}},
        {"continuation after a tab", "\t\xA9", {" \xEF\xBF\xBD"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectLines(c.text, c.lines);
    }
}

std::vector<std::string> layOut(const KeptText& kept, std::size_t columns) {
    const TextLayout layout = layOutText(kept, columns);
    return std::vector<std::string>(layout.lines.begin(), layout.lines.begin() + layout.count);
}

// The model keeps what the text says, line by line as it was written; each
// display wraps those lines for its own width by the one rule, so a narrower
// one loses no character inside a line it shows.
TEST(MessageLines, TextIsKeptAsItsOwnLinesAndEachWidthWrapsThem) {
    const std::string raid = "Raid at nine? Bring potions and keys";
    const std::string x25 = run('x', 25);
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> own;
        std::vector<std::string> at29;
        std::vector<std::string> at26;
    } cases[] = {
        {"one long line",
         raid,
         {raid},
         {"Raid at nine? Bring potions a", "nd keys"},
         {"Raid at nine? Bring potion", "s and keys"}},
        {"line breaks",
         "Count me in!\nBringing snacks",
         {"Count me in!", "Bringing snacks"},
         {"Count me in!", "Bringing snacks"},
         {"Count me in!", "Bringing snacks"}},
        {"an empty line", "a\n\nb", {"a", "", "b"}, {"a", "", "b"}, {"a", "", "b"}},
        {"list items and a rule",
         "[*]one[*]two[hr]three",
         {"- one", "- two", "", "three"},
         {"- one", "- two", "", "three"},
         {"- one", "- two", "", "three"}},
        {"a wide character at the narrow edge", x25 + "你y", {x25 + "你y"}, {x25 + "你y"}, {x25, "你y"}},
        {"an accent stays with its letter",
         x25 + "e\u0301z",
         {x25 + "e\u0301z"},
         {x25 + "e\u0301z"},
         {x25 + "e\u0301", "z"}},
        {"wrapped, then a line break",
         pieces(30) + "\nend",
         {pieces(30), "end"},
         {run('a', 29), "b", "end"},
         {run('a', 26), "aaab", "end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const KeptText& kept : {keepText(c.text.c_str()), keepText(std::string_view(c.text))}) {
            EXPECT_EQ(ownLinesOf(kept), c.own);
            EXPECT_EQ(layOut(kept, MESSAGE_LINE_COLUMNS), c.at29);
            EXPECT_EQ(layOut(kept, 26), c.at26);
        }
    }
}

// What the cut measured a line to be, read back as the display reads it:
// clusters of the kept bytes, two columns for a wide one or an emoji shown
// as emoji.
std::size_t columnsOf(std::string_view line) {
    std::size_t columns = 0;
    ClusterState state;
    bool firstOfCluster = false;
    bool emoji = false;
    for (std::size_t at = 0; at < line.size();) {
        const Utf8Character c = decodeUtf8(line.data() + at, line.size() - at);
        at += c.length;
        const CharacterRun character = characterRunOf(c.codePoint);
        if (startsCluster(state, character)) {
            columns += character.columns == 2 || character.emojiPresentation ? 2 : 1;
            firstOfCluster = true;
            emoji = character.emoji && character.columns == 1 && !character.emojiPresentation;
            continue;
        }
        if (firstOfCluster && emoji && c.codePoint == 0xFE0F)
            ++columns;
        firstOfCluster = false;
    }
    return columns;
}

// Pieces that make hard texts for the cut: clusters that grow long, joiners,
// markup, line breaks and broken sequences.
std::string randomText(std::mt19937& random, std::size_t pieces) {
    static const char* const PIECES[] = {
        "a",   "xyz ",   "\u0301", "\u200D", "👨",       "🇩",      "\uFE0F", "❤",    "1",
        "你",  "\u1100", "\u1161", "\u11A8", "क",       "\u094D", "\u093F", "ที",    "\u0E48",
        "[b]", "[/b]",   "[*]",    "[hr]",   "[url=x]", "[",      "]",      "\n",   "\r",
        "\t",  "\x01",   "\xC3",   "\xA9",   "\xF0",    "\x9F",   "\u0600", "🏽", "\U0001D400",
    };
    std::uniform_int_distribution<std::size_t> pick(0, std::size(PIECES) - 1);
    std::string text;
    for (std::size_t i = 0; i < pieces; ++i)
        text += PIECES[pick(random)];
    return text;
}

// Whatever the text, every kept line fits the display and the bytes kept stay
// within 2 KiB.
TEST(MessageLines, KeptLinesFitWhateverTheText) {
    std::string accents = "e";
    for (int i = 0; i < 10'000; ++i)
        accents += "\u0301";
    std::string manyTags;
    for (int i = 0; i < 100'000; ++i)
        manyTags += "[b][url=http://example.com/]";
    std::mt19937 random(29);
    std::vector<std::pair<std::string, std::string>> texts{
        {"stacked accents", accents},
        {"joined emoji", cycle(testsupport::FAMILY_OF_FOUR, 25, 0, 2000)},
        {"one endless emoji sequence", cycle("👨\u200D", 7, 0, 20'000)},
        {"flags", cycle("🇩🇪", 8, 0, 5000)},
        {"tags", manyTags},
        {"a tag never closed", "[url=" + std::string(1 << 20, 'x')},
        {"tags never closed, one after another", cycle("[url=" + std::string(1100, 'x'), 1105, 0, 1000)},
        {"list items", cycle("[*]", 3, 0, 100'000)},
        {"line breaks", std::string(100'000, '\n')},
    };
    for (int i = 0; i < 200; ++i)
        texts.emplace_back("random " + std::to_string(i), randomText(random, 2000));
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        for (const KeptText& kept : {keepText(text.c_str()), keepText(std::string_view(text))}) {
            EXPECT_LE(kept.bytes.size(), 2048u);
            for (const std::size_t columns : {MESSAGE_LINE_COLUMNS, std::size_t{26}}) {
                for (const std::string& line : layOut(kept, columns)) {
                    EXPECT_LE(line.size(), MESSAGE_LINE_BYTES);
                    EXPECT_LE(columnsOf(line), columns) << line;
                }
            }
        }
    }
}

// A text with no markup and no control characters is kept as it is, and at
// either width each line starts where a cluster of the whole text does and
// the lines put together are the text's start: no character is lost.
TEST(MessageLines, LinesStartWhereClustersStart) {
    std::mt19937 random(57);
    static const char* const PIECES[] = {
        "x",      "\u0301", "\u200D", "👨",      "🇩",          "\uFE0F", "❤",      "1",      "\u20E3",
        "你",     "\u1100", "\u1161", "\u11A8", "\uAC00",     "क",      "\u094D", "\u093F", "ก",
        "\u0E33", "\u0E48", "\u0600", "🏽",   "\U0001D400", "\xC3",   "\xA9",
    };
    std::uniform_int_distribution<std::size_t> pick(0, std::size(PIECES) - 1);
    for (int i = 0; i < 500; ++i) {
        std::string text;
        for (int j = 0; j < 60; ++j)
            text += PIECES[pick(random)];
        SCOPED_TRACE(text);
        const KeptText kept = keepText(text.c_str());
        ASSERT_LE(keptLines(kept).size(), KEPT_LINES);
        EXPECT_EQ(testsupport::keptText(kept), text);

        ClusterState state;
        std::vector<std::size_t> clusterStarts;
        for (std::size_t at = 0; at < text.size();) {
            const Utf8Character c = decodeUtf8(text.data() + at, text.size() - at);
            if (startsCluster(state, characterRunOf(c.codePoint)))
                clusterStarts.push_back(at);
            at += c.length;
        }
        for (const std::size_t columns : {MESSAGE_LINE_COLUMNS, std::size_t{26}}) {
            std::size_t lineStart = 0;
            for (const std::string& line : layOut(kept, columns)) {
                EXPECT_NE(std::find(clusterStarts.begin(), clusterStarts.end(), lineStart),
                          clusterStarts.end())
                    << "line at byte " << lineStart << " of " << columns << " columns";
                EXPECT_LE(columnsOf(line), columns);
                EXPECT_EQ(text.compare(lineStart, line.size(), line), 0);
                lineStart += line.size();
            }
        }
    }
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

std::string shortLine(std::size_t i) {
    return std::string(1, static_cast<char>('a' + i % 26)) + "\n";
}

// The queue keeps what the first seven display lines show, and nothing
// else; a text of up to seven lines whole. A log entry keeps what the first
// five show.
TEST(MessageLines, LongTextKeepsItsFirstSevenLines) {
    constexpr std::size_t MIB = 1 << 20;
    const LongText cases[] = {
        {"ascii, 7 lines", asciiLine, 7, ""},
        {"ascii, 8 lines", asciiLine, 7, "h"},
        {"ascii, 14 lines", asciiLine, 13, "n"},
        // pieces(MIB): 36157 whole lines and 23 bytes.
        {"ascii, 1 MiB", asciiLine, MIB / 29, std::string(MIB % 29, static_cast<char>('a' + MIB / 29 % 26))},
        {"mixed, 20 lines", mixedLine, 20, ""},
        {"cjk, 1 MiB", cjkLine, MIB / 42, "你"},
        {"short lines, 100 of them", shortLine, 100, ""},
    };
    for (const LongText& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (std::size_t i = 0; i < c.wholeLines; ++i)
            text += c.line(i);
        text += c.rest;
        const auto lineAt = [&](std::size_t i) { return i < c.wholeLines ? c.line(i) : c.rest; };
        const auto firstLines = [&](std::size_t count) {
            std::vector<std::string> lines;
            std::string bytes;
            for (std::size_t i = 0; i < count; ++i) {
                std::string line = lineAt(i);
                if (!line.empty() && line.back() == '\n')
                    line.pop_back();
                lines.push_back(line);
                bytes += line;
            }
            return std::make_pair(lines, bytes);
        };

        const KeptText kept = keepText(text.c_str());
        const auto [expected, expectedBytes] = firstLines(KEPT_LINES);
        EXPECT_EQ(keptLines(kept), expected);
        EXPECT_EQ(kept.bytes, expectedBytes);

        const KeptText logged = keepFirstLines(kept);
        const auto [loggedLines, loggedBytes] = firstLines(KEPT_FIRST_LINES);
        EXPECT_EQ(keptLines(logged), loggedLines);
        EXPECT_EQ(logged.bytes, loggedBytes);
        EXPECT_EQ(keepFirstLines(logged).bytes, logged.bytes);
    }
}

// The longest kept text: seven lines of 29 narrow four-byte characters.
TEST(MessageLines, KeptBytesAreBoundedWhateverTheCharacters) {
    const std::string bold = "\xF0\x9D\x90\x80";  // U+1D400, narrow
    const std::string text = cycle(bold, 4, 0, 29 * 100);
    const KeptText kept = keepText(text.c_str());
    EXPECT_EQ(keptLines(kept).size(), KEPT_LINES);
    EXPECT_EQ(kept.bytes.size(), KEPT_LINES * 29 * 4);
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
        // Counted as shown: what is not shown takes none of the 128.
        {"control characters not counted", "\x01\x02" + std::string(128, 's') + "t", std::string(128, 's')},
        {"replacement crossing 128", std::string(126, 's') + "\x01\xA9", std::string(126, 's')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keepSender(c.sender.c_str()), c.kept);
    }
    EXPECT_EQ(keepSender(nullptr), "");
}

TEST(Names, ShowNoControlCharacters) {
    const struct {
        const char* name;
        std::string raw;
        std::string shown;
    } cases[] = {
        {"plain", "Zoë", "Zoë"},
        {"tab", "Ann\tBerg", "Ann Berg"},
        {"line feed", "Ann\nBerg", "Ann Berg"},
        {"carriage return and line feed", "Ann\r\nBerg", "Ann Berg"},
        {"carriage return", "Ann\rBerg", "Ann Berg"},
        {"two line breaks", "Ann\n\nBerg", "Ann  Berg"},
        {"control characters",
         "\x01"
         "Bob\x1F\x7F",
         "Bob"},
        {"no markup in names", "[b]Bob[/b]", "[b]Bob[/b]"},
        {"invalid bytes as they are",
         "\xFF"
         "Bob\xC3",
         "\xFF"
         "Bob\xC3"},
        // The control character parted them; together they would be é.
        {"lead and continuation around a control", "\xC3\x01\xA9", "\xC3\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cleanName(std::string_view(c.raw)), c.shown);
        EXPECT_EQ(cleanName(c.raw.c_str()), c.shown);
    }
    EXPECT_EQ(cleanName(std::string_view("a\0b", 3)), "ab");
    const char* missing = nullptr;
    EXPECT_EQ(cleanName(missing), "");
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
