/*
 * Copies what a frame needs out of the model in one pass while its lock is held. A caller makes an
 * empty snapshot first, then fills it under the lock; snapshotOf does both for a caller that does
 * not hold it. Filling does not clear what the snapshot held before, so it needs a new one.
 */
#include "view/snapshot.h"

#include <algorithm>
#include <cassert>
#include <mutex>

Snapshot emptySnapshot() {
    Snapshot s;
    s.talkingHere.reserve(TALKERS_KEPT);
    return s;
}

namespace {

// The newest talkers, newest last, and how many talk: of every tab, or with
// other tabs hidden of the tab shown alone.
void takeTitleTalkers(const Model& m, Snapshot& s) {
    if (m.settings.otherTabsShown) {
        s.talkerTotal = m.talkers.size();
        s.talkerCount = std::min(s.talkerTotal, s.talkers.size());
        // The newest are at the end: with five talkers and room for three, the last three are
        // copied in order.
        std::copy(m.talkers.end() - static_cast<std::ptrdiff_t>(s.talkerCount), m.talkers.end(),
                  s.talkers.begin());
        return;
    }
    s.talkerTotal = 0;
    s.talkerCount = 0;
    for (auto talker = m.talkers.rbegin(); talker != m.talkers.rend(); ++talker) {
        if (talker->handler != m.currentTab)
            continue;
        ++s.talkerTotal;
        // Once the array is full only the total goes on counting.
        if (s.talkerCount < s.talkers.size())
            s.talkers[s.talkerCount++] = *talker;
    }
    // Gathered from the newest back, so turned round to match the other branch.
    std::reverse(s.talkers.begin(), s.talkers.begin() + static_cast<std::ptrdiff_t>(s.talkerCount));
}

}  // namespace

void takeSnapshot(const Model& m, Snapshot& s) {
    assert(m.lock.held());
    s.ui = m.ui;
    s.settings = m.settings;
    s.message = m.message;
    // On any other screen, or with an index off the log, the entry stays null.
    if (m.ui.screen == screen::MessageLog && m.ui.logEntry >= 0 && m.ui.logEntry < LOG_ENTRIES)
        s.logEntry = m.log[static_cast<std::size_t>(m.ui.logEntry)];
    s.logged = loggedEntries(m);
    takeTitleTalkers(m, s);
    s.handler = m.currentTab;
    if (m.ui.screen == screen::ChannelClientList) {
        // Within the room reserved before the lock: no allocation here.
        for (const Talker& talker : m.talkers) {
            if (talker.handler == m.currentTab && s.talkingHere.size() < s.talkingHere.capacity())
                s.talkingHere.push_back(talker.clientId);
        }
        std::sort(s.talkingHere.begin(), s.talkingHere.end());
    }
    // For a tab without a record the id, count and tree keep their defaults: 0, 0 and null.
    if (const ConnectionRecord* record = findConnection(m, m.currentTab)) {
        s.ownClientId = record->ownClientId;
        s.channelCount = record->channelCount;
        s.tree = record->tree;
        s.treeStale = record->treeStale;
    }
    s.redrawScreen = m.redrawScreen;
    s.claimedLinesPassedOver = m.claimedLinesPassedOver;
}

Snapshot snapshotOf(Model& m) {
    assert(m.lock.notHeld());
    Snapshot s = emptySnapshot();
    std::lock_guard<ModelLock> hold(m.lock);
    takeSnapshot(m, s);
    return s;
}
