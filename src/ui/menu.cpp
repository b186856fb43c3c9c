#include <iterator>
#include <string>

#include "ui/overlay.h"
#include "ui/plugin_state.h"
#include "ui/screens.h"

namespace {

const char* const MENU_LABELS[] = {
    "Channel Client List", "Move Channels", "View Messages", "Mute microphone", "Mute Speakers", "Help",
};

}  // namespace

// Only a message on lines 6 and 7 survives the Menu; a taller one ends under
// its rows.
void drawMenu(PluginState& p) {
    p.ui.storedTitle = "Menu";
    drawTitle(p, p.ui.storedTitle, colour::titleRed);
    claimLines(p, static_cast<int>(std::size(MENU_LABELS)));
    clearFreeLines(p);
    int row = 0;
    for (const char* label : MENU_LABELS) {
        std::string text = row == p.ui.selector ? " > " : "   ";
        text += label;
        drawLine(p, row, text, colour::listBlue);
        lcdUpdate(p.lcd);
        ++row;
    }
}
