// Texts that must fit a width: rows of the display and its title. A text is
// measured and cut as a message's lines are (messages/message_lines.h):
// between whole characters (messages/graphemes.h), each taking the columns of
// its first code point, two for one shown as emoji.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What marks a text cut short; it takes one column.
constexpr char ELLIPSIS[] = "\xE2\x80\xA6";

std::size_t textColumns(std::string_view text);

// The longest start of `text` whose characters fit into `columns` columns,
// with no ellipsis: for a display that clips what is longer anyway.
std::string_view cutToColumns(std::string_view text, std::size_t columns);

// The text whole when it takes at most `columns` columns, else as much of
// its start as leaves room for the ellipsis (without the spaces it ends in),
// then the ellipsis.
std::string fitColumns(std::string_view text, std::size_t columns);

// `name` then `after` within `columns`: what follows a name (a count, a tag,
// a mark) says more than the name's end, so the name is cut to leave it
// room. Only an `after` wider than all the columns is cut itself.
std::string fitName(std::string_view name, std::string_view after, std::size_t columns);
