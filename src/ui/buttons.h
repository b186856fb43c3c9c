// The plugin thread's button passes and the buttons' actions.
#pragma once

#include <chrono>
#include <mutex>

#include "lcd/lcd_api.h"

struct Plugin;

constexpr std::chrono::milliseconds PASS_PAUSE{250};
constexpr std::chrono::milliseconds MUTE_PAUSE{500};

// Buttons are read in this order in every pass, each after the actions of the
// ones before it.
constexpr int BUTTON_ORDER[] = {
    lcd::BUTTON_OK,   lcd::BUTTON_LEFT, lcd::BUTTON_RIGHT, lcd::BUTTON_CANCEL,
    lcd::BUTTON_MENU, lcd::BUTTON_UP,   lcd::BUTTON_DOWN,
};

// The thread body: a pause serving events, then a pass over the buttons, until
// shutdown. Shutdown cuts a pause short and nothing of the pass follows it.
void pollButtons(Plugin& p);
// False when shutdown cut a mute pause short.
bool runButtonPass(Plugin& p);

// `hold` owns the plugin's lock; a mute toggle releases it for its pause and
// takes it again. False when shutdown cut that pause short: the action then
// stops there.
bool actOnButton(Plugin& p, int button, std::unique_lock<std::mutex>& hold);
bool toggleMicrophoneMute(Plugin& p, std::unique_lock<std::mutex>& hold);
bool toggleSpeakerMute(Plugin& p, std::unique_lock<std::mutex>& hold);
