// The state the screens, the buttons and the client's events share.
//
// It lives here rather than with the exports so that the interface code needs
// nothing from the floor above it: the plugin's own record (plugin/plugin.h)
// extends this one with the thread.
//
// Two locks, never held together by anyone:
// - `modelLock` guards `model`. The client's threads take it for each event,
//   the plugin thread for a snapshot, a write-back or a button's change; no
//   one calls the client or the display with it held.
// - `displayLock` guards `lcd`, both presenters and every display call. Only the
//   plugin thread, start-up and shutdown take it, never an event export: the
//   client may hold locks of its own while it calls one.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "host/host_functions.h"
#include "lcd/lcd_binding.h"
#include "platform/platform.h"
#include "ui/frame.h"
#include "ui/model.h"
#include "ui/model_lock.h"
#include "ui/presses.h"

// The plugin thread's state in `sleeper`.
namespace sleep_state {
constexpr std::uint32_t AWAKE = 0;
constexpr std::uint32_t SLEEPING = 1;
constexpr std::uint32_t WOKEN = 2;
}  // namespace sleep_state

struct PluginState {
    PluginState() = default;
    ~PluginState() { platform::releaseSleepWord(sleeper); }
    PluginState(const PluginState&) = delete;
    PluginState& operator=(const PluginState&) = delete;

    TS3Functions host{};

    ModelLock modelLock;
    Model model;
    // Whether `model` may have changed since the plugin thread last looked,
    // for a thread that looks without the lock: set by a change, cleared by
    // the thread under the lock before it takes its snapshot.
    std::atomic<bool> changed{false};
    // Whether the plugin thread sleeps waiting for a change (sleep_state).
    platform::SleepWord sleeper;

    DisplayMutex displayLock;
    LcdBinding lcd;
    // A record made without start-up, as tests make, serves the colour
    // display; start-up and each button pass look at both.
    Presenter presenter;
    MonoPresenter monoPresenter;

    // The plugin thread's looks at the buttons.
    PressTable presses;
};

// Called after a change to the model, with the model's lock released: wakes
// the plugin thread if it sleeps for want of changes. True when it did.
bool wakeIfSleeping(PluginState& p) noexcept;
