// Message texts and the display lines they are cut into: at most 29 columns a
// line, a wide character taking two, never a line break inside a character.
// The same table is checked where the text is kept, on the overlay and on the
// Message Log page.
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
    };
    return cases;
}

}  // namespace testsupport
