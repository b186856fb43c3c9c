// The client's hotkeys the user pressed and the plugin thread has not yet
// acted on. The hotkey export only queues the press, under the model's lock;
// the plugin thread takes the whole queue at its next frame or button pass
// and acts on each press in the order they came, as on a button
// (input/hotkeys.h says what each does).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// What each hotkey stands for: the colour display's seven buttons, and three
// actions of their own.
enum class Hotkey : std::uint8_t { Menu, Up, Down, Left, Right, Ok, Cancel, Clear, Log, Away };

// More presses than a user makes while the thread draws one frame. Beyond it
// the newest press is dropped, not the oldest: each press acts on the screen
// the ones before it left, so losing the first of a run (the Menu that the
// Downs after it walk through) would have the rest act somewhere the user
// never meant, while losing the last ones is as if the user had pressed
// fewer times.
constexpr std::size_t HOTKEY_PRESSES_KEPT = 16;

struct HotkeyPresses {
    // The first `count`, oldest first.
    std::array<Hotkey, HOTKEY_PRESSES_KEPT> pressed{};
    std::size_t count = 0;
};

// False when the queue is full and the press is dropped.
inline bool queueHotkey(HotkeyPresses& presses, Hotkey hotkey) {
    if (presses.count >= presses.pressed.size())
        return false;
    presses.pressed[presses.count++] = hotkey;
    return true;
}
