// The plugin thread, its event queue, its pauses and its stop.
//
// Threads and locks
// - The client's threads run the exports. Init draws the first screen itself,
//   before this thread starts; the event exports only copy their arguments into
//   the queue (enqueueEvent) and return; shutdown stops this thread and then
//   shuts the display library down. A shutdown that the client calls from
//   inside a client call this thread made cannot wait for the thread: it cuts
//   the thread off from the client and the display, pins the module, and
//   leaves the thread to shut the display down as its last act.
// - No exception leaves this thread: what memory running out interrupts (an
//   event, a button pass) is abandoned where it got to.
// - This one thread does everything else: it loops over a pause of PASS_PAUSE,
//   in which it applies queued events one at a time as they arrive, and a pass
//   over the seven buttons. A mute toggle pauses too (the record's `pause`,
//   which is pauseServingEvents), so events are served during it as well.
// - The plugin's lock (`Plugin::lock`) guards the interface state, the log, the
//   talkers and every display call. It is held for each event applied and for
//   each button's query and action; it is never held during a pause. Client
//   calls are made with it held.
// - The queue's lock (`EventQueue::mutex`, a QueueLock that spins rather than
//   sleeping) guards the queue, `accepting` and writes of `running`. It is a
//   leaf: nothing is taken while it is held. It may be taken while the
//   plugin's lock is held, as when the client delivers an event from inside a
//   client call the plugin made; so an export never waits for the plugin's
//   lock, and the order is always plugin's lock, then queue. The thread holds
//   it only to look at the queue and take one event.
// - The wake: an export must never wait, and waking a sleeping thread is a
//   system call that costs the exporting thread microseconds, most of them
//   spent reaching a thread that sleeps on another CPU (the benchmark's last
//   figure shows it). So an export wakes the thread only when it sleeps for
//   want of events. The thread marks itself SLEEPING under the queue's lock,
//   after finding the queue empty, and then sleeps on that word; an export
//   looks at the word after queuing (its lock comes after the thread's, so it
//   sees the mark) and only then turns it to WOKEN and wakes the sleeper. An
//   awake thread costs an export one atomic load. A wake that comes as the
//   sleep ends is harmless: the thread looks at the queue again anyway.
// - For LINGER after it has served an event (or made a pass in the middle of
//   a stream of events), the thread does not sleep when the queue runs dry but
//   looks again every LINGER_POLL, without the lock, so a stream of exports
//   finds it awake and none of them pays for a wake.
#include "plugin/plugin_thread.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <utility>

#include "plugin/lifecycle.h"
#include "plugin/plugin.h"
#include "ui/buttons.h"
#include "ui/channels.h"
#include "ui/messages.h"
#include "ui/talkers.h"

namespace {

// The plugin thread's state in EventQueue::sleeper.
constexpr std::uint32_t AWAKE = 0;
constexpr std::uint32_t SLEEPING = 1;
constexpr std::uint32_t WOKEN = 2;

constexpr std::chrono::microseconds LINGER{2000};
constexpr std::chrono::microseconds LINGER_POLL{50};

// The thread's body: the loop, and what a shutdown on the thread itself left
// to do. Nothing of the record is touched after the end is signalled.
void runPluginThread(Plugin& p) {
    // Until startPluginThread has recorded this thread.
    { std::lock_guard<std::mutex> started(p.threadMutex); }
    pollButtons(p);
    platform::ModulePin pin = nullptr;
    {
        std::lock_guard<std::mutex> hold(p.lock);
        if (p.ownEnd.pending && p.ownEnd.shutdownDisplay)
            p.ownEnd.shutdownDisplay();
        pin = p.ownEnd.pin;
    }
    {
        std::lock_guard<std::mutex> ending(p.threadMutex);
        p.threadId = std::thread::id();
        p.ended.notify_all();
    }
    platform::releaseModuleAtThreadEnd(pin);
}

// On the plugin thread, inside a client call, the plugin's lock held: no one
// else draws or calls the client, so emptying the display binding and the
// client's table is what keeps the rest of this thread's work from reaching
// either.
void leaveToEndAlone(Plugin& p) {
    {
        std::lock_guard<QueueLock> queue(p.queue.mutex);
        p.queue.accepting = false;
        clearEvents(p.queue.events);
        p.queue.hasEvents.store(false, std::memory_order_relaxed);
        p.running = 0;
    }
    p.ownEnd.pending = true;
    p.ownEnd.shutdownDisplay = p.lcd.shutdown;
    p.ownEnd.pin = platform::pinOwnModule();
    p.lcd = LcdBinding{};
    p.host = TS3Functions{};
    p.thread.detach();
}

}  // namespace

bool waitForPluginThread(Plugin& p) {
    std::unique_lock<std::mutex> thread(p.threadMutex);
    if (p.threadId == std::this_thread::get_id())
        return false;
    p.ended.wait(thread, [&] { return p.threadId == std::thread::id(); });
    return true;
}

bool startPluginThread(Plugin& p) {
    if (p.thread.joinable())
        return true;
    if (!waitForPluginThread(p))
        return false;
    p.ownEnd = {};
    {
        std::lock_guard<QueueLock> queue(p.queue.mutex);
        p.queue.accepting = true;
        p.running = 1;
    }
    // The thread begins by taking this mutex, so it finds itself recorded
    // before it can do anything.
    std::lock_guard<std::mutex> thread(p.threadMutex);
    try {
        p.thread = std::thread(runPluginThread, std::ref(p));
    } catch (...) {
        std::lock_guard<QueueLock> queue(p.queue.mutex);
        p.queue.accepting = false;
        return false;
    }
    p.threadId = p.thread.get_id();
    return true;
}

bool stopPluginThread(Plugin& p) {
    if (p.thread.joinable() && p.thread.get_id() == std::this_thread::get_id()) {
        leaveToEndAlone(p);
        return false;
    }
    {
        std::lock_guard<QueueLock> queue(p.queue.mutex);
        p.queue.accepting = false;
        clearEvents(p.queue.events);
        p.queue.hasEvents.store(false, std::memory_order_relaxed);
        p.running = 0;
    }
    // Awake, the thread sees `running` before it would sleep again.
    if (p.queue.sleeper.value.exchange(WOKEN) == SLEEPING)
        platform::wakeSleeper(p.queue.sleeper);
    if (p.thread.joinable())
        p.thread.join();
    // A thread left to end on its own by an earlier shutdown.
    return waitForPluginThread(p);
}

void pollButtons(Plugin& p) {
    using Clock = std::chrono::steady_clock;
    while (p.running) {
        // Memory running out in a pass ends that pass, not the thread.
        try {
            if (!pauseServingEvents(p, PASS_PAUSE))
                break;
            // A pass in the middle of a stream of events holds them back (a
            // client that takes its own lock for each call and each delivery
            // cannot deliver while the pass calls it), so it counts as serving.
            const Clock::time_point passStart = Clock::now();
            const bool streaming = passStart - p.queue.lastServed < LINGER;
            if (!runButtonPass(p))
                break;
            if (streaming)
                p.queue.lastServed = Clock::now();
        } catch (...) {
        }
    }
}

void enqueueEvent(Plugin& p, Event&& event) noexcept {
    // A message that gives way keeps its texts until the mutex is released.
    Event dropped{EventKind::Message};
    bool queued = false;
    try {
        std::lock_guard<QueueLock> queue(p.queue.mutex);
        if (!p.queue.accepting)
            return;
        pushEvent(p.queue.events, std::move(event), dropped);
        queued = true;
    } catch (...) {
        // Out of memory: the event is lost; the client is not kept waiting.
    }
    if (queued) {
        // Only once the lock is free, so a lingering thread that sees the flag
        // does not then wait for the lock while this export holds it.
        p.queue.hasEvents.store(true, std::memory_order_relaxed);
        wakeIfSleeping(p.queue);
    }
}

bool wakeIfSleeping(EventQueue& queue) noexcept {
    std::uint32_t sleeping = SLEEPING;
    if (queue.sleeper.value.load(std::memory_order_relaxed) != SLEEPING ||
        !queue.sleeper.value.compare_exchange_strong(sleeping, WOKEN))
        return false;
    queue.stats.wakes.fetch_add(1, std::memory_order_relaxed);
    platform::wakeSleeper(queue.sleeper);
    return true;
}

namespace {

void noteHold(EventQueue& queue, std::chrono::steady_clock::duration held) {
    const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(held).count();
    std::int64_t longest = queue.stats.longestHoldNs.load(std::memory_order_relaxed);
    while (ns > longest &&
           !queue.stats.longestHoldNs.compare_exchange_weak(longest, ns, std::memory_order_relaxed)) {
    }
}

// Under the plugin's lock. What a failed allocation interrupts is left as far
// as it got; the next event or redraw starts afresh.
void applySafely(Plugin& p, Event&& event) noexcept {
    try {
        applyEvent(p, std::move(event));
    } catch (...) {
    }
}

}  // namespace

bool pauseServingEvents(Plugin& p, std::chrono::milliseconds duration) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + duration;
    for (;;) {
        Event event{EventKind::Message};
        Clock::duration sleep{};
        bool lingering = false;
        {
            std::lock_guard<QueueLock> queue(p.queue.mutex);
            const Clock::time_point held = Clock::now();
            if (!p.running)
                return false;
            // One event at a time, so a steady stream of events cannot hold the
            // buttons back: what is still queued when the pause ends waits for
            // the next pause.
            if (held >= deadline)
                return true;
            if (takeEvent(p.queue.events, event)) {
                p.queue.hasEvents.store(!noEvents(p.queue.events), std::memory_order_relaxed);
            } else {
                // An export's flag can come after the thread took its event.
                p.queue.hasEvents.store(false, std::memory_order_relaxed);
                sleep = deadline - held;
                lingering = held - p.queue.lastServed < LINGER;
                if (!lingering)
                    p.queue.sleeper.value.store(SLEEPING);
            }
            noteHold(p.queue, Clock::now() - held);
        }
        if (lingering) {
            // The lock is left alone until there is something to take, so a
            // lingering thread never holds up an export.
            const Clock::time_point until = std::min(deadline, p.queue.lastServed + LINGER);
            while (!p.queue.hasEvents.load(std::memory_order_relaxed) && p.running && Clock::now() < until)
                platform::sleepBriefly(p.queue.sleeper, LINGER_POLL);
            continue;
        }
        if (sleep.count() > 0) {
            platform::sleepWhile(p.queue.sleeper, SLEEPING, sleep);
            p.queue.sleeper.value.store(AWAKE);
            continue;
        }
        {
            std::lock_guard<std::mutex> hold(p.lock);
            applySafely(p, std::move(event));
        }
        p.queue.lastServed = Clock::now();
    }
}

void drainEvents(Plugin& p) {
    for (;;) {
        Event event{EventKind::Message};
        {
            std::lock_guard<QueueLock> queue(p.queue.mutex);
            if (!takeEvent(p.queue.events, event))
                return;
            p.queue.hasEvents.store(!noEvents(p.queue.events), std::memory_order_relaxed);
        }
        std::lock_guard<std::mutex> hold(p.lock);
        applySafely(p, std::move(event));
    }
}

namespace {

// A disconnect whose screen part a later status took over in the queue: the
// connection's talkers still end, as they would have then.
void connectionTalkersGone(Plugin& p, uint64 handler) {
    if (forgetTalkers(p.talkers, handler))
        updateTalkerTitle(p);
}

}  // namespace

void applyEvent(Plugin& p, Event&& event) {
    switch (event.kind) {
        case EventKind::ConnectStatusChange:
            if (event.talkersOnly)
                connectionTalkersGone(p, event.handler);
            else
                connectStatusChanged(p, event.handler, event.status);
            break;
        case EventKind::ClientMove:
            clientMoved(p, event.handler);
            break;
        case EventKind::CurrentConnectionChange:
            currentConnectionChanged(p, event.handler);
            break;
        case EventKind::TalkStatusChange:
            talkStatusChanged(p, event.handler, event.status, event.clientId);
            break;
        case EventKind::Message:
            recordMessage(p, std::move(event.sender), event.text, event.suffix);
            break;
    }
}
