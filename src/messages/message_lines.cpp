#include "messages/message_lines.h"

#include <algorithm>
#include <cstring>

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
    // A NUL ends any sequence, so the decoder stops there by itself.
    std::size_t available(std::size_t) const { return 4; }
};

// Any other text: it ends at its length and may hold NULs.
struct ViewedText {
    const char* data;
    std::size_t known;
    bool endsAt(std::size_t at) const { return at >= known; }
    std::size_t available(std::size_t at) const { return known - at; }
};

// A line of MESSAGE_LINE_COLUMNS ASCII bytes, the common case, tested a word
// at a time; the last word overlaps the one before it.
bool asciiLineAt(const char* at) {
    static_assert(MESSAGE_LINE_COLUMNS > 24 && MESSAGE_LINE_COLUMNS <= 32, "four words test a line");
    std::uint64_t words[4];
    std::memcpy(&words[0], at, 8);
    std::memcpy(&words[1], at + 8, 8);
    std::memcpy(&words[2], at + 16, 8);
    std::memcpy(&words[3], at + MESSAGE_LINE_COLUMNS - 8, 8);
    return ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080u) == 0;
}

// The end of the display line that starts at `from`: as many characters as fit
// into MESSAGE_LINE_COLUMNS columns. A wide character that would take the
// last column and one more starts the next line. `run` holds the widths last
// looked up: a text is mostly of one script.
template <class Text>
std::size_t lineEnd(Text& text, std::size_t from, ColumnRun& run) {
    if (!text.endsAt(from + MESSAGE_LINE_COLUMNS - 1) && asciiLineAt(text.data + from))
        return from + MESSAGE_LINE_COLUMNS;
    std::size_t columns = 0;
    std::size_t at = from;
    while (!text.endsAt(at)) {
        const unsigned char byte = static_cast<unsigned char>(text.data[at]);
        std::size_t width = 1;
        std::size_t length = 1;
        if (byte >= 0x80) {
            const Utf8Character c = decodeUtf8(text.data + at, text.available(at));
            if (c.codePoint < run.first || c.codePoint > run.last)
                run = columnRunOf(c.codePoint);
            width = static_cast<std::size_t>(run.columns);
            length = c.length;
        }
        if (columns + width > MESSAGE_LINE_COLUMNS)
            break;
        columns += width;
        at += length;
    }
    return at;
}

// The text's lines are counted in one pass, remembering where the first
// KEPT_FIRST_LINES + 1 and the latest KEPT_LAST_LINES began; the kept lines
// are then copied in one piece from the start and one up to the end.
template <class Text>
KeptText keep(Text& text) {
    std::array<std::size_t, KEPT_FIRST_LINES + 1> firstStarts{};
    std::array<std::size_t, KEPT_LAST_LINES> latestStarts{};
    std::size_t lines = 0;
    std::size_t at = 0;
    ColumnRun run = columnRunOf(0);
    do {
        if (lines <= KEPT_FIRST_LINES)
            firstStarts[lines] = at;
        latestStarts[lines % KEPT_LAST_LINES] = at;
        at = lineEnd(text, at, run);
        ++lines;
    } while (!text.endsAt(at));
    const std::size_t end = at;
    // Valid for the first lines, the latest ones and the end.
    const auto startOf = [&](std::size_t line) {
        if (line == lines)
            return end;
        return line <= KEPT_FIRST_LINES ? firstStarts[line] : latestStarts[line % KEPT_LAST_LINES];
    };

    KeptText kept;
    kept.lines = lines;
    const bool whole = lines <= KEPT_FIRST_LINES + KEPT_LAST_LINES;
    kept.firstLines = static_cast<std::uint8_t>(whole ? lines : KEPT_FIRST_LINES);
    kept.lastLines = static_cast<std::uint8_t>(whole ? 0 : KEPT_LAST_LINES);
    const std::size_t headEnd = startOf(kept.firstLines);
    const std::size_t tailStart = startOf(lines - kept.lastLines);
    kept.bytes.reserve(headEnd + (end - tailStart));
    std::size_t slot = 0;
    const auto keepLines = [&](std::size_t from, std::size_t to) {
        const std::size_t begin = startOf(from);
        for (std::size_t line = from; line < to; ++line)
            kept.starts[slot++] = static_cast<std::uint16_t>(kept.bytes.size() + startOf(line) - begin);
        kept.bytes.append(text.data + begin, startOf(to) - begin);
    };
    keepLines(0, kept.firstLines);
    keepLines(lines - kept.lastLines, lines);
    kept.starts[slot] = static_cast<std::uint16_t>(kept.bytes.size());
    return kept;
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
    if (!sender)
        return {};
    std::size_t at = 0;
    while (sender[at] != '\0') {
        const std::size_t length = decodeUtf8(sender + at, 4).length;
        if (at + length > SENDER_KEPT_BYTES)
            break;
        at += length;
    }
    return std::string(sender, at);
}
