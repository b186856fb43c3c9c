#include <algorithm>
#include <string>

#include "ui/screens.h"

// The lines the display can show are lines 0 to 7, and the log page's text
// lines 3 to 7: those are what a message and a log entry keep.
static_assert(KEPT_LAST_LINES >= static_cast<std::size_t>(lcd::LINE_COUNT),
              "the overlay shows the last lines");
static_assert(KEPT_FIRST_LINES >= static_cast<std::size_t>(LAST_LINE - LOG_FIRST_LINE),
              "the log page shows the first lines");

namespace {

// The header's line, above line 0 for a text of more than seven lines.
long long headerLine(const KeptText& text, bool onLogPage) {
    if (onLogPage)
        return LOG_FIRST_LINE;
    return LAST_LINE - static_cast<long long>(std::min<std::size_t>(text.lines, INT32_MAX));
}

}  // namespace

int messageTop(const KeptText& text, bool onLogPage) {
    return static_cast<int>(std::max<long long>(headerLine(text, onLogPage), -1));
}

// Only the lines that land on lines 0 to 7 are visited, so a text of any
// length costs no more than the lines it shows. On the log page the lines
// below the text are blank.
void renderMessage(std::string_view sender, const KeptText& text, std::string_view suffix, bool onLogPage,
                   Frame& frame) {
    const long long top = headerLine(text, onLogPage);
    for (long long line = std::max(top, 0LL); line < lcd::LINE_COUNT; ++line)
        frame.lines[line] = {"", colour::white};
    if (top >= 0) {
        std::string header(sender);
        header += suffix;
        frame.lines[top] = {std::move(header), colour::white};
    }
    // Text line i lands on line top + 1 + i.
    const long long k = static_cast<long long>(std::min<std::size_t>(text.lines, INT32_MAX));
    for (long long line = std::max(top + 1, 0LL); line < lcd::LINE_COUNT; ++line) {
        const long long i = line - top - 1;
        if (i >= k)
            break;
        const std::optional<std::string_view> shown = keptLine(text, static_cast<std::size_t>(i));
        frame.lines[line] = {std::string(shown.value_or("")), colour::white};
    }
}
