/*
 * Reads a settings text into a Settings value and writes new values back into the same text. Both
 * directions cut the text into lines, parse each into offsets rather than copies, and look the key
 * up in one table whose entries convert between a setting and the index of its word. Reading
 * collects warnings and lets later values win; rewriting copies the untouched bytes by those
 * offsets and appends the keys it did not meet. No state is kept between calls.
 */
#include "settings/settings_text.h"

#include <cstddef>
#include <iterator>
#include <string_view>

#include "messages/utf8.h"

namespace settings {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// A key's values in the order of the setting's own: for a switch the first is
// on, for message_stay the order of MessageStay.
struct Key {
    const char* name;
    // Sized for the key with the most values; a switch leaves the remaining entries null, so loops
    // must stop at valueCount.
    const char* values[MESSAGE_STAYS];
    int valueCount;
    // Gives the index into values of the current setting; set takes such an index, so the two must
    // agree on the order.
    int (*get)(const Settings&);
    void (*set)(Settings&, int);
};

int switchValue(bool on) {
    return on ? 0 : 1;
}

// In the order a rewrite appends the keys a file lacks.
const Key KEYS[] = {
    {"private_messages",
     {"on", "off"},
     2,
     [](const Settings& s) { return switchValue(s.privateMessages); },
     [](Settings& s, int v) { s.privateMessages = v == 0; }},
    {"channel_messages",
     {"on", "off"},
     2,
     [](const Settings& s) { return switchValue(s.channelMessages); },
     [](Settings& s, int v) { s.channelMessages = v == 0; }},
    {"server_messages",
     {"on", "off"},
     2,
     [](const Settings& s) { return switchValue(s.serverMessages); },
     [](Settings& s, int v) { s.serverMessages = v == 0; }},
    {"pokes",
     {"on", "off"},
     2,
     [](const Settings& s) { return switchValue(s.pokes); },
     [](Settings& s, int v) { s.pokes = v == 0; }},
    {"message_stay",
     {"until_ok", "10", "30", "60"},
     MESSAGE_STAYS,
     [](const Settings& s) { return static_cast<int>(s.stay); },
     [](Settings& s, int v) { s.stay = static_cast<MessageStay>(v); }},
    {"other_tabs",
     {"shown", "hidden"},
     2,
     [](const Settings& s) { return switchValue(s.otherTabsShown); },
     [](Settings& s, int v) { s.otherTabsShown = v == 0; }},
};
// Also sizes the per-key arrays of both passes, and as an index means "no such key".
constexpr std::size_t KEY_COUNT = std::size(KEYS);

bool isSpace(char c) {
    // A CR is taken as space, so that a CR LF line end reads as LF does.
    return c == ' ' || c == '\t' || c == '\r';
}

struct Line {
    std::size_t begin;
    // Where the line end starts (or the text ends), and where the next line begins.
    std::size_t end;
    std::size_t next;
};

// On the last line without a newline, next equals end, which is how callers tell that no line end
// follows. For "a=1\nb=2" at 0 this gives end 3 and next 4; at 4, both are 7.
Line lineAt(const std::string& text, std::size_t at) {
    const std::size_t newline = text.find('\n', at);
    if (newline == std::string::npos)
        return {at, text.size(), text.size()};
    return {at, newline, newline + 1};
}

enum class LineKind { Blank, Comment, Unreadable, Pair };

// Where a line's key and value are, without the spaces around them.
struct Parsed {
    LineKind kind = LineKind::Blank;
    std::size_t keyBegin = 0, keyEnd = 0;
    std::size_t valueBegin = 0, valueEnd = 0;
};

Parsed parseLine(const std::string& text, const Line& line) {
    Parsed p;
    std::size_t at = line.begin;
    while (at < line.end && isSpace(text[at]))
        ++at;
    if (at == line.end)
        return p;
    if (text[at] == '#' || text[at] == ';') {
        p.kind = LineKind::Comment;
        return p;
    }
    const std::size_t equals = text.find('=', at);
    // The search runs over the whole text, so an '=' found on a later line must not count for this
    // one.
    if (equals == std::string::npos || equals >= line.end) {
        p.kind = LineKind::Unreadable;
        return p;
    }
    p.kind = LineKind::Pair;
    // Only the first '=' splits the line: "pokes=on=off" has the value "on=off", which the key
    // refuses.
    p.keyBegin = at;
    p.keyEnd = equals;
    while (p.keyEnd > p.keyBegin && isSpace(text[p.keyEnd - 1]))
        --p.keyEnd;
    p.valueBegin = equals + 1;
    while (p.valueBegin < line.end && isSpace(text[p.valueBegin]))
        ++p.valueBegin;
    p.valueEnd = line.end;
    while (p.valueEnd > p.valueBegin && isSpace(text[p.valueEnd - 1]))
        --p.valueEnd;
    return p;
}

// KEY_COUNT for a key that is not the plugin's.
std::size_t keyIndex(const std::string& text, const Parsed& p) {
    // The comparison is exact, so "Pokes" is a foreign key and its line passes through untouched.
    const std::string_view key(text.data() + p.keyBegin, p.keyEnd - p.keyBegin);
    for (std::size_t k = 0; k < KEY_COUNT; ++k) {
        if (key == KEYS[k].name)
            return k;
    }
    return KEY_COUNT;
}

// -1 for a value the key does not take.
int valueIndex(const Key& key, const std::string& text, const Parsed& p) {
    const std::string_view value(text.data() + p.valueBegin, p.valueEnd - p.valueBegin);
    for (int v = 0; v < key.valueCount; ++v) {
        if (value == key.values[v])
            return v;
    }
    return -1;
}

// "on or off", "until_ok, 10, 30 or 60".
std::string valueList(const Key& key) {
    std::string list;
    for (int v = 0; v < key.valueCount; ++v) {
        if (v > 0)
            list += v + 1 == key.valueCount ? " or " : ", ";
        list += key.values[v];
    }
    return list;
}

std::size_t textStart(const std::string& text) {
    // compare clips to the text's length, so a text shorter than the mark is simply unequal and
    // starts at 0.
    return text.compare(0, BYTE_ORDER_MARK.size(), BYTE_ORDER_MARK) == 0 ? BYTE_ORDER_MARK.size() : 0;
}

}  // namespace

bool isUtf8(const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        // Where char is signed, bytes from 0x80 up are negative and would pass as ASCII without
        // the cast.
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const Utf8Character c = decodeUtf8(bytes.data() + at, bytes.size() - at);
        // A lead byte of 0x80 or more never stands alone in UTF-8, so length 1 here means a
        // malformed sequence.
        if (c.length == 1)
            return false;
        at += c.length;
    }
    return true;
}

Settings readSettingsText(const std::string& text, std::vector<std::string>& warnings) {
    Settings settings;
    // The line each key was first met on; 0 while it was not.
    std::size_t firstLine[KEY_COUNT] = {};
    std::size_t number = 0;
    for (std::size_t at = textStart(text); at < text.size();) {
        const Line line = lineAt(text, at);
        at = line.next;
        // Counted before the line is judged, so blank lines, comments and foreign keys keep the
        // numbers an editor shows.
        const std::string where = "line " + std::to_string(++number);
        const Parsed p = parseLine(text, line);
        if (p.kind == LineKind::Unreadable)
            warnings.push_back(where + " is not key=value; it is left as it is");
        if (p.kind != LineKind::Pair)
            continue;
        const std::size_t k = keyIndex(text, p);
        if (k == KEY_COUNT)
            continue;
        const Key& key = KEYS[k];
        const int value = valueIndex(key, text, p);
        if (value < 0) {
            // The value named is the one in force now: after a valid "pokes=off", a bad
            // "pokes=maybe" reports that pokes stays off.
            warnings.push_back(where + ": " + key.name + " takes " + valueList(key) + "; " + key.name +
                               " stays " + key.values[key.get(settings)]);
        } else {
            if (firstLine[k] != 0)
                warnings.push_back(where + ": " + key.name + " is set again (first on line " +
                                   std::to_string(firstLine[k]) + "); this later value counts");
            key.set(settings, value);
        }
        if (firstLine[k] == 0)
            firstLine[k] = number;
    }
    return settings;
}

std::string rewriteSettingsText(const std::string& text, const Settings& settings) {
    const std::size_t start = textStart(text);
    const Line first = lineAt(text, start);
    // The middle check keeps the look back at the CR from reaching before the first line when that
    // line is empty.
    const char* lineEnd =
        first.next > first.end && first.end > start && text[first.end - 1] == '\r' ? "\r\n" : "\n";

    std::string out(text, 0, start);
    // Room for all six keys appended at their longest with CR LF, 118 bytes, plus one line end
    // before them.
    out.reserve(text.size() + 128);
    bool written[KEY_COUNT] = {};
    for (std::size_t at = start; at < text.size();) {
        const Line line = lineAt(text, at);
        at = line.next;
        const Parsed p = parseLine(text, line);
        const std::size_t k = p.kind == LineKind::Pair ? keyIndex(text, p) : KEY_COUNT;
        if (k == KEY_COUNT) {
            out.append(text, line.begin, line.next - line.begin);
            continue;
        }
        // Drops the repeat with its line end. The first line holds the new value, and a kept later
        // line would override it at the next reading.
        if (written[k])
            continue;
        written[k] = true;
        // Only the value between the two offsets is replaced: "pokes = on  # x" has the value "on
        // # x", so all of that gives way to the new word.
        out.append(text, line.begin, p.valueBegin - line.begin);
        out += KEYS[k].values[KEYS[k].get(settings)];
        out.append(text, p.valueEnd, line.next - p.valueEnd);
    }
    for (std::size_t k = 0; k < KEY_COUNT; ++k) {
        if (written[k])
            continue;
        // An unfinished last line is ended first, or the new key would run into it; a text that is
        // empty or only a mark gets no blank line.
        if (out.size() > start && out.back() != '\n')
            out += lineEnd;
        out += KEYS[k].name;
        out += '=';
        out += KEYS[k].values[KEYS[k].get(settings)];
        out += lineEnd;
    }
    return out;
}

}  // namespace settings
