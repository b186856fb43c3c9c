/*
 * Measures text in display columns and cuts it to a width, all from one walk over its clusters.
 * textColumns adds up the widths that walk reports, while fittingEnd ends it at the first cluster
 * past a limit. fitColumns and fitName are built on these two.
 */
#include "messages/columns.h"

#include "messages/utf8.h"

namespace {

// Calls `cluster(start, end, columns)` for each cluster of the text, in
// order, with its bytes; false from it stops the walk.
template <class Cluster>
void forEachCluster(std::string_view text, Cluster&& cluster) {
    ClusterWalk walk;
    CharacterRuns runs;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character c = decodeUtf8(text.data() + at, text.size() - at);
        const std::size_t before = walk.columns;
        if (walk.next(runs.of(c.codePoint), c.codePoint)) {
            // A cluster is reported once the next one begins, because its second character may
            // still widen it; `before` saves its width, which next() overwrites. At byte 0 there
            // is nothing to report yet.
            if (at > 0 && !cluster(start, at, before))
                return;
            start = at;
        }
        at += c.length;
    }
    if (!text.empty())
        cluster(start, text.size(), walk.columns);
}

// Where the longest start of `text` that fits both limits ends.
std::size_t fittingEnd(std::string_view text, std::size_t columns, std::size_t bytes) {
    std::size_t used = 0;
    std::size_t end = text.size();
    forEachCluster(text, [&](std::size_t start, std::size_t clusterEnd, std::size_t width) {
        // Later clusters are not tried: widths 2, 2, 1 in 3 columns end after the first.
        if (used + width > columns || clusterEnd > bytes) {
            end = start;
            return false;
        }
        used += width;
        return true;
    });
    return end;
}

}  // namespace

std::size_t textColumns(std::string_view text) {
    std::size_t total = 0;
    forEachCluster(text, [&](std::size_t, std::size_t, std::size_t columns) {
        total += columns;
        return true;
    });
    return total;
}

std::string_view cutToColumns(std::string_view text, std::size_t columns, std::size_t bytes) {
    return text.substr(0, fittingEnd(text, columns, bytes));
}

std::string fitColumns(std::string_view text, std::size_t columns) {
    if (textColumns(text) <= columns)
        return std::string(text);
    if (columns == 0)
        return std::string();
    // One column is held back for the ellipsis: "ab cdef" in 4 columns keeps "ab ", then gives
    // "ab…". The return above stops columns - 1 from wrapping at zero.
    std::size_t end = fittingEnd(text, columns - 1, std::string_view::npos);
    // "long name…" reads better than "long …".
    while (end > 0 && text[end - 1] == ' ')
        --end;
    return std::string(text.substr(0, end)) + ELLIPSIS;
}

std::string fitName(std::string_view name, std::string_view after, std::size_t columns) {
    const std::size_t afterColumns = textColumns(after);
    if (afterColumns >= columns)
        return fitColumns(std::string(name) + std::string(after), columns);
    // At least one column is left here: "Annabel" with " (3)" in 8 gives "Ann… (3)".
    return fitColumns(name, columns - afterColumns) + std::string(after);
}
