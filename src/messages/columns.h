// How wide a text is on the display, and how it is cut to a width: the one
// rule every layout fits text by, rows, names, the title and a message's
// lines alike. A text is cut only between whole characters
// (messages/graphemes.h), each taking the columns of its first code point,
// two for one shown as emoji.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "messages/graphemes.h"

// What marks a text cut short; it takes one column.
constexpr char ELLIPSIS[] = "\xE2\x80\xA6";

// The walk every width comes from: fed a text's characters in order, it
// tells where each cluster begins and how many columns it takes. Inline: the
// cut of a long message feeds it every character.
struct ClusterWalk {
    ClusterState state;
    // Of the cluster last begun.
    std::size_t columns = 0;
    std::size_t characters = 0;
    bool emoji = false;

    // Takes in the next character; true when it begins a cluster. An emoji
    // of text presentation followed by the emoji variation selector is drawn
    // as emoji, so a cluster may grow by a column with its second character.
    bool next(const CharacterRun& character, char32_t codePoint) {
        if (startsCluster(state, character)) {
            columns = character.columns == 2 || character.emojiPresentation ? 2 : 1;
            characters = 1;
            emoji = character.emoji;
            return true;
        }
        if (++characters == 2 && codePoint == 0xFE0F && emoji && columns == 1)
            columns = 2;
        return false;
    }
};

std::size_t textColumns(std::string_view text);

// The longest start of `text` whose characters fit into `columns` columns
// and `bytes` bytes, with no ellipsis: for a display that clips what is
// longer anyway, and for the lines a text is wrapped into.
std::string_view cutToColumns(std::string_view text, std::size_t columns,
                              std::size_t bytes = std::string_view::npos);

// The text whole when it takes at most `columns` columns, else as much of
// its start as leaves room for the ellipsis (without the spaces it ends in),
// then the ellipsis.
std::string fitColumns(std::string_view text, std::size_t columns);

// `name` then `after` within `columns`: what follows a name (a count, a tag,
// a mark) says more than the name's end, so the name is cut to leave it
// room. Only an `after` wider than all the columns is cut itself.
std::string fitName(std::string_view name, std::string_view after, std::size_t columns);
