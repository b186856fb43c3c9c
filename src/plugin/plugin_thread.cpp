// The plugin thread, its pauses, its wake and its stop.
//
// Threads and locks
// - The client's threads run the exports. Start-up pushes the first frame
//   itself, before this thread starts; the event exports apply their event to
//   the model under the model's lock (a few field writes, plugin/events.cpp) and
//   return; shutdown stops this thread and then shuts the display library
//   down. A shutdown that the client calls from inside a client call this
//   thread made cannot wait for the thread: it cuts the thread off from the
//   client and the display, pins the module, and leaves the thread to shut the
//   display down as its last act.
// - No exception leaves this thread: what memory running out interrupts (a
//   frame, a button pass) is abandoned where it got to; the next change starts
//   afresh from the model.
// - This one thread does everything else: it loops over a pause of PASS_PAUSE,
//   in which it renders a frame whenever the model has changed, and a pass over
//   the buttons (one look at each, input/presses.h), each action followed by its
//   frame. The client's hotkeys queued in the model are acted on, as buttons,
//   before the frame or the look at the buttons that follows them. With
//   nothing pressed and nothing changed a pass is a few display queries and
//   two looks at the model: some 33 wake-ups a second.
// - Two locks (plugin/plugin_state.h): the model's, a leaf held for a few field
//   writes or a snapshot and never across a client or display call, and the
//   display's, which no export ever takes. Neither is held while the other is
//   taken, and the client is called with neither held, so a client that
//   delivers events from inside a member the plugin called, or holds a lock of
//   its own while it delivers, never waits for the plugin.
// - The wake (plugin/wake.h): an export wakes the thread only when it sleeps
//   for want of changes, and shutdown wakes it the same way.
// - For LINGER after a frame, the thread does not sleep but looks at `changed`
//   every LINGER_POLL, so a stream of exports finds it awake and none of them
//   pays for a wake; after that it sleeps until woken, the pass is due or a
//   shown message's stay ends.
#include "plugin/plugin_thread.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>
#include <thread>
#include <utility>

#include "model/change.h"

#include "platform/bench_stats.h"
#include "plugin/button_pass.h"
#include "plugin/frame_loop.h"
#include "plugin/lifecycle.h"
#include "plugin/plugin.h"

namespace {

constexpr std::chrono::microseconds LINGER{2000};
constexpr std::chrono::microseconds LINGER_POLL{50};

// The thread's body: the loop, and what a shutdown on the thread itself left
// to do. Nothing of the record is touched after the end is signalled.
void runPluginThread(Plugin& p) {
    // Until startPluginThread has recorded this thread.
    {
        std::lock_guard<std::mutex> started(p.threadMutex);
        assert(p.threadId == platform::currentThreadId());
    }
    bench_stats::markPluginThread();
    serveDisplays(p);
    platform::ModulePin pin = nullptr;
    {
        HoldDisplay display(p);
        if (p.ownEnd.pending && p.ownEnd.shutdownDisplay)
            p.ownEnd.shutdownDisplay();
        pin = p.ownEnd.pin;
    }
    {
        std::lock_guard<std::mutex> ending(p.threadMutex);
        p.threadId = platform::NO_THREAD;
        p.ended.notify_all();
    }
    platform::releaseModuleAtThreadEnd(pin);
}

bool onPluginThread(Plugin& p) {
    std::lock_guard<std::mutex> thread(p.threadMutex);
    return p.threadId == platform::currentThreadId();
}

void stopAccepting(Plugin& p) {
    changeModel(p.model, Accept::Always, [](Model& m, Released&) { m.accepting = false; });
}

// On the plugin thread, inside a client or a display call: no one else
// draws or calls the client, so emptying the display binding and the
// client's table is what keeps the rest of this thread's work from reaching
// either. Inside a display call the thread holds the display's lock already.
void leaveToEndAlone(Plugin& p) {
    stopAccepting(p);
    p.running = 0;
    std::optional<HoldDisplay> display;
    if (!holdsDisplay(p))
        display.emplace(p);
    p.ownEnd.pending = true;
    p.ownEnd.shutdownDisplay = p.display.lcd.shutdown;
    p.ownEnd.pin = platform::pinOwnModule();
    p.display.lcd = LcdBinding{};
    p.host = TS3Functions{};
    p.thread.detach();
}

// Memory running out in a frame abandons that frame, not the thread. The
// hotkeys pressed meanwhile come first, each with its frames, so a hotkey
// acts as soon as it wakes the thread rather than at the next button pass.
void refreshSafely(Plugin& p) noexcept {
    try {
        actOnHotkeys(p);
        refreshDisplay(p);
    } catch (...) {
    }
}

// When the shown message ends by itself, as the frames drew it.
std::optional<std::chrono::steady_clock::time_point> shownMessageEnds(Plugin& p) {
    std::optional<std::chrono::steady_clock::time_point> ends;
    changeModel(p.model, Accept::Always, [&](Model& m, Released&) { ends = messageEnds(m); });
    return ends;
}

}  // namespace

bool waitForPluginThread(Plugin& p) {
    std::unique_lock<std::mutex> thread(p.threadMutex);
    if (p.threadId == platform::currentThreadId())
        return false;
    p.ended.wait(thread, [&] { return p.threadId == platform::NO_THREAD; });
    return true;
}

bool startPluginThread(Plugin& p) {
    if (p.thread.joinable())
        return true;
    if (!waitForPluginThread(p))
        return false;
    p.ownEnd = {};
    p.running = 1;
    // The thread begins by taking this mutex, so it finds itself recorded
    // before it can do anything.
    std::lock_guard<std::mutex> thread(p.threadMutex);
    try {
        p.thread = std::thread(runPluginThread, std::ref(p));
    } catch (...) {
        return false;
    }
    p.threadId = platform::threadIdOf(p.thread);
    return true;
}

bool stopPluginThread(Plugin& p) {
    if (p.thread.joinable() && onPluginThread(p)) {
        leaveToEndAlone(p);
        return false;
    }
    stopAccepting(p);
    p.running = 0;
    // Awake, the thread sees `running` before it would sleep again.
    wakeIfSleeping(p.wake);
    if (p.thread.joinable())
        platform::joinThread(p.thread);
    // A thread left to end on its own by an earlier shutdown.
    return waitForPluginThread(p);
}

void serveDisplays(Plugin& p) {
    // What an earlier session's looks saw says nothing of the buttons now; a
    // button already down at the first look counts as pressed then.
    p.presses = PressTable{};
    while (p.running) {
        try {
            if (!pauseRendering(p, PASS_PAUSE))
                break;
            runButtonPass(p);
            writeSettingsIfChanged(p);
        } catch (...) {
        }
    }
    // A change of the last pass, or one a shutdown cut short.
    try {
        writeSettingsIfChanged(p);
    } catch (...) {
    }
    forgetSettingsFile(p);
}

bool pauseRendering(Plugin& p, std::chrono::milliseconds duration) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = p.now() + duration;
    Clock::time_point lastFrame{};
    std::optional<Clock::time_point> messageEnd = shownMessageEnds(p);
    for (;;) {
        if (!p.running)
            return false;
        // A change is rendered even in a pause whose time is up; then the
        // deadline, so a steady stream of changes cannot hold the buttons
        // back: the button pass after it brings what is still pending. The
        // end of a shown message's stay is a change the thread wakes for.
        if (p.wake.changed.load() || (messageEnd && p.now() >= *messageEnd)) {
            refreshSafely(p);
            messageEnd = shownMessageEnds(p);
            lastFrame = p.now();
            if (lastFrame >= deadline)
                return true;
            continue;
        }
        const Clock::time_point now = p.now();
        if (now >= deadline)
            return true;
        const Clock::time_point wakeAt = messageEnd ? std::min(deadline, *messageEnd) : deadline;
        if (now - lastFrame < LINGER) {
            platform::sleepBriefly(p.wake.word, std::min<Clock::duration>(LINGER_POLL, wakeAt - now));
            bench_stats::countThreadWake();
            continue;
        }
        sleepUntilChanged(p.wake, p.running, wakeAt - now);
    }
}

bool pluginThreadAsleep(const Plugin& p) {
    return asleep(p.wake);
}
