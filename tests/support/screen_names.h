// Screens as tables of cases, failure messages and outcomes name them.
#pragma once

#include <string>

#include "model/ui_state.h"

namespace testsupport {

// Short enough for a row of a table.
namespace screens {
constexpr ScreenId HELP = screen::Help;
constexpr ScreenId LIST = screen::ChannelClientList;
constexpr ScreenId MOVE = screen::MoveChannels;
constexpr ScreenId MENU = screen::Menu;
constexpr ScreenId LOG = screen::MessageLog;
constexpr ScreenId SETTINGS = screen::Settings;
}  // namespace screens

inline std::string screenName(ScreenId shown) {
    switch (shown) {
        case screen::Help:
            return "Help";
        case screen::ChannelClientList:
            return "List";
        case screen::MoveChannels:
            return "Move Channels";
        case screen::Menu:
            return "Menu";
        case screen::MessageLog:
            return "Message Log";
        default:
            return "screen " + std::to_string(shown);
    }
}

}  // namespace testsupport
