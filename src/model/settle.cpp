#include "model/settle.h"

#include <cassert>

namespace {

bool showsList(ScreenId screen) {
    return screen == screen::Help || screen == screen::ChannelClientList;
}

}  // namespace

// A status picks the screen outright, a switch only from Help or the list.
// Each draws the screen when it came, so only one newer than the shown
// message can end it.
bool settle(Model& m, uint64 current, std::uint64_t observed, int currentStatus) {
    assert(m.lock.held());
    if (m.tabSwitchPending && m.tabSwitchSequence > observed)
        return false;
    m.currentTab = current;
    for (ConnectionRecord& record : m.connections) {
        const PendingStatus& unjudged = record.statusWhileNoTabKnown;
        if (unjudged.pending && record.handler != 0 && record.handler == current && !m.tabSwitchPending &&
            unjudged.sequence > m.statusSinceSwitch.sequence)
            m.statusSinceSwitch = unjudged;
        record.statusWhileNoTabKnown = {};
    }
    const ScreenId before = m.ui.screen;
    bool drawn = false;
    const auto draw = [&](std::uint64_t sequence) {
        drawn = true;
        m.redrawScreen = m.redrawScreen || sequence > m.messageSequence;
    };
    bool more = false;
    bool switched = false;
    if (m.tabSwitchPending && m.statusBeforeSwitch.pending) {
        m.ui.screen = screenForStatus(m.statusBeforeSwitch.status, StatusSource::Event);
        draw(m.statusBeforeSwitch.sequence);
        m.statusBeforeSwitch = {};
        more = true;
    } else if (m.tabSwitchPending) {
        if (showsList(m.ui.screen))
            m.ui.screen = screenForStatus(currentStatus, StatusSource::Event);
        draw(m.tabSwitchSequence);
        m.tabSwitchPending = false;
        switched = true;
        more = m.statusSinceSwitch.pending;
    } else if (m.statusSinceSwitch.pending) {
        // Unless the client tells of another tab now, or of none.
        if (m.statusSinceSwitch.handler == current) {
            m.ui.screen = screenForStatus(m.statusSinceSwitch.status, StatusSource::Event);
            // A kick from the server or a ban tells why the connection ends:
            // the Help it brings does not wipe that reason.
            const bool tellsOfTheEnd = m.message && m.message->endsConnection == current &&
                                       m.statusSinceSwitch.status == host::STATUS_DISCONNECTED;
            if (tellsOfTheEnd)
                drawn = true;
            else
                draw(m.statusSinceSwitch.sequence);
        }
        m.statusSinceSwitch = {};
    }

    if (!more) {
        for (ConnectionRecord& record : m.connections) {
            // A move on a tab in the background says nothing about the list
            // shown, nor a channel event there about the channels shown.
            const bool shown = record.handler != 0 && record.handler == current;
            if (record.movePending && shown && m.ui.screen == screen::ChannelClientList)
                draw(record.moveSequence);
            if (record.channelsPending && shown &&
                (m.ui.screen == screen::ChannelClientList || m.ui.screen == screen::MoveChannels))
                draw(m.clock);
            record.movePending = false;
            record.channelsPending = false;
        }
    }
    // Another tab is another screen, even where the screen's kind stays.
    if (m.ui.screen != before || switched) {
        m.ui.moveError = false;
        // The server's reason belongs to its tab and shows only there.
        if (m.ui.screen != before)
            m.ui.moveErrorText.reset();
        m.dirty = true;
    }
    if (drawn || m.redrawScreen)
        m.dirty = true;
    return more;
}

ScreenId screenForStatus(int status, StatusSource source) {
    const int threshold =
        source == StatusSource::StartUp ? host::STATUS_ESTABLISHING : host::STATUS_CONNECTED;
    return status >= threshold ? screen::ChannelClientList : screen::Help;
}
