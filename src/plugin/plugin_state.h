// The state the plugin's exports, its thread and its tests share: the
// client's function table, the model (model/model.h, with its lock), the
// thread's wake, the displays (present/present.h, with their lock) and the
// thread's looks at the buttons. The plugin's own record (plugin/plugin.h)
// extends it with the thread.
//
// Two locks, never held together by anyone:
// - the model's guards `model`. The client's threads take it for each event,
//   the plugin thread for a snapshot, a write-back or a button's change; no
//   one calls the client or the display with it held.
// - the display's guards `display`. Only the plugin thread, start-up and
//   shutdown take it (through HoldDisplay), never an event export: the
//   client may hold locks of its own while it calls one.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>

#include "host/host_functions.h"
#include "input/presses.h"
#include "model/model.h"
#include "platform/platform.h"
#include "plugin/wake.h"
#include "present/present.h"

struct PluginState {
    PluginState() = default;
    explicit PluginState(Model::WithoutRoom room) : model(room) {}
    PluginState(const PluginState&) = delete;
    PluginState& operator=(const PluginState&) = delete;

    // The steady clock the plugin thread keeps its times by: its pauses, and
    // how long a shown message has stayed. A test sets a clock of its own.
    using SteadyNow = std::chrono::steady_clock::time_point (*)();
    SteadyNow now = &std::chrono::steady_clock::now;

    TS3Functions host{};
    Model model;
    Wake wake;
    DisplayState display;
    // The plugin thread's looks at the buttons.
    PressTable presses;
    // Non-zero while the displays are to be served; cleared by shutdown. The
    // frame loop and the button pass look at it between their steps, and
    // the client's table they call through answers nothing once it is clear
    // (plugin/client_cut.h), so a shutdown waits for no more than the call
    // in progress.
    std::atomic<int> running{1};
    // The thread holding the display's lock: a shutdown called from inside
    // a display call finds its own thread here, and must not take the lock
    // again.
    std::atomic<platform::ThreadId> displayHolder{platform::NO_THREAD};
};

// The display's lock as the plugin takes it, noting the thread that holds it.
class HoldDisplay {
  public:
    explicit HoldDisplay(PluginState& p) : p_(p), lock_(p.display.lock) {
        p.displayHolder.store(platform::currentThreadId());
    }
    ~HoldDisplay() { p_.displayHolder.store(platform::NO_THREAD); }
    HoldDisplay(const HoldDisplay&) = delete;
    HoldDisplay& operator=(const HoldDisplay&) = delete;

  private:
    PluginState& p_;
    std::lock_guard<DisplayMutex> lock_;
};

// Whether the calling thread holds the display's lock, as a thread inside a
// display call does.
inline bool holdsDisplay(const PluginState& p) {
    return p.displayHolder.load() == platform::currentThreadId();
}
