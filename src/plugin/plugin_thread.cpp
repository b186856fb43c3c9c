// The plugin thread, its event queue, its pauses and its stop.
//
// Threads and locks
// - The client's threads run the exports. Init draws the first screen itself,
//   before this thread starts; the event exports only copy their arguments into
//   the queue (enqueueEvent) and return; shutdown stops this thread and then
//   shuts the display library down.
// - This one thread does everything else: it loops over a pause of PASS_PAUSE,
//   in which it applies queued events one at a time as they arrive, and a pass
//   over the seven buttons. A mute toggle pauses too (the record's `pause`,
//   which is pauseServingEvents), so events are served during it as well.
// - The plugin's lock (`Plugin::lock`) guards the interface state, the log, the
//   talkers and every display call. It is held for each event applied and for
//   each button's query and action; it is never held during a pause. Client
//   calls are made with it held.
// - The queue's mutex (`EventQueue::mutex`) guards the queue, `accepting` and
//   writes of `running`. It is a leaf: nothing is taken while it is held. It may
//   be taken while the plugin's lock is held, as when the client delivers an
//   event from inside a client call the plugin made; so an export never waits
//   for the plugin's lock, and the order is always plugin's lock, then queue.
#include "plugin/plugin_thread.h"

#include <system_error>
#include <utility>

#include "plugin/lifecycle.h"
#include "plugin/plugin.h"
#include "ui/buttons.h"
#include "ui/channels.h"
#include "ui/messages.h"
#include "ui/talkers.h"

bool startPluginThread(Plugin& p) {
    if (p.thread.joinable())
        return true;
    {
        std::lock_guard<std::mutex> queue(p.queue.mutex);
        p.queue.accepting = true;
        p.running = 1;
    }
    try {
        p.thread = std::thread(pollButtons, std::ref(p));
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> queue(p.queue.mutex);
        p.queue.accepting = false;
        return false;
    }
    return true;
}

void stopPluginThread(Plugin& p) {
    {
        std::lock_guard<std::mutex> queue(p.queue.mutex);
        p.queue.accepting = false;
        clearEvents(p.queue.events);
        p.running = 0;
    }
    p.queue.wake.notify_all();
    if (p.thread.joinable())
        p.thread.join();
}

void pollButtons(Plugin& p) {
    while (p.running) {
        if (!pauseServingEvents(p, PASS_PAUSE))
            break;
        // Memory running out in a pass ends that pass, not the thread.
        try {
            if (!runButtonPass(p))
                break;
        } catch (...) {
        }
    }
}

void enqueueEvent(Plugin& p, Event&& event) noexcept {
    // A message that gives way keeps its texts until the mutex is released.
    Event dropped{EventKind::Message};
    bool queued = false;
    try {
        std::lock_guard<std::mutex> queue(p.queue.mutex);
        if (!p.queue.accepting)
            return;
        pushEvent(p.queue.events, std::move(event), dropped);
        queued = true;
    } catch (...) {
        // Out of memory: the event is lost; the client is not kept waiting.
    }
    if (queued)
        p.queue.wake.notify_one();
}

namespace {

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
    const auto deadline = std::chrono::steady_clock::now() + duration;
    std::unique_lock<std::mutex> queue(p.queue.mutex);
    for (;;) {
        if (!p.running)
            return false;
        if (noEvents(p.queue.events)) {
            if (p.queue.wake.wait_until(queue, deadline) == std::cv_status::timeout &&
                noEvents(p.queue.events))
                return p.running != 0;
            continue;
        }
        // One event at a time, so a steady stream of events cannot hold the
        // buttons back: what is still queued when the pause ends waits for the
        // next pause.
        if (std::chrono::steady_clock::now() >= deadline)
            return true;
        Event event{EventKind::Message};
        takeEvent(p.queue.events, event);
        queue.unlock();
        {
            std::lock_guard<std::mutex> hold(p.lock);
            applySafely(p, std::move(event));
        }
        queue.lock();
    }
}

void drainEvents(Plugin& p) {
    for (;;) {
        Event event{EventKind::Message};
        {
            std::lock_guard<std::mutex> queue(p.queue.mutex);
            if (!takeEvent(p.queue.events, event))
                return;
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
            recordMessage(p, std::move(event.sender), std::move(event.text), event.suffix);
            break;
    }
}
