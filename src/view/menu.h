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
    {"Help", "Help", MenuAction::ShowHelp},
};
constexpr std::int32_t MENU_ROWS = static_cast<std::int32_t>(sizeof MENU_ENTRIES / sizeof MENU_ENTRIES[0]);

// Only a message on lines 6 and 7 survives the Menu; a taller one ends under
// its rows.
void renderMenu(const Snapshot& s, ScreenDraw& draw);
