// The presenters: what each display was last given, so that a frame writes
// only what differs, and then one LogiLcdUpdate for both displays.
#pragma once

#include <bitset>
#include <cstdint>

#include "lcd/lcd_binding.h"
#include "present/display_lock.h"
#include "present/frame.h"

struct Presenter {
    // The last frame pushed.
    Frame shown;
    // The lines of `shown` the display refused (a set call that answered
    // false), the title as bit lcd::LINE_COUNT: whatever the next frame
    // holds there, it writes them again.
    std::bitset<lcd::LINE_COUNT + 1> refused;
    // False until a first frame is pushed whole, and again once the display
    // has been seen disconnected: it may have lost everything.
    bool valid = false;
    // The display's connection at the last look.
    bool connected = true;
    // Frames pushed, each with exactly one LogiLcdUpdate.
    std::uint64_t framesPushed = 0;
};

// As Presenter, for the monochrome display, which is served only once a look
// has found it plugged in.
struct MonoPresenter {
    MonoFrame shown;
    std::bitset<lcd::MONO_LINE_COUNT> refused;
    bool valid = false;
    bool connected = false;
    std::uint64_t framesPushed = 0;
};

// The display binding and both presenters. Only the plugin thread, start-up
// and shutdown take its lock, never an event export: the client may hold
// locks of its own while it calls one.
struct DisplayState {
    DisplayMutex lock;
    LcdBinding lcd;
    // A record made without start-up, as tests make, serves the colour
    // display; start-up and each button pass look at both.
    Presenter presenter;
    MonoPresenter monoPresenter;
};

// Writes the title and the lines of `frame` that differ from what the colour
// display shows, or that it refused last time (everything when its presenter
// is not valid), then calls LogiLcdUpdate once; nothing at all when nothing
// is to be written. True when it pushed. Under the display's lock.
bool presentFrame(DisplayState& d, const Frame& frame);

// The same for both displays: what is to be written on either, then one
// LogiLcdUpdate for both. A display not connected is given nothing; `mono` is
// null when the monochrome frame was not rendered. True when it pushed. Under
// the display's lock.
bool presentFrames(DisplayState& d, const Frame& frame, const MonoFrame* mono);

// The lines the displays refused of the last frames pushed, written again,
// then one LogiLcdUpdate; nothing when they refused none. A display that is
// not valid waits for a whole frame instead. True when it pushed. Under the
// display's lock.
bool presentRefused(DisplayState& d);
