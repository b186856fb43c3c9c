#include "input/presses.h"

// The clock of the looks counts looks, not wall time: each look comes
// LOOK_EVERY after the end of the one before, so the two agree but for the
// time a look takes, and a look the thread made late (a slow client call in a
// frame) cannot make a held button jump several rows at once. It also makes
// what a hold does a function of how many looks saw it, which the tests use.
Seen lookAtButton(PressState& state, bool down, std::chrono::milliseconds at) {
    const bool wasDown = state.down;
    state.down = down;
    if (!down)
        return Seen::Nothing;
    if (!wasDown) {
        state.nextRepeat = at + REPEAT_AFTER;
        return Seen::Press;
    }
    if (at < state.nextRepeat)
        return Seen::Nothing;
    while (state.nextRepeat <= at)
        state.nextRepeat += REPEAT_EVERY;
    return Seen::Repeat;
}
