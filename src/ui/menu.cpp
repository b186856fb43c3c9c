/*
 * Draws the Menu for both displays from one list of labels: the colour display gets them all, the
 * monochrome one only the page holding the selector.
 */
#include <iterator>
#include <string>

#include "ui/screens.h"

namespace {

// A label's index is the selector value that marks it.
const char* const MENU_LABELS[] = {
    "Channel Client List", "Move Channels", "View Messages", "Mute microphone", "Mute Speakers", "Help",
};

}  // namespace

// Only a message on lines 6 and 7 survives the Menu; a taller one ends under
// its rows.
void renderMenu(const Snapshot& s, ScreenDraw& draw) {
    draw.title = "Menu";
    int row = 0;
    for (const char* label : MENU_LABELS) {
        draw.frame.lines[row] = {std::string(row == s.ui.selector ? " > " : "   ") + label, colour::listBlue};
        ++row;
    }
    draw.claimedLines = static_cast<int>(std::size(MENU_LABELS));

    draw.monoTitle = "Menu";
    const std::int64_t first = monoPageStart(s.ui.selector);
    for (int r = 0; r < MONO_ROWS; ++r) {
        const std::int64_t entry = first + r;
        // Rows past the last label are left as they came.
        if (entry < static_cast<std::int64_t>(std::size(MENU_LABELS)))
            draw.monoRows[r] = markedRow(entry == s.ui.selector, "> ", MENU_LABELS[entry]);
    }
}
