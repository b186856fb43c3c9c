#include "messages/text.h"

#include "messages/columns.h"
#include "messages/utf8.h"

std::u16string widenText(std::string_view text) {
    std::u16string wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Character c = decodeUtf8(text.data() + i, text.size() - i);
        i += c.length;
        if (c.codePoint >= 0x10000) {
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

// Read no further than the row needs, however long the client's text: the
// cut stops at the first cluster that passes the row's end.
std::string rowText(const char* text, std::size_t columns) {
    std::string row;
    ClusterWalk walk;
    CharacterRuns runs;
    // The columns of the clusters before the one last begun.
    std::size_t used = 0;
    std::size_t clusterStart = 0;
    for (const char* at = text; at && *at != '\0';) {
        const Utf8Character c = decodeUtf8(at, 4);
        const bool control = c.codePoint < 0x20 || (c.codePoint >= 0x7F && c.codePoint < 0xA0);
        if (!control) {
            const std::size_t before = walk.columns;
            if (walk.next(runs.of(c.codePoint), c.codePoint)) {
                used += before;
                clusterStart = row.size();
            }
            if (used + walk.columns > columns) {
                row.resize(clusterStart);
                break;
            }
            row.append(at, c.length);
        }
        at += c.length;
    }
    return row;
}
