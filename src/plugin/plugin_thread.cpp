#include "plugin/plugin_thread.h"

#include <system_error>
#include <utility>

#include "messages/message_log.h"
#include "plugin/lifecycle.h"
#include "plugin/plugin.h"
#include "ui/buttons.h"
#include "ui/channels.h"
#include "ui/talkers.h"

bool startPluginThread(Plugin& p) {
    if (p.thread.joinable())
        return true;
    {
        std::lock_guard<std::mutex> queue(p.queue.mutex);
        p.queue.stopping = false;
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
        p.queue.stopping = true;
        p.queue.events.clear();
        p.queue.messages = 0;
        p.running = 0;
    }
    p.queue.wake.notify_all();
    if (p.thread.joinable())
        p.thread.join();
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
        if (p.queue.stopping)
            return false;
        if (p.queue.events.empty()) {
            if (p.queue.wake.wait_until(queue, deadline) == std::cv_status::timeout && p.queue.events.empty())
                return !p.queue.stopping;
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
        case EventKind::TalkStatusChange:
            talkStatusChanged(p, event.handler, event.status, event.clientId);
            break;
        case EventKind::Message:
            recordMessage(p, std::move(event.sender), std::move(event.text), event.suffix);
            break;
    }
}
