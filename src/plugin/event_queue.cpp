// The merging rules, each with the reason it cannot change the state the queue
// drains to (see event_queue.h for what applyEvent is relied on to do). A
// "window" is the stretch of the queue between two queued messages: a message
// is drawn over whatever the screen shows and exposes the title as it stands,
// so the screen events around it are merged only within their window.
//
// Talk: a talk event replaces the queued one of the same client on the same
//   connection, wherever it is. Its entry in the talker list is removed and set
//   again by the later one, which also sets the title from the whole list;
//   nothing else reads the list but the title and the talkers-gone check of a
//   disconnect, whose only effect is a title update.
// Move: a move event replaces the queued one of the same connection in its
//   window. It only redraws the channel list: the later one redraws the same
//   lines, or a Help drawn in between covers them.
// Status, picking Help: takes over the screen part of every earlier status of
//   its connection in its window, since Help writes the whole display and the
//   screen, the title and all they led to are set again by it; but the first
//   of them stays when a tab switch lies between, since that switch redraws
//   (and a switch forgets the selected channel) the screen the status leaves,
//   and Move Channels, the Menu and the Message Log, once left, never come
//   back through events. What a disconnect did to the talkers stays, as a
//   talkers-only event, and of two drops the earlier goes when a talk start of
//   the connection lies between them (the later one drops that talker too, so
//   the title is updated either way), the later one when none does (it then
//   finds no talker to drop).
// Status picking the channel list: replaces one of the same connection
//   right before it, a redraw of the same screen.
// Tab switch: of three switches to the same tab with only tab switches
//   between, the first goes. The screen ends where the last switch puts it,
//   and a switch to a tab redraws it the same way wherever in the run it
//   comes, once a first redraw has done what a redraw does to a shown
//   message (a screen drawn over it may end it): so two of them are kept.
// When a message gives way to a newer one, the two windows it parted are one,
// and the rules are applied across it again.
#include "plugin/event_queue.h"

#include <new>
#include <utility>

#include "messages/message_log.h"

struct QueueNode {
    Event event{EventKind::Message};
    std::uint64_t seq = 0;
    QueueNode* prev = nullptr;
    QueueNode* next = nullptr;
    // The queued events of the same key, older and newer.
    QueueNode* older = nullptr;
    QueueNode* newer = nullptr;
    // On a status node: talk starts of its connection queued after it and
    // before the connection's next status node.
    std::uint32_t startsAfter = 0;
    // Tab switches queued before this event, those merged away included.
    std::uint64_t tabsBefore = 0;
};

namespace {

constexpr std::size_t SPARE_NODES = 64;

QueueKey keyOf(const Event& event) {
    switch (event.kind) {
        case EventKind::TalkStatusChange:
            return QueueKey{event.kind, event.handler, event.clientId};
        case EventKind::Message:
            return QueueKey{event.kind, 0, 0};
        default:
            return QueueKey{event.kind, event.handler, 0};
    }
}

QueueKey statusKey(uint64 handler) {
    return QueueKey{EventKind::ConnectStatusChange, handler, 0};
}

bool isTalkStart(const Event& event) {
    return event.kind == EventKind::TalkStatusChange && event.status == host::TALK_STATUS_TALKING;
}

bool isFullStatus(const Event& event) {
    return event.kind == EventKind::ConnectStatusChange && !event.talkersOnly;
}

bool picksHelp(const Event& event) {
    return isFullStatus(event) && !statusShowsChannelList(event.status);
}

bool dropsTalkers(const Event& event) {
    return event.kind == EventKind::ConnectStatusChange &&
           (event.talkersOnly || event.status == host::STATUS_DISCONNECTED);
}

QueueNode* newestOf(const PendingEvents& queue, const QueueKey& key) {
    auto found = queue.newest.find(key);
    return found == queue.newest.end() ? nullptr : found->second;
}

// The status node of the connection that a node of that connection follows.
QueueNode* statusBefore(const PendingEvents& queue, const QueueNode& node) {
    QueueNode* status = newestOf(queue, statusKey(node.event.handler));
    while (status && status->seq > node.seq)
        status = status->older;
    return status;
}

// The seq after which the window holding `seq` begins: that of the newest
// queued message before it, 0 when none is.
std::uint64_t windowStart(const PendingEvents& queue, std::uint64_t seq) {
    for (QueueNode* message = newestOf(queue, QueueKey{EventKind::Message, 0, 0}); message;
         message = message->older) {
        if (message->seq < seq)
            return message->seq;
    }
    return 0;
}

// The map entry of the key, made (from a spare entry when one is kept) when
// there is none. Throws only when the map must grow and cannot.
QueueNode*& slotOf(PendingEvents& queue, const QueueKey& key) {
    auto found = queue.newest.find(key);
    if (found != queue.newest.end())
        return found->second;
    if (queue.spareKeyCount == 0)
        return queue.newest.try_emplace(key, nullptr).first->second;
    PendingEvents::Newest::node_type entry = std::move(queue.spareKeys[--queue.spareKeyCount]);
    entry.key() = key;
    entry.mapped() = nullptr;
    return queue.newest.insert(std::move(entry)).position->second;
}

QueueNode* takeNode(PendingEvents& queue) {
    if (QueueNode* node = queue.spare) {
        queue.spare = node->next;
        --queue.spareCount;
        node->next = nullptr;
        return node;
    }
    return new QueueNode;
}

void recycle(PendingEvents& queue, QueueNode* node) noexcept {
    if (queue.spareCount >= SPARE_NODES) {
        delete node;
        return;
    }
    node->event = Event{EventKind::Message};
    node->prev = node->older = node->newer = nullptr;
    node->startsAfter = 0;
    node->next = queue.spare;
    queue.spare = node;
    ++queue.spareCount;
}

// The map entry of the node's key exists already (pushEvent makes it before
// anything changes), so linking cannot fail.
void append(PendingEvents& queue, QueueNode* node, QueueNode*& newestSlot) noexcept {
    node->seq = queue.nextSeq++;
    node->tabsBefore = queue.tabSwitches;
    if (node->event.kind == EventKind::CurrentConnectionChange)
        ++queue.tabSwitches;
    node->prev = queue.tail;
    node->next = nullptr;
    (queue.tail ? queue.tail->next : queue.head) = node;
    queue.tail = node;

    node->older = newestSlot;
    node->newer = nullptr;
    if (newestSlot)
        newestSlot->newer = node;
    newestSlot = node;

    if (node->event.kind == EventKind::Message) {
        ++queue.messages;
    } else {
        ++queue.others;
        if (isTalkStart(node->event)) {
            if (QueueNode* status = statusBefore(queue, *node))
                ++status->startsAfter;
        }
    }
}

// Takes the node out of the queue order and its key's links; the caller owns
// it afterwards.
void unlink(PendingEvents& queue, QueueNode* node) noexcept {
    const Event& event = node->event;
    if (isTalkStart(event)) {
        if (QueueNode* status = statusBefore(queue, *node))
            --status->startsAfter;
    } else if (event.kind == EventKind::ConnectStatusChange && node->older) {
        node->older->startsAfter += node->startsAfter;
    }

    (node->prev ? node->prev->next : queue.head) = node->next;
    (node->next ? node->next->prev : queue.tail) = node->prev;

    if (node->older)
        node->older->newer = node->newer;
    if (node->newer) {
        node->newer->older = node->older;
    } else {
        auto slot = queue.newest.find(keyOf(event));
        if (node->older) {
            slot->second = node->older;
        } else {
            PendingEvents::Newest::node_type entry = queue.newest.extract(slot);
            if (queue.spareKeyCount < queue.spareKeys.size())
                queue.spareKeys[queue.spareKeyCount++] = std::move(entry);
        }
    }

    if (event.kind == EventKind::Message)
        --queue.messages;
    else
        --queue.others;
}

// Two statuses side by side that draw the channel list alike.
bool sameRedraw(const Event& earlier, const Event& later) {
    return earlier.handler == later.handler && isFullStatus(earlier) && isFullStatus(later) &&
           statusShowsChannelList(earlier.status) && statusShowsChannelList(later.status);
}

bool isTabSwitch(const QueueNode* node) {
    return node && node->event.kind == EventKind::CurrentConnectionChange;
}

// A run of tab switches keeps each tab's last two switches only. Removing one
// inside the run leaves tab switches or the run's ends as neighbours, none of
// which another rule merges, so they go without the neighbour check of
// discard().
void mergeTabRuns(PendingEvents& queue, QueueNode* earlier, QueueNode* later) noexcept {
    QueueNode* runStart = earlier;
    while (isTabSwitch(runStart->prev))
        runStart = runStart->prev;
    const std::uint64_t from = runStart->seq;
    for (QueueNode* tab = later; isTabSwitch(tab); tab = tab->next) {
        QueueNode* same = tab->older;
        if (same && same->seq >= from && same->older && same->older->seq >= from) {
            QueueNode* oldest = same->older;
            unlink(queue, oldest);
            recycle(queue, oldest);
        }
    }
}

// Once something between them has gone, two events can meet that the queue
// would have merged had they arrived side by side.
void mergeNeighbours(PendingEvents& queue, QueueNode* earlier, QueueNode* later) noexcept {
    if (isTabSwitch(earlier) && isTabSwitch(later)) {
        mergeTabRuns(queue, earlier, later);
        return;
    }
    while (earlier && later && sameRedraw(earlier->event, later->event)) {
        QueueNode* before = earlier->prev;
        unlink(queue, earlier);
        recycle(queue, earlier);
        earlier = before;
    }
}

void discard(PendingEvents& queue, QueueNode* node) noexcept {
    QueueNode* before = node->prev;
    QueueNode* after = node->next;
    unlink(queue, node);
    recycle(queue, node);
    mergeNeighbours(queue, before, after);
}

// The drop a talkers-only event makes goes with it; a whole disconnect keeps
// its screen part, which is what a status 1 does.
void dropNoLonger(PendingEvents& queue, QueueNode* node) noexcept {
    if (node->event.talkersOnly)
        discard(queue, node);
    else
        node->event.status = host::STATUS_CONNECTING;
}

QueueNode* nextDrop(QueueNode* node, const QueueNode* status) {
    QueueNode* next = node->newer;
    while (next != status && !dropsTalkers(next->event))
        next = next->newer;
    return next;
}

// `status` picks Help and is queued already: see the rules above. Neither it
// nor the events of the connection kept here are ever merged away as
// neighbours, so they are safe to walk from while others go.
void takeOverStatuses(PendingEvents& queue, QueueNode* status) noexcept {
    const std::uint64_t start = windowStart(queue, status->seq);
    QueueNode* first = nullptr;
    for (QueueNode* earlier = status->older; earlier && earlier->seq > start; earlier = earlier->older) {
        if (isFullStatus(earlier->event))
            first = earlier;
    }
    if (first && first->tabsBefore == status->tabsBefore)
        first = nullptr;

    QueueNode* oldestDrop = nullptr;
    for (QueueNode* kept = status; kept->older && kept->older->seq > start;) {
        QueueNode* earlier = kept->older;
        if (earlier == first || dropsTalkers(earlier->event)) {
            if (earlier != first)
                earlier->event.talkersOnly = true;
            if (dropsTalkers(earlier->event))
                oldestDrop = earlier;
            kept = earlier;
        } else {
            discard(queue, earlier);
        }
    }

    // Of the drops left before it in the window, oldest first, with the talk
    // starts counted between one and the next.
    for (QueueNode* kept = oldestDrop; kept;) {
        QueueNode* following = nextDrop(kept, status);
        std::uint32_t startsBetween = 0;
        for (QueueNode* node = kept; node != following; node = node->newer)
            startsBetween += node->startsAfter;
        if (following == status) {
            if (startsBetween > 0 && dropsTalkers(status->event))
                dropNoLonger(queue, kept);
            break;
        }
        if (startsBetween > 0) {
            dropNoLonger(queue, kept);
            kept = following;
        } else {
            dropNoLonger(queue, following);
        }
    }
}

void mergeMoves(PendingEvents& queue, QueueNode* move) noexcept {
    QueueNode* earlier = move->older;
    if (earlier && earlier->seq > windowStart(queue, move->seq))
        discard(queue, earlier);
}

// The windows before and after a message that gave way are now one.
void mergeAcross(PendingEvents& queue, QueueNode* before, QueueNode* after) noexcept {
    mergeNeighbours(queue, before, after);
    for (QueueNode* node = after; node && node->event.kind != EventKind::Message;) {
        // Merging removes only events older than `node`.
        QueueNode* next = node->next;
        if (node->event.kind == EventKind::ClientMove)
            mergeMoves(queue, node);
        else if (picksHelp(node->event))
            takeOverStatuses(queue, node);
        node = next;
    }
}

void giveWayToNewerMessage(PendingEvents& queue, Event& dropped) noexcept {
    QueueNode* oldest = newestOf(queue, QueueKey{EventKind::Message, 0, 0});
    while (oldest && oldest->older)
        oldest = oldest->older;
    if (!oldest)
        return;
    QueueNode* before = oldest->prev;
    QueueNode* after = oldest->next;
    unlink(queue, oldest);
    dropped = std::move(oldest->event);
    recycle(queue, oldest);
    mergeAcross(queue, before, after);
}

void shedOldest(PendingEvents& queue) noexcept {
    QueueNode* node = queue.head;
    while (node && node->event.kind == EventKind::Message)
        node = node->next;
    if (node) {
        discard(queue, node);
        ++queue.shed;
    }
}

}  // namespace

PendingEvents::~PendingEvents() {
    clearEvents(*this);
    while (QueueNode* node = spare) {
        spare = node->next;
        delete node;
    }
}

void pushEvent(PendingEvents& queue, Event&& event, Event& dropped) {
    // Everything that can fail comes first, so a failure leaves the queue as
    // it was; the new event is linked before the ones it supersedes go, so
    // their key's entry stays in the map.
    QueueNode* node = takeNode(queue);
    QueueNode** newestSlot = nullptr;
    try {
        newestSlot = &slotOf(queue, keyOf(event));
    } catch (...) {
        recycle(queue, node);
        throw;
    }
    node->event = std::move(event);
    append(queue, node, *newestSlot);

    switch (node->event.kind) {
        case EventKind::Message:
            if (queue.messages > static_cast<std::size_t>(LOG_ENTRIES))
                giveWayToNewerMessage(queue, dropped);
            return;
        case EventKind::TalkStatusChange:
            if (node->older)
                discard(queue, node->older);
            break;
        case EventKind::ClientMove:
            mergeMoves(queue, node);
            break;
        default:
            if (picksHelp(node->event))
                takeOverStatuses(queue, node);
            else if (node->prev)
                mergeNeighbours(queue, node->prev, node);
            break;
    }
    while (queue.others > QUEUE_BOUND)
        shedOldest(queue);
}

bool takeEvent(PendingEvents& queue, Event& event) noexcept {
    QueueNode* node = queue.head;
    if (!node)
        return false;
    unlink(queue, node);
    event = std::move(node->event);
    recycle(queue, node);
    return true;
}

void clearEvents(PendingEvents& queue) noexcept {
    while (QueueNode* node = queue.head) {
        unlink(queue, node);
        recycle(queue, node);
    }
}

void visitEvents(const PendingEvents& queue, const std::function<void(const Event&)>& visit) {
    for (const QueueNode* node = queue.head; node; node = node->next)
        visit(node->event);
}
