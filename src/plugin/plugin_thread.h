// The plugin thread: it owns all drawing after start-up. Client events reach it
// through the queue and are applied between button passes and during pauses.
#pragma once

#include <chrono>

#include "plugin/events.h"

struct Plugin;
struct EventQueue;

// The pause between two button passes.
constexpr std::chrono::milliseconds PASS_PAUSE{250};

// Starts the thread unless it already runs; false when it cannot be started,
// and when called on a plugin thread that is still ending.
bool startPluginThread(Plugin& p);
// Drops what is still queued, ends the thread's loop and waits for its end.
// Afterwards the thread makes no display or client call. Called on the plugin
// thread itself (from inside a client call it made), it cannot wait: the
// thread then makes no display or client call from here on but shutting the
// display library down as its last act, the module stays loaded until it has
// ended, and this returns false.
bool stopPluginThread(Plugin& p);
// Waits until no thread runs pollButtons on the record; false on that thread
// itself, which cannot wait for its own end.
bool waitForPluginThread(Plugin& p);

// The thread body: a pause serving events, then a pass over the buttons, until
// shutdown. Shutdown cuts a pause short and nothing of the pass follows it.
void pollButtons(Plugin& p);

// Never waits for the plugin thread; dropped unless the thread is running, and
// when memory runs out.
void enqueueEvent(Plugin& p, Event&& event) noexcept;
// What enqueueEvent does once the event is queued: wakes the plugin thread if
// it sleeps for want of events. True when it did. Called without the mutex.
bool wakeIfSleeping(EventQueue& queue) noexcept;

// Waits for the given time, applying queued events as they arrive. False when
// shutdown cut the pause short.
bool pauseServingEvents(Plugin& p, std::chrono::milliseconds duration);

// Applies every queued event on the caller's thread, each under the plugin's
// lock, as the plugin thread would; for tests that drive a record without it.
void drainEvents(Plugin& p);

// Takes the event's texts over. Under the plugin's lock.
void applyEvent(Plugin& p, Event&& event);
