// The state the screens, the buttons and the title work on, shared by the
// client's events and the plugin thread.
//
// It lives here rather than with the exports so that the interface code needs
// nothing from the floor above it: the plugin's own record (plugin/plugin.h)
// extends this one with the event queue and the thread, and hands down the one
// thing the interface needs of them, a pause that serves client events.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>

#include "host/host_functions.h"
#include "lcd/lcd_binding.h"
#include "messages/message_log.h"
#include "ui/talkers.h"
#include "ui/ui_state.h"

// Waits for the given time, applying queued client events as they arrive.
// Called without the plugin's lock. False when shutdown cut the pause short.
using PauseServingEvents = std::function<bool(std::chrono::milliseconds)>;

struct PluginState {
    TS3Functions host{};
    LcdBinding lcd;
    UiState ui;
    MessageLog log;
    TalkerList talkers;
    // Guards all state above and every display call.
    std::mutex lock;
    PauseServingEvents pause;
};
