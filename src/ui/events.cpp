#include "ui/events.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <mutex>
#include <utility>

#include "ui/plugin_state.h"
#include "ui/render.h"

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

// Under the model's lock: the message is shown now unless it must wait for
// the own ID or messages wait before it (they are shown in the order they
// came). Beyond the waiting room the oldest waiting is shown unchecked, which
// keeps the order: it is newer than all that is shown. What the showing
// replaces is handed back, to be released after the lock.
void arrive(Model& m, WaitingMessage message, bool mustWait, MessageRef& replaced, LogEntryRef& dropped,
            WaitingMessage& unchecked) {
    message.sequence = ++m.clock;
    if (!mustWait && m.waitingCount == 0) {
        showInModel(m, std::move(message.shown), std::move(message.entry), message.sequence, replaced,
                    dropped);
        return;
    }
    if (m.waitingCount == m.waiting.size()) {
        unchecked = std::move(m.waiting[0]);
        std::move(m.waiting.begin() + 1, m.waiting.end(), m.waiting.begin());
        --m.waitingCount;
        showInModel(m, std::move(unchecked.shown), std::move(unchecked.entry), unchecked.sequence, replaced,
                    dropped);
    }
    message.checked = !mustWait;
    m.waiting[m.waitingCount++] = std::move(message);
    m.pendingChoices = true;
}

void showMessage(PluginState& p, MessageRef shown, LogEntryRef entry) noexcept {
    assert(p.modelLock.notHeld());
    // Released after the lock, so no export frees memory while holding it.
    MessageRef replaced;
    LogEntryRef dropped;
    WaitingMessage unchecked;
    {
        std::lock_guard<ModelLock> hold(p.modelLock);
        if (!p.model.accepting)
            return;
        WaitingMessage message;
        message.shown = std::move(shown);
        message.entry = std::move(entry);
        arrive(p.model, std::move(message), false, replaced, dropped, unchecked);
        changedByEvent(p.model);
    }
    tellThread(p);
}

void makeMessage(const char* sender, const char* text, const char* suffix, MessageRef& shown,
                 LogEntryRef& entry) {
    auto message = std::make_shared<ShownMessage>();
    message->sender = keepSender(sender);
    message->text = keepText(text);
    message->suffix = suffix;
    auto logged = std::make_shared<LogEntry>();
    logged->sender = message->sender;
    logged->text = keepFirstLines(message->text);
    logged->suffix = suffix;
    shown = std::move(message);
    entry = std::move(logged);
}

}  // namespace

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

bool wakeIfSleeping(PluginState& p) noexcept {
    std::uint32_t sleeping = sleep_state::SLEEPING;
    if (p.sleeper.value.load() != sleep_state::SLEEPING ||
        !p.sleeper.value.compare_exchange_strong(sleeping, sleep_state::WOKEN))
        return false;
    platform::wakeSleeper(p.sleeper);
    return true;
}

// A reconnect brings a new own client ID, so what was learnt of the
// connection goes. Nobody talks on a connection that is gone, whichever tab
// it is on, and no stop will come for its talkers.
void connectStatusChanged(PluginState& p, uint64 handler, int newStatus) noexcept {
    // The plugin never calls the client with it held, so an event the client
    // delivers from inside such a call finds it free.
    assert(p.modelLock.notHeld());
    {
        std::lock_guard<ModelLock> hold(p.modelLock);
        Model& m = p.model;
        if (!m.accepting)
            return;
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
        m.pendingChoices = true;
        if (newStatus == host::STATUS_DISCONNECTED && forgetTalkers(m.talkers, handler))
            m.dirty = true;
        changedByEvent(m);
    }
    tellThread(p);
}

void currentConnectionChanged(PluginState& p, uint64 handler) noexcept {
    assert(p.modelLock.notHeld());
    {
        std::lock_guard<ModelLock> hold(p.modelLock);
        Model& m = p.model;
        if (!m.accepting)
            return;
        if (m.statusSinceSwitch.pending)
            m.statusBeforeSwitch = m.statusSinceSwitch;
        m.statusSinceSwitch = {};
        m.currentTab = handler;
        m.tabSwitchPending = true;
        m.tabSwitchSequence = ++m.clock;
        m.pendingChoices = true;
        changedByEvent(m);
    }
    tellThread(p);
}

void talkStatusChanged(PluginState& p, uint64 handler, int status, anyID clientId) noexcept {
    assert(p.modelLock.notHeld());
    {
        std::lock_guard<ModelLock> hold(p.modelLock);
        Model& m = p.model;
        if (!m.accepting)
            return;
        talkStatusChanged(m.talkers, handler, status, clientId);
        m.dirty = true;
        changedByEvent(m);
    }
    tellThread(p);
}

void clientMoved(PluginState& p, uint64 handler) noexcept {
    assert(p.modelLock.notHeld());
    {
        std::lock_guard<ModelLock> hold(p.modelLock);
        Model& m = p.model;
        if (!m.accepting)
            return;
        ConnectionRecord& record = connectionRecord(m, handler);
        record.lastActive = ++m.clock;
        record.movePending = true;
        record.moveSequence = m.clock;
        m.pendingChoices = true;
        changedByEvent(m);
    }
    tellThread(p);
}

void messageArrived(PluginState& p, const char* sender, const char* text, const char* suffix) noexcept {
    try {
        MessageRef shown;
        LogEntryRef entry;
        makeMessage(sender, text, suffix, shown, entry);
        showMessage(p, std::move(shown), std::move(entry));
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
        MessageRef shown;
        LogEntryRef entry;
        makeMessage(sender, text, suffix, shown, entry);
        // Released after the lock.
        MessageRef replaced;
        LogEntryRef dropped;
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
            message.shown = std::move(shown);
            message.entry = std::move(entry);
            arrive(m, std::move(message), own == 0, replaced, dropped, unchecked);
            changedByEvent(m);
        }
        tellThread(p);
    } catch (...) {
    }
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
