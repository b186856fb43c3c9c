#include "ui/overlay.h"
#include "ui/plugin_state.h"
#include "ui/screens.h"

namespace {

const char* const HELP_LINES[lcd::LINE_COUNT] = {
    "Korvane LCD Display for TS3",
    "BUTTON: ACTION",
    "OK: accept or clear message",
    "UP: Mute or move selector up",
    "DOWN: Move selector down",
    "Right: Change Channel",
    "Cancel: Go back",
    "",
};

}  // namespace

// Help covers all eight lines without blanking first, so it ends a shown
// message: the next screen owns the whole display instead of leaving Help's
// last lines where the message was.
void drawHelp(PluginState& p) {
    p.ui.storedTitle = "Help";
    drawTitle(p, p.ui.storedTitle, colour::titleRed);
    claimLines(p, lcd::LINE_COUNT);
    for (int line = 0; line < lcd::LINE_COUNT; ++line)
        drawLine(p, line, HELP_LINES[line], colour::white);
    lcdUpdate(p.lcd);
}
