#include "view/spacer.h"

#include <algorithm>

#include "messages/columns.h"
#include "messages/utf8.h"

namespace {

constexpr int MAX_INDENT_LEVELS = 4;
constexpr std::string_view SPACER_WORD = "spacer";

// Bytes of the longest start of `text` that fits `columns`, and the columns it takes.
struct Fit {
    std::size_t bytes;
    std::size_t columns;
};

Fit fitting(std::string_view text, std::size_t columns) {
    Fit fit{0, 0};
    while (fit.bytes < text.size()) {
        const Utf8Character c = decodeUtf8(text.data() + fit.bytes, text.size() - fit.bytes);
        const auto width = static_cast<std::size_t>(characterColumns(c.codePoint));
        if (fit.columns + width > columns)
            break;
        fit.bytes += c.length;
        fit.columns += width;
    }
    return fit;
}

// The text again and again, for as long as its next character fits.
void appendRepeated(std::string& row, std::string_view text, std::size_t columns) {
    if (text.empty())
        return;
    std::size_t used = 0;
    std::size_t at = 0;
    while (true) {
        const Utf8Character c = decodeUtf8(text.data() + at, text.size() - at);
        const auto width = static_cast<std::size_t>(characterColumns(c.codePoint));
        if (used + width > columns)
            return;
        row.append(text.substr(at, c.length));
        used += width;
        at += c.length;
        if (at == text.size())
            at = 0;
    }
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
    std::string row(2 * static_cast<std::size_t>(std::clamp(depth, 0, MAX_INDENT_LEVELS)), ' ');
    row.append(prefix);
    const Fit lead = fitting(row, columns);
    row.resize(lead.bytes);
    const std::size_t room = columns - lead.columns;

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
    const Fit text = fitting(spacer->text, room);
    if (text.bytes == 0)
        return row;
    std::size_t pad = 0;
    if (spacer->alignment == SpacerAlignment::centre)
        pad = (room - text.columns) / 2;
    else if (spacer->alignment == SpacerAlignment::right)
        pad = room - text.columns;
    row.append(pad, ' ');
    row.append(spacer->text.substr(0, text.bytes));
    return row;
}
