// The plugin thread: it owns all drawing after start-up. It renders a frame
// whenever the model has changed, and between two renders makes a pass over
// the buttons every PASS_PAUSE.
#pragma once

#include <chrono>

#include "input/presses.h"

struct Plugin;

// The pause between two button passes: each pass is one look at the buttons.
constexpr std::chrono::milliseconds PASS_PAUSE = LOOK_EVERY;

// Starts the thread unless it already runs; false when it cannot be started,
// and when called on a plugin thread that is still ending.
bool startPluginThread(Plugin& p);
// Ends the thread's loop and waits for its end. Afterwards the thread makes
// no display or client call. Called on the plugin thread itself (from inside
// a client call it made), it cannot wait: the thread then makes no display or
// client call from here on but shutting the display library down as its last
// act, the module stays loaded until it has ended, and this returns false;
// so too from inside a display call the thread made.
bool stopPluginThread(Plugin& p);
// Waits until no thread serves the record's displays; false on that thread
// itself, which cannot wait for its own end.
bool waitForPluginThread(Plugin& p);

// The thread's body: a pause that renders, then a pass over the buttons, until
// shutdown. Shutdown cuts a pause short and nothing of the pass follows it.
void serveDisplays(Plugin& p);

// Waits for the given time, rendering a frame whenever the model has changed.
// False when shutdown cut the pause short.
bool pauseRendering(Plugin& p, std::chrono::milliseconds duration);

// Whether the thread sleeps for want of changes, for tests that wait for
// the thread to have gone quiet.
bool pluginThreadAsleep(const Plugin& p);
