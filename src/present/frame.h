// A frame: everything the colour display shows at one moment, and the same
// for the monochrome display. The screens lay frames out; the presenter
// brings them onto the displays.
#pragma once

#include <array>
#include <string>

#include "lcd/lcd_api.h"

struct Colour {
    int red;
    int green;
    int blue;
};

inline bool operator==(const Colour& a, const Colour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
inline bool operator!=(const Colour& a, const Colour& b) {
    return !(a == b);
}

namespace colour {
constexpr Colour titleRed{204, 0, 0};
constexpr Colour white{255, 255, 255};
constexpr Colour listBlue{105, 170, 219};
constexpr Colour headerTeal{116, 166, 166};
constexpr Colour hintBlue{73, 150, 255};
constexpr Colour whisperYellow{255, 200, 0};
// A client who is away, unless talking.
constexpr Colour awayGrey{128, 128, 128};
}  // namespace colour

struct FrameLine {
    // UTF-8 as the model keeps it; the presenter widens it.
    std::string text;
    Colour colour = colour::white;
};

inline bool operator==(const FrameLine& a, const FrameLine& b) {
    return a.text == b.text && a.colour == b.colour;
}
inline bool operator!=(const FrameLine& a, const FrameLine& b) {
    return !(a == b);
}

struct Frame {
    FrameLine title{"", colour::titleRed};
    // A line no screen writes is blank, in white.
    std::array<FrameLine, lcd::LINE_COUNT> lines{};
};

inline bool operator==(const Frame& a, const Frame& b) {
    return a.title == b.title && a.lines == b.lines;
}

// The monochrome display's four lines: line 0 the title, lines 1 to 3 the
// screen or a message, each already cut to MONO_LINE_COLUMNS. It has no colours.
struct MonoFrame {
    std::array<std::string, lcd::MONO_LINE_COUNT> lines{};
};

inline bool operator==(const MonoFrame& a, const MonoFrame& b) {
    return a.lines == b.lines;
}
