// The events waiting for the plugin thread, and the rules by which a later
// event takes the place of earlier ones, so that the queue stays small however
// fast the client sends.
//
// What merging keeps: once the queue has drained, the plugin's state and the
// display are what applying every queued event in order would have given;
// only redraws in between are skipped. Messages are never merged (more than
// the log holds are not kept: the oldest gives way). The rules, and why each
// keeps that promise, are in event_queue.cpp. They rely on the client
// answering alike to alike calls while the queue drains (a member that fails
// only its next N calls tells merged from unmerged by the number of calls),
// on the talker list not overflowing (TALKERS_KEPT), and on what applyEvent
// does with each kind of event:
// - a talk event sets the talker list's entry of its client and then sets the
//   title from the whole list, so the title never depends on what it showed;
// - a move event only redraws, and only the channel list;
// - a status event drops the connection's talkers first when it is 0, then
//   (for the connection shown) shows the channel list (2 and above) or Help;
//   Help writes the whole display; the title is refreshed only when talkers
//   were dropped;
// - a tab switch redraws the screen it leaves or picks, as a status would;
// - drawing the screen that is shown again changes nothing but the display,
//   once it has been drawn twice.
//
// Not thread-safe: every procedure here is called with EventQueue::mutex held.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "plugin/events.h"

// Events other than messages that may wait at once. Merging keeps a handful per
// connection and one per talking client, so only thousands of connections or
// clients with events pending at the same moment reach it; then the oldest
// pending event is dropped, and the display may skip what it would have shown.
constexpr std::size_t QUEUE_BOUND = 4096;

struct QueueNode;

// What an event is merged by: its kind and the connection it names, and for a
// talk event the client.
struct QueueKey {
    EventKind kind;
    uint64 handler;
    anyID clientId;
    bool operator==(const QueueKey& other) const {
        return kind == other.kind && handler == other.handler && clientId == other.clientId;
    }
};

struct QueueKeyHash {
    std::size_t operator()(const QueueKey& key) const {
        std::uint64_t h = key.handler * 0x9E3779B97F4A7C15ull;
        h ^= (static_cast<std::uint64_t>(key.clientId) << 8 | static_cast<std::uint64_t>(key.kind)) +
             0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

struct PendingEvents {
    PendingEvents() = default;
    ~PendingEvents();
    PendingEvents(const PendingEvents&) = delete;
    PendingEvents& operator=(const PendingEvents&) = delete;

    QueueNode* head = nullptr;
    QueueNode* tail = nullptr;
    // The newest queued event of each key; each node links to the other
    // queued events of its key.
    using Newest = std::unordered_map<QueueKey, QueueNode*, QueueKeyHash>;
    Newest newest;
    // Map entries kept for reuse, like the nodes below: taking and giving
    // memory under the mutex would make an export wait on the allocator's own
    // lock.
    std::array<Newest::node_type, 16> spareKeys;
    std::size_t spareKeyCount = 0;
    std::size_t messages = 0;
    std::size_t others = 0;
    // Events dropped because QUEUE_BOUND was reached.
    std::uint64_t shed = 0;
    std::uint64_t nextSeq = 1;
    std::uint64_t tabSwitches = 0;
    // Nodes kept for reuse, so a steady stream allocates nothing.
    QueueNode* spare = nullptr;
    std::size_t spareCount = 0;
};

// Queues the event, merging it with the events it supersedes. A message that
// had to give way is moved into `dropped`, so its texts can be released
// outside the mutex. Throws only std::bad_alloc, and then leaves the queue as
// it was.
void pushEvent(PendingEvents& queue, Event&& event, Event& dropped);

// Moves the oldest queued event into `event`; false when none is queued.
bool takeEvent(PendingEvents& queue, Event& event) noexcept;

void clearEvents(PendingEvents& queue) noexcept;

inline bool noEvents(const PendingEvents& queue) {
    return queue.head == nullptr;
}

inline std::size_t queuedEvents(const PendingEvents& queue) {
    return queue.messages + queue.others;
}

// Oldest first, for tests and tools that look into the queue.
void visitEvents(const PendingEvents& queue, const std::function<void(const Event&)>& visit);
