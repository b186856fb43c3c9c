#include "view/overlay.h"

#include <algorithm>
#include <string>

#include "messages/columns.h"

// The overlay shows a text's first lines, as does the log page (lines 3 to
// 7): those are what a message and a log entry keep.
static_assert(KEPT_LINES > static_cast<std::size_t>(OVERLAY_TEXT_LINES),
              "a text kept whole shows whole, a longer one its first lines and the ellipsis");
static_assert(KEPT_FIRST_LINES >= static_cast<std::size_t>(LAST_LINE - LOG_FIRST_LINE),
              "the log page shows the first lines");
static_assert(OVERLAY_TEXT_LINES < lcd::LINE_COUNT, "the header is always on the display");

namespace {

// The text lines the overlay shows: six at most, so its header is never
// pushed off the top of the display.
int headerLine(const TextLayout& text, bool onLogPage) {
    return onLogPage ? LOG_FIRST_LINE
                     : LAST_LINE - static_cast<int>(std::min<std::size_t>(text.count, OVERLAY_TEXT_LINES));
}

}  // namespace

int messageTop(const KeptText& text, bool onLogPage) {
    return headerLine(layOutText(text, ROW_COLUMNS), onLogPage);
}

// On the log page the lines below the text are blank. The header keeps the
// whole tag after the sender's name ("- POKED"), however long the name.
void renderMessage(std::string_view sender, const KeptText& text, std::string_view suffix, bool onLogPage,
                   Frame& frame) {
    const TextLayout lines = layOutText(text, ROW_COLUMNS);
    const int top = headerLine(lines, onLogPage);
    for (int line = top; line < lcd::LINE_COUNT; ++line)
        frame.lines[line] = {"", colour::white};
    frame.lines[top] = {fitName(sender, suffix, ROW_COLUMNS), colour::white};
    // A text longer than the overlay's room shows what fits above the
    // ellipsis; the log page shows its first five lines, as it always has.
    const int room = lcd::LINE_COUNT - top - 1;
    const bool cut = !onLogPage && lines.count > static_cast<std::size_t>(room);
    const int shown = cut ? room - 1 : std::min<int>(room, static_cast<int>(lines.count));
    for (int i = 0; i < shown; ++i)
        frame.lines[top + 1 + i] = {std::string(lines.lines[static_cast<std::size_t>(i)]), colour::white};
    if (cut)
        frame.lines[top + 1 + shown] = {ELLIPSIS, colour::white};
}

// The header keeps the tag whole here too: the name gives way.
void renderMonoMessage(std::string_view sender, const KeptText& text, std::string_view suffix,
                       std::array<std::string, MONO_ROWS>& rows) {
    constexpr std::size_t columns = static_cast<std::size_t>(lcd::MONO_LINE_COLUMNS);
    rows[0] = fitName(sender, suffix, columns);
    const TextLayout lines = layOutText(text, columns);
    for (std::size_t row = 1; row < rows.size(); ++row)
        rows[row] = std::string(row - 1 < lines.count ? lines.lines[row - 1] : "");
}
