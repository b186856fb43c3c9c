// The hotkeys the plugin offers the client, which the user binds to any key:
// one for each of the colour display's buttons, doing on the shown screen
// what that button does (whichever displays are plugged in, none too), and
// three of their own. Each is declared once, with its keyword and the
// description the client's hotkey settings show.
#pragma once

#include <cstddef>
#include <optional>

#include "input/buttons.h"
#include "lcd/lcd_api.h"
#include "model/hotkey_presses.h"
#include "model/model.h"

struct HotkeyOffer {
    const char* keyword;
    const char* description;
    Hotkey hotkey;
    // The colour button it presses; 0 for a hotkey with an action of its own.
    int button;
};

constexpr HotkeyOffer HOTKEYS[] = {
    {"korvane_menu", "Korvane Display: Menu button", Hotkey::Menu, lcd::BUTTON_MENU},
    {"korvane_up", "Korvane Display: Up button", Hotkey::Up, lcd::BUTTON_UP},
    {"korvane_down", "Korvane Display: Down button", Hotkey::Down, lcd::BUTTON_DOWN},
    {"korvane_left", "Korvane Display: Left button", Hotkey::Left, lcd::BUTTON_LEFT},
    {"korvane_right", "Korvane Display: Right button", Hotkey::Right, lcd::BUTTON_RIGHT},
    {"korvane_ok", "Korvane Display: OK button", Hotkey::Ok, lcd::BUTTON_OK},
    {"korvane_cancel", "Korvane Display: Cancel button", Hotkey::Cancel, lcd::BUTTON_CANCEL},
    {"korvane_clear", "Korvane Display: clear the message", Hotkey::Clear, 0},
    {"korvane_log", "Korvane Display: Message Log, newest message", Hotkey::Log, 0},
    {"korvane_away", "Korvane Display: toggle away", Hotkey::Away, 0},
};
constexpr std::size_t HOTKEY_COUNT = sizeof HOTKEYS / sizeof HOTKEYS[0];

// The hotkey of that keyword, exactly as offered; none for a null or unknown
// one.
std::optional<Hotkey> hotkeyNamed(const char* keyword);

// One press of the hotkey: its button's press, or its own action on the
// model. Takes the model's lock itself.
ButtonOutcome pressHotkey(Model& m, Hotkey hotkey);
