// The button passes the plugin thread makes, and the buttons' actions.
#pragma once

#include <chrono>
#include <mutex>

#include "lcd/lcd_api.h"

struct PluginState;

constexpr std::chrono::milliseconds MUTE_PAUSE{500};

// Buttons are read in this order in every pass, each after the actions of the
// ones before it.
constexpr int BUTTON_ORDER[] = {
    lcd::BUTTON_OK,   lcd::BUTTON_LEFT, lcd::BUTTON_RIGHT, lcd::BUTTON_CANCEL,
    lcd::BUTTON_MENU, lcd::BUTTON_UP,   lcd::BUTTON_DOWN,
};

// Reads each button once, in that order, under the plugin's lock, and acts on
// those that are down. False when shutdown cut a mute pause short: nothing of
// the pass follows it.
bool runButtonPass(PluginState& p);

// `hold` owns the plugin's lock; a mute toggle releases it for its pause (the
// record's `pause`, which serves client events meanwhile) and takes it again. False when shutdown cut that
// pause short: the action then stops there.
bool actOnButton(PluginState& p, int button, std::unique_lock<std::mutex>& hold);
bool toggleMicrophoneMute(PluginState& p, std::unique_lock<std::mutex>& hold);
bool toggleSpeakerMute(PluginState& p, std::unique_lock<std::mutex>& hold);
