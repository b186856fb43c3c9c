/*
 * Measures and cuts text by display columns without splitting a grapheme cluster. One walk decodes
 * the UTF-8 and hands each cluster's start and width to a callback; measuring sums the widths,
 * cutting stops at the first cluster that would overflow. The fitting functions measure first and
 * append an ellipsis only when they cut.
 */
#include "messages/columns.h"

#include "messages/graphemes.h"
#include "messages/utf8.h"

namespace {

// Calls `cluster(start, columns)` for each cluster of the text, in order,
// with its first byte; false from it stops the walk.
template <class Cluster>
void forEachCluster(std::string_view text, Cluster&& cluster) {
    ClusterState state;
    std::size_t start = 0;
    std::size_t columns = 0;
    std::size_t characters = 0;
    bool emoji = false;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character c = decodeUtf8(text.data() + at, text.size() - at);
        const CharacterRun run = characterRunOf(c.codePoint);
        if (startsCluster(state, run)) {
            // A cluster's width is settled only when the next one begins, so each is reported one
            // step late, the last after the loop. At byte 0 there is none to report yet.
            if (at > 0 && !cluster(start, columns))
                return;
            start = at;
            columns = run.columns == 2 || run.emojiPresentation ? 2 : 1;
            characters = 1;
            emoji = run.emoji;
        } else if (++characters == 2 && c.codePoint == 0xFE0F && emoji && columns == 1) {
            // An emoji of text presentation followed by the emoji variation
            // selector is drawn as emoji.
            columns = 2;
        }
        at += c.length;
    }
    if (!text.empty())
        cluster(start, columns);
}

}  // namespace

std::size_t textColumns(std::string_view text) {
    std::size_t total = 0;
    forEachCluster(text, [&](std::size_t, std::size_t columns) {
        total += columns;
        return true;
    });
    return total;
}

std::string_view cutToColumns(std::string_view text, std::size_t columns) {
    std::size_t used = 0;
    // Stays the whole text unless a cluster overflows; a two-column cluster with one column left
    // is dropped whole.
    std::size_t end = text.size();
    forEachCluster(text, [&](std::size_t start, std::size_t width) {
        if (used + width > columns) {
            end = start;
            return false;
        }
        used += width;
        return true;
    });
    return text.substr(0, end);
}

std::string fitColumns(std::string_view text, std::size_t columns) {
    if (textColumns(text) <= columns)
        return std::string(text);
    // Without this return, `columns - 1` below would wrap around.
    if (columns == 0)
        return std::string();
    // The clusters that fit before the ellipsis.
    std::size_t used = 0;
    // The walk is sure to set this, as the text is known to be wider than `columns`.
    std::size_t end = 0;
    forEachCluster(text, [&](std::size_t start, std::size_t width) {
        if (used + width > columns - 1) {
            end = start;
            return false;
        }
        used += width;
        return true;
    });
    // "long name…" reads better than "long …".
    while (end > 0 && text[end - 1] == ' ')
        --end;
    return std::string(text.substr(0, end)) + ELLIPSIS;
}

std::string fitName(std::string_view name, std::string_view after, std::size_t columns) {
    const std::size_t afterColumns = textColumns(after);
    // Keeps the subtraction below from wrapping. With 10 columns and an `after` of 4, a longer
    // name gets 6: at most 5 and the ellipsis.
    if (afterColumns >= columns)
        return fitColumns(std::string(name) + std::string(after), columns);
    return fitColumns(name, columns - afterColumns) + std::string(after);
}
