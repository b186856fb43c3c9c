// The model: the one record the display is a function of. The client's event
// exports apply their event to it under the model's lock, with a few field
// writes and no client call; the plugin thread changes it for the buttons and
// writes back what only drawing can learn. Everything in it is bounded by
// construction, whatever the client sends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host_functions.h"
#include "messages/message_lines.h"
#include "messages/message_log.h"
#include "ui/talkers.h"
#include "ui/ui_state.h"

// A message shown at the bottom of the display (or on the Message Log page it
// arrived on). Shared, never changed once made: a snapshot takes a reference
// rather than a copy, and the export builds it before it takes the lock.
struct ShownMessage {
    std::string sender;
    KeptText text;
    std::string suffix;
};
using MessageRef = std::shared_ptr<const ShownMessage>;
using LogEntryRef = std::shared_ptr<const LogEntry>;

// What is known of one server connection (one tab of the client).
struct ConnectionRecord {
    // 0: the slot is free.
    uint64 handler = 0;
    // The model's clock at the connection's last event or drawing; the least
    // recently active connection is forgotten first.
    std::uint64_t lastActive = 0;
    // A status event not yet settled: whether it picks the screen depends on
    // the tab the user looks at, which only the client can tell.
    bool statusPending = false;
    int pendingStatus = 0;
    std::uint64_t statusSequence = 0;
    // The model's clock at the first status event not yet settled, and at
    // the last one that picks Help: a later status replaces its choice, but
    // not the Help it drew over a message.
    std::uint64_t firstStatusSequence = 0;
    std::uint64_t helpSequence = 0;
    // A client joined, left or moved since the last frame; the model's clock
    // at the last of them.
    bool movePending = false;
    std::uint64_t moveSequence = 0;
    // Counts the status events: what a drawing learnt is written back only
    // when no status (a reconnect) came in between.
    std::uint32_t epoch = 0;
    // Learnt at drawing; 0 until then, and again after a status event.
    anyID ownClientId = 0;
    std::int32_t channelCount = 0;
};

constexpr std::size_t CONNECTIONS_KEPT = 64;

struct Model {
    Model() { talkers.reserve(TALKERS_KEPT); }

    // False before start-up and from shutdown on: events are then dropped.
    bool accepting = false;

    UiState ui;
    MessageRef message;
    // Index 0 is the oldest entry; the log page reads entry `ui.selector`.
    std::array<LogEntryRef, LOG_ENTRIES> log;
    // Oldest start first; the title shows the newest whose name can be read.
    TalkerList talkers;

    std::array<ConnectionRecord, CONNECTIONS_KEPT> connections;
    // The tab the user looks at, as the client last answered (0: none yet).
    uint64 currentTab = 0;
    // A tab switch not yet settled.
    bool tabSwitchPending = false;
    std::uint64_t tabSwitchSequence = 0;
    // The first tab switch since the shown message came that is not yet
    // settled (0: none): the screen it drew may have ended the message.
    std::uint64_t firstTabSwitchSequence = 0;

    // A screen is due to be drawn (a button action, a status or tab change, a
    // move on the shown list): its rows may end a shown message.
    bool redrawScreen = false;
    // The model's clock when the shown message came: a status, tab switch or
    // move from before it, settled only now, draws its screen under it.
    std::uint64_t messageSequence = 0;
    // Something visible may have changed since the last frame.
    bool dirty = false;
    // Some pending status, move or tab switch waits to be settled.
    bool pendingChoices = false;

    // Orders events for settling and connections for forgetting.
    std::uint64_t clock = 0;
};

// The connection's record, made when it has none: a new connection takes a
// free slot or that of the least recently active connection that is not the
// current tab. Under the model's lock.
ConnectionRecord& connectionRecord(Model& m, uint64 handler);
// Null when the connection has no record.
const ConnectionRecord* findConnection(const Model& m, uint64 handler);

// The log without reading past its end: an index outside 0 to LOG_ENTRIES - 1
// reads as an empty entry.
const LogEntry& logEntryAt(const Model& m, int index);

// Checks what must hold after every change; aborts when it does not. Compiled
// in where the build checks (debug, sanitizer and fuzz builds), empty
// elsewhere.
void checkModel(const Model& m);
