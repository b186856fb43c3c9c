// The markup the client writes chat in (BBCode): it wraps every link as
// [URL]...[/URL], and users write [b], [color=#ff0000], [url=...]text[/url]
// and the like. The display shows the text between the tags; a tag it does
// not know, or one that is not well formed, is text as typed ("[afk]").
#pragma once

#include <cstddef>
#include <cstdint>

// The longest tag recognised, most of it a link's target: a link of a few
// KiB (a long query, a picture given inline) is still a tag, and is hidden.
// A longer one is text as typed; the bound is what keeps the scan for a
// tag's end from reading the rest of a long text.
constexpr std::size_t MARKUP_TAG_MAX_BYTES = 8 * 1024;
// A tag's value may hold brackets in pairs ("[url=http://x.example/a[1]]",
// an address "[::1]"), nested this deep: the tag ends at the ']' that closes
// its own '['. The scan for that end stops at a line break or another
// control character, and at a '[' nested deeper. So a scan that reads a byte
// and finds no end holds open there the '[' of every later scan that reads it
// and finds none: a byte of a text is read by at most MARKUP_VALUE_DEPTH + 1
// scans that find no end, and once more by one that finds the end and hides it.
constexpr std::size_t MARKUP_VALUE_DEPTH = 4;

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
// a NUL, a line break or another control character ends the scan, so a NUL-terminated text may
// pass MARKUP_TAG_MAX_BYTES whatever is left of it. An opening tag is a known
// name in any case, with or without "=value"; a closing one is "/" and the
// name. Whether it has a partner does not matter.
MarkupTag markupTagAt(const char* at, std::size_t available);
