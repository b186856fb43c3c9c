// The button passes the plugin thread makes, and the buttons' actions: each
// changes the model on the plugin thread and renders the frame it calls for.
#pragma once

#include <chrono>
#include <cstdint>

#include "lcd/lcd_api.h"

struct PluginState;
struct UiState;

constexpr std::chrono::milliseconds MUTE_PAUSE{500};

// Buttons are read in this order in every pass, each after the actions of the
// ones before it.
constexpr int BUTTON_ORDER[] = {
    lcd::BUTTON_OK,   lcd::BUTTON_LEFT, lcd::BUTTON_RIGHT, lcd::BUTTON_CANCEL,
    lcd::BUTTON_MENU, lcd::BUTTON_UP,   lcd::BUTTON_DOWN,
};

// Looks at both displays' connections (a display seen again gets the whole
// frame), brings a pending change onto the displays, then reads each button
// of a connected display once, in that order, the monochrome display's four
// after the colour ones, and acts on those that are down. False when shutdown
// cut a mute pause short: nothing of the pass follows it. Without a lock.
bool runButtonPass(PluginState& p);

// False when shutdown cut a mute pause short.
bool actOnButton(PluginState& p, int button);

// Up and Down on Move Channels. They follow the channels counted at the last
// drawing; the next drawing brings the selector onto a row it draws.
void selectPreviousChannel(UiState& ui);
void selectNextChannel(UiState& ui, std::int32_t channelCount);

// The toggles read the client's state and write its opposite; a failure shows
// an error message. Then they pause (the record's `pause`); false when
// shutdown cut that pause short.
bool toggleMicrophoneMute(PluginState& p);
bool toggleSpeakerMute(PluginState& p);

// Asks the client to move the user to the highlighted channel; a refusal, or
// no channel highlighted, shows the move error.
void requestChannelMove(PluginState& p);
