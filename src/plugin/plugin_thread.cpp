#include "plugin/plugin_thread.h"

#include <system_error>

#include "plugin/lifecycle.h"
#include "plugin/plugin.h"
#include "ui/buttons.h"
#include "ui/channels.h"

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
        p.running = 0;
    }
    p.queue.wake.notify_all();
    if (p.thread.joinable())
        p.thread.join();
}

void enqueueEvent(Plugin& p, Event&& event) {
    {
        std::lock_guard<std::mutex> queue(p.queue.mutex);
        if (!p.queue.accepting)
            return;
        if (!p.queue.events.empty() && repeatsEvent(event, p.queue.events.back()))
            return;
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
        queue.unlock();
        {
            std::lock_guard<std::mutex> hold(p.lock);
            applyEvent(p, event);
        }
        queue.lock();
    }
}

void applyEvent(Plugin& p, const Event& event) {
    switch (event.kind) {
        case EventKind::ConnectStatusChange:
            connectStatusChanged(p, event.status);
            break;
        case EventKind::ClientMove:
            clientMoved(p, event.handler);
            break;
    }
}
