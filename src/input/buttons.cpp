#include "input/buttons.h"

#include <utility>

#include "model/change.h"
#include "view/menu.h"
#include "view/move_channels.h"
#include "view/settings_screen.h"

namespace {

constexpr std::int32_t MENU_LAST_ROW = MENU_ROWS - 1;
constexpr std::int32_t SETTINGS_LAST_ROW = SETTINGS_ROWS - 1;

constexpr std::int32_t menuRowOf(MenuAction action) {
    for (std::int32_t row = 0; row < MENU_ROWS; ++row)
        if (MENU_ENTRIES[row].action == action)
            return row;
    return 0;
}
constexpr std::int32_t NEWEST_MESSAGE = LOG_ENTRIES - 1;

using Then = ButtonRequest;

std::int32_t shownChannelCount(const Model& m) {
    const ConnectionRecord* record = findConnection(m, m.currentTab);
    return record ? record->channelCount : 0;
}

// Move Channels opens where the user is: only the drawing, which asks the
// client, can tell which page and row that is.
void openMoveChannels(UiState& ui) {
    ui.screen = screen::MoveChannels;
    ui.openOnOwnChannel = true;
}

Then chooseMenuAction(UiState& ui, MenuAction action) {
    switch (action) {
        case MenuAction::ShowChannelClientList:
            ui.screen = screen::ChannelClientList;
            break;
        case MenuAction::ShowMoveChannels:
            openMoveChannels(ui);
            break;
        case MenuAction::ViewMessages:
            ui.logEntry = NEWEST_MESSAGE;
            ui.screen = screen::MessageLog;
            break;
        case MenuAction::MuteMicrophone:
            return Then::MuteMicrophone;
        case MenuAction::MuteSpeakers:
            return Then::MuteSpeakers;
        case MenuAction::ToggleAway:
            return Then::ToggleAway;
        case MenuAction::ShowSettings:
            ui.settingsRow = 0;
            ui.screen = screen::Settings;
            break;
        case MenuAction::ShowHelp:
            ui.screen = screen::Help;
            break;
    }
    return Then::None;
}

Then chooseMenuEntry(UiState& ui) {
    if (ui.menuRow < 0 || ui.menuRow > MENU_LAST_ROW)
        return Then::None;
    return chooseMenuAction(ui, MENU_ENTRIES[ui.menuRow].action);
}

Then pressOk(Model& m, bool& redraw, Released& released) {
    UiState& ui = m.ui;
    switch (ui.screen) {
        case screen::Help:
            ui.screen = screen::ChannelClientList;
            return Then::None;
        case screen::ChannelClientList:
            // The whole display belongs to the list again.
            endMessage(m, released);
            return Then::None;
        case screen::MoveChannels:
            // The request, which asks the client, picks the screen.
            return Then::Move;
        case screen::Menu:
            return chooseMenuEntry(ui);
        case screen::Settings:
            stepSetting(m.settings, ui.settingsRow);
            return Then::None;
        default:
            redraw = false;
            return Then::None;
    }
}

// Up on the Message Log stops at the oldest entry kept: the places before it
// are empty.
void pressUp(Model& m, bool& redraw) {
    UiState& ui = m.ui;
    if (ui.screen == screen::MoveChannels)
        selectPreviousChannel(ui);
    else if (ui.screen == screen::Menu && ui.menuRow > 0)
        --ui.menuRow;
    else if (ui.screen == screen::MessageLog && ui.logEntry > LOG_ENTRIES - loggedEntries(m))
        --ui.logEntry;
    else if (ui.screen == screen::Settings && ui.settingsRow > 0)
        --ui.settingsRow;
    else if (ui.screen < screen::Help || ui.screen > screen::Settings)
        redraw = false;
}

// A row that cannot go further down draws nothing.
bool stepDown(std::int32_t& row, std::int32_t last) {
    if (row >= last)
        return false;
    ++row;
    return true;
}

Then pressDown(Model& m, bool& redraw) {
    UiState& ui = m.ui;
    redraw = false;
    switch (ui.screen) {
        case screen::MoveChannels:
            selectNextChannel(ui, shownChannelCount(m));
            redraw = true;
            return Then::None;
        case screen::Menu:
            redraw = stepDown(ui.menuRow, MENU_LAST_ROW);
            return Then::None;
        case screen::MessageLog:
            redraw = stepDown(ui.logEntry, NEWEST_MESSAGE);
            return Then::None;
        case screen::Settings:
            redraw = stepDown(ui.settingsRow, SETTINGS_LAST_ROW);
            return Then::None;
        case screen::ChannelClientList:
            return ui.listWithoutServer ? Then::None : Then::MuteMicrophone;
        default:
            return Then::None;
    }
}

// The screen is drawn again after the action unless the action says not.
Then changeScreen(Model& m, int button, bool& redraw, Released& released) {
    UiState& ui = m.ui;
    redraw = true;
    switch (button) {
        case lcd::BUTTON_OK:
            return pressOk(m, redraw, released);
        case lcd::BUTTON_LEFT:
            ui.screen = screen::Help;
            return Then::None;
        case lcd::BUTTON_RIGHT:
            openMoveChannels(ui);
            return Then::None;
        case lcd::BUTTON_CANCEL:
            if (ui.screen == screen::Settings) {
                ui.menuRow = menuRowOf(MenuAction::ShowSettings);
                ui.screen = screen::Menu;
            } else {
                ui.screen = screen::ChannelClientList;
            }
            return Then::None;
        case lcd::BUTTON_MENU:
            // On the Menu itself this only redraws: the row stays.
            if (ui.screen != screen::Menu) {
                ui.menuRow = 0;
                ui.screen = screen::Menu;
            }
            return Then::None;
        case lcd::BUTTON_UP:
            pressUp(m, redraw);
            return Then::None;
        case lcd::BUTTON_DOWN:
            return pressDown(m, redraw);
        default:
            redraw = false;
            return Then::None;
    }
}

// The move error lasts until the next button action, and a hotkey's action
// counts as one.
template <typename Action>
ButtonOutcome act(Model& model, Action&& action) {
    ButtonOutcome outcome;
    changeModel(model, Accept::Always, [&](Model& m, Released& released) {
        if (m.ui.moveError || m.ui.moveErrorText) {
            m.ui.moveError = false;
            released.text = std::exchange(m.ui.moveErrorText, nullptr);
            m.dirty = true;
        }
        action(m, outcome, released);
    });
    return outcome;
}

}  // namespace

void selectPreviousChannel(UiState& ui) {
    if (ui.channelRow > 0) {
        --ui.channelRow;
    } else if (ui.channelPage > 0) {
        --ui.channelPage;
        ui.channelRow = CHANNELS_PER_PAGE - 1;
    }
}

// Within a page Down stops at the last counted channel; from the last row it
// goes on to the next page while there is one.
void selectNextChannel(UiState& ui, std::int32_t channelCount) {
    if (ui.channelRow < CHANNELS_PER_PAGE - 1) {
        const std::int64_t next = std::int64_t{ui.channelPage} * CHANNELS_PER_PAGE + ui.channelRow + 1;
        if (next < channelCount)
            ++ui.channelRow;
    } else if (ui.channelPage + 1 < channelPageCount(channelCount)) {
        ++ui.channelPage;
        ui.channelRow = 0;
    }
}

ButtonOutcome pressButton(Model& model, int button) {
    return act(model, [&](Model& m, ButtonOutcome& outcome, Released& released) {
        outcome.request = changeScreen(m, button, outcome.redraw, released);
    });
}

// A request is no screen change: the screen is not drawn again for it.
ButtonOutcome takeMenuAction(Model& model, MenuAction action) {
    return act(model, [&](Model& m, ButtonOutcome& outcome, Released&) {
        outcome.request = chooseMenuAction(m.ui, action);
        outcome.redraw = outcome.request == ButtonRequest::None;
    });
}

ButtonOutcome clearMessage(Model& model) {
    return act(model, [&](Model& m, ButtonOutcome& outcome, Released& released) {
        outcome.redraw = endMessage(m, released);
    });
}

bool repeatsWhenHeld(int action, ScreenId screen) {
    return (action == lcd::BUTTON_UP || action == lcd::BUTTON_DOWN) &&
           (screen == screen::MoveChannels || screen == screen::Menu || screen == screen::MessageLog ||
            screen == screen::Settings);
}
