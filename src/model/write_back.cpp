/*
 * Marks what the model held at the snapshot, then compares that mark with the model when the
 * drawing's findings come back. Both steps need the model's lock. Row, page and selection are
 * stored unconditionally, while message and connection findings must still match their mark.
 */
#include "model/write_back.h"

#include <cassert>
#include <utility>

DrawnFrom drawnFrom(const Model& m, std::chrono::steady_clock::time_point at) {
    assert(m.lock.held());
    DrawnFrom from;
    from.message = m.message;
    from.at = at;
    from.handler = m.currentTab;
    // Without a record, epoch and channelEvents stay 0.
    if (const ConnectionRecord* record = findConnection(m, m.currentTab)) {
        from.epoch = record->epoch;
        from.channelEvents = record->channelEvents;
    }
    return from;
}

void writeBack(Model& m, const DrawnFrom& from, const Learnt& learnt, Released& released) {
    assert(m.lock.held());
    m.ui.channelRow = learnt.channelRow;
    m.ui.channelPage = learnt.channelPage;
    // A drawing of Move Channels opened on the own channel has placed the
    // page and row; any other drawing shows a screen that was not opened so.
    m.ui.openOnOwnChannel = false;
    m.ui.selectedChannelId = learnt.selectedChannelId;
    m.ui.selectedChannelHandler = learnt.selectedChannelId != 0 ? from.handler : 0;
    m.ui.listWithoutServer = learnt.listWithoutServer;
    m.frameIncomplete = learnt.incomplete;
    if (m.message && m.message == from.message) {
        if (learnt.messageEnded)
            endMessage(m, released);
        else if (!m.messageDrawnAt)
            m.messageDrawnAt = from.at;
    }
    if (from.handler == 0)
        return;
    ConnectionRecord& record = connectionRecord(m, from.handler);
    // A changed epoch drops all three findings, yet the record still counts as active below.
    if (record.epoch == from.epoch) {
        record.ownClientId = learnt.ownClientId;
        record.channelCount = learnt.channelCount;
        if (learnt.tree && record.channelEvents == from.channelEvents) {
            // The old tree leaves through `released` instead of being dropped here under the lock.
            released.tree = std::exchange(record.tree, learnt.tree);
            record.treeStale = false;
        }
    }
    record.lastActive = ++m.clock;
}
