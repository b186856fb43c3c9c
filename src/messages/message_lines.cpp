#include "messages/message_lines.h"

#include <algorithm>
#include <cstring>

#include "messages/columns.h"
#include "messages/graphemes.h"
#include "messages/markup.h"
#include "messages/names.h"
#include "messages/utf8.h"

namespace {

// A text as the client hands it over: it ends at its NUL. It is read in
// blocks: strnlen finds where a block's bytes are known to be no NUL, and the
// cut then reads them again from the cache, so memory is read once.
struct TerminatedText {
    static constexpr std::size_t BLOCK = 16 * 1024;
    const char* data;
    // Bytes before this are no NUL; when `ended`, it is where the NUL is.
    std::size_t known = 0;
    bool ended = false;

    bool endsAt(std::size_t at) {
        while (at >= known && !ended) {
            const std::size_t length = strnlen(data + known, BLOCK);
            known += length;
            ended = length < BLOCK;
        }
        return at >= known;
    }
    // The decoder and the tag scan both stop at a NUL by themselves.
    std::size_t available(std::size_t, std::size_t wanted) const { return wanted; }
};

// Any other text: it ends at its length and may hold NULs.
struct ViewedText {
    const char* data;
    std::size_t known;
    bool endsAt(std::size_t at) const { return at >= known; }
    std::size_t available(std::size_t at, std::size_t wanted) const { return std::min(wanted, known - at); }
};

constexpr std::uint64_t ONES = 0x0101010101010101u;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080u;

// Of a word of ASCII bytes, some high bit set when a byte is below `n` (at
// most 0x80), none when none is.
constexpr std::uint64_t bytesBelow(std::uint64_t word, std::uint64_t n) {
    return (word - ONES * n) & ~word & HIGH_BITS;
}

// Some high bit set unless all bytes are printable ASCII other than '[',
// which may start a tag.
constexpr std::uint64_t notPlain(std::uint64_t word) {
    return (word & HIGH_BITS) | bytesBelow(word, 0x20) | bytesBelow(word ^ (ONES * 0x7F), 1) |
           bytesBelow(word ^ (ONES * '['), 1);
}

// A line of MESSAGE_LINE_COLUMNS plain bytes, the common case, tested a word
// at a time; the last word overlaps the one before it. Each byte is a cluster
// of one column that nothing before it joins, but for a Prepend character.
inline bool plainLineAt(const char* at) {
    static_assert(MESSAGE_LINE_COLUMNS > 24 && MESSAGE_LINE_COLUMNS <= 32, "four words test a line");
    std::uint64_t words[4];
    std::memcpy(&words[0], at, 8);
    std::memcpy(&words[1], at + 8, 8);
    std::memcpy(&words[2], at + 16, 8);
    std::memcpy(&words[3], at + MESSAGE_LINE_COLUMNS - 8, 8);
    return (notPlain(words[0]) | notPlain(words[1]) | notPlain(words[2]) | notPlain(words[3])) == 0;
}

// Own lines built from what is shown of a text, one character at a time,
// measured as display lines of MESSAGE_LINE_COLUMNS on the way, up to the
// end of the last kept one. A display line ends when the cluster that comes
// next does not fit, so a character that joins the last cluster of a full
// line still goes with it. Clusters are those of the kept characters alone,
// so that the kept text, walked again, is cut the same.
struct LineCut {
    char bytes[KEPT_LINES * MESSAGE_LINE_BYTES];
    std::size_t size = 0;
    std::array<std::uint16_t, KEPT_LINES + 1> starts{};
    std::size_t ownLines = 1;
    // The display line being filled: where it starts, its columns.
    std::size_t lineStart = 0;
    std::size_t columns = 0;
    std::size_t lines = 1;
    // The own line holds a rule: empty, but taken.
    bool ruled = false;
    // What comes next would start a display line past the kept ones.
    bool full = false;
    ClusterWalk walk;
    // The cluster last begun, always on the current display line.
    std::size_t clusterStart = 0;
    // Characters that would join it beyond CLUSTER_KEPT_BYTES are left out.
    bool clusterFull = false;
    CharacterRuns runs;
    // Where the log entry's lines end, once a display line follows them.
    std::size_t firstLinesEnd = 0;
    std::size_t firstOwnLines = 0;

    // Of one character: a loop beats a call for so few bytes.
    void append(const char* from, std::size_t length) {
        char* to = bytes + size;
        size += length;
        for (std::size_t i = 0; i < length; ++i)
            to[i] = from[i];
    }
    bool taken() const { return size > starts[ownLines - 1] || ruled; }

    // A display line from byte `from` on; false when it would be one too many.
    bool newLine(std::size_t from) {
        if (lines == KEPT_LINES) {
            full = true;
            return false;
        }
        if (lines == KEPT_FIRST_LINES) {
            firstLinesEnd = from;
            firstOwnLines = ownLines;
        }
        ++lines;
        lineStart = from;
        columns = 0;
        return true;
    }
    bool newOwnLine() {
        if (!newLine(size))
            return false;
        starts[ownLines++] = static_cast<std::uint16_t>(size);
        ruled = false;
        return true;
    }
    // A line break, list item or rule: what follows starts a cluster.
    bool breakLine() {
        walk = ClusterWalk{};
        return newOwnLine();
    }

    // Shows one character; false when it is left out.
    bool show(char32_t codePoint, const char* from, std::size_t length) {
        return show(runs.of(codePoint), codePoint, from, length);
    }
    bool show(const CharacterRun& character, char32_t codePoint, const char* from, std::size_t length) {
        if (clusterFull || size - clusterStart + length > CLUSTER_KEPT_BYTES) {
            ClusterWalk tried = walk;
            if (!tried.next(character, codePoint)) {
                clusterFull = true;
                return false;
            }
        }
        const std::size_t before = walk.columns;
        if (walk.next(character, codePoint)) {
            const bool fits = !ruled && columns + walk.columns <= MESSAGE_LINE_COLUMNS &&
                              size - lineStart + length <= MESSAGE_LINE_BYTES;
            if (!fits && !(ruled ? newOwnLine() : newLine(size)))
                return false;
            clusterStart = size;
            clusterFull = false;
            columns += walk.columns;
            append(from, length);
            return true;
        }
        columns += walk.columns - before;
        // The cluster no longer fits where it began.
        if (clusterStart > lineStart &&
            (columns > MESSAGE_LINE_COLUMNS || size - lineStart + length > MESSAGE_LINE_BYTES)) {
            if (!newLine(clusterStart)) {
                size = clusterStart;
                return false;
            }
            columns = walk.columns;
        }
        append(from, length);
        return true;
    }

    // Whether the next printable ASCII character starts a display line.
    bool atPlainLine() const {
        return (size == lineStart && !ruled) ||
               (columns == MESSAGE_LINE_COLUMNS &&
                !(walk.state.started && walk.state.previous == GraphemeBreak::Prepend));
    }
    // Shows lines of plain bytes from `at` on while the text has them, one
    // at least unless the kept lines are full; returns where they end.
    template <class Text>
    std::size_t showPlainLines(Text& text, std::size_t at) {
        do {
            if (size > lineStart && !newLine(size))
                return at;
            std::memcpy(bytes + size, text.data + at, MESSAGE_LINE_COLUMNS);
            size += MESSAGE_LINE_COLUMNS;
            at += MESSAGE_LINE_COLUMNS;
        } while (!text.endsAt(at + MESSAGE_LINE_COLUMNS - 1) && plainLineAt(text.data + at));
        // As after the last byte shown alone: what a cluster's first
        // character leaves of the walk does not depend on what came before.
        const auto last = static_cast<unsigned char>(text.data[at - 1]);
        walk = ClusterWalk{};
        walk.next(runs.of(last), last);
        columns = MESSAGE_LINE_COLUMNS;
        clusterStart = size - 1;
        clusterFull = false;
        return at;
    }

    void showTag(MarkupEffect effect) {
        if (effect == MarkupEffect::Hidden || (taken() && !breakLine()))
            return;
        walk = ClusterWalk{};
        if (effect == MarkupEffect::ListItem) {
            show('-', "-", 1);
            show(' ', " ", 1);
        } else {
            ruled = true;
        }
    }

    // The text ended: a line break it ends with ends its last line, and
    // starts no empty one after it.
    void endText() {
        if (ownLines > 1 && !taken()) {
            --ownLines;
            --lines;
        }
    }

    KeptText kept() const {
        KeptText kept;
        kept.bytes.assign(bytes, size);
        std::copy_n(starts.begin(), ownLines, kept.starts.begin());
        kept.starts[ownLines] = static_cast<std::uint16_t>(size);
        kept.lines = static_cast<std::uint8_t>(ownLines);
        const bool cutForTheLog = firstOwnLines > 0 && firstOwnLines <= ownLines;
        kept.firstLinesEnd = static_cast<std::uint16_t>(cutForTheLog ? firstLinesEnd : size);
        kept.firstOwnLines = static_cast<std::uint8_t>(cutForTheLog ? firstOwnLines : ownLines);
        return kept;
    }
};

template <class Text>
KeptText keep(Text& text) {
    LineCut cut;
    // The last byte shown is the text's byte before `at`; before the first
    // nothing is shown.
    bool afterItsNeighbour = true;
    std::size_t at = 0;
    while (!cut.full && !text.endsAt(at)) {
        const char* from = text.data + at;
        const unsigned char byte = static_cast<unsigned char>(*from);
        if (byte >= 0x80) {
            const Utf8Character c = decodeUtf8(from, text.available(at, 4));
            if (breaksLineBeyondAscii(c.codePoint)) {
                cut.breakLine();
                afterItsNeighbour = false;
            } else if (showsAsReplacement(c, from, afterItsNeighbour)) {
                cut.show(REPLACEMENT_CHARACTER, REPLACEMENT_UTF8, sizeof REPLACEMENT_UTF8 - 1);
                afterItsNeighbour = false;
            } else {
                afterItsNeighbour = cut.show(c.codePoint, from, c.length);
            }
            at += c.length;
            continue;
        }
        if (cut.atPlainLine() && !text.endsAt(at + MESSAGE_LINE_COLUMNS - 1) && plainLineAt(from)) {
            at = cut.showPlainLines(text, at);
            afterItsNeighbour = true;
            continue;
        }
        if (byte == '[') {
            const MarkupTag tag = markupTagAt(from, text.available(at, MARKUP_TAG_MAX_BYTES));
            if (tag.length > 0) {
                cut.showTag(tag.effect);
                at += tag.length;
                afterItsNeighbour = false;
                continue;
            }
        }
        ++at;
        if (byte == '\n' || byte == '\r') {
            if (byte == '\r' && !text.endsAt(at) && text.data[at] == '\n')
                ++at;
            cut.breakLine();
            afterItsNeighbour = false;
        } else if (byte == '\t') {
            cut.show(' ', " ", 1);
            afterItsNeighbour = false;
        } else if (byte < 0x20 || byte == 0x7F) {
            afterItsNeighbour = false;
        } else {
            afterItsNeighbour = cut.show(byte, from, 1);
        }
    }
    if (!cut.full)
        cut.endText();
    return cut.kept();
}

// Calls `line(own, shown)` for each display line of the kept text at
// `columns` columns, with the own line it is of; false from it stops.
template <class Line>
void forEachDisplayLine(const KeptText& kept, std::size_t columns, Line&& line) {
    for (std::size_t own = 0; own < kept.lines; ++own) {
        std::string_view rest = ownLine(kept, own);
        do {
            const std::string_view shown = cutToColumns(rest, columns, MESSAGE_LINE_BYTES);
            if (!line(own, shown))
                return;
            // Empty only for an empty own line, or a cluster wider than
            // the line, which ends it.
            if (shown.empty())
                break;
            rest.remove_prefix(shown.size());
        } while (!rest.empty());
    }
}

}  // namespace

KeptText keepText(const char* text) {
    TerminatedText terminated{text ? text : ""};
    return keep(terminated);
}

KeptText keepText(std::string_view text) {
    ViewedText viewed{text.data(), text.size()};
    return keep(viewed);
}

std::string_view ownLine(const KeptText& kept, std::size_t line) {
    if (line >= kept.lines)
        return {};
    return std::string_view(kept.bytes).substr(kept.starts[line], kept.starts[line + 1] - kept.starts[line]);
}

TextLayout layOutText(const KeptText& kept, std::size_t columns) {
    TextLayout layout;
    forEachDisplayLine(kept, columns, [&](std::size_t, std::string_view line) {
        layout.lines[layout.count++] = line;
        return layout.count < KEPT_LINES;
    });
    return layout;
}

KeptText keepFirstLines(const KeptText& kept) {
    KeptText first;
    if (kept.firstOwnLines > 0) {
        first.lines = kept.firstOwnLines;
        std::copy_n(kept.starts.begin(), first.lines, first.starts.begin());
        first.starts[first.lines] = kept.firstLinesEnd;
        first.bytes.assign(kept.bytes, 0, kept.firstLinesEnd);
        first.firstLinesEnd = kept.firstLinesEnd;
        first.firstOwnLines = first.lines;
        return first;
    }
    std::size_t shown = 0;
    std::size_t end = 0;
    forEachDisplayLine(kept, MESSAGE_LINE_COLUMNS, [&](std::size_t own, std::string_view line) {
        first.lines = static_cast<std::uint8_t>(own + 1);
        end = static_cast<std::size_t>(line.data() - kept.bytes.data()) + line.size();
        return ++shown < KEPT_FIRST_LINES;
    });
    std::copy_n(kept.starts.begin(), first.lines, first.starts.begin());
    first.starts[first.lines] = static_cast<std::uint16_t>(end);
    first.bytes.assign(kept.bytes, 0, end);
    return first;
}

std::string keepSender(const char* sender) {
    return cleanName(sender, SENDER_KEPT_BYTES);
}
