#include "model/events.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "lcd/lcd_api.h"
#include "messages/text.h"
#include "model/settle.h"
#include "model/waits.h"

namespace {

// `clientId`: the sender, or the client kicked; `record`: the connection's,
// when it has one.
WaitingMessage waitingFrom(uint64 handler, anyID clientId, const ConnectionRecord* record, Posting posting) {
    WaitingMessage message;
    message.handler = handler;
    message.clientId = clientId;
    message.epoch = record ? record->epoch : 0;
    message.shown = std::move(posting.shown);
    message.entry = std::move(posting.entry);
    return message;
}

// Shown in its turn, whoever sent it.
WaitingMessage checkedMessage(Posting posting) {
    WaitingMessage message = waitingFrom(0, 0, nullptr, std::move(posting));
    message.checked = true;
    return message;
}

void releasePosting(Released& released, Posting posting) {
    release(released, std::move(posting.shown));
    release(released, std::move(posting.entry));
}

// The connection's talker of that ID is gone.
void forgetLeaver(Model& m, uint64 handler, anyID clientId, uint64 newChannel) {
    if (newChannel != 0)
        return;
    const std::size_t before = m.talkers.size();
    updateTalkers(m.talkers, handler, 0, clientId, false);
    if (m.talkers.size() != before)
        m.dirty = true;
}

void noteMove(Model& m, uint64 handler) {
    ConnectionRecord& record = connectionRecord(m, handler);
    record.lastActive = ++m.clock;
    record.movePending = true;
    record.moveSequence = m.clock;
}

}  // namespace

Posting makePosting(const char* sender, const char* text, const char* suffix, uint64 endsConnection) {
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

Posting makeOwnPosting(const char* sender, const char* text) {
    auto shown = std::make_shared<ShownMessage>();
    shown->sender = sender;
    shown->text = keepText(text);
    return {std::move(shown), nullptr};
}

// Nobody talks on a connection that is gone, whichever tab it is on, and no
// stop will come for its talkers.
void noteConnectStatus(Model& m, uint64 handler, int newStatus) {
    assert(m.lock.held());
    ConnectionRecord& record = connectionRecord(m, handler);
    record.lastActive = ++m.clock;
    // The tab shown is the one of the newest switch, or the one the client
    // last answered.
    if (m.currentTab == 0) {
        record.statusWhileNoTabKnown = {true, newStatus, m.clock, handler};
    } else if (handler == m.currentTab) {
        // Help claims every line, the list its header line.
        const PendingStatus& replaced = m.statusSinceSwitch;
        if (replaced.pending && replaced.sequence > m.messageSequence)
            m.claimedLinesPassedOver = std::max(
                m.claimedLinesPassedOver,
                screenForStatus(replaced.status, StatusSource::Event) == screen::Help ? lcd::LINE_COUNT : 1);
        m.statusSinceSwitch = {true, newStatus, m.clock, handler};
    }
    ++record.epoch;
    record.ownClientId = 0;
    record.channelCount = 0;
    // The server may have rebuilt its tree while the client was away.
    record.treeStale = true;
    if (newStatus == host::STATUS_DISCONNECTED && forgetTalkers(m.talkers, handler))
        m.dirty = true;
}

void noteTabSwitch(Model& m, uint64 handler) {
    assert(m.lock.held());
    if (m.statusSinceSwitch.pending)
        m.statusBeforeSwitch = m.statusSinceSwitch;
    m.statusSinceSwitch = {};
    m.currentTab = handler;
    m.tabSwitchPending = true;
    m.tabSwitchSequence = ++m.clock;
}

void noteTalkStatus(Model& m, uint64 handler, int status, anyID clientId, bool whisper) {
    assert(m.lock.held());
    updateTalkers(m.talkers, handler, status, clientId, whisper);
    m.dirty = true;
}

void noteClientMove(Model& m, uint64 handler, anyID clientId, uint64 newChannel) {
    assert(m.lock.held());
    noteMove(m, handler);
    forgetLeaver(m, handler, clientId, newChannel);
}

// Whether the kicked client is the user takes the user's own ID, which only
// the plugin thread can ask for: until it has, the kick waits for the next
// frame to ask, in turn with the messages. Without the memory for the message
// the kick is still a move.
void noteKick(Model& m, uint64 handler, anyID clientId, uint64 newChannel, Posting posting,
              Released& released) {
    assert(m.lock.held());
    noteMove(m, handler);
    forgetLeaver(m, handler, clientId, newChannel);
    const ConnectionRecord& record = connectionRecord(m, handler);
    if (!posting.shown || (record.ownClientId != 0 && record.ownClientId != clientId)) {
        releasePosting(released, std::move(posting));
        return;
    }
    WaitingMessage kick = waitingFrom(handler, clientId, &record, std::move(posting));
    kick.kick = true;
    kick.checked = record.ownClientId == clientId;
    arriveInTurn(m, std::move(kick), released);
}

void noteChannelsChanged(Model& m, uint64 handler) {
    assert(m.lock.held());
    ConnectionRecord& record = connectionRecord(m, handler);
    record.lastActive = ++m.clock;
    record.treeStale = true;
    ++record.channelEvents;
    record.channelsPending = true;
}

// The list's rows of that tab and the title may show the name; drawing them
// again costs less than telling which one does.
void noteRename(Model& m, uint64 handler, anyID clientId) {
    assert(m.lock.held());
    bool talks = false;
    for (const Talker& talker : m.talkers)
        talks = talks || isClient(talker, handler, clientId);
    if (talks || handler == m.currentTab)
        m.dirty = true;
}

void noteClientUpdate(Model& m, uint64 handler) {
    assert(m.lock.held());
    if (handler == m.currentTab)
        m.dirty = true;
}

void notePluginId(Model& m, const std::array<char, host::PLUGIN_ID_BUFFER>& id) {
    assert(m.lock.held());
    m.pluginId = id;
}

void noteServerAnswer(Model& m, uint64 handler, const char* returnCode, std::size_t codeLength,
                      Refusal& refusal, Released& released) {
    assert(m.lock.held());
    SentRequest* sent = nullptr;
    for (SentRequest& request : m.sentRequests) {
        if (request.handler == handler && std::strncmp(request.code.data(), returnCode, codeLength + 1) == 0)
            sent = &request;
    }
    if (!sent)
        return;
    const RequestKind kind = sent->kind;
    *sent = SentRequest{};
    if (kind == RequestKind::SelfUpdates && refusal.message.shown) {
        noteMessage(m, std::move(refusal.message), released);
    } else if (kind == RequestKind::Move && refusal.reason) {
        m.ui.moveErrorHandler = handler;
        released.text = std::exchange(m.ui.moveErrorText, std::move(refusal.reason));
        m.dirty = true;
    }
}

void noteMessage(Model& m, Posting posting, Released& released) {
    assert(m.lock.held());
    arriveInTurn(m, checkedMessage(std::move(posting)), released);
}

// The user's own message is dropped where the own ID is known; elsewhere it
// waits for the plugin thread to ask (model/waits.cpp), and while one waits
// every later message waits behind it, so that messages are shown and logged
// in the order they came.
void noteChatMessage(Model& m, uint64 handler, anyID fromId, Posting posting, Released& released) {
    assert(m.lock.held());
    const ConnectionRecord* record = findConnection(m, handler);
    const anyID own = record ? record->ownClientId : 0;
    if (own != 0 && own == fromId) {
        releasePosting(released, std::move(posting));
        return;
    }
    WaitingMessage message = waitingFrom(handler, fromId, record, std::move(posting));
    message.checked = own != 0;
    arriveInTurn(m, std::move(message), released);
}

void dropPosting(Released& released, Posting posting) {
    releasePosting(released, std::move(posting));
}

MessageKind textMessageKind(anyID targetMode) {
    switch (targetMode) {
        case 1:
            return MessageKind::Private;
        case 2:
            return MessageKind::Channel;
        case 3:
            return MessageKind::Server;
        default:
            return MessageKind::Other;
    }
}

bool messageWanted(const Model& m, MessageKind kind, uint64 handler) {
    assert(m.lock.held());
    const settings::Settings& chosen = m.settings;
    if (kind == MessageKind::Other)
        return true;
    // Before the client has named a tab, every tab may be the shown one.
    if (!chosen.otherTabsShown && m.currentTab != 0 && handler != m.currentTab)
        return false;
    switch (kind) {
        case MessageKind::Private:
            return chosen.privateMessages;
        case MessageKind::Channel:
            return chosen.channelMessages;
        case MessageKind::Server:
            return chosen.serverMessages;
        case MessageKind::Poke:
            return chosen.pokes;
        case MessageKind::Other:
            break;
    }
    return true;
}

bool selfVariableShown(int flag) {
    return flag == static_cast<int>(host::CLIENT_INPUT_MUTED) ||
           flag == static_cast<int>(host::CLIENT_OUTPUT_MUTED) || flag == static_cast<int>(host::CLIENT_AWAY);
}

void noteSelfVariable(Model& m) {
    assert(m.lock.held());
    m.dirty = true;
}

// Nothing visible changes until the plugin thread acts on the press.
void noteHotkey(Model& m, Hotkey hotkey) {
    assert(m.lock.held());
    queueHotkey(m.hotkeys, hotkey);
}
