// Presses as a person makes them. The display library reports a button only
// while it is held, so the plugin thread looks at every button often
// (LOOK_EVERY) and makes presses of what it sees: a button seen down that was
// up at the look before is pressed; held on, it repeats where a held button
// walks through rows, and does nothing more anywhere else.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "lcd/lcd_api.h"

// Often enough that the shortest tap (some 40 ms) is seen, seldom enough
// that looking costs little: some 33 looks a second.
constexpr std::chrono::milliseconds LOOK_EVERY{30};
// A held Up or Down walks on after this, then at every REPEAT_EVERY.
constexpr std::chrono::milliseconds REPEAT_AFTER{500};
constexpr std::chrono::milliseconds REPEAT_EVERY{250};

// A button the pass looks at, and the display it is on. A colour button
// takes its own action; a monochrome one that of the colour button its
// screen maps it to (input/mono_buttons.h). The pass looks at them in this
// order, the colour display's seven and then the monochrome one's four, each
// after the actions of the ones before it.
struct ButtonBinding {
    int mask;
    int lcdType;
};
constexpr ButtonBinding BUTTON_BINDINGS[] = {
    {lcd::BUTTON_OK, lcd::TYPE_COLOR},    {lcd::BUTTON_LEFT, lcd::TYPE_COLOR},
    {lcd::BUTTON_RIGHT, lcd::TYPE_COLOR}, {lcd::BUTTON_CANCEL, lcd::TYPE_COLOR},
    {lcd::BUTTON_MENU, lcd::TYPE_COLOR},  {lcd::BUTTON_UP, lcd::TYPE_COLOR},
    {lcd::BUTTON_DOWN, lcd::TYPE_COLOR},  {lcd::MONO_BUTTON_1, lcd::TYPE_MONO},
    {lcd::MONO_BUTTON_2, lcd::TYPE_MONO}, {lcd::MONO_BUTTON_3, lcd::TYPE_MONO},
    {lcd::MONO_BUTTON_4, lcd::TYPE_MONO},
};
constexpr std::size_t BUTTONS_LOOKED_AT = sizeof BUTTON_BINDINGS / sizeof BUTTON_BINDINGS[0];

// What the looks so far have seen of one button. Times are on the clock of
// the looks (presses.cpp says why).
struct PressState {
    bool down = false;
    std::chrono::milliseconds nextRepeat{0};
};

enum class Seen { Nothing, Press, Repeat };

// One look at a button, at `at`: a press when it is down and was up at the
// look before; a repeat when it is still down at or after the time its next
// repeat is due (one at most per look, however late the look), which only a
// button that repeats acts on.
Seen lookAtButton(PressState& state, bool down, std::chrono::milliseconds at);

// The plugin thread's own: never read by an export, so under no lock.
struct PressTable {
    std::array<PressState, BUTTONS_LOOKED_AT> buttons{};
    // Looks made so far; look n is at n times LOOK_EVERY on the looks' clock.
    std::uint64_t looks = 0;
    // The retries of a frame that lacked a failed client call's answer
    // (plugin/button_pass.cpp), on the same clock: whether one was made
    // since the last whole frame, and the time before which none is again.
    bool retrying = false;
    std::chrono::milliseconds nextRetry{0};
};
