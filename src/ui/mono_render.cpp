/*
 * Builds the four monochrome lines at full length, then cuts them all in one last pass, so that
 * title, rows, message and move error meet the same limit.
 */
#include "ui/mono_render.h"

#include "messages/columns.h"

namespace {

const char MONO_MOVE_ERROR[] = "    ERROR    ";
constexpr int MONO_MOVE_ERROR_LINE = 3;

// The one place a monochrome line is cut: the library would clip it at the
// display's edge, in the middle of a character.
std::string monoLine(std::string_view text) {
    return std::string(cutToColumns(text, static_cast<std::size_t>(lcd::MONO_LINE_COLUMNS)));
}

}  // namespace

// An unmarked row gets two spaces, so a mark two columns wide keeps the texts aligned.
std::string markedRow(bool marked, const char* mark, std::string_view text) {
    std::string row = marked ? mark : "  ";
    row += text;
    return row;
}

MonoFrame layOutMono(std::string_view title, const ScreenDraw& draw, const ShownMessage* message,
                     bool moveError) {
    std::array<std::string, lcd::MONO_LINE_COUNT> lines{};
    lines[0] = std::string(title);
    if (message) {
        lines[1] = message->sender + message->suffix;
        for (int line = 2; line < lcd::MONO_LINE_COUNT; ++line)
            lines[line] =
                std::string(keptLine(message->text, static_cast<std::size_t>(line - 2)).value_or(""));
    } else {
        for (int row = 0; row < MONO_ROWS; ++row)
            lines[row + 1] = draw.monoRows[row];
    }
    if (moveError)
        lines[MONO_MOVE_ERROR_LINE] = MONO_MOVE_ERROR;
    MonoFrame frame;
    for (int line = 0; line < lcd::MONO_LINE_COUNT; ++line)
        frame.lines[line] = monoLine(lines[line]);
    return frame;
}
