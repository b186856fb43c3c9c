#include "messages/utf8.h"

#include <algorithm>
#include <iterator>

namespace {

struct CodePointRange {
    char32_t first;
    char32_t last;
};

// Generated at build time from Unicode's EastAsianWidth.txt.
constexpr CodePointRange WIDE_RANGES[] = {
#include "east_asian_wide.inc"
};

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

// The second byte's range excludes overlong forms, surrogates and code points
// above U+10FFFF.
Utf8Character decodeUtf8(const char* at, std::size_t available) {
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
    const unsigned char second = static_cast<unsigned char>(at[1]);
    if (second < low || second > high)
        return invalid;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char byte = static_cast<unsigned char>(at[k]);
        if (!isContinuation(byte))
            return invalid;
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    return {codePoint, length};
}

int characterColumns(char32_t codePoint) {
    if (codePoint < WIDE_RANGES[0].first)
        return 1;
    // The first range that ends at or after the code point.
    const CodePointRange* range =
        std::lower_bound(std::begin(WIDE_RANGES), std::end(WIDE_RANGES), codePoint,
                         [](const CodePointRange& r, char32_t c) { return r.last < c; });
    return range != std::end(WIDE_RANGES) && range->first <= codePoint ? 2 : 1;
}
