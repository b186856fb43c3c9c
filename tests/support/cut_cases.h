// Message texts and the display lines they are cut into: at most 29 columns a
// line, a wide character taking two, never a line break inside what a reader
// sees as one character (a grapheme cluster), which takes the columns of its
// first. The same table is checked where the text is kept, on the overlay and
// on the Message Log page; its texts are shown as typed (no markup, no control
// characters), so the lines put together are the text.
#pragma once

#include <string>
#include <vector>

#include "support/message_text.h"

namespace testsupport {

struct CutCase {
    const char* name;
    std::string text;
    // In UTF-8, as cut out of the text.
    std::vector<std::string> lines;
};

// `count` characters of `alphabet` (UTF-8, each character `width` bytes) in
// turn, starting at character `first`.
inline std::string cycle(const std::string& alphabet, std::size_t width, std::size_t first,
                         std::size_t count) {
    std::string text;
    const std::size_t letters = alphabet.size() / width;
    for (std::size_t i = first; i < first + count; ++i)
        text += alphabet.substr((i % letters) * width, width);
    return text;
}

// Joined emoji: one cluster of two columns each, of 18 and 25 bytes.
inline const std::string FAMILY = "👨\u200D👩\u200D👧";
inline const std::string FAMILY_OF_FOUR = "👨\u200D👩\u200D👧\u200D👦";

inline const std::vector<CutCase>& cutCases() {
    // Two bytes each.
    static const std::string cyrillic = "абвгдежзийклмнопрстуфхцчшщъыьэюя";
    // Three bytes and two columns each.
    static const std::string cjk = "你好世界今天天气很好我们去公园散步吧";
    const std::string x28(28, 'x');
    static const std::vector<CutCase> cases{
        {"empty", "", {""}},
        {"ascii 29", run('a', 29), {run('a', 29)}},
        {"ascii 30", pieces(30), {run('a', 29), "b"}},
        {"ascii 58", pieces(58), {run('a', 29), run('b', 29)}},
        {"ascii 59", pieces(59), {run('a', 29), run('b', 29), "c"}},
        {"two bytes in column 29", x28 + "é" + "y", {x28 + "é", "y"}},
        {"two bytes in column 30", x28 + "xé", {x28 + "x", "é"}},
        {"three bytes in column 29", x28 + "€y", {x28 + "€", "y"}},
        {"narrow four bytes in column 29", x28 + "\xF0\x9D\x90\x80y", {x28 + "\xF0\x9D\x90\x80", "y"}},
        {"wide in columns 28 and 29", run('x', 27) + "你y", {run('x', 27) + "你", "y"}},
        {"wide straddling column 29", x28 + "你y", {x28, "你y"}},
        {"wide emoji straddling column 29", x28 + "😀", {x28, "😀"}},
        {"all Cyrillic",
         cycle(cyrillic, 2, 0, 60),
         {cycle(cyrillic, 2, 0, 29), cycle(cyrillic, 2, 29, 29), cycle(cyrillic, 2, 58, 2)}},
        {"all CJK",
         cycle(cjk, 3, 0, 30),
         {cycle(cjk, 3, 0, 14), cycle(cjk, 3, 14, 14), cycle(cjk, 3, 28, 2)}},
        {"wide emoji", cycle("😀", 4, 0, 15), {cycle("😀", 4, 0, 14), "😀"}},
        // East Asian Width Neutral: one column although it is an emoji.
        {"narrow emoji", cycle("❤", 3, 0, 30), {cycle("❤", 3, 0, 29), "❤"}},
        {"mixed", "Grüße aus Köln – 你好 🎧 Привет, мир!", {"Grüße aus Köln – 你好 🎧 Прив", "ет, мир!"}},
        {"invalid bytes", std::string(30, '\xFF'), {std::string(29, '\xFF'), "\xFF"}},
        // Each byte of a broken sequence is a character of its own, so the
        // line may end between them.
        {"broken sequence at the cut", x28 + "\xE4\xBD" + "y", {x28 + "\xE4", "\xBDy"}},
        {"truncated sequence at the end", x28 + "\xF0\x9F\x98", {x28 + "\xF0", "\x9F\x98"}},

        // Clusters at the cut.
        {"decomposed é in column 29", x28 + "e\u0301y", {x28 + "e\u0301", "y"}},
        {"accent after a full line", run('x', 29) + "\u0301y", {run('x', 29) + "\u0301", "y"}},
        {"accent on its own", "\u0301", {"\u0301"}},
        {"decomposed é, 30 of them", cycle("e\u0301", 3, 0, 30), {cycle("e\u0301", 3, 0, 29), "e\u0301"}},
        {"family in columns 28 and 29", run('x', 27) + FAMILY + "y", {run('x', 27) + FAMILY, "y"}},
        {"family straddling column 29", x28 + FAMILY, {x28, FAMILY}},
        {"flag in columns 28 and 29", run('x', 27) + "🇩🇪y", {run('x', 27) + "🇩🇪", "y"}},
        {"flag straddling column 29", x28 + "🇩🇪", {x28, "🇩🇪"}},
        // Regional indicators pair up from the first on: the third one is
        // a cluster of its own.
        {"three regional indicators", run('x', 27) + "🇩🇪🇫", {run('x', 27) + "🇩🇪", "🇫"}},
        {"skin tone in columns 28 and 29", run('x', 27) + "👍🏽y", {run('x', 27) + "👍🏽", "y"}},
        {"skin tone straddling column 29", x28 + "👍🏽", {x28, "👍🏽"}},
        // A digit and the emoji selector take two columns, so the digit moves
        // from the end of a line of plain bytes to the next.
        {"keycap straddling column 29", x28 + "1\uFE0F\u20E3y", {x28, "1\uFE0F\u20E3y"}},
        {"keycap without the selector", x28 + "1\u20E3y", {x28 + "1\u20E3", "y"}},
        {"heart as emoji straddling column 29", x28 + "❤\uFE0F", {x28, "❤\uFE0F"}},
        {"devanagari vowel sign in column 29", x28 + "कि" + "y", {x28 + "कि", "y"}},
        // Unicode 15.0 has no rule that keeps a conjunct's consonants together:
        // the cluster ends after the virama.
        {"devanagari conjunct at the cut", x28 + "क्ष", {x28 + "क्", "ष"}},
        {"thai vowel and tone marks in column 29", x28 + "ที่y", {x28 + "ที่", "y"}},
        {"thai sara am in column 29", x28 + "กำy", {x28 + "กำ", "y"}},
        {"hangul jamo straddling column 29", x28 + "\u1100\u1161\u11A8", {x28, "\u1100\u1161\u11A8"}},
        // Six families of four take 150 bytes of a line's 157: the seventh
        // starts the next line although columns are left.
        {"families fill a line's bytes",
         cycle(FAMILY_OF_FOUR, 25, 0, 14),
         {cycle(FAMILY_OF_FOUR, 25, 0, 6), cycle(FAMILY_OF_FOUR, 25, 0, 6), cycle(FAMILY_OF_FOUR, 25, 0, 2)}},
    };
    return cases;
}

}  // namespace testsupport
