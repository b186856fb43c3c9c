// Spacer channels: root-level channels whose name starts with a tag such as
// "[spacer0]", "[cspacer]" or "[*spacer3]", which servers use for headings and
// rules between the channels. The client never shows the tag; what follows it
// is shown left, centred, right-aligned or repeated across the row.
//
// The tag is '[', an optional alignment mark ('c', 'r', 'l' or '*'), the word
// "spacer", then anything up to the first ']'. Both the mark and the word are
// matched case-sensitively, in lower case only, so that a name is taken for a
// tag only when written exactly as one: "[CSpacer]" is an ordinary name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum class SpacerAlignment { left, centre, right, repeat };

struct Spacer {
    SpacerAlignment alignment;
    std::string_view text;  // after the tag, within the name it was found in
};

// Only a root-level channel (depth 0) can be a spacer.
std::optional<Spacer> spacerOf(std::string_view name, int depth);
bool isSpacer(std::string_view name, int depth);

// What a channel is called on the display: a spacer's text, or the name.
std::string channelDisplayName(std::string_view name, int depth);

// One row of a channel list, at most `columns` display columns wide (a wide
// character takes two): two spaces of indent per level of depth, at most four
// levels, then the prefix (the selector " > " or "   "), then the name or a
// spacer's text laid out in what is left of the row. A spacer without text
// shows the indent and the prefix alone, so the selector stays visible. What
// does not fit is cut between characters.
std::string channelRowText(std::string_view name, int depth, std::string_view prefix, std::size_t columns);
