/*
 * Turns the settings into row texts, steps the setting on a given row, and draws them all as a
 * screen. The row number cast to SettingsRow ties these together: drawing and stepping both go
 * through it, so a row shows and changes the same setting. Both displays take their texts from
 * settingsRowText.
 */
#include "view/settings_screen.h"

namespace {

const char* onOff(bool on) {
    return on ? "on" : "off";
}

const char* stayText(settings::MessageStay stay) {
    switch (stay) {
        case settings::MessageStay::Seconds10:
            return "10 s";
        case settings::MessageStay::Seconds30:
            return "30 s";
        case settings::MessageStay::Seconds60:
            return "60 s";
        case settings::MessageStay::UntilOk:
            break;
    }
    // Reached by UntilOk and by a value that is no enumerator, so a text comes back either way.
    return "until OK";
}

}  // namespace

std::string settingsRowText(const settings::Settings& chosen, SettingsRow row) {
    switch (row) {
        case SettingsRow::PrivateMessages:
            return std::string("Private messages: ") + onOff(chosen.privateMessages);
        case SettingsRow::ChannelMessages:
            return std::string("Channel messages: ") + onOff(chosen.channelMessages);
        case SettingsRow::ServerMessages:
            return std::string("Server messages: ") + onOff(chosen.serverMessages);
        case SettingsRow::Pokes:
            return std::string("Pokes: ") + onOff(chosen.pokes);
        case SettingsRow::MessageStay:
            return std::string("Messages stay: ") + stayText(chosen.stay);
        case SettingsRow::OtherTabs:
            return std::string("Other tabs: ") + (chosen.otherTabsShown ? "shown" : "hidden");
    }
    return std::string();
}

void stepSetting(settings::Settings& chosen, std::int32_t row) {
    // The cast checks no range: 6 or -1 simply matches no case.
    switch (static_cast<SettingsRow>(row)) {
        case SettingsRow::PrivateMessages:
            chosen.privateMessages = !chosen.privateMessages;
            break;
        case SettingsRow::ChannelMessages:
            chosen.channelMessages = !chosen.channelMessages;
            break;
        case SettingsRow::ServerMessages:
            chosen.serverMessages = !chosen.serverMessages;
            break;
        case SettingsRow::Pokes:
            chosen.pokes = !chosen.pokes;
            break;
        case SettingsRow::MessageStay:
            chosen.stay = settings::nextStay(chosen.stay);
            break;
        case SettingsRow::OtherTabs:
            chosen.otherTabsShown = !chosen.otherTabsShown;
            break;
    }
}

void renderSettings(const Snapshot& s, ScreenDraw& draw) {
    draw.title = "Settings";
    // Ends at the last row or the display's last line, whichever comes first, so no write goes
    // past the frame's lines.
    for (std::int32_t row = 0; row < SETTINGS_ROWS && row < lcd::LINE_COUNT; ++row)
        draw.frame.lines[row] = {
            selectorRow(row == s.ui.settingsRow, settingsRowText(s.settings, static_cast<SettingsRow>(row))),
            colour::listBlue};
    draw.claimedLines = SETTINGS_ROWS;

    draw.monoTitle = "Settings";
    // With row 4 selected the page starts at 4 / 3 * 3 = 3 and shows rows 3 to 5.
    drawMonoPage(draw, s.ui.settingsRow, SETTINGS_ROWS, [&](std::int64_t row) {
        return settingsRowText(s.settings, static_cast<SettingsRow>(row));
    });
}
