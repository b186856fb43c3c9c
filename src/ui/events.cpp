#include "ui/events.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "ui/bench_stats.h"
#include "ui/plugin_state.h"
#include "ui/render.h"
#include "ui/text.h"

namespace {

// Under the model's lock, once an event has changed it.
void changedByEvent(Model& m) {
    checkModel(m);
}

// After the lock is released: the plugin thread is told.
void tellThread(PluginState& p) noexcept {
    p.changed.store(true);
    wakeIfSleeping(p);
}

// A message made before the lock, with its log entry (or none).
struct Posting {
    MessageRef shown;
    LogEntryRef entry;
};

Posting makePosting(const char* sender, const char* text, const char* suffix, uint64 endsConnection = 0) {
    auto shown = std::make_shared<ShownMessage>();
    shown->sender = keepSender(sender);
    shown->text = keepText(text);
    shown->suffix = suffix;
    shown->endsConnection = endsConnection;
    auto entry = std::make_shared<LogEntry>();
    entry->sender = shown->sender;
    entry->text = keepFirstLines(shown->text);
    entry->suffix = suffix;
    return {std::move(shown), std::move(entry)};
}

// Under the model's lock: the message is shown now unless it must wait for
// the own ID or messages wait before it (they are shown in the order they
// came). Beyond the waiting room the oldest waiting is shown unchecked, which
// keeps the order: it is newer than all that is shown. What the showing
// replaces goes to `released`, the oldest's empty shell to `unchecked`.
void arrive(Model& m, WaitingMessage message, bool mustWait, Released& released, WaitingMessage& unchecked) {
    message.sequence = ++m.clock;
    if (!mustWait && m.waitingCount == 0) {
        postMessageAt(m, std::move(message.shown), std::move(message.entry), message.sequence, released);
        return;
    }
    if (m.waitingCount == m.waiting.size()) {
        unchecked = std::move(m.waiting[0]);
        std::move(m.waiting.begin() + 1, m.waiting.end(), m.waiting.begin());
        --m.waitingCount;
        postMessageAt(m, std::move(unchecked.shown), std::move(unchecked.entry), unchecked.sequence,
                      released);
    }
    message.checked = !mustWait;
    m.waiting[m.waitingCount++] = std::move(message);
    m.pendingChoices = true;
}

// The frame of every event: the model's lock for a few writes, nothing while
// the plugin does not accept events, the model's checks, then the thread told.
// The plugin never calls the client with the lock held, so an event the
// client delivers from inside such a call finds it free.
template <typename Change>
void applyEvent(PluginState& p, Change change) noexcept {
    assert(p.modelLock.notHeld());
    {
        std::lock_guard<ModelLock> hold(p.modelLock);
        if (!p.model.accepting)
            return;
        change(p.model);
        changedByEvent(p.model);
    }
    tellThread(p);
}

void showMessage(PluginState& p, MessageRef shown, LogEntryRef entry) noexcept {
    assert(p.modelLock.notHeld());
    // Released after the lock, so no export frees memory while holding it.
    Released released;
    WaitingMessage unchecked;
    {
        std::lock_guard<ModelLock> hold(p.modelLock);
        if (!p.model.accepting)
            return;
        WaitingMessage message;
        message.shown = std::move(shown);
        message.entry = std::move(entry);
        arrive(p.model, std::move(message), false, released, unchecked);
        changedByEvent(p.model);
    }
    tellThread(p);
}

// Under the model's lock: the connection's talker of that ID is gone.
void forgetLeaver(Model& m, uint64 handler, anyID clientId, uint64 newChannel) {
    if (newChannel != 0)
        return;
    const std::size_t before = m.talkers.size();
    talkStatusChanged(m.talkers, handler, 0, clientId);
    if (m.talkers.size() != before)
        m.dirty = true;
}

void noteMove(Model& m, uint64 handler) {
    ConnectionRecord& record = connectionRecord(m, handler);
    record.lastActive = ++m.clock;
    record.movePending = true;
    record.moveSequence = m.clock;
    m.pendingChoices = true;
}

// Bytes before the terminator, at most `bound` (then it may have none).
std::size_t boundedLength(const char* text, std::size_t bound) {
    std::size_t length = 0;
    while (text && length < bound && text[length] != '\0')
        ++length;
    return length;
}

}  // namespace

bool wakeIfSleeping(PluginState& p) noexcept {
    std::uint32_t sleeping = sleep_state::SLEEPING;
    if (p.sleeper.value.load() != sleep_state::SLEEPING ||
        !p.sleeper.value.compare_exchange_strong(sleeping, sleep_state::WOKEN))
        return false;
    platform::wakeSleeper(p.sleeper);
    bench_stats::countExportWake();
    return true;
}

// A reconnect brings a new own client ID, so what was learnt of the
// connection goes, the channel tree with it. Nobody talks on a connection
// that is gone, whichever tab it is on, and no stop will come for its
// talkers.
void connectStatusChanged(PluginState& p, uint64 handler, int newStatus) noexcept {
    applyEvent(p, [&](Model& m) {
        ConnectionRecord& record = connectionRecord(m, handler);
        record.lastActive = ++m.clock;
        // The tab shown is the one of the newest switch, or the one the
        // client last answered.
        if (m.currentTab == 0) {
            record.statusWhileNoTabKnown = {true, newStatus, m.clock, handler};
        } else if (handler == m.currentTab) {
            // Help claims every line, the list its header line.
            const PendingStatus& replaced = m.statusSinceSwitch;
            if (replaced.pending && replaced.sequence > m.messageSequence)
                m.claimedSinceMessage = std::max(
                    m.claimedSinceMessage,
                    screenForStatus(replaced.status, StatusSource::Event) == screen::Help ? lcd::LINE_COUNT
                                                                                          : 1);
            m.statusSinceSwitch = {true, newStatus, m.clock, handler};
        }
        ++record.epoch;
        record.ownClientId = 0;
        record.channelCount = 0;
        // The server may have rebuilt its tree while the client was away.
        record.treeStale = true;
        m.pendingChoices = true;
        if (newStatus == host::STATUS_DISCONNECTED && forgetTalkers(m.talkers, handler))
            m.dirty = true;
    });
}

void currentConnectionChanged(PluginState& p, uint64 handler) noexcept {
    applyEvent(p, [&](Model& m) {
        if (m.statusSinceSwitch.pending)
            m.statusBeforeSwitch = m.statusSinceSwitch;
        m.statusSinceSwitch = {};
        m.currentTab = handler;
        m.tabSwitchPending = true;
        m.tabSwitchSequence = ++m.clock;
        m.pendingChoices = true;
    });
}

void talkStatusChanged(PluginState& p, uint64 handler, int status, anyID clientId) noexcept {
    applyEvent(p, [&](Model& m) {
        talkStatusChanged(m.talkers, handler, status, clientId);
        m.dirty = true;
    });
}

void clientMoved(PluginState& p, uint64 handler, anyID clientId, uint64 newChannel) noexcept {
    applyEvent(p, [&](Model& m) {
        noteMove(m, handler);
        forgetLeaver(m, handler, clientId, newChannel);
    });
}

// Whether the kicked client is the user takes the user's own ID, which only
// a drawing learns: until one has, the message waits for the next frame to
// ask. Without the memory for the message the kick is still a move.
void clientKicked(PluginState& p, uint64 handler, anyID clientId, uint64 newChannel, const char* kickerName,
                  const char* reason, const char* suffix) noexcept {
    assert(p.modelLock.notHeld());
    Posting posting;
    try {
        // Leaving the server, the user's connection ends too.
        posting = makePosting(kickerName, reason, suffix, newChannel == 0 ? handler : 0);
    } catch (...) {
        posting = Posting{};
    }
    Released released;
    WaitingMessage unchecked;
    PendingKick replaced;
    {
        std::lock_guard<ModelLock> hold(p.modelLock);
        Model& m = p.model;
        if (!m.accepting)
            return;
        noteMove(m, handler);
        forgetLeaver(m, handler, clientId, newChannel);
        const ConnectionRecord& record = connectionRecord(m, handler);
        if (posting.shown && record.ownClientId == clientId) {
            // Behind any message that waits, in the order they came.
            WaitingMessage message;
            message.shown = std::move(posting.shown);
            message.entry = std::move(posting.entry);
            arrive(m, std::move(message), false, released, unchecked);
        } else if (posting.shown && record.ownClientId == 0) {
            replaced =
                std::exchange(m.pendingKick, PendingKick{handler, clientId, record.epoch,
                                                         std::move(posting.shown), std::move(posting.entry)});
        }
        changedByEvent(m);
    }
    tellThread(p);
}

void channelsChanged(PluginState& p, uint64 handler) noexcept {
    applyEvent(p, [&](Model& m) {
        ConnectionRecord& record = connectionRecord(m, handler);
        record.lastActive = ++m.clock;
        record.treeStale = true;
        ++record.channelEvents;
        record.channelsPending = true;
        m.pendingChoices = true;
    });
}

// The list's rows of that tab and the title may show the name; drawing them
// again costs less than telling which one does.
void clientRenamed(PluginState& p, uint64 handler, anyID clientId) noexcept {
    applyEvent(p, [&](Model& m) {
        bool talks = false;
        for (const Talker& talker : m.talkers)
            talks = talks || talker == Talker{handler, clientId};
        if (talks || handler == m.currentTab)
            m.dirty = true;
    });
}

// The client registers the ID once after loading, before start-up, so it is
// kept whether events are accepted or not.
void registerPluginId(PluginState& p, const char* id) noexcept {
    std::array<char, host::PLUGIN_ID_BUFFER> copy{};
    const std::size_t length = boundedLength(id, copy.size() - 1);
    if (length > 0)
        std::memcpy(copy.data(), id, length);
    std::lock_guard<ModelLock> hold(p.modelLock);
    p.model.pluginId = copy;
}

void serverAnswered(PluginState& p, uint64 handler, const char* errorMessage, unsigned int error,
                    const char* returnCode) noexcept {
    assert(p.modelLock.notHeld());
    const std::size_t codeLength = boundedLength(returnCode, host::RETURN_CODE_BUFFER);
    // Requests of others, and those sent without a code, are none of ours.
    if (codeLength == 0 || codeLength == host::RETURN_CODE_BUFFER)
        return;
    std::shared_ptr<const std::string> reason;
    if (error != host::ERROR_OK) {
        try {
            reason = std::make_shared<const std::string>(rowText(errorMessage, MESSAGE_LINE_COLUMNS));
        } catch (...) {
            return;
        }
    }
    {
        std::lock_guard<ModelLock> hold(p.modelLock);
        Model& m = p.model;
        if (!m.accepting)
            return;
        SentRequest* sent = nullptr;
        for (SentRequest& request : m.sentRequests) {
            if (request.handler == handler &&
                std::strncmp(request.code.data(), returnCode, codeLength + 1) == 0)
                sent = &request;
        }
        if (!sent)
            return;
        *sent = SentRequest{};
        if (reason) {
            m.ui.moveErrorHandler = handler;
            reason = std::exchange(m.ui.moveErrorText, std::move(reason));
            m.dirty = true;
        }
        changedByEvent(m);
    }
    tellThread(p);
}

void messageArrived(PluginState& p, const char* sender, const char* text, const char* suffix) noexcept {
    try {
        Posting posting = makePosting(sender, text, suffix);
        showMessage(p, std::move(posting.shown), std::move(posting.entry));
    } catch (...) {
    }
}

// The user's own message is dropped where the own ID is known; elsewhere it
// waits for the plugin thread to ask (ui/own_messages.cpp), and while one
// waits every later message waits behind it, so that messages are shown and
// logged in the order they came.
void chatMessageArrived(PluginState& p, uint64 handler, anyID fromId, const char* sender, const char* text,
                        const char* suffix) noexcept {
    try {
        Posting posting = makePosting(sender, text, suffix);
        // Released after the lock.
        Released released;
        WaitingMessage unchecked;
        {
            std::lock_guard<ModelLock> hold(p.modelLock);
            Model& m = p.model;
            if (!m.accepting)
                return;
            const ConnectionRecord* record = findConnection(m, handler);
            const anyID own = record ? record->ownClientId : 0;
            if (own != 0 && own == fromId)
                return;
            WaitingMessage message;
            message.handler = handler;
            message.fromId = fromId;
            message.shown = std::move(posting.shown);
            message.entry = std::move(posting.entry);
            arrive(m, std::move(message), own == 0, released, unchecked);
            changedByEvent(m);
        }
        tellThread(p);
    } catch (...) {
    }
}

void selfVariableChanged(PluginState& p, int flag) noexcept {
    if (flag != static_cast<int>(host::CLIENT_INPUT_MUTED) &&
        flag != static_cast<int>(host::CLIENT_OUTPUT_MUTED))
        return;
    {
        std::lock_guard<ModelLock> hold(p.modelLock);
        if (!p.model.accepting)
            return;
        p.model.dirty = true;
        changedByEvent(p.model);
    }
    tellThread(p);
}

void showOwnMessage(PluginState& p, const char* sender, const char* text) noexcept {
    try {
        auto shown = std::make_shared<ShownMessage>();
        shown->sender = sender;
        shown->text = keepText(text);
        showMessage(p, std::move(shown), nullptr);
    } catch (...) {
    }
}
