// Any bytes as a settings file's text, rewritten with any settings (taken from
// the input's first byte). The rewrite reads back as those settings; a second
// rewrite changes nothing; every line that is not one of the plugin's keys
// is still there, byte for byte and in order; the byte order mark stays or
// stays away; the lines warned of in the rewrite are only such kept lines
// that cannot be read; and UTF-8 stays UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_file.h"
#include "settings/settings_text.h"

namespace {

using settings::Settings;

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view KEYS[] = {"private_messages", "channel_messages", "server_messages", "pokes",
                                     "message_stay",     "other_tabs"};

[[noreturn]] void fail(const char* what, const std::string& text, const std::string& rewritten) {
    std::fprintf(stderr, "settings fuzz: %s\n--- text (%zu bytes)\n%s\n--- rewritten (%zu bytes)\n%s\n", what,
                 text.size(), text.c_str(), rewritten.size(), rewritten.c_str());
    std::abort();
}

Settings settingsOf(std::uint8_t bits) {
    Settings s;
    s.privateMessages = bits & 1;
    s.channelMessages = bits & 2;
    s.serverMessages = bits & 4;
    s.pokes = bits & 8;
    s.otherTabsShown = bits & 16;
    s.stay = static_cast<settings::MessageStay>((bits >> 5) % settings::MESSAGE_STAYS);
    return s;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Told apart here on their own terms rather than by the reader's code: a
// line whose first word, before an '=', is one of the keys.
bool isKeyLine(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && isSpace(line[at]))
        ++at;
    for (std::string_view key : KEYS) {
        if (line.substr(at, key.size()) != key)
            continue;
        std::size_t after = at + key.size();
        while (after < line.size() && isSpace(line[after]))
            ++after;
        if (after < line.size() && line[after] == '=')
            return true;
    }
    return false;
}

// The lines that are not the plugin's, each with its line end. The last line
// of a text may lack one, which the rewrite adds when it appends after it.
std::vector<std::string> otherLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at =
        text.compare(0, BYTE_ORDER_MARK.size(), BYTE_ORDER_MARK) == 0 ? BYTE_ORDER_MARK.size() : 0;
    while (at < text.size()) {
        std::size_t next = text.find('\n', at);
        next = next == std::string::npos ? text.size() : next + 1;
        const std::string_view line(text.data() + at, next - at);
        if (!isKeyLine(line))
            lines.emplace_back(line);
        at = next;
    }
    return lines;
}

bool sameLines(std::vector<std::string> before, const std::vector<std::string>& after) {
    if (before.size() != after.size())
        return false;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i])
            continue;
        const bool gainedEnd = i + 1 == before.size() && before[i].back() != '\n' &&
                               (after[i] == before[i] + "\n" || after[i] == before[i] + "\r\n");
        if (!gainedEnd)
            return false;
    }
    return true;
}

std::size_t unreadableLines(const std::vector<std::string>& warnings) {
    std::size_t count = 0;
    for (const std::string& warning : warnings) {
        if (warning.find("is not key=value") != std::string::npos)
            ++count;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > settings::MAX_FILE_BYTES + 1)
        return 0;
    const Settings wanted = settingsOf(data[0]);
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<std::string> warnings;
    settings::readSettingsText(text, warnings);
    const std::string rewritten = settings::rewriteSettingsText(text, wanted);

    std::vector<std::string> again;
    if (settings::readSettingsText(rewritten, again) != wanted)
        fail("the rewrite does not read back as the settings written", text, rewritten);
    if (again.size() != unreadableLines(again) || again.size() != unreadableLines(warnings))
        fail("the rewrite warns of other lines than the kept ones that cannot be read", text, rewritten);
    if (settings::rewriteSettingsText(rewritten, wanted) != rewritten)
        fail("a second rewrite changed the text", text, rewritten);
    if (!sameLines(otherLines(text), otherLines(rewritten)))
        fail("a line that is not the plugin's changed, moved or went", text, rewritten);
    const bool markBefore = text.compare(0, BYTE_ORDER_MARK.size(), BYTE_ORDER_MARK) == 0;
    const bool markAfter = rewritten.compare(0, BYTE_ORDER_MARK.size(), BYTE_ORDER_MARK) == 0;
    if (markBefore != markAfter)
        fail("the byte order mark came or went", text, rewritten);
    if (settings::isUtf8(text) && !settings::isUtf8(rewritten))
        fail("UTF-8 text became something else", text, rewritten);
    return 0;
}
