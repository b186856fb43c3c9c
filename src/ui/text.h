// Turning the client's texts and the plugin's numbers into display text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Decodes the client's UTF-8. A byte that is not part of a well-formed sequence
// becomes U+FFFD on its own, so text cut at fixed byte positions shows a
// replacement character where a character was split, and nothing is dropped.
std::u16string widenText(std::string_view text);

std::string numberText(std::int32_t value);
