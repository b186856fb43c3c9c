// The Settings screen: one row per setting, its value after the name.
#pragma once

#include <cstdint>
#include <string>

#include "settings/settings.h"
#include "view/screen_draw.h"
#include "view/snapshot.h"

// By row, top to bottom.
enum class SettingsRow : std::int32_t {
    PrivateMessages,
    ChannelMessages,
    ServerMessages,
    Pokes,
    MessageStay,
    OtherTabs
};
constexpr std::int32_t SETTINGS_ROWS = 6;

// The row's text without the selector mark, as both displays show it.
std::string settingsRowText(const settings::Settings& chosen, SettingsRow row);
// OK on the row: an on/off setting toggles, the others step to their next
// value, after the last the first again. A row off the list changes nothing.
void stepSetting(settings::Settings& chosen, std::int32_t row);

// All rows on the colour display (a message they reach ends); in pages of
// MONO_ROWS on the monochrome one.
void renderSettings(const Snapshot& s, ScreenDraw& draw);
