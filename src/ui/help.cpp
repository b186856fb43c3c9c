#include "ui/screens.h"

namespace {

// Down on the channel list toggles the microphone, and the Menu button is the
// only way to the mute toggles and the log, so Help names both.
const char* const HELP_LINES[lcd::LINE_COUNT] = {
    "Korvane LCD Display for TS3",
    "BUTTON: ACTION",
    "OK: accept or clear message",
    "UP: Move selector up",
    "DOWN: Mute or move selector down",
    "Right: Change Channel",
    "Cancel: Go back",
    "MENU: Open menu",
};

}  // namespace

void renderHelp(ScreenDraw& draw) {
    draw.title = "Help";
    for (int line = 0; line < lcd::LINE_COUNT; ++line)
        draw.frame.lines[line] = {HELP_LINES[line], colour::white};
    draw.claimedLines = lcd::LINE_COUNT;
}
