#include "view/overlay.h"

#include <algorithm>
#include <string>

#include "messages/columns.h"

// The overlay shows a text's first lines, as does the log page (lines 3 to
// 7): those are what a message and a log entry keep.
static_assert(KEPT_FIRST_LINES + 1 >= static_cast<std::size_t>(OVERLAY_TEXT_LINES),
              "a text of up to six lines is kept whole, a longer one its first five");
static_assert(KEPT_FIRST_LINES >= static_cast<std::size_t>(LAST_LINE - LOG_FIRST_LINE),
              "the log page shows the first lines");
static_assert(OVERLAY_TEXT_LINES < lcd::LINE_COUNT, "the header is always on the display");

namespace {

// The text lines the overlay shows: six at most, so its header is never
// pushed off the top of the display.
int shownLines(const KeptText& text) {
    return static_cast<int>(std::min<std::size_t>(text.lines, OVERLAY_TEXT_LINES));
}

int headerLine(const KeptText& text, bool onLogPage) {
    return onLogPage ? LOG_FIRST_LINE : LAST_LINE - shownLines(text);
}

}  // namespace

int messageTop(const KeptText& text, bool onLogPage) {
    return headerLine(text, onLogPage);
}

// On the log page the lines below the text are blank. The header keeps the
// whole tag after the sender's name ("- POKED"), however long the name.
void renderMessage(std::string_view sender, const KeptText& text, std::string_view suffix, bool onLogPage,
                   Frame& frame) {
    const int top = headerLine(text, onLogPage);
    for (int line = top; line < lcd::LINE_COUNT; ++line)
        frame.lines[line] = {"", colour::white};
    frame.lines[top] = {fitName(sender, suffix, ROW_COLUMNS), colour::white};
    // A text longer than the overlay's room shows what fits above the
    // ellipsis; the log page shows its first five lines, as it always has.
    const int room = lcd::LINE_COUNT - top - 1;
    const bool cut = !onLogPage && text.lines > static_cast<std::size_t>(room);
    const int shown = cut ? room - 1 : std::min<int>(room, static_cast<int>(text.lines));
    for (int i = 0; i < shown; ++i)
        frame.lines[top + 1 + i] = {std::string(keptLine(text, static_cast<std::size_t>(i)).value_or("")),
                                    colour::white};
    if (cut)
        frame.lines[top + 1 + shown] = {ELLIPSIS, colour::white};
}

void renderMonoMessage(const ShownMessage& message, std::array<std::string, MONO_ROWS>& rows) {
    rows[0] = message.sender + message.suffix;
    for (int row = 1; row < MONO_ROWS; ++row)
        rows[row] = std::string(keptLine(message.text, static_cast<std::size_t>(row - 1)).value_or(""));
}
