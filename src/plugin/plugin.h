// The one record of plugin state. The export layer owns the instance the client
// drives; tests make fresh ones.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "lcd/lcd_binding.h"
#include "messages/message_log.h"
#include "plugin/events.h"
#include "plugin/host_functions.h"
#include "ui/talkers.h"
#include "ui/ui_state.h"

// Client events wait here for the plugin thread. Its mutex is held only to add
// or take events, never while the plugin draws or calls the client, so an event
// export returns at once whatever the plugin thread is doing.
struct EventQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Event> events;
    // Message events among them. More than the log holds are never kept: an
    // older one would be shifted out of the log before anyone could read it.
    std::size_t messages = 0;
    // False before start-up and from shutdown on: events are then dropped.
    bool accepting = false;
    bool stopping = false;
};

struct Plugin {
    TS3Functions host{};
    LcdBinding lcd;
    UiState ui;
    MessageLog log;
    TalkerList talkers;
    // Guards all state above and every display call.
    std::mutex lock;
    EventQueue queue;
    std::atomic<int> running{1};
    std::thread thread;
};
