/*
 * Draws the Menu on both displays from one selected row, scrolling the colour rows to fit above a
 * message.
 */
#include "view/menu.h"

#include <algorithm>
#include <string>

void renderMenu(const Snapshot& s, int rowLimit, ScreenDraw& draw) {
    draw.title = "Menu";
    const int room = rowLimit >= MENU_LEAST_ROWS ? std::min(rowLimit, lcd::LINE_COUNT) : lcd::LINE_COUNT;
    // Never more than MENU_ROWS, which keeps the upper bound of the clamp below from going
    // negative.
    const int rows = std::min(MENU_ROWS, room);
    // A selector off the entries highlights none, and the rows stay within them.
    const std::int64_t first =
        std::clamp<std::int64_t>(std::int64_t{s.ui.menuRow} - rows + 1, 0, MENU_ROWS - rows);
    for (int line = 0; line < rows; ++line) {
        // With rowLimit 5 and menuRow 6, first is 2: entries 2 to 6 show, the selected one last.
        const std::int64_t entry = first + line;
        draw.frame.lines[line] = {selectorRow(entry == s.ui.menuRow, MENU_ENTRIES[entry].label),
                                  colour::listBlue};
    }
    draw.claimedLines = rows;

    draw.monoTitle = "Menu";
    drawMonoPage(draw, s.ui.menuRow, MENU_ROWS,
                 [](std::int64_t entry) { return MENU_ENTRIES[entry].monoLabel; });
}
