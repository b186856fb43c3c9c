// A frame: everything the colour display shows at one moment, the same for
// the monochrome display, and the presenters that bring them onto the
// displays.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lcd/lcd_api.h"
#include "ui/ui_state.h"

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

// What the display was last given, so a frame writes only what differs.
struct Presenter {
    Frame shown;
    // False until a first frame is pushed whole, and again once the display
    // has been seen disconnected: it may have lost everything.
    bool valid = false;
    // The display's connection at the last look.
    bool connected = true;
    // Frames pushed, each with exactly one LogiLcdUpdate.
    std::uint64_t framesPushed = 0;
};

// The monochrome display's four lines: line 0 the title, lines 1 to 3 the
// screen or a message, each already cut to MONO_LINE_COLUMNS. It has no colours.
struct MonoFrame {
    std::array<std::string, lcd::MONO_LINE_COUNT> lines{};
};

inline bool operator==(const MonoFrame& a, const MonoFrame& b) {
    return a.lines == b.lines;
}

// As Presenter, for the monochrome display, which is served only once a look
// has found it plugged in.
struct MonoPresenter {
    MonoFrame shown;
    bool valid = false;
    bool connected = false;
    std::uint64_t framesPushed = 0;
};

struct LcdBinding;

// Writes the title and the lines of `frame` that differ from what the
// display shows (everything when the presenter is not valid), then calls
// LogiLcdUpdate once; nothing at all when nothing differs. True when it
// pushed. Under the display lock.
bool presentFrame(const LcdBinding& lcd, Presenter& presenter, const Frame& frame);

// The same for both displays: what differs on either, then one LogiLcdUpdate
// for both. A display not connected is given nothing; `mono` is null when the
// monochrome frame was not rendered. True when it pushed. Under the display
// lock.
bool presentFrames(const LcdBinding& lcd, Presenter& presenter, const Frame& frame,
                   MonoPresenter& monoPresenter, const MonoFrame* mono);
