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

}  // namespace

ColumnRun columnRunOf(char32_t codePoint) {
    // The first range that ends at or after the code point.
    const CodePointRange* range =
        std::lower_bound(std::begin(WIDE_RANGES), std::end(WIDE_RANGES), codePoint,
                         [](const CodePointRange& r, char32_t c) { return r.last < c; });
    if (range != std::end(WIDE_RANGES) && range->first <= codePoint)
        return {range->first, range->last, 2};
    const char32_t after = range == std::begin(WIDE_RANGES) ? 0 : std::prev(range)->last + 1;
    const char32_t before = range == std::end(WIDE_RANGES) ? 0x10FFFF : range->first - 1;
    return {after, before, 1};
}

int characterColumns(char32_t codePoint) {
    return columnRunOf(codePoint).columns;
}
