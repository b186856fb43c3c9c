// The one record of plugin state. The export layer owns the instance the client
// drives; tests make fresh ones.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "lcd/lcd_api.h"
#include "platform/platform.h"
#include "plugin/event_queue.h"
#include "plugin/events.h"
#include "plugin/plugin_thread.h"
#include "plugin/queue_lock.h"
#include "ui/plugin_state.h"

// Client events wait here for the plugin thread (see plugin_thread.cpp for who
// takes which lock when, and how the thread is woken).
struct EventQueue {
    EventQueue() = default;
    ~EventQueue() { platform::releaseSleepWord(sleeper); }
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    QueueLock mutex;
    // Merged as they arrive (plugin/event_queue.h); taken with takeEvent.
    PendingEvents events;
    // False before start-up and from shutdown on: events are then dropped.
    bool accepting = false;
    // Whether the plugin thread sleeps waiting for events: AWAKE, SLEEPING or
    // WOKEN.
    platform::SleepWord sleeper;
    // Whether `events` may hold any, for a thread that looks without the
    // mutex: set by an export once it has queued, cleared by the plugin thread
    // when it takes the last.
    std::atomic<bool> hasEvents{false};
    // When the plugin thread last finished serving an event; it alone reads
    // and writes it.
    std::chrono::steady_clock::time_point lastServed{};
    // What the benchmark reports of the hand-over: how often an export woke
    // the sleeping thread, and the longest the thread held the mutex.
    struct {
        std::atomic<std::uint64_t> wakes{0};
        std::atomic<std::int64_t> longestHoldNs{0};
    } stats;
};

struct Plugin : PluginState {
    Plugin() {
        pause = [this](std::chrono::milliseconds duration) { return pauseServingEvents(*this, duration); };
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    EventQueue queue;
    // Non-zero while the thread is meant to run; written under the queue's
    // lock, so a pause that sees it set cannot miss the wake that clears it.
    std::atomic<int> running{1};
    std::thread thread;
    // The thread running pollButtons, joined or left to end on its own, until
    // it has ended; guarded by `threadMutex`, its end signalled by `ended`.
    std::mutex threadMutex;
    std::thread::id threadId;
    std::condition_variable ended;
    // Set by a shutdown called on the plugin thread itself: what that thread
    // still has to do when it leaves its loop.
    struct {
        bool pending = false;
        lcd::ShutdownFn shutdownDisplay = nullptr;
        platform::ModulePin pin = nullptr;
    } ownEnd;
};
