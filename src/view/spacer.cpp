/*
 * Recognises names such as "[cspacer1]Hall" at depth 0 as spacers and builds the row text for any
 * channel. spacerOf does the parsing; the other public functions call it and treat a name it
 * rejects as an ordinary one. A row is built from left to right, indent, prefix, then name, within
 * the columns given.
 */
#include "view/spacer.h"

#include <algorithm>

#include "messages/columns.h"

namespace {

constexpr int MAX_INDENT_LEVELS = 4;
constexpr std::string_view SPACER_WORD = "spacer";

// The text again and again, for as long as its next character fits.
void appendRepeated(std::string& row, std::string_view text, std::size_t columns) {
    // An empty text has no width, so the loop below would never end.
    if (text.empty())
        return;
    const std::size_t width = textColumns(text);
    std::size_t used = 0;
    // With "-=-" and 8 columns, two copies use 6 and the cut adds "-=".
    for (; used + width <= columns; used += width)
        row.append(text);
    row.append(cutToColumns(text, columns - used));
}

}  // namespace

std::optional<Spacer> spacerOf(std::string_view name, int depth) {
    if (depth != 0 || name.empty() || name[0] != '[')
        return std::nullopt;
    std::size_t at = 1;
    SpacerAlignment alignment = SpacerAlignment::left;
    if (at < name.size()) {
        switch (name[at]) {
            case 'c':
                alignment = SpacerAlignment::centre;
                ++at;
                break;
            case 'r':
                alignment = SpacerAlignment::right;
                ++at;
                break;
            // Left is the default already, so only the letter is skipped.
            case 'l':
                ++at;
                break;
            case '*':
                alignment = SpacerAlignment::repeat;
                ++at;
                break;
            default:
                break;
        }
    }
    if (name.substr(at, SPACER_WORD.size()) != SPACER_WORD)
        return std::nullopt;
    // What stands between the word and the bracket is dropped: "[cspacer1]Hall" centres "Hall".
    const std::size_t close = name.find(']', at + SPACER_WORD.size());
    if (close == std::string_view::npos)
        return std::nullopt;
    return Spacer{alignment, name.substr(close + 1)};
}

bool isSpacer(std::string_view name, int depth) {
    return spacerOf(name, depth).has_value();
}

std::string channelDisplayName(std::string_view name, int depth) {
    const std::optional<Spacer> spacer = spacerOf(name, depth);
    return std::string(spacer ? spacer->text : name);
}

std::string channelRowText(std::string_view name, int depth, std::string_view prefix, std::size_t columns) {
    // Two spaces a level, for at most four levels: depth 6 indents by 8, as depth 4 does.
    std::string row(2 * static_cast<std::size_t>(std::clamp(depth, 0, MAX_INDENT_LEVELS)), ' ');
    row.append(prefix);
    // Cut before the subtraction below, which is unsigned and would wrap round if indent and
    // prefix were wider than the row.
    row.resize(cutToColumns(row, columns).size());
    const std::size_t room = columns - textColumns(row);

    const std::optional<Spacer> spacer = spacerOf(name, depth);
    if (!spacer) {
        // A long name ends in the ellipsis, so the row shows it was cut.
        row.append(fitColumns(name, room));
        return row;
    }
    if (spacer->alignment == SpacerAlignment::repeat) {
        appendRepeated(row, spacer->text, room);
        return row;
    }
    const std::string_view text = cutToColumns(spacer->text, room);
    if (text.empty())
        return row;
    // Centred in 10 columns, a text of 5 gets (10 - 5) / 2 = 2 spaces, and the odd column stays on
    // its right.
    std::size_t pad = 0;
    if (spacer->alignment == SpacerAlignment::centre)
        pad = (room - textColumns(text)) / 2;
    else if (spacer->alignment == SpacerAlignment::right)
        pad = room - textColumns(text);
    row.append(pad, ' ');
    row.append(text);
    return row;
}
