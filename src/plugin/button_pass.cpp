#include "plugin/button_pass.h"

#include <cassert>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <utility>

#include "input/buttons.h"
#include "input/hotkeys.h"
#include "input/mono_buttons.h"
#include "input/requests.h"
#include "model/change.h"
#include "plugin/client_cut.h"
#include "plugin/frame_loop.h"
#include "plugin/plugin_state.h"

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

// A button's or hotkey's outcome carried out: its request to the client, and
// its frames.
void follow(PluginState& p, const ButtonOutcome& outcome) {
    {
        const ClientCut client(p);
        sendButtonRequest(p.model, client.table(), outcome.request);
    }
    // A toggle's frame first: it shows the error message the toggle may have
    // shown, which the screen drawn over it could end at once.
    if (outcome.request == ButtonRequest::MuteMicrophone || outcome.request == ButtonRequest::MuteSpeakers ||
        outcome.request == ButtonRequest::ToggleAway)
        refreshDisplay(p);
    if (outcome.redraw)
        changeModel(p.model, Accept::Always, [](Model& m, Released&) { redrawScreen(m); });
    refreshDisplay(p);
}

// A failed client call passes, most often: the frame that lacked its answer
// is drawn again at the next look, and while the failure lasts at most every
// RETRY_EVERY, so a client that keeps failing is not asked at every look.
constexpr std::chrono::milliseconds RETRY_EVERY{250};

void retryIncompleteFrame(PluginState& p, std::chrono::milliseconds at) {
    PressTable& presses = p.presses;
    bool incomplete = false;
    const bool due = !presses.retrying || at >= presses.nextRetry;
    changeModel(p.model, Accept::Always, [&](Model& m, Released&) {
        incomplete = m.frameIncomplete;
        if (incomplete && due)
            m.dirty = true;
    });
    if (!incomplete) {
        presses.retrying = false;
    } else if (due) {
        presses.retrying = true;
        presses.nextRetry = at + RETRY_EVERY;
    }
}

ScreenId shownScreen(Model& model) {
    ScreenId shown = screen::Help;
    changeModel(model, Accept::Always, [&](Model& m, Released&) { shown = m.ui.screen; });
    return shown;
}

}  // namespace

// A display that is not plugged in costs a look per pass and nothing else:
// no frame and no button query; its buttons count as up.
// A shutdown ends the pass at its next step, each button's look being one.
void runButtonPass(PluginState& p) {
    assert(p.model.lock.notHeld() && p.display.lock.notHeld());
    bool colour = false;
    bool mono = false;
    bool whole = false;
    if (!p.running)
        return;
    {
        HoldDisplay display(p);
        colour = lcdIsConnected(p.display.lcd, lcd::TYPE_COLOR);
        mono = lcdIsConnected(p.display.lcd, lcd::TYPE_MONO);
        whole = lookAtDisplay(p.display.presenter, colour);
        whole = lookAtDisplay(p.display.monoPresenter, mono) || whole;
    }
    PressTable& presses = p.presses;
    const std::chrono::milliseconds at = LOOK_EVERY * static_cast<std::int64_t>(presses.looks++);
    retryIncompleteFrame(p, at);
    refreshDisplay(p, whole);
    {
        HoldDisplay display(p);
        if (p.running)
            presentRefused(p.display);
    }
    actOnHotkeys(p);
    for (std::size_t i = 0; i < BUTTONS_LOOKED_AT && p.running; ++i) {
        const ButtonBinding& button = BUTTON_BINDINGS[i];
        bool down = false;
        if (button.lcdType == lcd::TYPE_COLOR ? colour : mono) {
            HoldDisplay display(p);
            down = lcdIsButtonPressed(p.display.lcd, button.mask);
        }
        const Seen seen = lookAtButton(presses.buttons[i], down, at);
        if (seen == Seen::Nothing)
            continue;
        // The monochrome buttons act as the colour ones their screen maps
        // them to, at the time of each press or repeat.
        const int action = button.lcdType == lcd::TYPE_COLOR
                               ? button.mask
                               : colourButtonFor(button.mask, shownScreen(p.model));
        if (seen == Seen::Repeat && !repeatsWhenHeld(action, shownScreen(p.model)))
            continue;
        actOnButton(p, action);
    }
}

void actOnButton(PluginState& p, int button) {
    assert(p.model.lock.notHeld() && p.display.lock.notHeld());
    follow(p, pressButton(p.model, button));
}

void actOnHotkeys(PluginState& p) {
    assert(p.model.lock.notHeld() && p.display.lock.notHeld());
    HotkeyPresses taken;
    changeModel(p.model, Accept::Always, [&](Model& m, Released&) { taken = std::exchange(m.hotkeys, {}); });
    for (std::size_t i = 0; i < taken.count && p.running; ++i)
        follow(p, pressHotkey(p.model, taken.pressed[i]));
}
