#include "view/menu.h"

#include <string>

void renderMenu(const Snapshot& s, ScreenDraw& draw) {
    draw.title = "Menu";
    for (int row = 0; row < MENU_ROWS; ++row)
        draw.frame.lines[row] = {std::string(row == s.ui.menuRow ? " > " : "   ") + MENU_ENTRIES[row].label,
                                 colour::listBlue};
    draw.claimedLines = MENU_ROWS;

    draw.monoTitle = "Menu";
    const std::int64_t first = monoPageStart(s.ui.menuRow);
    for (int r = 0; r < MONO_ROWS; ++r) {
        const std::int64_t entry = first + r;
        if (entry < MENU_ROWS)
            draw.monoRows[r] = markedRow(entry == s.ui.menuRow, "> ", MENU_ENTRIES[entry].monoLabel);
    }
}
