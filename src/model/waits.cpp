#include "model/waits.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <mutex>
#include <tuple>
#include <utility>

#include "host/host_calls.h"
#include "model/change.h"

namespace {

// A kick the client cannot tell while its session lasts is asked about at
// this many frames, a passing failure's worth, and then shown: a kick of the
// user that is lost costs more than another's that is shown.
constexpr std::uint8_t KICK_ASKS = 8;

constexpr std::size_t LOGGED = static_cast<std::size_t>(LOG_ENTRIES);

bool sameSession(const WaitingMessage& a, const WaitingMessage& b) {
    return a.handler == b.handler && a.epoch == b.epoch;
}

void removeAt(Model& m, std::size_t at) {
    std::move(m.waiting.begin() + static_cast<std::ptrdiff_t>(at) + 1,
              m.waiting.begin() + static_cast<std::ptrdiff_t>(m.waitingCount),
              m.waiting.begin() + static_cast<std::ptrdiff_t>(at));
    m.waiting[--m.waitingCount] = WaitingMessage{};
}

// What becomes of `behind` where `first`, ahead of it, is shown.
enum class Fate {
    Shown,
    // Shown unless its sender is the user of its session.
    ShownUnlessTheUser,
    Unsure,
};

Fate fateBehind(const WaitingMessage& first, const WaitingMessage& behind) {
    if (behind.checked)
        return Fate::Shown;
    if (behind.kick)
        return Fate::Unsure;
    if (!first.checked && sameSession(first, behind)) {
        // A kick shown was of the user: everyone else's messages are shown.
        if (first.kick)
            return behind.clientId != first.clientId ? Fate::Shown : Fate::Unsure;
        // A message shown was another's: so are the rest of that sender's.
        if (behind.clientId == first.clientId)
            return Fate::Shown;
    }
    return Fate::ShownUnlessTheUser;
}

struct Sender {
    uint64 handler = 0;
    std::uint32_t epoch = 0;
    anyID clientId = 0;
    bool operator<(const Sender& other) const {
        return std::tie(handler, epoch, clientId) < std::tie(other.handler, other.epoch, other.clientId);
    }
};

// Whether, whatever the client answers, the one at `at` shown in its turn is
// gone from the overlay and the log once the room is empty: shown, the
// messages behind it that are shown too replace it on the overlay and push
// its entry out of the log.
bool leavesNothing(const Model& m, std::size_t at) {
    const WaitingMessage& first = m.waiting[at];
    const std::size_t needed = first.entry ? LOGGED : 1;
    if (m.waitingCount - at - 1 < needed)
        return false;
    std::size_t sure = 0;
    std::array<Sender, MESSAGES_WAITING> unsure;
    std::size_t unsureCount = 0;
    for (std::size_t i = at + 1; i < m.waitingCount; ++i) {
        const WaitingMessage& behind = m.waiting[i];
        // A message of the plugin's own is not logged: it pushes out nothing.
        if (first.entry && !behind.entry)
            continue;
        const Fate fate = fateBehind(first, behind);
        if (fate == Fate::Shown)
            ++sure;
        else if (fate == Fate::ShownUnlessTheUser)
            unsure[unsureCount++] = {behind.handler, behind.epoch, behind.clientId};
    }
    // One sender of each session may be the user: at worst the one with the
    // most of them.
    std::sort(unsure.begin(), unsure.begin() + static_cast<std::ptrdiff_t>(unsureCount));
    std::size_t session = 0;
    std::size_t run = 0;
    std::size_t most = 0;
    for (std::size_t i = 0; i <= unsureCount; ++i) {
        const bool sessionEnds = i == unsureCount || unsure[i].handler != unsure[session].handler ||
                                 unsure[i].epoch != unsure[session].epoch;
        if (sessionEnds || unsure[i].clientId != unsure[run].clientId) {
            most = std::max(most, i - run);
            run = i;
        }
        if (sessionEnds) {
            sure += i - session - most;
            session = i;
            most = 0;
        }
    }
    return sure >= needed;
}

// A full room lets go of the oldest that leaves nothing. Where none does
// (more tabs whose own ID is unknown flood at once than the room holds), the
// oldest is shown unchecked rather than lost.
void makeRoom(Model& m, Released& released) {
    for (std::size_t i = 0; i < m.waitingCount; ++i) {
        if (!leavesNothing(m, i))
            continue;
        release(released, std::move(m.waiting[i].shown));
        release(released, std::move(m.waiting[i].entry));
        removeAt(m, i);
        return;
    }
    WaitingMessage& oldest = m.waiting[0];
    postMessageAt(m, std::move(oldest.shown), std::move(oldest.entry), oldest.sequence, released);
    removeAt(m, 0);
}

struct Asked {
    uint64 handler = 0;
    // The connection's epoch when asked.
    std::uint32_t epoch = 0;
    bool answered = false;
    anyID own = 0;
};
struct Asking {
    std::array<Asked, MESSAGES_WAITING> connections;
    std::size_t count = 0;
    // The model's clock when the connections were taken.
    std::uint64_t at = 0;
};

// The connections of the unchecked ones, each once.
void takeConnectionsToAsk(const Model& m, Asking& asking) {
    asking.at = m.clock;
    for (std::size_t i = 0; i < m.waitingCount; ++i) {
        if (m.waiting[i].checked)
            continue;
        bool known = false;
        for (std::size_t j = 0; j < asking.count; ++j)
            known = known || asking.connections[j].handler == m.waiting[i].handler;
        if (known)
            continue;
        const ConnectionRecord* record = findConnection(m, m.waiting[i].handler);
        asking.connections[asking.count++] = {m.waiting[i].handler, record ? record->epoch : 0, false, 0};
    }
}

// The answer that tells of the message: one that came after the asking is
// told by it only when it came in the session asked about.
const Asked* answerFor(const Asking& asking, const WaitingMessage& message) {
    for (std::size_t j = 0; j < asking.count; ++j) {
        const Asked& asked = asking.connections[j];
        if (asked.handler != message.handler)
            continue;
        if (message.sequence > asking.at && message.epoch != asked.epoch)
            return nullptr;
        return &asked;
    }
    return nullptr;
}

enum class Verdict { Shown, Dropped, Waits };

// Whether a kick that waits behind the one at `at` came in its session: the
// user is kicked from the server once, and nothing of that session follows.
bool kickedAgainInSession(const Model& m, std::size_t at) {
    for (std::size_t i = at + 1; i < m.waitingCount; ++i) {
        if (m.waiting[i].kick && sameSession(m.waiting[i], m.waiting[at]))
            return true;
    }
    return false;
}

// Where the client cannot tell, a message is shown unchecked, as one cannot
// tell it from another's. A kick is asked about again while its session
// lasts, for a few frames; once the session is over the client never will
// tell, but a kick from the server ends the user's session at once: the
// session's last kick is shown, and a kick from the server with another
// behind it was not of the user.
Verdict judge(Model& m, std::size_t at, const Asking& asking) {
    WaitingMessage& message = m.waiting[at];
    if (message.checked)
        return Verdict::Shown;
    const Asked* answer = answerFor(asking, message);
    if (!answer)
        return Verdict::Waits;
    if (answer->answered) {
        const bool theUser = answer->own == message.clientId;
        if (message.kick)
            return theUser ? Verdict::Shown : Verdict::Dropped;
        return theUser ? Verdict::Dropped : Verdict::Shown;
    }
    if (!message.kick)
        return Verdict::Shown;
    if (message.epoch == answer->epoch)
        return ++message.failedAsks >= KICK_ASKS ? Verdict::Shown : Verdict::Waits;
    const bool endsConnection = message.shown->endsConnection == message.handler;
    return endsConnection && kickedAgainInSession(m, at) ? Verdict::Dropped : Verdict::Shown;
}

using Taken = std::array<WaitingMessage, MESSAGES_WAITING>;

// In order, up to the first that waits still (a kick the client could not
// tell, or one that came after the asking): it and those behind it wait for
// the next frame, told already where the answers tell them. What is dropped
// or passed over goes into `taken`, to be freed after the lock.
void takeAnswers(Model& m, const Asking& asking, Taken& taken, Released& released) {
    std::array<Verdict, MESSAGES_WAITING> verdicts{};
    std::size_t turn = m.waitingCount;
    for (std::size_t i = 0; i < m.waitingCount; ++i) {
        verdicts[i] = judge(m, i, asking);
        if (verdicts[i] == Verdict::Waits && turn == m.waitingCount)
            turn = i;
    }
    // Of those shown now, only the newest reaches the overlay and only the
    // newest LOG_ENTRIES stay in the log: only they are posted.
    std::array<bool, MESSAGES_WAITING> posted{};
    std::size_t logged = 0;
    bool newest = true;
    for (std::size_t i = turn; i-- > 0;) {
        if (verdicts[i] != Verdict::Shown)
            continue;
        const bool entry = m.waiting[i].entry != nullptr;
        posted[i] = newest || (entry && logged < LOGGED);
        newest = false;
        logged += entry ? 1 : 0;
    }
    std::size_t kept = 0;
    std::size_t takenCount = 0;
    for (std::size_t i = 0; i < m.waitingCount; ++i) {
        WaitingMessage& message = m.waiting[i];
        if (posted[i]) {
            postMessageAt(m, std::move(message.shown), std::move(message.entry), message.sequence, released);
        } else if (i < turn || verdicts[i] == Verdict::Dropped) {
            taken[takenCount++] = std::move(message);
        } else {
            message.checked = message.checked || verdicts[i] == Verdict::Shown;
            if (kept != i)
                m.waiting[kept] = std::move(message);
            ++kept;
        }
    }
    for (std::size_t i = kept; i < m.waitingCount; ++i)
        m.waiting[i] = WaitingMessage{};
    m.waitingCount = kept;
    for (std::size_t j = 0; j < asking.count; ++j) {
        const Asked& asked = asking.connections[j];
        if (!asked.answered)
            continue;
        ConnectionRecord& record = connectionRecord(m, asked.handler);
        // Not after a reconnect: the ID asked may be that of the session before.
        if (record.epoch == asked.epoch)
            record.ownClientId = asked.own;
    }
}

}  // namespace

void arriveInTurn(Model& m, WaitingMessage message, Released& released) {
    assert(m.lock.held());
    message.sequence = ++m.clock;
    if (message.checked && m.waitingCount == 0) {
        postMessageAt(m, std::move(message.shown), std::move(message.entry), message.sequence, released);
        return;
    }
    if (m.waitingCount == m.waiting.size())
        makeRoom(m, released);
    m.waiting[m.waitingCount++] = std::move(message);
}

void releaseWaitingMessages(Model& model, const TS3Functions& host) {
    // The connections to ask about, taken under the lock, asked without it.
    Asking asking;
    bool waiting = false;
    changeModel(model, Accept::Always, [&](Model& m, Released&) {
        waiting = m.waitingCount > 0;
        takeConnectionsToAsk(m, asking);
    });
    if (!waiting)
        return;
    for (std::size_t j = 0; j < asking.count; ++j) {
        Asked& asked = asking.connections[j];
        asked.answered = host::clientID(host, asked.handler, &asked.own) == host::ERROR_OK && asked.own != 0;
    }
    // Declared before the change, so freed after its lock.
    Taken taken;
    changeModel(model, Accept::Always,
                [&](Model& m, Released& released) { takeAnswers(m, asking, taken, released); });
}
