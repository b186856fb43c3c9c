/*
 * Turns UTF-8 into UTF-16 display text, and numbers into decimal text.
 */
#include "ui/text.h"

#include "messages/utf8.h"

std::u16string widenText(std::string_view text) {
    std::u16string wide;
    // Enough for the whole result: no character takes more UTF-16 units than UTF-8 bytes.
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Character c = decodeUtf8(text.data() + i, text.size() - i);
        i += c.length;
        if (c.codePoint >= 0x10000) {
            // U+1F600 leaves offset 0xF600, which splits into the surrogates 0xD83D and 0xDE00.
            const char32_t offset = c.codePoint - 0x10000;
            wide.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            wide.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        } else {
            wide.push_back(static_cast<char16_t>(c.codePoint));
        }
    }
    return wide;
}

std::string numberText(std::int32_t value) {
    return std::to_string(value);
}
