// Turning the client's texts and the plugin's numbers into display text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Decodes the client's UTF-8 as messages/utf8.h reads it: a byte that is not
// part of a well-formed sequence becomes U+FFFD on its own, and nothing is
// dropped.
std::u16string widenText(std::string_view text);

std::string numberText(std::int32_t value);

// One row of at most `columns` display columns of the client's text (null:
// none): cut as messages/columns.h cuts, control characters left out.
std::string rowText(const char* text, std::size_t columns);
