// Cutting a line of text to a number of display columns, by the rule the
// message lines are cut with (messages/message_lines.h): only between
// grapheme clusters (messages/graphemes.h), a cluster taking the columns of
// its first character, two for a wide one or an emoji shown as emoji.
#pragma once

#include <cstddef>
#include <string_view>

// The longest start of `text` whose clusters fit into `columns` columns.
std::string_view cutToColumns(std::string_view text, std::size_t columns);
