#include "messages/graphemes.h"

#include <array>

#include <algorithm>
#include <iterator>

#include "messages/utf8.h"

namespace {

struct CodePointRange {
    char32_t first;
    char32_t last;
};

struct GraphemeBreakRange {
    char32_t first;
    char32_t last;
    GraphemeBreak value;
};

// Generated at build time from Unicode's GraphemeBreakProperty.txt and
// emoji-data.txt.
#include "grapheme_break.inc"

// The range of `ranges` that holds the code point, or null; narrows
// [first, last] to the stretch around the code point where that answer holds.
template <class Range, std::size_t N>
const Range* rangeOf(const Range (&ranges)[N], char32_t codePoint, char32_t& first, char32_t& last) {
    // The first range that ends at or after the code point.
    const Range* range = std::lower_bound(std::begin(ranges), std::end(ranges), codePoint,
                                          [](const Range& r, char32_t c) { return r.last < c; });
    if (range != std::end(ranges) && range->first <= codePoint) {
        first = std::max(first, range->first);
        last = std::min(last, range->last);
        return range;
    }
    if (range != std::begin(ranges))
        first = std::max<char32_t>(first, std::prev(range)->last + 1);
    if (range != std::end(ranges))
        last = std::min<char32_t>(last, range->first - 1);
    return nullptr;
}

}  // namespace

CharacterRun characterRunOf(char32_t codePoint) {
    const ColumnRun columns = columnRunOf(codePoint);
    CharacterRun run{columns.first, columns.last, GraphemeBreak::Other, false, false, false, columns.columns};
    if (const GraphemeBreakRange* range = rangeOf(GRAPHEME_BREAK_RANGES, codePoint, run.first, run.last))
        run.graphemeBreak = range->value;
    run.extendedPictographic = rangeOf(EXTENDED_PICTOGRAPHIC_RANGES, codePoint, run.first, run.last);
    run.emoji = rangeOf(EMOJI_RANGES, codePoint, run.first, run.last);
    run.emojiPresentation = rangeOf(EMOJI_PRESENTATION_RANGES, codePoint, run.first, run.last);
    return run;
}

const CharacterRun* CharacterRuns::ascii() {
    static const std::array<CharacterRun, 0x80> runs = [] {
        std::array<CharacterRun, 0x80> made{};
        for (char32_t c = 0; c < 0x80; ++c)
            made[c] = characterRunOf(c);
        return made;
    }();
    return runs.data();
}
