// Message texts whose display lines tell which piece of the text they hold.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "messages/message_lines.h"

namespace testsupport {

// n bytes in which piece i (bytes 29i to 29i + 28) is made of letter i, so
// every line tells which piece it holds.
inline std::string pieces(std::size_t n) {
    std::string text(n, ' ');
    for (std::size_t j = 0; j < n; ++j)
        text[j] = static_cast<char>('a' + (j / 29) % 26);
    return text;
}

inline std::string run(char letter, std::size_t count) {
    return std::string(count, letter);
}

// The kept lines of a text in order, the first ones, then the last ones.
inline std::vector<std::string> keptLines(const KeptText& kept) {
    std::vector<std::string> lines;
    for (std::size_t line = 0; line < kept.lines; ++line) {
        if (line == kept.firstLines && kept.lines - kept.lastLines > line)
            line = kept.lines - kept.lastLines;
        if (const auto text = keptLine(kept, line))
            lines.emplace_back(*text);
    }
    return lines;
}

// All kept lines back to back: the whole text when it was kept whole.
inline std::string keptText(const KeptText& kept) {
    std::string text;
    for (const std::string& line : keptLines(kept))
        text += line;
    return text;
}

}  // namespace testsupport
