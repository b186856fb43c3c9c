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

// The display lines a kept text shows at the colour display's width, in
// order.
inline std::vector<std::string> keptLines(const KeptText& kept) {
    const TextLayout layout = layOutText(kept, MESSAGE_LINE_COLUMNS);
    return std::vector<std::string>(layout.lines.begin(), layout.lines.begin() + layout.count);
}

// All kept lines back to back: the whole text when it was kept whole.
inline std::string keptText(const KeptText& kept) {
    std::string text;
    for (const std::string& line : keptLines(kept))
        text += line;
    return text;
}

}  // namespace testsupport
