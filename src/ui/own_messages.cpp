#include "ui/own_messages.h"

#include <array>
#include <cassert>
#include <mutex>
#include <utility>

#include "host/host_calls.h"
#include "ui/plugin_state.h"

namespace {

struct Asked {
    uint64 handler;
    anyID own;
    std::uint32_t epoch;
};

}  // namespace

void releaseWaitingMessages(PluginState& p) {
    assert(p.modelLock.notHeld() && p.displayLock.notHeld());
    // The connections to ask about, taken under the lock, asked without it.
    std::array<Asked, MESSAGES_WAITING> asked{};
    std::size_t count = 0;
    {
        std::lock_guard<ModelLock> hold(p.modelLock);
        const Model& m = p.model;
        if (m.waitingCount == 0)
            return;
        for (std::size_t i = 0; i < m.waitingCount; ++i) {
            if (m.waiting[i].checked)
                continue;
            bool known = false;
            for (std::size_t j = 0; j < count; ++j)
                known = known || asked[j].handler == m.waiting[i].handler;
            if (known)
                continue;
            const ConnectionRecord* record = findConnection(m, m.waiting[i].handler);
            asked[count++] = {m.waiting[i].handler, 0, record ? record->epoch : 0};
        }
    }
    for (std::size_t j = 0; j < count; ++j) {
        if (host::clientID(p.host, asked[j].handler, &asked[j].own) != host::ERROR_OK)
            asked[j].own = 0;
    }
    // Released after the lock.
    std::array<WaitingMessage, MESSAGES_WAITING> done;
    std::array<Released, MESSAGES_WAITING> released;
    std::lock_guard<ModelLock> hold(p.modelLock);
    Model& m = p.model;
    // In order, up to the first of a connection not asked about (it came
    // after the connections were taken): it and those behind it wait for
    // the next frame.
    std::size_t taken = 0;
    for (; taken < m.waitingCount; ++taken) {
        WaitingMessage& message = m.waiting[taken];
        const Asked* answer = nullptr;
        for (std::size_t j = 0; j < count; ++j) {
            if (asked[j].handler == message.handler)
                answer = &asked[j];
        }
        if (!message.checked && !answer)
            break;
        if (message.checked || answer->own == 0 || answer->own != message.fromId)
            postMessageAt(m, std::move(message.shown), std::move(message.entry), message.sequence,
                          released[taken]);
        done[taken] = std::move(message);
    }
    std::move(m.waiting.begin() + static_cast<std::ptrdiff_t>(taken),
              m.waiting.begin() + static_cast<std::ptrdiff_t>(m.waitingCount), m.waiting.begin());
    const std::size_t kept = m.waitingCount - taken;
    m.waitingCount = kept;
    for (std::size_t j = 0; j < count; ++j) {
        if (asked[j].own == 0)
            continue;
        ConnectionRecord& record = connectionRecord(m, asked[j].handler);
        // Not after a reconnect: the ID asked may be that of the session before.
        if (record.epoch == asked[j].epoch)
            record.ownClientId = asked[j].own;
    }
    m.pendingChoices = m.pendingChoices || kept > 0;
    checkModel(m);
}
