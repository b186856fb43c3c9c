#include "model/settle.h"

#include <cassert>
#include <utility>

namespace {

bool showsList(ScreenId screen) {
    return screen == screen::Help || screen == screen::ChannelClientList;
}

// What settling found: whether a screen is drawn, whether one waits for a
// frame of its own, whether the tab changed.
struct Settling {
    bool drawn = false;
    bool more = false;
    bool switched = false;
};

// A screen picked by an event at `sequence`: only one newer than the shown
// message can end it.
void drawAt(Model& m, Settling& settling, std::uint64_t sequence) {
    settling.drawn = true;
    m.redrawScreen = m.redrawScreen || sequence > m.messageSequence;
}

// The statuses that came while no tab was known to be shown: the one of the
// tab the client now names counts as the shown tab's.
void judgeStatusesWhileNoTabKnown(Model& m, uint64 current) {
    for (ConnectionRecord& record : m.connections) {
        const PendingStatus& unjudged = record.statusWhileNoTabKnown;
        if (unjudged.pending && record.handler != 0 && record.handler == current && !m.tabSwitchPending &&
            unjudged.sequence > m.statusSinceSwitch.sequence)
            m.statusSinceSwitch = unjudged;
        record.statusWhileNoTabKnown = {};
    }
}

// The shown tab's status, unless the client tells of another tab now, or of
// none. A kick from the server or a ban tells why the connection ends: the
// Help it brings does not wipe that reason.
void settleStatus(Model& m, uint64 current, Settling& settling) {
    const PendingStatus status = std::exchange(m.statusSinceSwitch, PendingStatus{});
    if (status.handler != current)
        return;
    m.ui.screen = screenForStatus(status.status, StatusSource::Event);
    const bool tellsOfTheEnd =
        m.message && m.message->endsConnection == current && status.status == host::STATUS_DISCONNECTED;
    if (tellsOfTheEnd)
        settling.drawn = true;
    else
        drawAt(m, settling, status.sequence);
}

// The oldest of: the status from before the switch, the switch, the status
// since.
void settleSwitchOrStatus(Model& m, uint64 current, int currentStatus, Settling& settling) {
    if (m.tabSwitchPending && m.statusBeforeSwitch.pending) {
        m.ui.screen = screenForStatus(m.statusBeforeSwitch.status, StatusSource::Event);
        drawAt(m, settling, m.statusBeforeSwitch.sequence);
        m.statusBeforeSwitch = {};
        settling.more = true;
    } else if (m.tabSwitchPending) {
        if (showsList(m.ui.screen))
            m.ui.screen = screenForStatus(currentStatus, StatusSource::Event);
        drawAt(m, settling, m.tabSwitchSequence);
        m.tabSwitchPending = false;
        settling.switched = true;
        settling.more = m.statusSinceSwitch.pending;
    } else if (m.statusSinceSwitch.pending) {
        settleStatus(m, current, settling);
    }
}

// A move on a tab in the background says nothing about the list shown, nor
// a channel event there about the channels shown.
void settleMovesAndChannels(Model& m, uint64 current, Settling& settling) {
    for (ConnectionRecord& record : m.connections) {
        const bool shown = record.handler != 0 && record.handler == current;
        if (record.movePending && shown && m.ui.screen == screen::ChannelClientList)
            drawAt(m, settling, record.moveSequence);
        if (record.channelsPending && shown &&
            (m.ui.screen == screen::ChannelClientList || m.ui.screen == screen::MoveChannels))
            drawAt(m, settling, m.clock);
        record.movePending = false;
        record.channelsPending = false;
    }
}

}  // namespace

// A status picks the screen outright, a switch only from Help or the list.
bool settle(Model& m, uint64 current, std::uint64_t observed, int currentStatus) {
    assert(m.lock.held());
    if (m.tabSwitchPending && m.tabSwitchSequence > observed)
        return false;
    m.currentTab = current;
    judgeStatusesWhileNoTabKnown(m, current);
    const ScreenId before = m.ui.screen;
    Settling settling;
    settleSwitchOrStatus(m, current, currentStatus, settling);
    if (!settling.more)
        settleMovesAndChannels(m, current, settling);
    // Another tab is another screen, even where the screen's kind stays.
    if (m.ui.screen != before || settling.switched) {
        m.ui.moveError = false;
        // The server's reason belongs to its tab and shows only there.
        if (m.ui.screen != before)
            m.ui.moveErrorText.reset();
        m.dirty = true;
    }
    if (settling.drawn || m.redrawScreen)
        m.dirty = true;
    return settling.more;
}

ScreenId screenForStatus(int status, StatusSource source) {
    const int threshold =
        source == StatusSource::StartUp ? host::STATUS_ESTABLISHING : host::STATUS_CONNECTED;
    return status >= threshold ? screen::ChannelClientList : screen::Help;
}
