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

// Display columns a character takes: 2 when its East Asian Width is Wide or
// Fullwidth (CJK, most emoji), 1 for every other.
int characterColumns(char32_t codePoint);

// The longest run of code points around one that all take as many columns
// as it does, so that a caller can skip the table for the characters that
// follow: a text is mostly of one script.
struct ColumnRun {
    char32_t first;
    char32_t last;
    int columns;
};
ColumnRun columnRunOf(char32_t codePoint);

// Decodes the character that starts at `at`, of which `available` bytes (at
// least one) may be read. A byte that is not part of a well-formed sequence is
// one U+FFFD on its own. Bytes are read one by one and no further than the
// first that cannot continue the sequence; a NUL never does, so a
// NUL-terminated text may pass 4 whatever is left of it. Inline: the cut of a
// long text calls it for every character.
//
// The second byte's range excludes overlong forms, surrogates and code points
// above U+10FFFF.
inline Utf8Character decodeUtf8(const char* at, std::size_t available) {
    const unsigned char lead = static_cast<unsigned char>(at[0]);
    if (lead < 0x80)
        return {lead, 1};
    const Utf8Character invalid{REPLACEMENT_CHARACTER, 1};
    std::size_t length;
    char32_t codePoint;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return invalid;
    }
    if (available < length)
        return invalid;
    // Unrolled: for a long text of one script this is the inner loop.
    const unsigned char second = static_cast<unsigned char>(at[1]);
    if (second < low || second > high)
        return invalid;
    codePoint = (codePoint << 6) | (second & 0x3F);
    if (length == 2)
        return {codePoint, 2};
    const unsigned char third = static_cast<unsigned char>(at[2]);
    if ((third & 0xC0) != 0x80)
        return invalid;
    codePoint = (codePoint << 6) | (third & 0x3F);
    if (length == 3)
        return {codePoint, 3};
    const unsigned char fourth = static_cast<unsigned char>(at[3]);
    if ((fourth & 0xC0) != 0x80)
        return invalid;
    return {(codePoint << 6) | (fourth & 0x3F), 4};
}

// Whether a character read at `at` is shown as the three bytes of U+FFFD
// rather than as its own byte: a byte that continues no sequence, shown
// right after something that is not the byte before it in the text (what
// the display hides was between them), could otherwise complete a sequence
// there that the text does not hold. `afterItsNeighbour` says whether the
// shown byte before it is the text's byte before it.
inline bool showsAsReplacement(const Utf8Character& c, const char* at, bool afterItsNeighbour) {
    const unsigned char byte = static_cast<unsigned char>(at[0]);
    return c.length == 1 && byte >= 0x80 && byte < 0xC0 && !afterItsNeighbour;
}

constexpr char REPLACEMENT_UTF8[] = "\xEF\xBF\xBD";

// The line breaks beyond ASCII (next line, line separator, paragraph
// separator): a text breaks its line there as at a line feed.
constexpr bool breaksLineBeyondAscii(char32_t codePoint) {
    return codePoint == 0x85 || codePoint == 0x2028 || codePoint == 0x2029;
}
