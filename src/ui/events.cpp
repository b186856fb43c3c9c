#include "ui/events.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <mutex>
#include <utility>

#include "ui/bench_stats.h"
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

void showMessage(PluginState& p, MessageRef shown, LogEntryRef entry) noexcept {
    assert(p.modelLock.notHeld());
    // Released after the lock, so no export frees memory while holding it.
    MessageRef replaced;
    LogEntryRef dropped;
    {
        std::lock_guard<ModelLock> hold(p.modelLock);
        if (!p.model.accepting)
            return;
        if (entry) {
            dropped = std::move(p.model.log.front());
            for (std::size_t i = 0; i + 1 < p.model.log.size(); ++i)
                p.model.log[i] = std::move(p.model.log[i + 1]);
            p.model.log.back() = std::move(entry);
        }
        replaced = std::exchange(p.model.message, std::move(shown));
        p.model.messageSequence = ++p.model.clock;
        p.model.claimedSinceMessage = 0;
        p.model.dirty = true;
        changedByEvent(p.model);
    }
    tellThread(p);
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
        auto shown = std::make_shared<ShownMessage>();
        shown->sender = keepSender(sender);
        shown->text = keepText(text);
        shown->suffix = suffix;
        auto entry = std::make_shared<LogEntry>();
        entry->sender = shown->sender;
        entry->text = keepFirstLines(shown->text);
        entry->suffix = suffix;
        showMessage(p, std::move(shown), std::move(entry));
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
