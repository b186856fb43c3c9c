#include "ui/render.h"

#include <algorithm>
#include <cassert>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "host/host_calls.h"
#include "messages/columns.h"
#include "messages/names.h"
#include "ui/bench_stats.h"
#include "ui/mono_render.h"
#include "ui/own_messages.h"
#include "ui/plugin_state.h"
#include "ui/screens.h"

namespace {

const char START_TITLE[] = "TS3 LCD Display";
const char MOVE_ERROR[] = "    ERROR    ";
constexpr int MOVE_ERROR_LINE = 4;

// The newest talker whose name can be read: the title of both displays, in
// white on the colour one. The screen's own title shows when nobody talks or
// no name can be read, never a name from an earlier frame, which could be
// that of someone who has stopped.
std::optional<std::string> talkerTitle(const Snapshot& s, const TS3Functions& host) {
    for (std::size_t i = s.talkerCount; i-- > 0;) {
        char name[host::DISPLAY_NAME_BUFFER];
        if (host::displayName(host, s.talkers[i].handler, s.talkers[i].clientId, name) == host::ERROR_OK)
            return cleanName(name);
    }
    return std::nullopt;
}

bool showsList(ScreenId screen) {
    return screen == screen::Help || screen == screen::ChannelClientList;
}

// The tab switch and the status events of the tab shown since the last
// frame, in the order they came, as each would have picked the screen: a
// status picks it outright, a switch only from Help or the list. Each screen
// picked is drawn in a frame of its own, so that its rows end the message
// they reach as they would have with frames between the events; true when
// one waits for the next frame. A switch newer than `observed`, the client's
// answers being older, waits with everything after it. Each draws the screen
// when it came, so only one newer than the shown message can end it.
bool settle(Model& m, uint64 current, std::uint64_t observed, int currentStatus) {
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
    m.pendingChoices = more || m.pendingKick.shown || m.waitingCount > 0;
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

// Into `s`, fresh but for the room of talkingHere.
void takeSnapshot(const Model& m, Snapshot& s) {
    s.ui = m.ui;
    s.message = m.message;
    if (m.ui.screen == screen::MessageLog && m.ui.selector >= 0 && m.ui.selector < LOG_ENTRIES)
        s.logEntry = m.log[static_cast<std::size_t>(m.ui.selector)];
    s.talkerCount = std::min(m.talkers.size(), s.talkers.size());
    std::copy(m.talkers.end() - static_cast<std::ptrdiff_t>(s.talkerCount), m.talkers.end(),
              s.talkers.begin());
    s.handler = m.currentTab;
    if (m.ui.screen == screen::ChannelClientList) {
        // Within the room reserved before the lock: no allocation here.
        for (const Talker& talker : m.talkers) {
            if (talker.handler == m.currentTab && s.talkingHere.size() < s.talkingHere.capacity())
                s.talkingHere.push_back(talker.clientId);
        }
        std::sort(s.talkingHere.begin(), s.talkingHere.end());
    }
    if (const ConnectionRecord* record = findConnection(m, m.currentTab)) {
        s.ownClientId = record->ownClientId;
        s.channelCount = record->channelCount;
        s.tree = record->tree;
        s.treeStale = record->treeStale;
    }
    s.redrawScreen = m.redrawScreen;
    s.claimedBefore = m.claimedSinceMessage;
}

// What the snapshot's connection record said, to tell whether anything came
// in between the snapshot and the write-back.
struct Seen {
    std::uint32_t epoch = 0;
    std::uint32_t channelEvents = 0;
};

// Only what the snapshot's drawing could know: a message that came after the
// snapshot is not ended, what was learnt of a connection is dropped when a
// status event (a reconnect) came in between, and a tree built when a
// channel event came in between.
void writeBack(Model& m, const Snapshot& s, Seen seen, const Learnt& learnt, Released& released) {
    m.ui.selector = learnt.selector;
    m.ui.channelPage = learnt.channelPage;
    m.ui.selectedChannelId = learnt.selectedChannelId;
    if (learnt.messageEnded && m.message == s.message)
        released.message = std::exchange(m.message, nullptr);
    if (s.handler == 0)
        return;
    ConnectionRecord& record = connectionRecord(m, s.handler);
    if (record.epoch == seen.epoch) {
        record.ownClientId = learnt.ownClientId;
        record.channelCount = learnt.channelCount;
        if (learnt.tree && record.channelEvents == seen.channelEvents) {
            released.tree = std::exchange(record.tree, learnt.tree);
            record.treeStale = false;
        }
    }
    record.lastActive = ++m.clock;
}

// A kick of someone who may be the user, asked about once the client has
// answered: it is shown when it was the user, forgotten either way, unless a
// newer one took its place meanwhile.
void settleKick(Model& m, const PendingKick& asked, bool answered, anyID own, PendingKick& dropped,
                Released& released) {
    PendingKick& kick = m.pendingKick;
    if (!kick.shown || kick.handler != asked.handler || kick.clientId != asked.clientId ||
        kick.shown != asked.shown)
        return;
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

}  // namespace

ScreenId screenForStatus(int status, StatusSource source) {
    const int threshold =
        source == StatusSource::StartUp ? host::STATUS_ESTABLISHING : host::STATUS_CONNECTED;
    return status >= threshold ? screen::ChannelClientList : screen::Help;
}

void redrawScreen(Model& m) {
    m.redrawScreen = true;
    m.dirty = true;
}

Frame renderFrame(const Snapshot& s, const TS3Functions& host, Learnt& learnt, MonoFrame* mono) {
    learnt = Learnt{};
    learnt.selector = s.ui.selector;
    learnt.channelPage = s.ui.channelPage;
    learnt.ownClientId = s.ownClientId;
    learnt.channelCount = s.channelCount;

    const bool onLogPage = s.ui.screen == screen::MessageLog;
    const int top = s.message ? messageTop(s.message->text, onLogPage) : lcd::LINE_COUNT;
    // A screen drawn over a message ends it when its rows reach the message's
    // lines; a frame for anything else (a message, a talker) never does.
    const auto reaches = [&](int claimedLines) {
        return s.message &&
               ((s.redrawScreen && claimedLines > top) || (s.claimedBefore > 0 && s.claimedBefore > top));
    };

    ScreenDraw draw;
    draw.title = START_TITLE;
    draw.monoTitle = START_TITLE;
    draw.mono = mono != nullptr;
    bool messageShown = s.message != nullptr;
    switch (s.ui.screen) {
        case screen::Help:
            renderHelp(draw);
            break;
        case screen::ChannelClientList: {
            // The list claims its header line alone, so only a message that
            // reaches line 0 ends; the rows then take the whole display.
            messageShown = messageShown && !reaches(1);
            renderChannelClientList(s, host, messageShown ? top : lcd::LINE_COUNT, draw, learnt);
            break;
        }
        case screen::MoveChannels:
            renderMoveChannels(s, host, draw, learnt);
            break;
        case screen::Menu:
            renderMenu(s, draw);
            break;
        case screen::MessageLog:
            renderMessageLog(s, draw);
            break;
        default:
            break;
    }
    messageShown = messageShown && !reaches(draw.claimedLines);
    learnt.messageEnded = s.message && !messageShown;

    Frame frame = std::move(draw.frame);
    if (messageShown)
        renderMessage(s.message->sender, s.message->text, s.message->suffix, onLogPage, frame);
    if (s.ui.moveError)
        frame.lines[MOVE_ERROR_LINE] = {MOVE_ERROR, colour::white};
    else if (s.ui.moveErrorText && s.ui.moveErrorHandler == s.handler &&
             s.ui.screen == screen::ChannelClientList)
        frame.lines[MOVE_ERROR_LINE] = {*s.ui.moveErrorText, colour::white};
    const std::optional<std::string> talker = talkerTitle(s, host);
    frame.title = talker ? FrameLine{fitColumns(*talker, TITLE_COLUMNS), colour::white}
                         : FrameLine{draw.title, colour::titleRed};
    if (mono)
        *mono = layOutMono(talker ? *talker : draw.monoTitle, draw, messageShown ? s.message.get() : nullptr,
                           s.ui.moveError);
    return frame;
}

namespace {

// One frame of refreshDisplay; true when settling left a screen to be drawn
// in a frame of its own.
bool refreshOnce(PluginState& p, bool force) {
    // It calls the client, which may deliver events (they take the model's
    // lock) or call an export that takes the display's.
    assert(p.modelLock.notHeld() && p.displayLock.notHeld());
    // What waits to be settled is looked at before the client is asked, so
    // the client's answers are at least as new as the events: a tab switch is
    // reported after the client has made the new tab current.
    std::uint64_t observed = 0;
    bool tabSwitch = false;
    PendingKick kick;
    {
        std::lock_guard<ModelLock> hold(p.modelLock);
        p.changed.store(false);
        if (!p.model.pendingChoices && !p.model.dirty && !force)
            return false;
        observed = p.model.clock;
        tabSwitch = p.model.tabSwitchPending;
        kick = p.model.pendingKick;
    }
    releaseWaitingMessages(p);
    const uint64 current = host::currentHandler(p.host);
    int currentStatus = host::STATUS_DISCONNECTED;
    if (tabSwitch && host::connectionStatus(p.host, current, &currentStatus) != host::ERROR_OK)
        currentStatus = host::STATUS_DISCONNECTED;
    anyID kickOwn = 0;
    const bool kickAnswered = kick.shown && host::clientID(p.host, kick.handler, &kickOwn) == host::ERROR_OK;

    // Released after the lock.
    Released released;
    PendingKick droppedKick;
    Snapshot snapshot;
    snapshot.talkingHere.reserve(TALKERS_KEPT);
    Seen seen;
    bool more = false;
    {
        std::lock_guard<ModelLock> hold(p.modelLock);
        if (kick.shown)
            settleKick(p.model, kick, kickAnswered, kickOwn, droppedKick, released);
        more = settle(p.model, current, observed, currentStatus);
        checkModel(p.model);
        if (!p.model.dirty && !force)
            return more;
        takeSnapshot(p.model, snapshot);
        if (const ConnectionRecord* record = findConnection(p.model, current))
            seen = Seen{record->epoch, record->channelEvents};
        p.model.dirty = false;
        p.model.redrawScreen = false;
        p.model.claimedSinceMessage = 0;
    }

    // The monochrome frame is laid out only for a display that is served.
    bool monoServed = false;
    {
        std::lock_guard<DisplayMutex> display(p.displayLock);
        monoServed = p.monoPresenter.connected;
    }
    Learnt learnt;
    bench_stats::countRender();
    MonoFrame mono;
    const Frame frame = renderFrame(snapshot, p.host, learnt, monoServed ? &mono : nullptr);
    {
        std::lock_guard<ModelLock> hold(p.modelLock);
        writeBack(p.model, snapshot, seen, learnt, released);
        checkModel(p.model);
    }
    // After the lock: the snapshot may hold the last reference to a message
    // the drawing ended.
    kick = PendingKick{};
    snapshot = Snapshot{};
    learnt = Learnt{};
    released = Released{};
    std::lock_guard<DisplayMutex> display(p.displayLock);
    presentFrames(p.lcd, p.presenter, frame, p.monoPresenter, monoServed ? &mono : nullptr);
    return more;
}

}  // namespace

Snapshot snapshotOf(PluginState& p) {
    assert(p.modelLock.notHeld());
    Snapshot s;
    s.talkingHere.reserve(TALKERS_KEPT);
    std::lock_guard<ModelLock> hold(p.modelLock);
    takeSnapshot(p.model, s);
    return s;
}

void refreshDisplay(PluginState& p, bool force) {
    while (refreshOnce(p, force))
        force = false;
}
