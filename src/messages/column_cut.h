// Cutting a line of text to a number of display columns, by the rule the
// message lines are cut with (messages/message_lines.h): never inside a
// character, a wide one taking two columns, and a wide one that would take
// the last column and one more left out.
#pragma once

#include <cstddef>
#include <string_view>

// The longest start of `text` that fits into `columns` columns.
std::string_view cutToColumns(std::string_view text, std::size_t columns);
