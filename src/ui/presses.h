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

// A button the pass looks at, and the action it takes (the colour button
// whose action it is). The pass looks at them in this order, each after the
// actions of the ones before it.
struct ButtonBinding {
    int mask;
    int action;
};
constexpr ButtonBinding BUTTON_BINDINGS[] = {
    {lcd::BUTTON_OK, lcd::BUTTON_OK},       {lcd::BUTTON_LEFT, lcd::BUTTON_LEFT},
    {lcd::BUTTON_RIGHT, lcd::BUTTON_RIGHT}, {lcd::BUTTON_CANCEL, lcd::BUTTON_CANCEL},
    {lcd::BUTTON_MENU, lcd::BUTTON_MENU},   {lcd::BUTTON_UP, lcd::BUTTON_UP},
    {lcd::BUTTON_DOWN, lcd::BUTTON_DOWN},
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
};
