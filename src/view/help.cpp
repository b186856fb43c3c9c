#include "view/help.h"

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

// The monochrome display's four buttons, left to right, two to a line, and
// where the rest of what the colour buttons reach is found.
const char* const MONO_HELP_ROWS[MONO_ROWS] = {
    "1 Menu/Back   2 Up",
    "3 Down/Mute   4 OK",
    "Menu: move, mute, log",
};

}  // namespace

void renderHelp(ScreenDraw& draw) {
    draw.monoTitle = "Help";
    for (int row = 0; row < MONO_ROWS; ++row)
        draw.monoRows[row] = MONO_HELP_ROWS[row];
    draw.title = "Help";
    for (int line = 0; line < lcd::LINE_COUNT; ++line)
        draw.frame.lines[line] = {HELP_LINES[line], colour::white};
    draw.claimedLines = lcd::LINE_COUNT;
}
