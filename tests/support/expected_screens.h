// What the display must show, written out once for every test that checks it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lcd/lcd_api.h"

namespace testsupport {

// Lines 0 to 7 of a frame.
using Lines = std::array<std::string, lcd::LINE_COUNT>;
// The monochrome display's four lines, the title on the first, as
// standin::Display::visibleMonoFrame() reads them.
using MonoLines = std::vector<std::string>;
// A whole frame: the title, then lines 0 to 7.
using Screenful = std::array<std::string, 1 + lcd::LINE_COUNT>;

inline Screenful screenful(const std::string& title, const Lines& lines) {
    Screenful frame;
    frame[0] = title;
    for (std::size_t line = 0; line < lines.size(); ++line)
        frame[1 + line] = lines[line];
    return frame;
}

inline const Lines HELP_LINES = {
    "Korvane LCD Display for TS3",
    "BUTTON: ACTION",
    "OK: accept or clear message",
    "UP: Move selector up",
    "DOWN: Mute or move selector down",
    "Right: Change Channel",
    "Cancel: Go back",
    "MENU: Open menu",
};

// A row the selector walks through, on the Menu or Move Channels.
inline std::string selectorRow(const std::string& text, bool selected) {
    return (selected ? " > " : "   ") + text;
}

inline const std::array<std::string, 8> MENU_ENTRIES = {
    "Channel Client List", "Move Channels", "View Messages", "Mute microphone",
    "Mute Speakers",       "Away",          "Settings",      "Help",
};

// The Menu with the row `selector` highlighted (none, for a selector off its
// rows), and the line below its rows blank.
inline Lines menuLines(std::int32_t selector) {
    Lines lines{};
    for (std::size_t row = 0; row < MENU_ENTRIES.size(); ++row)
        lines[row] = selectorRow(MENU_ENTRIES[row], static_cast<std::int32_t>(row) == selector);
    return lines;
}

// The Channel Client List: the header on line 0 and a row per name below it;
// the lines after the last row are blank.
inline Lines listLines(const std::string& header, const std::vector<std::string>& names) {
    Lines lines{};
    lines[0] = header;
    for (std::size_t i = 0; i < names.size(); ++i)
        lines[i + 1] = "   " + names[i];
    return lines;
}

// Move Channels: a row per channel from line 0, the one at `selected`
// highlighted; the lines after the last row are blank.
inline Lines channelLines(const std::vector<std::string>& names, std::size_t selected) {
    Lines lines{};
    for (std::size_t i = 0; i < names.size(); ++i)
        lines[i] = selectorRow(names[i], i == selected);
    return lines;
}

// What a refused move shows over the list.
inline constexpr char MOVE_ERROR[] = "    ERROR    ";

// The Message Log page's first line, then on line 1 the entry's position
// among the `logged` entries the log keeps, 1 the oldest.
inline constexpr char LOG_HINT[] = "UP: Older \t DOWN: Newer";
inline std::string logPosition(int position, int logged) {
    return "Message: " + std::to_string(position) + " / " + std::to_string(logged);
}
// Lines 2 to 7 of a log page: the entry's header, then its text lines.
using LogPageLines = std::array<std::string, 6>;

}  // namespace testsupport
