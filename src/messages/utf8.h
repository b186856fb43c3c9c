// How the client's UTF-8 is read, character by character, wherever its texts
// are measured or shown: one rule, so that the lines a message is cut into and
// the characters they show on the display always agree.
#pragma once

#include <cstddef>

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

struct Utf8Character {
    char32_t codePoint;
    // Bytes taken from the text: 1 to 4, and 1 for a replacement character.
    std::size_t length;
};

// Decodes the character that starts at `at`, of which `available` bytes (at
// least one) may be read. A byte that is not part of a well-formed sequence is
// one U+FFFD on its own. Bytes are read one by one and no further than the
// first that cannot continue the sequence; a NUL never does, so a
// NUL-terminated text may pass 4 whatever is left of it.
Utf8Character decodeUtf8(const char* at, std::size_t available);

// Display columns a character takes: 2 when its East Asian Width is Wide or
// Fullwidth (CJK, most emoji), 1 for every other.
int characterColumns(char32_t codePoint);
