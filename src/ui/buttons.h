// The button passes the plugin thread makes, and the buttons' actions: each
// changes the model on the plugin thread and renders the frame it calls for.
#pragma once

#include <cstdint>

#include "lcd/lcd_api.h"
#include "ui/presses.h"
#include "ui/ui_state.h"

struct PluginState;
struct UiState;

// Looks at both displays' connections (a display seen again gets the whole
// frame), brings a pending change onto the displays, then looks at each
// button once, in the order of BUTTON_BINDINGS (those of a display that is
// not plugged in count as up), and acts once on each press it sees and on
// each repeat of a held button that repeats. One look on the record's press
// table. Without a lock.
void runButtonPass(PluginState& p);

// Held, Up and Down walk through the rows of Move Channels, the Menu and the
// Message Log; every other button and screen acts once per press: a toggle
// held down must not toggle back.
bool repeatsWhenHeld(int action, ScreenId screen);

void actOnButton(PluginState& p, int button);

// Up and Down on Move Channels. They follow the channels counted at the last
// drawing; the next drawing brings the selector onto a row it draws.
void selectPreviousChannel(UiState& ui);
void selectNextChannel(UiState& ui, std::int32_t channelCount);

// The toggles read the client's state and write its opposite; a failure shows
// an error message. The list's mute mark shows the new state in the frame
// that follows.
void toggleMicrophoneMute(PluginState& p);
void toggleSpeakerMute(PluginState& p);

// Asks the client to move the user to the highlighted channel; a refusal, or
// no channel highlighted, shows the move error.
void requestChannelMove(PluginState& p);
