#include "model/waits.h"

#include <array>
#include <cassert>
#include <mutex>
#include <utility>

#include "host/host_calls.h"
#include "model/change.h"

namespace {

struct Asked {
    uint64 handler;
    anyID own;
    std::uint32_t epoch;
};
using AskedList = std::array<Asked, MESSAGES_WAITING>;

// The connections of the unchecked messages, each once.
std::size_t connectionsToAsk(const Model& m, AskedList& asked) {
    std::size_t count = 0;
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
    return count;
}

// In order, up to the first of a connection not asked about (it came after
// the connections were taken): it and those behind it wait for the next
// frame. The user's own are dropped.
void takeAnswers(Model& m, const AskedList& asked, std::size_t count, Released& released) {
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
            postMessageAt(m, std::move(message.shown), std::move(message.entry), message.sequence, released);
        release(released, std::move(message.shown));
        release(released, std::move(message.entry));
    }
    std::move(m.waiting.begin() + static_cast<std::ptrdiff_t>(taken),
              m.waiting.begin() + static_cast<std::ptrdiff_t>(m.waitingCount), m.waiting.begin());
    m.waitingCount -= taken;
    for (std::size_t j = 0; j < count; ++j) {
        if (asked[j].own == 0)
            continue;
        ConnectionRecord& record = connectionRecord(m, asked[j].handler);
        // Not after a reconnect: the ID asked may be that of the session before.
        if (record.epoch == asked[j].epoch)
            record.ownClientId = asked[j].own;
    }
}

}  // namespace

void releaseWaitingMessages(Model& model, const TS3Functions& host) {
    // The connections to ask about, taken under the lock, asked without it.
    AskedList asked{};
    std::size_t count = 0;
    bool waiting = false;
    changeModel(model, Accept::Always, [&](Model& m, Released&) {
        waiting = m.waitingCount > 0;
        count = connectionsToAsk(m, asked);
    });
    if (!waiting)
        return;
    for (std::size_t j = 0; j < count; ++j) {
        if (host::clientID(host, asked[j].handler, &asked[j].own) != host::ERROR_OK)
            asked[j].own = 0;
    }
    changeModel(model, Accept::Always,
                [&](Model& m, Released& released) { takeAnswers(m, asked, count, released); });
}

PendingKick waitingKick(Model& model) {
    PendingKick kick;
    changeModel(model, Accept::Always, [&](Model& m, Released&) { kick = m.pendingKick; });
    return kick;
}

void settleKick(Model& m, const PendingKick& asked, bool answered, anyID own, Released& released) {
    assert(m.lock.held());
    PendingKick& kick = m.pendingKick;
    if (!kick.shown || kick.handler != asked.handler || kick.clientId != asked.clientId ||
        kick.shown != asked.shown)
        return;
    PendingKick& dropped = released.kick;
    dropped = std::exchange(kick, PendingKick{});
    ConnectionRecord* record = nullptr;
    for (ConnectionRecord& candidate : m.connections) {
        if (candidate.handler != 0 && candidate.handler == dropped.handler)
            record = &candidate;
    }
    if (!answered || own == 0 || !record || record->epoch != dropped.epoch)
        return;
    if (record->ownClientId == 0)
        record->ownClientId = own;
    if (own == dropped.clientId)
        postMessage(m, std::move(dropped.shown), std::move(dropped.entry), released);
}
