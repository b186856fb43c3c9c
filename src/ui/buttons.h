// The plugin thread's button passes.
#pragma once

#include <chrono>

#include "lcd/lcd_api.h"

struct Plugin;

constexpr std::chrono::milliseconds PASS_PAUSE{250};

// Buttons are read in this order in every pass, each after the actions of the
// ones before it.
constexpr int BUTTON_ORDER[] = {
    lcd::BUTTON_OK,   lcd::BUTTON_LEFT, lcd::BUTTON_RIGHT, lcd::BUTTON_CANCEL,
    lcd::BUTTON_MENU, lcd::BUTTON_UP,   lcd::BUTTON_DOWN,
};

// The thread body: a pause serving events, then a pass over the buttons, until
// shutdown. Shutdown cuts the pause short and no pass follows it.
void pollButtons(Plugin& p);
void runButtonPass(Plugin& p);
void actOnButton(Plugin& p, int button);
