#include "ui/buttons.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <mutex>
#include <utility>

#include "host/host_calls.h"
#include "ui/mono_buttons.h"
#include "ui/plugin_state.h"
#include "ui/render.h"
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

// What a button does to the model alone, under its lock; what it asks of the
// client comes after.
enum class Then { Nothing, MoveRequest, MuteMicrophone, MuteSpeakers };

std::int32_t shownChannelCount(const Model& m) {
    const ConnectionRecord* record = findConnection(m, m.currentTab);
    return record ? record->channelCount : 0;
}

// Deliberately, Move Channels keeps selector 1 from the Menu row, so the second
// row of the page is highlighted; Right starts at row 0 instead.
Then chooseMenuEntry(UiState& ui) {
    switch (ui.selector) {
        case MENU_CHANNEL_CLIENT_LIST:
            ui.screen = screen::ChannelClientList;
            break;
        case MENU_MOVE_CHANNELS:
            ui.screen = screen::MoveChannels;
            break;
        case MENU_VIEW_MESSAGES:
            ui.selector = NEWEST_MESSAGE;
            ui.screen = screen::MessageLog;
            break;
        case MENU_MUTE_MICROPHONE:
            return Then::MuteMicrophone;
        case MENU_MUTE_SPEAKERS:
            return Then::MuteSpeakers;
        case MENU_HELP:
            ui.screen = screen::Help;
            break;
        default:
            break;
    }
    return Then::Nothing;
}

// The screen is drawn again after the action unless the action says not.
Then changeModel(Model& m, int button, bool& redraw, MessageRef& cleared) {
    UiState& ui = m.ui;
    redraw = true;
    switch (button) {
        case lcd::BUTTON_OK:
            switch (ui.screen) {
                case screen::Help:
                    ui.screen = screen::ChannelClientList;
                    return Then::Nothing;
                case screen::ChannelClientList:
                    // The whole display belongs to the list again.
                    cleared = std::move(m.message);
                    return Then::Nothing;
                case screen::MoveChannels:
                    ui.screen = screen::ChannelClientList;
                    return Then::MoveRequest;
                case screen::Menu:
                    return chooseMenuEntry(ui);
                default:
                    redraw = false;
                    return Then::Nothing;
            }
        case lcd::BUTTON_LEFT:
            ui.screen = screen::Help;
            return Then::Nothing;
        case lcd::BUTTON_RIGHT:
            ui.screen = screen::MoveChannels;
            ui.selector = 0;
            return Then::Nothing;
        case lcd::BUTTON_CANCEL:
            ui.screen = screen::ChannelClientList;
            return Then::Nothing;
        case lcd::BUTTON_MENU:
            // On the Menu itself this only redraws: the selector stays.
            if (ui.screen != screen::Menu) {
                ui.selector = 0;
                ui.screen = screen::Menu;
            }
            return Then::Nothing;
        case lcd::BUTTON_UP:
            if (ui.screen == screen::MoveChannels)
                selectPreviousChannel(ui);
            else if ((ui.screen == screen::Menu || ui.screen == screen::MessageLog) && ui.selector > 0)
                --ui.selector;
            else if (ui.screen < screen::Help || ui.screen > screen::MessageLog)
                redraw = false;
            return Then::Nothing;
        case lcd::BUTTON_DOWN:
            switch (ui.screen) {
                case screen::MoveChannels:
                    selectNextChannel(ui, shownChannelCount(m));
                    return Then::Nothing;
                case screen::Menu:
                    redraw = ui.selector < MENU_LAST_ROW;
                    if (redraw)
                        ++ui.selector;
                    return Then::Nothing;
                case screen::MessageLog:
                    redraw = ui.selector < NEWEST_MESSAGE;
                    if (redraw)
                        ++ui.selector;
                    return Then::Nothing;
                case screen::ChannelClientList:
                    redraw = false;
                    return Then::MuteMicrophone;
                default:
                    redraw = false;
                    return Then::Nothing;
            }
        default:
            redraw = false;
            return Then::Nothing;
    }
}

}  // namespace

void selectPreviousChannel(UiState& ui) {
    if (ui.selector > 0) {
        --ui.selector;
    } else if (ui.channelPage > 0) {
        --ui.channelPage;
        ui.selector = CHANNELS_PER_PAGE - 1;
    }
}

// Within a page Down stops at the last counted channel; from the last row it
// goes on to the next page while there is one.
void selectNextChannel(UiState& ui, std::int32_t channelCount) {
    if (ui.selector < CHANNELS_PER_PAGE - 1) {
        const std::int64_t next = std::int64_t{ui.channelPage} * CHANNELS_PER_PAGE + ui.selector + 1;
        if (next < channelCount)
            ++ui.selector;
    } else if (ui.channelPage + 1 < channelPageCount(channelCount)) {
        ++ui.channelPage;
        ui.selector = 0;
    }
}

namespace {

// Plugged in, back in, or its software restarted: the display may show
// nothing of what it was given, so it gets a whole frame. Whether a display
// that is served still needs one.
template <typename DisplayPresenter>
bool lookAtDisplay(DisplayPresenter& presenter, bool connected) {
    if (connected && !presenter.connected)
        presenter.valid = false;
    presenter.connected = connected;
    return connected && !presenter.valid;
}

ScreenId shownScreen(PluginState& p) {
    std::lock_guard<ModelLock> hold(p.modelLock);
    return p.model.ui.screen;
}

}  // namespace

bool repeatsWhenHeld(int action, ScreenId screen) {
    return (action == lcd::BUTTON_UP || action == lcd::BUTTON_DOWN) &&
           (screen == screen::MoveChannels || screen == screen::Menu || screen == screen::MessageLog);
}

// A display that is not plugged in costs a look per pass and nothing else:
// no frame and no button query; its buttons count as up.
void runButtonPass(PluginState& p) {
    bool colour = false;
    bool mono = false;
    bool whole = false;
    {
        std::lock_guard<DisplayMutex> display(p.displayLock);
        colour = lcdIsConnected(p.lcd, lcd::TYPE_COLOR);
        mono = lcdIsConnected(p.lcd, lcd::TYPE_MONO);
        whole = lookAtDisplay(p.presenter, colour);
        whole = lookAtDisplay(p.monoPresenter, mono) || whole;
    }
    refreshDisplay(p, whole);
    PressTable& presses = p.presses;
    const std::chrono::milliseconds at = LOOK_EVERY * static_cast<std::int64_t>(presses.looks++);
    for (std::size_t i = 0; i < BUTTONS_LOOKED_AT; ++i) {
        const ButtonBinding& button = BUTTON_BINDINGS[i];
        bool down = false;
        if (button.lcdType == lcd::TYPE_COLOR ? colour : mono) {
            std::lock_guard<DisplayMutex> display(p.displayLock);
            down = lcdIsButtonPressed(p.lcd, button.mask);
        }
        const Seen seen = lookAtButton(presses.buttons[i], down, at);
        if (seen == Seen::Nothing)
            continue;
        // The monochrome buttons act as the colour ones their screen maps
        // them to, at the time of each press or repeat.
        const int action =
            button.lcdType == lcd::TYPE_COLOR ? button.mask : colourButtonFor(button.mask, shownScreen(p));
        if (seen == Seen::Repeat && !repeatsWhenHeld(action, shownScreen(p)))
            continue;
        actOnButton(p, action);
    }
}

void actOnButton(PluginState& p, int button) {
    assert(p.modelLock.notHeld() && p.displayLock.notHeld());
    Then then;
    bool redraw = false;
    // Released after the lock.
    MessageRef cleared;
    std::shared_ptr<const std::string> reason;
    {
        std::lock_guard<ModelLock> hold(p.modelLock);
        Model& m = p.model;
        // The move error lasts until the next button action.
        if (m.ui.moveError || m.ui.moveErrorText) {
            m.ui.moveError = false;
            reason = std::exchange(m.ui.moveErrorText, nullptr);
            m.dirty = true;
        }
        then = changeModel(m, button, redraw, cleared);
        checkModel(m);
    }
    switch (then) {
        case Then::MoveRequest:
            requestChannelMove(p);
            break;
        case Then::MuteMicrophone:
            toggleMicrophoneMute(p);
            break;
        case Then::MuteSpeakers:
            toggleSpeakerMute(p);
            break;
        case Then::Nothing:
            break;
    }
    // A toggle's frame first: it shows the error message the toggle may have
    // shown, which the screen drawn over it could end at once.
    if (then == Then::MuteMicrophone || then == Then::MuteSpeakers)
        refreshDisplay(p);
    if (redraw) {
        std::lock_guard<ModelLock> hold(p.modelLock);
        redrawScreen(p.model);
        checkModel(p.model);
    }
    refreshDisplay(p);
}

namespace {

// Under the model's lock: the request's code is kept, the oldest of the kept
// ones giving way.
void keepSentRequest(Model& m, uint64 handler, const char (&code)[host::RETURN_CODE_BUFFER]) {
    SentRequest& slot = m.sentRequests[m.nextSentRequest];
    m.nextSentRequest = (m.nextSentRequest + 1) % m.sentRequests.size();
    slot.handler = handler;
    std::copy(std::begin(code), std::end(code), slot.code.begin());
}

}  // namespace

// With no channel highlighted there is nowhere to go, and with no own ID
// nobody to move: such a request could only fail, so none is sent. With the
// plugin's ID the request carries a return code, kept before it is sent,
// since the server may answer before the request returns.
void requestChannelMove(PluginState& p) {
    uint64 channel = 0;
    std::array<char, host::PLUGIN_ID_BUFFER> pluginId{};
    {
        std::lock_guard<ModelLock> hold(p.modelLock);
        channel = p.model.ui.selectedChannelId;
        pluginId = p.model.pluginId;
    }
    bool moved = false;
    if (channel != 0) {
        const uint64 handler = host::currentHandler(p.host);
        anyID own = 0;
        {
            std::lock_guard<ModelLock> hold(p.modelLock);
            if (const ConnectionRecord* record = findConnection(p.model, handler))
                own = record->ownClientId;
        }
        if (own == 0 && host::clientID(p.host, handler, &own) != host::ERROR_OK)
            own = 0;
        if (own != 0) {
            char code[host::RETURN_CODE_BUFFER] = "";
            if (pluginId[0] != '\0')
                host::makeReturnCode(p.host, pluginId.data(), code);
            if (code[0] != '\0') {
                std::lock_guard<ModelLock> hold(p.modelLock);
                keepSentRequest(p.model, handler, code);
            }
            moved = host::requestMove(p.host, handler, own, channel, code[0] != '\0' ? code : nullptr) ==
                    host::ERROR_OK;
            if (!moved && code[0] != '\0') {
                // No answer will come for a request that was not sent.
                std::lock_guard<ModelLock> hold(p.modelLock);
                for (SentRequest& sent : p.model.sentRequests) {
                    if (sent.handler == handler && std::strcmp(sent.code.data(), code) == 0)
                        sent = SentRequest{};
                }
            }
        }
    }
    if (!moved) {
        std::lock_guard<ModelLock> hold(p.modelLock);
        p.model.ui.moveError = true;
        p.model.dirty = true;
    }
}
