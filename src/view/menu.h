// The Menu: its entries, each declared once with what it does and what it is
// called on both displays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "view/screen_draw.h"
#include "view/snapshot.h"

// What OK on an entry does (input/buttons.cpp carries it out).
enum class MenuAction {
    ShowChannelClientList,
    ShowMoveChannels,
    ViewMessages,
    MuteMicrophone,
    MuteSpeakers,
    ToggleAway,
    ShowSettings,
    ShowHelp
};

struct MenuEntry {
    const char* label;
    const char* monoLabel;
    MenuAction action;
};

// By row, top to bottom.
constexpr MenuEntry MENU_ENTRIES[] = {
    {"Channel Client List", "Channel Client List", MenuAction::ShowChannelClientList},
    {"Move Channels", "Move Channels", MenuAction::ShowMoveChannels},
    {"View Messages", "View Messages", MenuAction::ViewMessages},
    {"Mute microphone", "Mute microphone", MenuAction::MuteMicrophone},
    {"Mute Speakers", "Mute Speakers", MenuAction::MuteSpeakers},
    {"Away", "Away", MenuAction::ToggleAway},
    {"Settings", "Settings", MenuAction::ShowSettings},
    {"Help", "Help", MenuAction::ShowHelp},
};
constexpr std::int32_t MENU_ROWS = static_cast<std::int32_t>(sizeof MENU_ENTRIES / sizeof MENU_ENTRIES[0]);

// The fewest rows the Menu shows above a message: a message that leaves
// fewer lines above it ends under the whole Menu.
constexpr int MENU_LEAST_ROWS = 3;

// Without a message, or over a message that leaves fewer than
// MENU_LEAST_ROWS lines above it, as many rows as the display has; else
// those above the message (`rowLimit`, the line it begins on). The rows
// scroll to keep the selected one shown: the first is the smallest that
// does.
void renderMenu(const Snapshot& s, int rowLimit, ScreenDraw& draw);
