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

#include "messages/message_log.h"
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
        p.queue.events.clear();
        p.queue.messages = 0;
        p.running = 0;
    }
    p.queue.wake.notify_all();
    if (p.thread.joinable())
        p.thread.join();
}

void pollButtons(Plugin& p) {
    while (p.running) {
        if (!pauseServingEvents(p, PASS_PAUSE) || !runButtonPass(p))
            break;
    }
}

namespace {

// Under the queue's mutex. The oldest queued message gives way to the new one
// when the log's worth is already waiting; the texts it held are released by
// the caller, outside the mutex.
Event takeOldestMessage(EventQueue& queue) {
    Event dropped{EventKind::Message};
    for (auto it = queue.events.begin(); it != queue.events.end(); ++it) {
        if (it->kind == EventKind::Message) {
            dropped = std::move(*it);
            queue.events.erase(it);
            --queue.messages;
            break;
        }
    }
    return dropped;
}

}  // namespace

void enqueueEvent(Plugin& p, Event&& event) {
    Event dropped{EventKind::Message};
    {
        std::lock_guard<std::mutex> queue(p.queue.mutex);
        if (!p.queue.accepting)
            return;
        if (!p.queue.events.empty() && repeatsEvent(event, p.queue.events.back()))
            return;
        if (event.kind == EventKind::Message) {
            if (p.queue.messages >= static_cast<std::size_t>(LOG_ENTRIES))
                dropped = takeOldestMessage(p.queue);
            ++p.queue.messages;
        }
        p.queue.events.push_back(std::move(event));
    }
    p.queue.wake.notify_one();
}

bool pauseServingEvents(Plugin& p, std::chrono::milliseconds duration) {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    std::unique_lock<std::mutex> queue(p.queue.mutex);
    for (;;) {
        if (!p.running)
            return false;
        if (p.queue.events.empty()) {
            if (p.queue.wake.wait_until(queue, deadline) == std::cv_status::timeout && p.queue.events.empty())
                return p.running != 0;
            continue;
        }
        // One event at a time, so a steady stream of events cannot hold the
        // buttons back: what is still queued when the pause ends waits for the
        // next pause.
        if (std::chrono::steady_clock::now() >= deadline)
            return true;
        Event event = std::move(p.queue.events.front());
        p.queue.events.pop_front();
        if (event.kind == EventKind::Message)
            --p.queue.messages;
        queue.unlock();
        {
            std::lock_guard<std::mutex> hold(p.lock);
            applyEvent(p, std::move(event));
        }
        queue.lock();
    }
}

void applyEvent(Plugin& p, Event&& event) {
    switch (event.kind) {
        case EventKind::ConnectStatusChange:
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
