// The markup the client writes chat in (BBCode): it wraps every link as
// [URL]...[/URL], and users write [b], [color=#ff0000], [url=...]text[/url]
// and the like. The display shows the text between the tags; a tag it does
// not know, or one that is not well formed, is text as typed ("[afk]").
#pragma once

#include <cstddef>
#include <cstdint>

// The longest tag recognised, most of it a link's target. Scanning for the end
// of a tag also stops at the first '[' or control character, so each byte of
// a text is read by at most one candidate tag before it is shown.
constexpr std::size_t MARKUP_TAG_MAX_BYTES = 1024;

enum class MarkupEffect : std::uint8_t {
    // Shows nothing: a tag of style, colour, size, links, quotes and layout.
    Hidden,
    // [*]: a list item starts a line of its own, shown as "- ".
    ListItem,
    // [hr]: a horizontal rule takes an empty line of its own.
    Rule,
};

struct MarkupTag {
    // Bytes the tag takes, "[" to "]"; 0 when no known tag starts here.
    std::size_t length;
    MarkupEffect effect;
};

// The tag that starts at `at`, a '[', of which `available` bytes may be read;
// a NUL or a control character ends the scan, so a NUL-terminated text may
// pass MARKUP_TAG_MAX_BYTES whatever is left of it. An opening tag is a known
// name in any case, with or without "=value"; a closing one is "/" and the
// name. Whether it has a partner does not matter.
MarkupTag markupTagAt(const char* at, std::size_t available);
