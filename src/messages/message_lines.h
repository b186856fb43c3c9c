// Message text as display lines, and the part of it the display can ever
// show. A text is cut into lines of at most MESSAGE_LINE_COLUMNS columns,
// never inside a character (as messages/utf8.h reads them); only the first
// and the last lines of it are ever drawn, so only those are kept, and what is
// held for a message does not grow with its length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr std::size_t MESSAGE_LINE_COLUMNS = 29;
// The Message Log page shows a text's first five lines, the overlay at most
// its last eight (ui/overlay.cpp checks both against the line layout).
constexpr std::size_t KEPT_FIRST_LINES = 5;
constexpr std::size_t KEPT_LAST_LINES = 8;
// A header line shows far less of a sender's name than this.
constexpr std::size_t SENDER_KEPT_BYTES = 128;

// Lines 0 to firstLines - 1 and the last lastLines lines of a text of `lines`
// lines, back to back in `bytes`; kept line i is bytes starts[i] up to
// starts[i + 1]. A text of up to KEPT_FIRST_LINES + KEPT_LAST_LINES lines is
// kept whole. The default is the empty text, which takes one empty line.
struct KeptText {
    std::string bytes;
    std::array<std::uint16_t, KEPT_FIRST_LINES + KEPT_LAST_LINES + 1> starts{};
    std::uint8_t firstLines = 1;
    std::uint8_t lastLines = 0;
    std::size_t lines = 1;
};

// One pass over the text; what is copied is only what is kept. A null text
// reads as empty.
KeptText keepText(const char* text);
KeptText keepText(std::string_view text);

// What a log entry keeps of a text: its first KEPT_FIRST_LINES lines.
KeptText keepFirstLines(const KeptText& kept);

// Line `line` of the whole text, when it is one of the kept lines.
std::optional<std::string_view> keptLine(const KeptText& kept, std::size_t line);

// The sender's name up to SENDER_KEPT_BYTES bytes, cut between characters;
// never reads further than that into the text. A null name reads as empty.
std::string keepSender(const char* sender);
