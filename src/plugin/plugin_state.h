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
//   shutdown take it, never an event export: the client may hold locks of
//   its own while it calls one.
#pragma once

#include "host/host_functions.h"
#include "input/presses.h"
#include "model/model.h"
#include "plugin/wake.h"
#include "present/present.h"

struct PluginState {
    PluginState() = default;
    PluginState(const PluginState&) = delete;
    PluginState& operator=(const PluginState&) = delete;

    TS3Functions host{};
    Model model;
    Wake wake;
    DisplayState display;
    // The plugin thread's looks at the buttons.
    PressTable presses;
};
