// What a message says, as its own lines, and the part of it any display can
// ever show. A text is shown as the client shows it: its markup
// (messages/markup.h) hidden, its line breaks (CR, LF or both, U+0085,
// U+2028 and U+2029) and list items and rules starting new lines (a line
// break that ends the text starts none), a tab as a space and other control
// characters not at all. Each display lays those own lines out for its width
// (layOutText): an own line is wrapped into display lines between what a
// reader sees as one character (messages/graphemes.h), by the one rule of
// messages/columns.h. Only a message's first display lines at the widest
// layout are ever drawn, so only the own lines they come from are kept, and
// what is held for a message does not grow with its length or its markup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The widest layout's display lines: the colour display's.
constexpr std::size_t MESSAGE_LINE_COLUMNS = 29;
// A message keeps what its first KEPT_LINES display lines at
// MESSAGE_LINE_COLUMNS show: the overlay shows six, or five and the ellipsis
// when there are more (view/overlay.cpp checks both), so the seventh tells
// it that there are. A narrower layout's lines come from the same text: the
// first few of them end no later than as many lines of the widest one.
constexpr std::size_t KEPT_LINES = 7;
// The Message Log page shows a text's first five display lines; that is
// what a log entry keeps.
constexpr std::size_t KEPT_FIRST_LINES = 5;
static_assert(KEPT_FIRST_LINES < KEPT_LINES, "a log entry keeps a part of what a message keeps");
// A display line holds at most this many bytes, so that what a message keeps
// stays within 2 KiB whatever its characters: a line of joined emoji ends
// early when the next one would not fit. Of a cluster longer than
// CLUSTER_KEPT_BYTES (dozens of stacked accents) only that much is shown;
// the longest emoji sequences take 35.
constexpr std::size_t MESSAGE_LINE_BYTES = 157;
constexpr std::size_t CLUSTER_KEPT_BYTES = 64;
static_assert(KEPT_LINES * MESSAGE_LINE_BYTES <= 2048, "a kept text stays within 2 KiB");
static_assert(MESSAGE_LINE_COLUMNS * 4 <= MESSAGE_LINE_BYTES && CLUSTER_KEPT_BYTES < MESSAGE_LINE_BYTES,
              "a line of single characters, or a cluster cut short, always fits");
// A header line shows far less of a sender's name than this.
constexpr std::size_t SENDER_KEPT_BYTES = 128;

// The own lines of a text as they are shown, back to back in `bytes`: own
// line i is bytes starts[i] up to starts[i + 1]. The last may end early,
// where the kept display lines end. The default is the empty text, which
// is one empty line. An own line read with decodeUtf8 gives the characters
// the cut measured, and its clusters are those the cut saw: a byte outside
// any well-formed sequence is kept as it is, or as U+FFFD where what the
// display hides would otherwise join it to bytes it did not follow in the
// text; a character that would join a cluster already CLUSTER_KEPT_BYTES
// long is left out.
struct KeptText {
    std::string bytes;
    std::array<std::uint16_t, KEPT_LINES + 1> starts{};
    std::uint8_t lines = 1;
    // Where the first KEPT_FIRST_LINES display lines end, and the own lines
    // they are of, as keepText measured them on its way (0: not measured),
    // so that a log entry is made without walking the text again.
    std::uint16_t firstLinesEnd = 0;
    std::uint8_t firstOwnLines = 0;
};

// One pass over the text, which reads no further ahead than to the end of a
// tag (MARKUP_TAG_MAX_BYTES) and stops where the last kept display line
// ends; what is copied is only what is kept. A null text reads as empty.
KeptText keepText(const char* text);
KeptText keepText(std::string_view text);

// What a log entry keeps of a text: what its first KEPT_FIRST_LINES display
// lines at MESSAGE_LINE_COLUMNS show.
KeptText keepFirstLines(const KeptText& kept);

std::string_view ownLine(const KeptText& kept, std::size_t line);

// The first display lines of a kept text at `columns` columns (at least two):
// each own line in turn, wrapped where the cluster that comes next would
// pass the columns or MESSAGE_LINE_BYTES; an empty own line is one empty
// display line. At most KEPT_LINES of them, views into the kept text.
struct TextLayout {
    std::array<std::string_view, KEPT_LINES> lines{};
    std::size_t count = 0;
};
TextLayout layOutText(const KeptText& kept, std::size_t columns);

// The sender's name as cleanName (messages/names.h) shows it, up to
// SENDER_KEPT_BYTES bytes, cut between characters. A null name reads as empty.
std::string keepSender(const char* sender);
