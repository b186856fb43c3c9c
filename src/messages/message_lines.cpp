#include "messages/message_lines.h"

#include <algorithm>
#include <cstring>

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

// The properties of the ASCII characters, looked up once.
const std::array<CharacterRun, 0x80> ASCII_RUNS = [] {
    std::array<CharacterRun, 0x80> runs{};
    for (char32_t c = 0; c < 0x80; ++c)
        runs[c] = characterRunOf(c);
    return runs;
}();

struct Line {
    char bytes[MESSAGE_LINE_BYTES];
    std::size_t size;
};

// Display lines built from what is shown of a text, one character at a time,
// keeping only the first KEPT_FIRST_LINES and the latest KEPT_LAST_LINES. A
// line ends when the cluster that comes next does not fit, so a character
// that joins the last cluster of a full line still goes with it.
struct LineCut {
    std::array<Line, KEPT_FIRST_LINES> first;
    std::array<Line, KEPT_LAST_LINES> latest;
    std::size_t lines = 1;
    Line* line = &first[0];
    std::size_t columns = 0;
    // The line holds a rule: empty, but taken.
    bool ruled = false;
    ClusterState state;
    // The cluster last begun, always on the current line.
    std::size_t clusterStart = 0;
    std::size_t clusterCharacters = 0;
    std::size_t clusterColumns = 0;
    bool clusterIsEmoji = false;
    // Characters of it beyond CLUSTER_KEPT_BYTES are dropped.
    bool clusterFull = false;
    // The run last looked up; empty at first, so the first character beyond
    // ASCII looks up its own.
    CharacterRun run{1, 0, GraphemeBreak::Other, false, false, false, 1};

    LineCut() { line->size = 0; }

    Line& lineAt(std::size_t i) { return i < KEPT_FIRST_LINES ? first[i] : latest[i % KEPT_LAST_LINES]; }
    // Of one character: a loop beats a call for so few bytes.
    void append(const char* bytes, std::size_t length) {
        char* to = line->bytes + line->size;
        line->size += length;
        for (std::size_t i = 0; i < length; ++i)
            to[i] = bytes[i];
    }
    bool taken() const { return line->size > 0 || ruled; }

    void newLine() {
        line = &lineAt(lines++);
        line->size = 0;
        columns = 0;
        ruled = false;
    }
    // A line break, list item or rule: what follows starts a cluster.
    void breakLine() {
        newLine();
        state = ClusterState{};
    }

    void beginCluster(const CharacterRun& character, std::size_t width) {
        clusterStart = line->size;
        clusterCharacters = 1;
        clusterColumns = width;
        clusterIsEmoji = character.emoji;
        clusterFull = false;
        columns += width;
    }
    // The cluster being read no longer fits where it began.
    void moveCluster() {
        Line& before = *line;
        newLine();
        std::memcpy(line->bytes, before.bytes + clusterStart, before.size - clusterStart);
        line->size = before.size - clusterStart;
        before.size = clusterStart;
        columns = clusterColumns;
        clusterStart = 0;
    }

    // Shows one character; false when it is dropped.
    bool show(char32_t codePoint, const char* bytes, std::size_t length) {
        if (codePoint < 0x80) {
            return show(ASCII_RUNS[codePoint], codePoint, bytes, length);
        }
        if (codePoint < run.first || codePoint > run.last)
            run = characterRunOf(codePoint);
        return show(run, codePoint, bytes, length);
    }
    bool show(const CharacterRun& character, char32_t codePoint, const char* bytes, std::size_t length) {
        if (startsCluster(state, character)) {
            const std::size_t width = character.columns == 2 || character.emojiPresentation ? 2 : 1;
            if (ruled || columns + width > MESSAGE_LINE_COLUMNS || line->size + length > MESSAGE_LINE_BYTES)
                newLine();
            beginCluster(character, width);
            append(bytes, length);
            return true;
        }
        if (clusterFull || line->size - clusterStart + length > CLUSTER_KEPT_BYTES) {
            clusterFull = true;
            return false;
        }
        // An emoji of text presentation followed by the emoji variation
        // selector is drawn as emoji.
        if (++clusterCharacters == 2 && codePoint == 0xFE0F && clusterIsEmoji && clusterColumns == 1) {
            ++clusterColumns;
            ++columns;
        }
        if (clusterStart > 0 && (columns > MESSAGE_LINE_COLUMNS || line->size + length > MESSAGE_LINE_BYTES))
            moveCluster();
        append(bytes, length);
        return true;
    }

    // Whether the next printable ASCII character starts a line.
    bool atPlainLine() const {
        return (line->size == 0 && !ruled) || (columns == MESSAGE_LINE_COLUMNS &&
                                               !(state.started && state.previous == GraphemeBreak::Prepend));
    }
    // Shows lines of plain bytes from `at` on while the text has them, one
    // at least; returns where they end.
    template <class Text>
    std::size_t showPlainLines(Text& text, std::size_t at) {
        do {
            if (line->size > 0)
                newLine();
            std::memcpy(line->bytes, text.data + at, MESSAGE_LINE_COLUMNS);
            line->size = MESSAGE_LINE_COLUMNS;
            at += MESSAGE_LINE_COLUMNS;
        } while (!text.endsAt(at + MESSAGE_LINE_COLUMNS - 1) && plainLineAt(text.data + at));
        state = ClusterState{};
        state.started = true;
        columns = MESSAGE_LINE_COLUMNS - 1;
        beginCluster(ASCII_RUNS[static_cast<unsigned char>(text.data[at - 1])], 1);
        clusterStart = MESSAGE_LINE_COLUMNS - 1;
        return at;
    }

    void showTag(MarkupEffect effect) {
        switch (effect) {
            case MarkupEffect::Hidden:
                break;
            case MarkupEffect::ListItem:
                if (taken())
                    breakLine();
                state = ClusterState{};
                show('-', "-", 1);
                show(' ', " ", 1);
                break;
            case MarkupEffect::Rule:
                if (taken())
                    breakLine();
                state = ClusterState{};
                ruled = true;
                break;
        }
    }

    KeptText kept() {
        KeptText kept;
        kept.lines = lines;
        const bool whole = lines <= KEPT_FIRST_LINES + KEPT_LAST_LINES;
        kept.firstLines = static_cast<std::uint8_t>(whole ? lines : KEPT_FIRST_LINES);
        kept.lastLines = static_cast<std::uint8_t>(whole ? 0 : KEPT_LAST_LINES);
        std::size_t size = 0;
        for (std::size_t i = 0; i < kept.firstLines; ++i)
            size += lineAt(i).size;
        for (std::size_t i = lines - kept.lastLines; i < lines; ++i)
            size += lineAt(i).size;
        kept.bytes.reserve(size);
        std::size_t slot = 0;
        const auto keep = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                kept.starts[slot++] = static_cast<std::uint16_t>(kept.bytes.size());
                kept.bytes.append(lineAt(i).bytes, lineAt(i).size);
            }
        };
        keep(0, kept.firstLines);
        keep(lines - kept.lastLines, lines);
        kept.starts[slot] = static_cast<std::uint16_t>(kept.bytes.size());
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
    while (!text.endsAt(at)) {
        const char* from = text.data + at;
        const unsigned char byte = static_cast<unsigned char>(*from);
        if (byte >= 0x80) {
            const Utf8Character c = decodeUtf8(from, text.available(at, 4));
            if (showsAsReplacement(c, from, afterItsNeighbour)) {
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
    return cut.kept();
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

KeptText keepFirstLines(const KeptText& kept) {
    KeptText first;
    first.lines = kept.lines;
    first.firstLines = static_cast<std::uint8_t>(std::min<std::size_t>(kept.firstLines, KEPT_FIRST_LINES));
    first.lastLines = 0;
    std::copy_n(kept.starts.begin(), first.firstLines + 1, first.starts.begin());
    first.bytes.assign(kept.bytes, 0, first.starts[first.firstLines]);
    return first;
}

std::optional<std::string_view> keptLine(const KeptText& kept, std::size_t line) {
    std::size_t slot;
    if (line < kept.firstLines)
        slot = line;
    else if (line < kept.lines && line >= kept.lines - kept.lastLines)
        slot = kept.firstLines + (line - (kept.lines - kept.lastLines));
    else
        return std::nullopt;
    return std::string_view(kept.bytes).substr(kept.starts[slot], kept.starts[slot + 1] - kept.starts[slot]);
}

std::string keepSender(const char* sender) {
    return cleanName(sender, SENDER_KEPT_BYTES);
}
