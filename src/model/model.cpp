/*
 * Keeps the model's record in order: it resets it at start, finds or recycles a connection's slot,
 * puts messages up and takes them down, reads the log and tells whether a frame has work. The
 * functions that change the model assert its lock rather than take it. A new message goes through
 * postMessage, which stamps it from the clock, into postMessageAt, which puts it in place; the
 * references it displaces go into a Released. Its stay counts only once messageDrawnAt is set, and
 * from then on messageEnds and endMessageIfDue decide when it goes.
 */
#include "model/model.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <utility>

void startAccepting(Model& m, TalkerList& room) {
    assert(m.lock.held());
    assert(room.capacity() >= TALKERS_KEPT);
    // The clock is not set back, so sequences given from here on are still greater than those from
    // before the restart.
    m.accepting = true;
    m.connections = {};
    // Swapped before clearing: the old list leaves in `room`, and clearing the new one keeps its
    // capacity, so nothing is allocated here.
    m.talkers.swap(room);
    m.talkers.clear();
    m.message.reset();
    m.messageDrawnAt.reset();
    m.tabSwitchPending = false;
    m.statusBeforeSwitch = {};
    m.statusSinceSwitch = {};
    m.ui.moveError = false;
    m.ui.moveErrorText.reset();
    m.sentRequests = {};
    m.waiting = {};
    m.waitingCount = 0;
    m.hotkeys = {};
}

void stopAccepting(Model& m, TalkerList& gone) {
    assert(m.lock.held());
    m.accepting = false;
    // The model is left with whatever list the caller passed in; checkModel asks for the talkers'
    // room only while events are accepted.
    m.talkers.swap(gone);
}

void redrawScreen(Model& m) {
    assert(m.lock.held());
    m.redrawScreen = true;
    m.dirty = true;
}

bool choicesPending(const Model& m) {
    if (m.tabSwitchPending || m.statusBeforeSwitch.pending || m.statusSinceSwitch.pending ||
        m.waitingCount > 0)
        return true;
    for (const ConnectionRecord& record : m.connections) {
        if (record.handler != 0 &&
            (record.movePending || record.channelsPending || record.statusWhileNoTabKnown.pending))
            return true;
    }
    return false;
}

bool frameDue(const Model& m) {
    return m.dirty || choicesPending(m);
}

// The reference points into the fixed array, and a later call for another connection may recycle
// that slot, so do not hold it across such a call.
ConnectionRecord& connectionRecord(Model& m, uint64 handler) {
    assert(m.lock.held());
    ConnectionRecord* free = nullptr;
    ConnectionRecord* oldest = nullptr;
    for (ConnectionRecord& record : m.connections) {
        // Handler 0 marks a free slot, so it must not count as a match.
        if (record.handler == handler && handler != 0)
            return record;
        if (record.handler == 0) {
            if (!free)
                free = &record;
        } else if (record.handler != m.currentTab && (!oldest || record.lastActive < oldest->lastActive)) {
            // With lastActive 12, 7 and 9, where 7 is the current tab, the slot with 9 is
            // remembered.
            oldest = &record;
        }
    }
    // With every slot taken by another connection, one of them is not the
    // current tab: there is only one current tab and more than one slot.
    ConnectionRecord& taken = free ? *free : *oldest;
    // The whole record is reset, so the forgotten connection's client ID, tree and pending events
    // do not pass to the new one.
    taken = ConnectionRecord{};
    taken.handler = handler;
    taken.lastActive = ++m.clock;
    return taken;
}

const ConnectionRecord* findConnection(const Model& m, uint64 handler) {
    if (handler == 0)
        return nullptr;
    for (const ConnectionRecord& record : m.connections) {
        if (record.handler == handler)
            return &record;
    }
    return nullptr;
}

void postMessage(Model& m, MessageRef shown, LogEntryRef entry, Released& released) {
    assert(m.lock.held());
    const std::uint64_t sequence = ++m.clock;
    postMessageAt(m, std::move(shown), std::move(entry), sequence, released);
}

void postMessageAt(Model& m, MessageRef shown, LogEntryRef entry, std::uint64_t sequence,
                   Released& released) {
    assert(m.lock.held());
    if (entry) {
        // With room for three, entries a, b, c and a new d become b, c, d, and a goes out.
        release(released, std::move(m.log.front()));
        for (std::size_t i = 0; i + 1 < m.log.size(); ++i)
            m.log[i] = std::move(m.log[i + 1]);
        m.log.back() = std::move(entry);
    }
    release(released, std::exchange(m.message, std::move(shown)));
    // A newer message starts its stay afresh once drawn.
    m.messageDrawnAt.reset();
    m.messageSequence = sequence;
    // The count belonged to the message just replaced.
    m.claimedLinesPassedOver = 0;
    m.dirty = true;
}

namespace {

template <typename Ref, std::size_t N>
void keep(std::array<Ref, N>& room, std::size_t& count, Ref ref) {
    if (!ref)
        return;
    assert(count < room.size());
    // Tested again because the assert is gone in release builds.
    if (count < room.size())
        room[count++] = std::move(ref);
}

}  // namespace

void release(Released& released, MessageRef message) {
    keep(released.messages, released.messageCount, std::move(message));
}

void release(Released& released, LogEntryRef entry) {
    keep(released.entries, released.entryCount, std::move(entry));
}

bool endMessage(Model& m, Released& released) {
    assert(m.lock.held());
    // Cleared even when no message is shown, since a start time without a message breaks the
    // model's rules. The caller has to ask for the redraw.
    m.messageDrawnAt.reset();
    if (!m.message)
        return false;
    release(released, std::exchange(m.message, nullptr));
    return true;
}

std::optional<std::chrono::steady_clock::time_point> messageEnds(const Model& m) {
    const std::chrono::seconds stay = settings::stayDuration(m.settings.stay);
    if (!m.message || !m.messageDrawnAt || stay == std::chrono::seconds(0))
        return std::nullopt;
    return *m.messageDrawnAt + stay;
}

void endMessageIfDue(Model& m, std::chrono::steady_clock::time_point now, Released& released) {
    assert(m.lock.held());
    const std::optional<std::chrono::steady_clock::time_point> ends = messageEnds(m);
    // A message drawn at second 100 with a stay of 10 goes at 110 exactly, not after it.
    if (ends && now >= *ends && endMessage(m, released))
        redrawScreen(m);
}

const LogEntry& logEntryAt(const Model& m, int index) {
    static const LogEntry empty;
    // The range is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || index >= LOG_ENTRIES || !m.log[static_cast<std::size_t>(index)])
        return empty;
    return *m.log[static_cast<std::size_t>(index)];
}

std::int32_t loggedEntries(const Model& m) {
    std::int32_t count = 0;
    // Entries fill the log from its back, so the first empty place met going backwards ends the
    // count.
    while (count < LOG_ENTRIES && m.log[static_cast<std::size_t>(LOG_ENTRIES - 1 - count)])
        ++count;
    return count;
}

#if !defined(NDEBUG) || defined(KORVANE_CHECK_MODEL)
namespace {

// What a message's kept lines can take at most, however long the text.
constexpr std::size_t MESSAGE_BYTES_BOUND = 2048;

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "model invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

void checkModel(const Model& m) {
    if (m.talkers.size() > TALKERS_KEPT)
        broken("more talkers than are kept");
    if (m.accepting && m.talkers.capacity() < TALKERS_KEPT)
        broken("the talkers' room is not taken in advance");
    for (std::size_t i = 0; i < m.connections.size(); ++i) {
        const ConnectionRecord& record = m.connections[i];
        if (record.handler == 0)
            continue;
        if (record.tree && record.tree->rows.size() > record.tree->builtFrom.size())
            broken("a channel tree with more rows than channels");
        if (record.lastActive > m.clock)
            broken("a connection active in the future");
        // Each pair is compared once; free slots may repeat, as their handler is 0.
        for (std::size_t j = i + 1; j < m.connections.size(); ++j) {
            if (m.connections[j].handler == record.handler)
                broken("two records of one connection");
        }
    }
    // Tested first, so that the loop below cannot read past the array.
    if (m.waitingCount > m.waiting.size())
        broken("more messages waiting than there is room for");
    for (std::size_t i = 0; i < m.waitingCount; ++i) {
        if (!m.waiting[i].shown)
            broken("a waiting message without its text");
        if (i > 0 && m.waiting[i].sequence <= m.waiting[i - 1].sequence)
            broken("waiting messages out of the order they came in");
    }
    if (m.messageDrawnAt && !m.message)
        broken("a stay started without a message shown");
    if (m.hotkeys.count > m.hotkeys.pressed.size())
        broken("more hotkeys queued than there is room for");
    if (m.ui.menuRow < 0 || m.ui.settingsRow < 0 || m.ui.logEntry < 0 || m.ui.channelRow < 0)
        broken("a negative row");
    if (m.ui.channelPage < 0)
        broken("a negative channel page");
    if (m.ui.moveError && m.ui.screen != screen::ChannelClientList)
        broken("the move error off the channel list");
    if (m.message && m.message->text.bytes.size() > MESSAGE_BYTES_BOUND)
        broken("a message keeps more than its bound");
}
#else
void checkModel(const Model&) {}
#endif
