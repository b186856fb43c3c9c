// What the display must show, written out once for every test that checks it.
#pragma once

#include <array>
#include <string>

namespace testsupport {

inline const std::array<std::string, 8> HELP_LINES = {
    "Korvane LCD Display for TS3",
    "BUTTON: ACTION",
    "OK: accept or clear message",
    "UP: Move selector up",
    "DOWN: Mute or move selector down",
    "Right: Change Channel",
    "Cancel: Go back",
    "MENU: Open menu",
};

}  // namespace testsupport
