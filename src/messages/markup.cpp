/*
 * Recognises one chat tag at a given '[' and tells how many bytes it takes and what it shows.
 * markupTagAt reads an optional slash and a name, looks the name up in KNOWN_TAGS, then accepts a
 * bare ']' or scans a value for the bracket that closes the tag. A failure on the way returns
 * length 0, leaving the text as typed.
 */
#include "messages/markup.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "messages/utf8.h"

namespace {

struct KnownTag {
    const char* name;
    MarkupEffect effect;
};

// The tags of the client's chat, lower case.
constexpr KnownTag KNOWN_TAGS[] = {
    {"b", MarkupEffect::Hidden},     {"i", MarkupEffect::Hidden},     {"u", MarkupEffect::Hidden},
    {"s", MarkupEffect::Hidden},     {"color", MarkupEffect::Hidden}, {"size", MarkupEffect::Hidden},
    {"url", MarkupEffect::Hidden},   {"img", MarkupEffect::Hidden},   {"quote", MarkupEffect::Hidden},
    {"code", MarkupEffect::Hidden},  {"list", MarkupEffect::Hidden},  {"*", MarkupEffect::ListItem},
    {"hr", MarkupEffect::Rule},      {"left", MarkupEffect::Hidden},  {"center", MarkupEffect::Hidden},
    {"right", MarkupEffect::Hidden},
};
// The length of "center"; a longer name added to the table needs this raised, or it never matches.
constexpr std::size_t LONGEST_NAME = 6;

}  // namespace

MarkupTag markupTagAt(const char* at, std::size_t available) {
    const MarkupTag none{0, MarkupEffect::Hidden};
    available = std::min(available, MARKUP_TAG_MAX_BYTES);
    std::size_t i = 1;
    const bool closing = i < available && at[i] == '/';
    if (closing)
        ++i;
    char name[LONGEST_NAME + 1];
    std::size_t length = 0;
    // Up to seven characters are read, which just fills `name`; a length of 7 matches no entry.
    while (i < available && length <= LONGEST_NAME) {
        char c = at[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if ((c < 'a' || c > 'z') && c != '*')
            break;
        name[length++] = c;
        ++i;
    }
    const KnownTag* known =
        std::find_if(std::begin(KNOWN_TAGS), std::end(KNOWN_TAGS), [&](const KnownTag& tag) {
            return std::strlen(tag.name) == length && std::memcmp(tag.name, name, length) == 0;
        });
    if (known == std::end(KNOWN_TAGS) || i >= available)
        return none;
    if (at[i] == ']')
        return {i + 1, closing ? MarkupEffect::Hidden : known->effect};
    if (closing || at[i] != '=')
        return none;
    // In "[url=a[1]]" the inner '[' raises depth to 1 and its ']' lowers it to 0, so the last ']'
    // ends the tag at length 10.
    std::size_t depth = 0;
    for (++i; i < available; ++i) {
        const unsigned char byte = static_cast<unsigned char>(at[i]);
        if (byte == ']') {
            if (depth == 0)
                return {i + 1, known->effect};
            --depth;
        } else if (byte == '[') {
            if (++depth > MARKUP_VALUE_DEPTH)
                return none;
        } else if (byte < 0x20 || byte == 0x7F ||
                   (byte >= 0x80 && breaksLineBeyondAscii(decodeUtf8(at + i, available - i).codePoint))) {
            return none;
        }
    }
    return none;
}
