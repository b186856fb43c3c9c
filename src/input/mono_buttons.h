// The monochrome display's four buttons, as the colour buttons whose actions
// they take: one set of actions, whichever display the user presses on.
#pragma once

#include "lcd/lcd_api.h"
#include "model/ui_state.h"

// Read in this order in every pass, after the colour buttons.
constexpr int MONO_BUTTON_ORDER[] = {
    lcd::MONO_BUTTON_1,
    lcd::MONO_BUTTON_2,
    lcd::MONO_BUTTON_3,
    lcd::MONO_BUTTON_4,
};

// The colour button a monochrome one acts as on the screen shown: 1 Menu, or
// back (Cancel) on the screens the Menu leads to and on the Menu itself; 2 Up;
// 3 Down; 4 OK. 0 for a mask that is none of the four.
int colourButtonFor(int monoButton, ScreenId screen);
