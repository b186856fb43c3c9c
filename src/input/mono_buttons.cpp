#include "input/mono_buttons.h"

int colourButtonFor(int monoButton, ScreenId screen) {
    switch (monoButton) {
        case lcd::MONO_BUTTON_1:
            // Four buttons have no room for a Cancel of its own: where Menu
            // would only open the Menu again, it goes back.
            return screen == screen::Menu || screen == screen::MoveChannels || screen == screen::MessageLog ||
                           screen == screen::Settings
                       ? lcd::BUTTON_CANCEL
                       : lcd::BUTTON_MENU;
        case lcd::MONO_BUTTON_2:
            return lcd::BUTTON_UP;
        case lcd::MONO_BUTTON_3:
            return lcd::BUTTON_DOWN;
        case lcd::MONO_BUTTON_4:
            return lcd::BUTTON_OK;
        default:
            return 0;
    }
}
