// The model: the one record the display is a function of, with its lock. The
// client's event exports apply their event to it under the lock, with a few
// field writes and no client call; the plugin thread changes it for the
// buttons and writes back what only drawing can learn, each through the one
// frame of model/change.h. Everything in it is bounded by construction,
// whatever the client sends.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host_functions.h"
#include "messages/message_lines.h"
#include "messages/message_log.h"
#include "model/channel_tree.h"
#include "model/hotkey_presses.h"
#include "model/model_lock.h"
#include "model/talkers.h"
#include "model/ui_state.h"
#include "settings/settings.h"

// A message shown at the bottom of the display (or on the Message Log page it
// arrived on). Shared, never changed once made: a snapshot takes a reference
// rather than a copy, and the export builds it before it takes the lock.
struct ShownMessage {
    std::string sender;
    KeptText text;
    std::string suffix;
    // The connection whose end the message tells of (a kick or ban from the
    // server), 0 for any other: the screen that end picks is drawn below it
    // rather than over it, so the reason is not gone as soon as it came.
    uint64 endsConnection = 0;
};
using MessageRef = std::shared_ptr<const ShownMessage>;
using LogEntryRef = std::shared_ptr<const LogEntry>;

// A status event not yet settled, with the model's clock when it came.
struct PendingStatus {
    bool pending = false;
    int status = 0;
    std::uint64_t sequence = 0;
    uint64 handler = 0;
};

// A connection's channels in the order the client's tree shows them, and the
// list they were worked out from: a drawing whose list differs from it (a
// channel event lost, or not yet come) works them out again. Shared, never
// changed once made, as the message is.
struct ChannelTree {
    std::vector<uint64> builtFrom;
    std::vector<TreeChannel> rows;
};
using ChannelTreeRef = std::shared_ptr<const ChannelTree>;

// What is known of one server connection (one tab of the client).
struct ConnectionRecord {
    // 0: the slot is free.
    uint64 handler = 0;
    // The model's clock at the connection's last event or drawing; the least
    // recently active connection is forgotten first.
    std::uint64_t lastActive = 0;
    // A client joined, left or moved since the last frame; the model's clock
    // at the last of them.
    bool movePending = false;
    std::uint64_t moveSequence = 0;
    // A status that came while no tab was known to be shown (before the
    // first frame): the client's next answer tells whether it was the tab's.
    PendingStatus statusWhileNoTabKnown;
    // Counts the status events: what a drawing learnt is written back only
    // when no status (a reconnect) came in between.
    std::uint32_t epoch = 0;
    // Learnt at drawing; 0 until then, and again after a status event.
    anyID ownClientId = 0;
    std::int32_t channelCount = 0;
    // Built by the first drawing that needs it; stale after a channel of the
    // connection was created, deleted, moved or edited, until the next
    // drawing builds it again.
    ChannelTreeRef tree;
    bool treeStale = false;
    // Counts the channel events, so that a tree a drawing built is kept only
    // when none came in between.
    std::uint32_t channelEvents = 0;
    // A channel event not yet settled: whether it draws the screen again
    // depends on the tab the user looks at.
    bool channelsPending = false;
};

constexpr std::size_t CONNECTIONS_KEPT = 64;

// What waits its turn to be shown (model/waits.cpp): a chat message from a
// connection whose own client ID is not yet known (the client reports what
// the user sends as any other message, and only the plugin thread may ask
// the client who the user is), a kick or ban of a client that may be the
// user, and every message that comes behind them, to be shown in order.
struct WaitingMessage {
    uint64 handler = 0;
    // The sender of a chat message; for a kick, the client kicked.
    anyID clientId = 0;
    // The connection's epoch when it came: the own ID that tells it is the
    // one of that session.
    std::uint32_t epoch = 0;
    // When it came, on the model's clock.
    std::uint64_t sequence = 0;
    // A kick is shown when the client kicked is the user; a chat message
    // when its sender is not.
    bool kick = false;
    // Known to be shown: it waits only for its turn.
    bool checked = false;
    // Frames whose asking the client could not answer, for a kick.
    std::uint8_t failedAsks = 0;
    MessageRef shown;
    LogEntryRef entry;
};
// Messages wait from the first event of a connection until the next frame
// has asked, a few milliseconds; a room that fills lets go only those that
// would be shown and logged over before the user could see them.
constexpr std::size_t MESSAGES_WAITING = 32;
// What a request with a return code asked: the server's refusal of a move
// shows on the list's error line; that of the user's own state (a mute or
// away toggle, which the Menu sends too, where line 4 is no error line) as an
// error message.
enum class RequestKind { Move, SelfUpdates };
// The return code of a request the plugin sent, and the connection it went
// to. The server answers each with an error event naming the code.
struct SentRequest {
    uint64 handler = 0;
    // Empty: the slot is free.
    std::array<char, host::RETURN_CODE_BUFFER> code{};
    RequestKind kind = RequestKind::Move;
};
constexpr std::size_t SENT_REQUESTS_KEPT = 8;

struct Model {
    // A record made for a test or a tool takes the room of its talker list
    // at once. The client's record is made without: start-up takes the room
    // and shutdown gives it back (plugin/lifecycle.cpp), so that a module
    // loaded and not started holds no memory, and loses none when it is
    // unloaded.
    Model() { talkers.reserve(TALKERS_KEPT); }
    struct WithoutRoom {};
    explicit Model(WithoutRoom) {}

    // Guards everything below. No one calls the client or the display with
    // it held.
    ModelLock lock;

    // False before start-up and from shutdown on: events are then dropped.
    bool accepting = false;

    UiState ui;
    // What the user chose on the Settings screen; the plugin thread writes
    // it to the settings file off the lock when it differs from what the file
    // holds.
    settings::Settings settings;
    MessageRef message;
    // When the first frame drew the shown message, on the plugin thread's
    // steady clock (none: no frame has yet): it ends by itself the chosen
    // stay after that.
    std::optional<std::chrono::steady_clock::time_point> messageDrawnAt;
    // Index 0 is the oldest entry; the log page reads entry `ui.logEntry`.
    std::array<LogEntryRef, LOG_ENTRIES> log;
    // Oldest start first; the title shows the newest whose name can be read.
    // While the model accepts events, its room for TALKERS_KEPT is taken.
    TalkerList talkers;

    std::array<ConnectionRecord, CONNECTIONS_KEPT> connections;
    // The tab the user looks at, as the client last answered (0: none yet).
    uint64 currentTab = 0;
    // A tab switch not yet settled.
    bool tabSwitchPending = false;
    std::uint64_t tabSwitchSequence = 0;
    // The newest status events not yet settled of the tab shown when they
    // came, before the tab switch not yet settled and since: a status picks
    // the screen by the tab shown at its time, whatever frames came between.
    PendingStatus statusBeforeSwitch;
    PendingStatus statusSinceSwitch;

    // A screen is due to be drawn (a button action, a status or tab change, a
    // move on the shown list): its rows may end a shown message.
    bool redrawScreen = false;
    // The model's clock when the shown message came: a status, tab switch or
    // move from before it, settled only now, draws its screen under it.
    std::uint64_t messageSequence = 0;
    // The most lines from the top that a screen picked after the shown
    // message claimed, where a newer status picked another screen before any
    // frame: drawn in between, it would have ended a message it reached.
    int claimedLinesPassedOver = 0;
    // Something visible may have changed since the last frame.
    bool dirty = false;
    // The last frame lacked an answer a failed client call would have given:
    // the plugin thread draws it again (plugin/button_pass.cpp).
    bool frameIncomplete = false;

    // In the order they came; the first `waitingCount` are in use.
    std::array<WaitingMessage, MESSAGES_WAITING> waiting;
    std::size_t waitingCount = 0;

    // Orders events for settling and connections for forgetting.
    std::uint64_t clock = 0;

    // What the client named the plugin once loaded (empty: it never did, and
    // requests go without a return code).
    std::array<char, host::PLUGIN_ID_BUFFER> pluginId{};
    // The newest requests with a return code, the oldest overwritten first.
    std::array<SentRequest, SENT_REQUESTS_KEPT> sentRequests;
    std::size_t nextSentRequest = 0;

    // The client's hotkeys pressed since the plugin thread last took them.
    HotkeyPresses hotkeys;
};

// A start after a shutdown may meet another server or a new own ID, and
// stops sent while the plugin was off never arrived: what was known of the
// connections, the talkers, the shown message, every wait and the hotkeys
// not yet acted on go, and the model accepts events again. The log, the
// screen and its selectors stay: they live as long as the plugin. The
// talkers' room is `room`, taken by the caller before the lock (where memory
// running out throws); what was there goes out in it, for the caller to free
// after the lock. Under the model's lock.
void startAccepting(Model& m, TalkerList& room);
// Events are dropped from here on, and the talkers' room goes out into
// `gone`, for the caller to free after the lock. Under the model's lock.
void stopAccepting(Model& m, TalkerList& gone);

// The screen is to be drawn again (a button action): its rows may end a shown
// message. Under the model's lock.
void redrawScreen(Model& m);

// Whether a status, move, tab switch, channel event, or a message or kick
// that waits, is to be settled by the next frame.
bool choicesPending(const Model& m);
// Whether the next frame has anything to settle or draw.
bool frameDue(const Model& m);

// The connection's record, made when it has none: a new connection takes a
// free slot or that of the least recently active connection that is not the
// current tab. Under the model's lock.
ConnectionRecord& connectionRecord(Model& m, uint64 handler);
// Null when the connection has no record.
const ConnectionRecord* findConnection(const Model& m, uint64 handler);

// What a change took out of the model, for its frame (model/change.h) to
// free after the lock, so that no one frees memory while holding it. Room for
// the most one change replaces: the waiting messages shown at once, of which
// only the newest LOG_ENTRIES and the newest are posted, each replacing the
// message before it and pushing out a log entry.
struct Released {
    static constexpr std::size_t ROOM = static_cast<std::size_t>(LOG_ENTRIES) + 1;
    std::array<MessageRef, ROOM> messages;
    std::array<LogEntryRef, ROOM> entries;
    std::size_t messageCount = 0;
    std::size_t entryCount = 0;
    ChannelTreeRef tree;
    std::shared_ptr<const std::string> text;
};
// Into the next free place; past the room (which no change reaches) the
// reference goes at once.
void release(Released& released, MessageRef message);
void release(Released& released, LogEntryRef entry);
// Under the model's lock: the message is shown, and its entry (if any) logged
// as the newest.
void postMessage(Model& m, MessageRef shown, LogEntryRef entry, Released& released);
// The same of a message that came at `sequence` on the model's clock and
// waited (Model::waiting) until now.
void postMessageAt(Model& m, MessageRef shown, LogEntryRef entry, std::uint64_t sequence, Released& released);

// The shown message goes; true when there was one. Under the model's lock.
bool endMessage(Model& m, Released& released);
// When the shown message ends by itself: the chosen stay after the first
// frame drew it. None while nothing is shown, it stays until OK, or no frame
// has drawn it yet.
std::optional<std::chrono::steady_clock::time_point> messageEnds(const Model& m);
// Ends the shown message once its time is up at `now`, and draws the screen
// under it again, as OK would. Under the model's lock.
void endMessageIfDue(Model& m, std::chrono::steady_clock::time_point now, Released& released);

// The log without reading past its end: an index outside 0 to LOG_ENTRIES - 1
// reads as an empty entry.
const LogEntry& logEntryAt(const Model& m, int index);
// How many entries the log keeps: its newest places, from LOG_ENTRIES minus
// that count on (each new entry pushes the others one place older).
std::int32_t loggedEntries(const Model& m);

// Checks what must hold after every change; aborts when it does not. Compiled
// in where the build checks (debug, sanitizer and fuzz builds), empty
// elsewhere.
void checkModel(const Model& m);
