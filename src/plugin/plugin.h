// The one record of plugin state. The export layer owns the instance the client
// drives; tests make fresh ones.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "lcd/lcd_api.h"
#include "platform/platform.h"
#include "plugin/plugin_state.h"
#include "settings/settings_file.h"

struct Plugin : PluginState {
    Plugin() = default;
    explicit Plugin(Model::WithoutRoom room) : PluginState(room) {}
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Set by start-up before its first client call, cleared by a shutdown:
    // a start-up that a shutdown from inside one of its client calls ended
    // starts no thread and reports failure.
    std::atomic<bool> starting{false};
    // From a start-up that succeeded to the next shutdown: a second start-up
    // meanwhile finds the plugin running and starts nothing.
    std::atomic<bool> started{false};
    std::thread thread;
    // The settings file: start-up reads it, then only the plugin thread
    // writes it (a start waits for the thread of the one before to end).
    settings::SettingsFile settingsFile;
    // The settings the thread last tried to write: after a failed write only
    // a new change tries again.
    settings::Settings settingsTried;
    // The thread serving the displays, joined or left to end on its own, until
    // it has ended; guarded by `threadMutex`, its end signalled by `ended`.
    std::mutex threadMutex;
    platform::ThreadId threadId = platform::NO_THREAD;
    std::condition_variable ended;
    // Set by a shutdown called on the plugin thread itself, or from inside
    // one of start-up's display calls: what that thread, or start-up, still
    // has to do as its last act. Guarded by the display's lock.
    struct {
        bool pending = false;
        lcd::ShutdownFn shutdownDisplay = nullptr;
        platform::ModulePin pin = nullptr;
    } ownEnd;
};
