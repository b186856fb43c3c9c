// Message texts whose display lines tell which piece of the text they hold.
#pragma once

#include <cstddef>
#include <string>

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

}  // namespace testsupport
