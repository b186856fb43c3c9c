// Message text as display lines, and the part of it the display can ever
// show. A text is shown as the client shows it: its markup (messages/markup.h)
// hidden, its line breaks starting new lines, a tab as a space and other
// control characters not at all. What is shown is cut into lines of at most
// MESSAGE_LINE_COLUMNS columns, never inside what a reader sees as one
// character (messages/graphemes.h); only its first lines are ever drawn, so
// only those are kept (and its last two, which the cut needs), and what is
// held for a message does not grow with its length or its
// markup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr std::size_t MESSAGE_LINE_COLUMNS = 29;
// The Message Log page shows a text's first five lines, the overlay its
// first six when it has no more, else its first five and the ellipsis
// (ui/overlay.cpp checks both against the line layout). The cut keeps the
// last two lines besides: a cluster that outgrows the last line moves from
// the line before it.
constexpr std::size_t KEPT_FIRST_LINES = 5;
constexpr std::size_t KEPT_LAST_LINES = 2;
static_assert(KEPT_LAST_LINES >= 2, "a cluster moves from the line before the last");
// A display line holds at most this many bytes, so that what a message keeps
// stays within 2 KiB whatever its characters: a line of joined emoji ends
// early when the next one would not fit. Of a cluster longer than
// CLUSTER_KEPT_BYTES (dozens of stacked accents) only that much is shown;
// the longest emoji sequences take 35.
constexpr std::size_t MESSAGE_LINE_BYTES = 157;
constexpr std::size_t CLUSTER_KEPT_BYTES = 64;
static_assert((KEPT_FIRST_LINES + KEPT_LAST_LINES) * MESSAGE_LINE_BYTES <= 2048,
              "a kept text stays within 2 KiB");
static_assert(MESSAGE_LINE_COLUMNS * 4 <= MESSAGE_LINE_BYTES && CLUSTER_KEPT_BYTES < MESSAGE_LINE_BYTES,
              "a line of single characters, or a cluster cut short, always fits");
// A header line shows far less of a sender's name than this.
constexpr std::size_t SENDER_KEPT_BYTES = 128;

// Lines 0 to firstLines - 1 and the last lastLines lines of a text of `lines`
// lines, as they are shown, back to back in `bytes`; kept line i is bytes
// starts[i] up to starts[i + 1]. A text of up to KEPT_FIRST_LINES +
// KEPT_LAST_LINES lines is kept whole. The default is the empty text, which
// takes one empty line. A kept line read with decodeUtf8 gives the characters
// the cut measured: a byte outside any well-formed sequence is kept as it is,
// or as U+FFFD where what the display hides would otherwise join it to bytes
// it did not follow in the text.
struct KeptText {
    std::string bytes;
    std::array<std::uint16_t, KEPT_FIRST_LINES + KEPT_LAST_LINES + 1> starts{};
    std::uint8_t firstLines = 1;
    std::uint8_t lastLines = 0;
    std::size_t lines = 1;
};

// One pass over the text, which reads no further ahead than to the end of a
// tag (MARKUP_TAG_MAX_BYTES); what is copied is only what is kept. A null
// text reads as empty.
KeptText keepText(const char* text);
KeptText keepText(std::string_view text);

// What a log entry keeps of a text: its first KEPT_FIRST_LINES lines.
KeptText keepFirstLines(const KeptText& kept);

// Line `line` of the whole text, when it is one of the kept lines.
std::optional<std::string_view> keptLine(const KeptText& kept, std::size_t line);

// The sender's name as cleanName (messages/names.h) shows it, up to
// SENDER_KEPT_BYTES bytes, cut between characters. A null name reads as empty.
std::string keepSender(const char* sender);
