// Merging in the event queue: random event sequences drained from the queue
// leave the same plugin state and the same display as the same events applied
// one by one; the queue stays small under floods of every kind; and the cases
// the merging rules single out (a disconnect followed by a reconnect, the
// newest talker) keep their meaning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "display/display_control.h"
#include "host/host_functions.h"
#include "lcd/lcd_binding.h"
#include "messages/message_log.h"
#include "plugin/event_queue.h"
#include "plugin/events.h"
#include "plugin/plugin.h"
#include "plugin/plugin_thread.h"
#include "support/module.h"
#include "support/unit_fixture.h"
#include "ui/messages.h"
#include "ui/screens.h"
#include "ui/talkers.h"

namespace {

using Random = std::mt19937;

int pick(Random& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

bool chance(Random& random, double p) {
    return std::bernoulli_distribution(p)(random);
}

// Sanitizers and Wine run the same cases many times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(_WIN32)
constexpr int CASES = 3000;
#else
constexpr int CASES = 20000;
#endif

constexpr int CONNECTIONS = 3;

// A client whose answers depend only on what it is asked: connections in every
// status, clients it cannot name, and members that always fail. (A member that
// fails only its next N calls would tell merged from unmerged by the number
// of calls, not by what they show.)
void buildModel(Random& random) {
    clientstandin::reset();
    for (uint64 handler = 1; handler <= CONNECTIONS; ++handler) {
        const anyID own = static_cast<anyID>(pick(random, 1, 3));
        clientstandin::addConnection(handler, pick(random, 0, 4), own);
        const int channels = pick(random, 0, 10);
        for (int c = 1; c <= channels; ++c) {
            const uint64 channel = handler * 100 + static_cast<uint64>(c);
            clientstandin::addChannel(handler, channel, "Channel " + std::to_string(channel));
        }
        if (channels == 0)
            continue;
        if (chance(random, 0.85))
            clientstandin::addClient(handler, own, "Me", handler * 100 + 1);
        // Clients 4 to 7 exist on some connections only; 8 never does.
        for (anyID client = 4; client <= 7; ++client) {
            if (chance(random, 0.7))
                clientstandin::addClient(handler, client,
                                         "Client " + std::to_string(handler) + "." + std::to_string(client),
                                         handler * 100 + static_cast<uint64>(pick(random, 1, channels)));
        }
    }
    clientstandin::setCurrentHandler(static_cast<uint64>(pick(random, 0, CONNECTIONS + 1)));
    for (int member :
         {host::getClientDisplayName, host::getChannelVariableAsString, host::getChannelClientList,
          host::getChannelOfClient, host::getClientID, host::getChannelList, host::getConnectionStatus}) {
        if (chance(random, 0.06))
            clientstandin::failMember(member);
    }
    clientstandin::setCallLogging(false);
}

std::string messageText(Random& random) {
    const int lengths[] = {0, 5, 29, 30, 58, 100, 203, 240};
    std::string text;
    const int length = lengths[pick(random, 0, 7)];
    for (int i = 0; i < length; ++i)
        text += static_cast<char>('a' + (i + length) % 26);
    return text;
}

Event randomEvent(Random& random) {
    const uint64 handler = static_cast<uint64>(pick(random, 1, CONNECTIONS));
    const int roll = pick(random, 0, 99);
    if (roll < 30) {
        const int statuses[] = {0, 0, 1, 2, 3, 4, 4, -1, 7};
        return Event{EventKind::ConnectStatusChange, handler, statuses[pick(random, 0, 8)]};
    }
    if (roll < 50)
        return Event{EventKind::ClientMove, handler};
    if (roll < 58)
        return Event{EventKind::CurrentConnectionChange, handler};
    if (roll < 94) {
        Event talk{EventKind::TalkStatusChange, handler, chance(random, 0.55) ? 1 : pick(random, 0, 2) * 2};
        talk.clientId = static_cast<anyID>(pick(random, 3, 8));
        return talk;
    }
    Event message{EventKind::Message};
    message.sender = "Sender " + std::to_string(pick(random, 1, 9));
    message.text = keepText(messageText(random));
    message.suffix =
        chance(random, 0.3) ? POKE_SUFFIX : textMessageSuffix(static_cast<anyID>(pick(random, 0, 4)));
    return message;
}

std::vector<Event> randomSequence(Random& random) {
    std::vector<Event> events;
    const int length = pick(random, 1, 120);
    while (static_cast<int>(events.size()) < length) {
        // Runs that repeat a few events, as floods do, besides single events.
        if (chance(random, 0.2)) {
            std::vector<Event> block;
            for (int i = pick(random, 1, 4); i > 0; --i)
                block.push_back(randomEvent(random));
            for (int times = pick(random, 2, 5); times > 0; --times)
                events.insert(events.end(), block.begin(), block.end());
        } else {
            events.push_back(randomEvent(random));
        }
    }
    return events;
}

std::string describe(const Event& event) {
    std::ostringstream out;
    switch (event.kind) {
        case EventKind::ConnectStatusChange:
            out << "status(" << event.handler << "," << event.status << (event.talkersOnly ? ",talkers" : "")
                << ")";
            break;
        case EventKind::ClientMove:
            out << "move(" << event.handler << ")";
            break;
        case EventKind::CurrentConnectionChange:
            out << "tab(" << event.handler << ")";
            break;
        case EventKind::TalkStatusChange:
            out << "talk(" << event.handler << "," << event.clientId << "," << event.status << ")";
            break;
        case EventKind::Message:
            out << "message(" << event.sender << event.suffix << "," << event.text.lines << " lines)";
            break;
    }
    return out.str();
}

std::string describe(const std::vector<Event>& events) {
    std::string text;
    for (const Event& event : events)
        text += describe(event) + " ";
    return text;
}

// Everything applying events can change, and the display as it is written and
// as it is shown. What the record learnt of a connection is compared only as
// far as it is used: an ID of 0 means "ask again", whatever connection it names.
struct Outcome {
    UiState ui;
    TalkerList talkers;
    std::vector<std::string> log;
    std::vector<std::string> display;

    bool operator==(const Outcome& other) const {
        const UiState& a = ui;
        const UiState& b = other.ui;
        return a.screen == b.screen && a.selector == b.selector && a.channelPage == b.channelPage &&
               a.selectedChannelId == b.selectedChannelId && a.overlayLines == b.overlayLines &&
               a.storedTitle == b.storedTitle && a.ownClientId == b.ownClientId &&
               (a.ownClientId == 0 || a.ownClientHandler == b.ownClientHandler) &&
               a.channelCount == b.channelCount && talkers.size() == other.talkers.size() &&
               std::equal(talkers.begin(), talkers.end(), other.talkers.begin(),
                          [](const Talker& x, const Talker& y) {
                              return x.handler == y.handler && x.clientId == y.clientId;
                          }) &&
               log == other.log && display == other.display;
    }
};

std::string lineText(const standin::Line& line) {
    return standin::toUtf8(line.text) + " (" + std::to_string(line.red) + "," + std::to_string(line.green) +
           "," + std::to_string(line.blue) + ")";
}

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    out << "screen " << o.ui.screen << ", overlay " << o.ui.overlayLines << ", stored '" << o.ui.storedTitle
        << "', own " << o.ui.ownClientId << "@" << o.ui.ownClientHandler << ", count " << o.ui.channelCount
        << ", selected " << o.ui.selectedChannelId << "\n  talkers:";
    for (const Talker& t : o.talkers)
        out << " " << t.handler << "." << t.clientId;
    for (const std::string& row : o.display)
        out << "\n  " << row;
    return out;
}

class EventMergingTest : public testsupport::UnitTest {
  protected:
    void bind(Plugin& record) {
        void* module = standin::loadModule(standin::Display::path(standin::Variant::Full));
        ASSERT_NE(module, nullptr);
        bindLcdEntryPoints(record.lcd, module);
        record.host = clientstandin::functionTable();
    }

    // The same start, drawn the same way, for both records: any screen, maybe
    // a message at the bottom, maybe people talking.
    void prepare(Plugin& record, std::uint32_t seed) {
        display.reset();
        display.setLogging(false);
        bind(record);
        Random random(seed);
        std::lock_guard<std::mutex> hold(record.lock);
        record.ui.screen = static_cast<ScreenId>(pick(random, 1, 5));
        record.ui.selector = pick(random, 0, 5);
        record.ui.channelPage = pick(random, 0, 1);
        if (chance(random, 0.5))
            recordMessage(record, "Earlier", keepText(messageText(random)), " - Private");
        renderScreen(record);
        for (int i = pick(random, 0, 3); i > 0; --i)
            talkStatusChanged(record, static_cast<uint64>(pick(random, 1, CONNECTIONS)), 1,
                              static_cast<anyID>(pick(random, 3, 8)));
    }

    Outcome outcome(Plugin& record) {
        Outcome o;
        o.ui = record.ui;
        o.talkers = record.talkers;
        for (int i = 0; i < LOG_ENTRIES; ++i) {
            const LogEntry& entry = logEntry(record.log, i);
            std::string text =
                entry.sender + entry.suffix + ": " + std::to_string(entry.text.lines) + " lines";
            for (std::size_t line = 0; line < entry.text.lines; ++line) {
                if (const auto kept = keptLine(entry.text, line))
                    text += "|" + std::string(*kept);
            }
            o.log.push_back(text);
        }
        o.display.push_back("visible title " + lineText(display.visibleTitle()));
        o.display.push_back("written title " + lineText(display.writtenTitle()));
        for (int line = 0; line < lcd::LINE_COUNT; ++line) {
            o.display.push_back("visible " + std::to_string(line) + " " + lineText(display.visible(line)));
            o.display.push_back("written " + std::to_string(line) + " " + lineText(display.written(line)));
        }
        return o;
    }

    // Every event in order, as if none had been merged. Messages beyond the
    // log's ten are not part of it: the queue never kept those anyway.
    Outcome applyInOrder(const std::vector<Event>& events, std::uint32_t seed) {
        Plugin record;
        prepare(record, seed);
        int newer = 0;
        std::vector<bool> kept(events.size(), true);
        for (std::size_t i = events.size(); i-- > 0;) {
            if (events[i].kind == EventKind::Message && newer++ >= LOG_ENTRIES)
                kept[i] = false;
        }
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (!kept[i])
                continue;
            Event copy = events[i];
            std::lock_guard<std::mutex> hold(record.lock);
            applyEvent(record, std::move(copy));
        }
        return outcome(record);
    }

    Outcome drainMerged(const std::vector<Event>& events, std::uint32_t seed, std::vector<Event>& merged) {
        Plugin record;
        prepare(record, seed);
        record.queue.accepting = true;
        for (const Event& event : events) {
            Event copy = event;
            enqueueEvent(record, std::move(copy));
        }
        visitEvents(record.queue.events, [&](const Event& event) { merged.push_back(event); });
        drainEvents(record);
        return outcome(record);
    }
};

TEST_F(EventMergingTest, RandomSequencesEndAsIfEveryEventHadBeenApplied) {
    Random seeds(20240611u);
    std::size_t events = 0;
    std::size_t kept = 0;
    for (int n = 0; n < CASES; ++n) {
        const std::uint32_t seed = seeds();
        Random random(seed);
        buildModel(random);
        const std::vector<Event> sequence = randomSequence(random);
        std::vector<Event> merged;
        const Outcome inOrder = applyInOrder(sequence, seed);
        const Outcome fromQueue = drainMerged(sequence, seed, merged);
        events += sequence.size();
        kept += merged.size();
        ASSERT_EQ(fromQueue, inOrder)
            << "seed " << seed << "\n  events: " << describe(sequence) << "\n  merged: " << describe(merged);
    }
    // Merging did happen, or the comparison would prove nothing.
    EXPECT_LT(kept * 3, events * 2) << kept << " of " << events << " events kept";
}

// The queue's size after each of `events` goes in, at its largest.
std::size_t largestQueue(Plugin& record, const std::vector<Event>& events) {
    record.queue.accepting = true;
    std::size_t largest = 0;
    for (const Event& event : events) {
        Event copy = event;
        enqueueEvent(record, std::move(copy));
        largest = std::max(largest, queuedEvents(record.queue.events));
    }
    return largest;
}

// Status, move and talk events in turn, each on the other of two
// connections: statuses 0 and 4, client 11 on the first and 21 on the second
// starting and stopping.
std::vector<Event> alternatingFlood(int events) {
    std::vector<Event> flood;
    for (int i = 0; i < events; ++i) {
        const uint64 handler = 1 + static_cast<uint64>(i % 2);
        const int round = i / 6;
        switch (i / 2 % 3) {
            case 0:
                flood.emplace_back(EventKind::ConnectStatusChange, handler, round % 2 == 0 ? 0 : 4);
                break;
            case 1:
                flood.emplace_back(EventKind::ClientMove, handler);
                break;
            default:
                flood.emplace_back(EventKind::TalkStatusChange, handler, round % 2 == 0 ? 1 : 0);
                flood.back().clientId = static_cast<anyID>(handler * 10 + 1);
                break;
        }
    }
    return flood;
}

TEST(EventQueueBound, FloodsOnAFewConnectionsKeepAFewEventsEach) {
    Plugin alternating;
    EXPECT_LE(largestQueue(alternating, alternatingFlood(600000)), 12u);

    // Every kind, messages included, on three connections in random order:
    // each message parts the queue in two, and a few events of each
    // connection stay on either side.
    Random random(7);
    std::vector<Event> mixed;
    for (int i = 0; i < 300000; ++i)
        mixed.push_back(randomEvent(random));
    Plugin record;
    EXPECT_LE(largestQueue(record, mixed), 400u);
    EXPECT_EQ(record.queue.events.shed, 0u);
}

TEST(EventQueueBound, HoldsWhateverConnectionsAndClientsTheClientNames) {
    std::vector<Event> events;
    for (uint64 i = 0; i < 3 * QUEUE_BOUND; ++i) {
        const uint64 handler = 1000 + i;
        events.emplace_back(EventKind::ConnectStatusChange, handler, static_cast<int>(i % 5));
        events.emplace_back(EventKind::CurrentConnectionChange, handler);
        events.emplace_back(EventKind::TalkStatusChange, handler % 7, 1);
        events.back().clientId = static_cast<anyID>(i);
    }
    Plugin record;
    EXPECT_LE(largestQueue(record, events), QUEUE_BOUND);
    // Only so many connections and clients can be told apart at once.
    EXPECT_GT(record.queue.events.shed, 0u);
}

class MergedEventsTest : public EventMergingTest {
  protected:
    void SetUp() override {
        EventMergingTest::SetUp();
        ASSERT_TRUE(clientstandin::addConnection(1, host::STATUS_ESTABLISHED, 1));
        ASSERT_TRUE(clientstandin::addConnection(2, host::STATUS_ESTABLISHED, 1));
        ASSERT_TRUE(clientstandin::addChannel(1, 10, "Lobby"));
        ASSERT_TRUE(clientstandin::addChannel(2, 20, "Hall"));
        for (anyID client : {1, 2, 3})
            ASSERT_TRUE(clientstandin::addClient(1, client, "One." + std::to_string(client), 10));
        ASSERT_TRUE(clientstandin::addClient(2, 2, "Two.2", 20));
        clientstandin::setCurrentHandler(1);
        p.queue.accepting = true;
    }

    void talk(uint64 handler, anyID client, int status) {
        Event event{EventKind::TalkStatusChange, handler, status};
        event.clientId = client;
        enqueueEvent(p, std::move(event));
    }
};

// The disconnect's Help is drawn over by the statuses that follow, but its
// talkers still end: none would ever stop otherwise.
TEST_F(MergedEventsTest, ADisconnectStillEndsItsTalkersWhenAReconnectFollows) {
    talk(1, 2, 1);
    talk(2, 2, 1);
    drainEvents(p);
    for (int status : {0, 4, 0, 4, 3, 4})
        enqueueEvent(p, Event{EventKind::ConnectStatusChange, 1, status});
    EXPECT_LT(queuedEvents(p.queue.events), 6u);
    drainEvents(p);

    ASSERT_EQ(p.talkers.size(), 1u);
    EXPECT_EQ(p.talkers[0].handler, 2u);
    EXPECT_EQ(p.ui.screen, screen::ChannelClientList);
    EXPECT_EQ(visibleText(0), "Lobby (3)");
}

// Client 2 of connection 2 starts last and does not stop; client 1 of
// connection 1 starts after it but stops.
TEST_F(MergedEventsTest, TheTitleEndsWithTheNewestClientStillTalking) {
    for (int round = 0; round < 50; ++round) {
        talk(1, 3, 1);
        talk(1, 2, 1);
        talk(2, 2, round % 2);
        talk(1, 3, 0);
    }
    talk(1, 1, 1);
    talk(1, 1, 0);
    EXPECT_LE(queuedEvents(p.queue.events), 4u);
    drainEvents(p);

    EXPECT_EQ(visibleTitle(), "Two.2");
    EXPECT_TRUE(testsupport::hasColour(display.visibleTitle(), colour::white));
}

}  // namespace
