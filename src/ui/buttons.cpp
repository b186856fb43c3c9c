#include "ui/buttons.h"

#include "ui/channels.h"
#include "ui/plugin_state.h"
#include "ui/screens.h"

namespace {

// Entries of the Menu, by row.
enum MenuEntry {
    MENU_CHANNEL_CLIENT_LIST = 0,
    MENU_MOVE_CHANNELS = 1,
    MENU_VIEW_MESSAGES = 2,
    MENU_MUTE_MICROPHONE = 3,
    MENU_MUTE_SPEAKERS = 4,
    MENU_HELP = 5,
};
constexpr std::int32_t MENU_LAST_ROW = MENU_HELP;
constexpr std::int32_t NEWEST_MESSAGE = LOG_ENTRIES - 1;

// Deliberately, Move Channels keeps selector 1 from the Menu row, so the second
// row of the page is highlighted; Right starts at row 0 instead.
bool chooseMenuEntry(PluginState& p, std::unique_lock<std::mutex>& hold) {
    switch (p.ui.selector) {
        case MENU_CHANNEL_CLIENT_LIST:
            p.ui.screen = screen::ChannelClientList;
            break;
        case MENU_MOVE_CHANNELS:
            p.ui.screen = screen::MoveChannels;
            break;
        case MENU_VIEW_MESSAGES:
            p.ui.selector = NEWEST_MESSAGE;
            p.ui.screen = screen::MessageLog;
            break;
        case MENU_MUTE_MICROPHONE:
            if (!toggleMicrophoneMute(p, hold))
                return false;
            break;
        case MENU_MUTE_SPEAKERS:
            if (!toggleSpeakerMute(p, hold))
                return false;
            break;
        case MENU_HELP:
            p.ui.screen = screen::Help;
            break;
        default:
            break;
    }
    renderScreen(p);
    return true;
}

bool pressOk(PluginState& p, std::unique_lock<std::mutex>& hold) {
    switch (p.ui.screen) {
        case screen::Help:
            p.ui.screen = screen::ChannelClientList;
            renderScreen(p);
            break;
        case screen::ChannelClientList:
            // The whole display belongs to the list again.
            p.ui.overlayLines = 0;
            renderScreen(p);
            break;
        case screen::MoveChannels:
            requestChannelMove(p);
            p.ui.screen = screen::ChannelClientList;
            renderScreen(p);
            break;
        case screen::Menu:
            return chooseMenuEntry(p, hold);
        default:
            break;
    }
    return true;
}

void pressUp(PluginState& p) {
    switch (p.ui.screen) {
        case screen::MoveChannels:
            selectPreviousChannel(p.ui);
            break;
        case screen::Menu:
        case screen::MessageLog:
            if (p.ui.selector > 0)
                --p.ui.selector;
            break;
        case screen::Help:
        case screen::ChannelClientList:
            break;
        default:
            return;
    }
    renderScreen(p);
}

bool pressDown(PluginState& p, std::unique_lock<std::mutex>& hold) {
    switch (p.ui.screen) {
        case screen::MoveChannels:
            selectNextChannel(p.ui);
            renderScreen(p);
            break;
        case screen::Menu:
            if (p.ui.selector < MENU_LAST_ROW) {
                ++p.ui.selector;
                renderScreen(p);
            }
            break;
        case screen::MessageLog:
            if (p.ui.selector < NEWEST_MESSAGE) {
                ++p.ui.selector;
                renderScreen(p);
            }
            break;
        case screen::ChannelClientList:
            return toggleMicrophoneMute(p, hold);
        default:
            break;
    }
    return true;
}

}  // namespace

bool runButtonPass(PluginState& p) {
    for (int button : BUTTON_ORDER) {
        std::unique_lock<std::mutex> hold(p.lock);
        if (lcdIsButtonPressed(p.lcd, button) && !actOnButton(p, button, hold))
            return false;
    }
    return true;
}

bool actOnButton(PluginState& p, int button, std::unique_lock<std::mutex>& hold) {
    switch (button) {
        case lcd::BUTTON_OK:
            return pressOk(p, hold);
        case lcd::BUTTON_LEFT:
            p.ui.screen = screen::Help;
            renderScreen(p);
            break;
        case lcd::BUTTON_RIGHT:
            p.ui.screen = screen::MoveChannels;
            p.ui.selector = 0;
            renderScreen(p);
            break;
        case lcd::BUTTON_CANCEL:
            p.ui.screen = screen::ChannelClientList;
            renderScreen(p);
            break;
        case lcd::BUTTON_MENU:
            // On the Menu itself this only redraws: the selector stays.
            if (p.ui.screen != screen::Menu) {
                p.ui.selector = 0;
                p.ui.screen = screen::Menu;
            }
            renderScreen(p);
            break;
        case lcd::BUTTON_UP:
            pressUp(p);
            break;
        case lcd::BUTTON_DOWN:
            return pressDown(p, hold);
        default:
            break;
    }
    return true;
}
