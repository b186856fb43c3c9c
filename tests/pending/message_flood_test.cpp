// A flood of text messages and pokes: the queue keeps no more of them than the
// log can show, every other event survives it in order, and afterwards the
// log holds the last ten and the display the newest.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "messages/message_log.h"
#include "plugin/events.h"
#include "plugin/plugin.h"
#include "plugin/plugin_thread.h"
#include "support/client_thread.h"
#include "support/message_text.h"
#include "support/plugin_fixture.h"
#include "support/unit_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr uint64 HANDLER = 1;
constexpr std::size_t KEPT = LOG_ENTRIES;

// Short enough for one text line, so the whole text is on line 7 at the
// bottom of a screen and on line 3 of a log page.
std::string messageText(int i) {
    return "message " + std::to_string(i);
}

std::string senderName(int i) {
    return "Sender " + std::to_string(i % 13);
}

const char* messageSuffix(int i) {
    return i % 3 == 2 ? POKE_SUFFIX : textMessageSuffix(i % 2 == 0 ? 2 : 1);
}

// One token per event that tells it from every other event of the run, so
// equal token lists mean the same events in the same order.
std::string describe(const Event& event) {
    switch (event.kind) {
        case EventKind::ConnectStatusChange:
            return "status " + std::to_string(event.handler) + "/" + std::to_string(event.status);
        case EventKind::ClientMove:
            return "move " + std::to_string(event.handler);
        case EventKind::CurrentConnectionChange:
            return "tab " + std::to_string(event.handler);
        case EventKind::TalkStatusChange:
            return "talk " + std::to_string(event.clientId) + "/" + std::to_string(event.status);
        case EventKind::Message:
            return "message " + event.sender + event.suffix + ": " + testsupport::keptText(event.text);
    }
    return "unknown";
}

std::vector<std::string> describe(const PendingEvents& events) {
    std::vector<std::string> tokens;
    visitEvents(events, [&](const Event& event) { tokens.push_back(describe(event)); });
    return tokens;
}

// `messages` messages, and after every ninth one a status, talk or move event
// in turn; each of those names a handler or client of its own, so none
// supersedes another. The last event is always a message.
std::vector<Event> floodEvents(int messages) {
    std::vector<Event> events;
    for (int i = 0; i < messages; ++i) {
        if (i > 0 && i % 9 == 0) {
            const int other = i / 9;
            const uint64 handler = static_cast<uint64>(100 + other);
            switch (other % 3) {
                case 0:
                    events.emplace_back(EventKind::ConnectStatusChange, handler,
                                        other % 2 == 0 ? host::STATUS_DISCONNECTED : host::STATUS_CONNECTING);
                    break;
                case 1:
                    events.emplace_back(EventKind::TalkStatusChange, HANDLER, other % 2);
                    events.back().clientId = static_cast<anyID>(other);
                    break;
                default:
                    events.emplace_back(EventKind::ClientMove, handler);
                    break;
            }
        }
        Event message{EventKind::Message};
        message.sender = senderName(i);
        message.text = keepText(messageText(i));
        message.suffix = messageSuffix(i);
        events.push_back(std::move(message));
    }
    return events;
}

// What the queue must hold after all of `events` went in: every event but a
// message with ten newer messages behind it.
std::vector<std::string> expectedQueue(const std::vector<Event>& events) {
    std::size_t newerMessages = 0;
    std::vector<std::string> kept;
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->kind == EventKind::Message && newerMessages++ >= KEPT)
            continue;
        kept.insert(kept.begin(), describe(*it));
    }
    return kept;
}

void enqueueAll(Plugin& p, const std::vector<Event>& events) {
    for (const Event& event : events) {
        Event copy = event;
        enqueueEvent(p, std::move(copy));
    }
}

// From the test's own thread: there is no plugin thread to race with.
void serveQueue(Plugin& p) {
    while (!noEvents(p.queue.events))
        pauseServingEvents(p, 1ms);
}

TEST(MessageQueueBound, KeepsTheNewestTenMessagesAndEveryOtherEventInOrder) {
    // Around the bound, and far beyond it.
    for (int messages : {1, 9, 10, 11, 12, 1000}) {
        SCOPED_TRACE(std::to_string(messages) + " messages");
        // Nothing is drawn or asked while events are only queued.
        Plugin p;
        p.queue.accepting = true;
        const std::vector<Event> events = floodEvents(messages);
        enqueueAll(p, events);

        EXPECT_EQ(describe(p.queue.events), expectedQueue(events));
        EXPECT_EQ(p.queue.events.messages, std::min<std::size_t>(static_cast<std::size_t>(messages), KEPT));
    }
}

class MessageFloodUnitTest : public testsupport::UnitTest {
  protected:
    void expectLogHoldsMessages(int first) {
        for (int entry = 0; entry < LOG_ENTRIES; ++entry) {
            SCOPED_TRACE("log entry " + std::to_string(entry));
            const LogEntry& shown = logEntry(p.log, entry);
            EXPECT_EQ(shown.sender, senderName(first + entry));
            EXPECT_EQ(testsupport::keptText(shown.text), messageText(first + entry));
            EXPECT_EQ(shown.suffix, messageSuffix(first + entry));
        }
    }
};

TEST_F(MessageFloodUnitTest, ServedFloodLeavesTheLastTenInTheLogAndTheNewestShown) {
    constexpr int MESSAGES = 1000;
    p.queue.accepting = true;
    enqueueAll(p, floodEvents(MESSAGES));
    serveQueue(p);

    EXPECT_EQ(p.queue.events.messages, 0u);
    expectLogHoldsMessages(MESSAGES - LOG_ENTRIES);
    EXPECT_EQ(visibleText(6), senderName(MESSAGES - 1) + messageSuffix(MESSAGES - 1));
    EXPECT_EQ(visibleText(7), messageText(MESSAGES - 1));
}

// A count that lags behind the queue would make the next burst lose messages
// to a bound it has not reached.
TEST_F(MessageFloodUnitTest, CountStartsAgainAfterServingAndAfterARestart) {
    auto burst = [](int first) {
        std::vector<Event> events;
        for (int i = first; i < first + LOG_ENTRIES; ++i) {
            Event message{EventKind::Message};
            message.sender = senderName(i);
            message.text = keepText(messageText(i));
            message.suffix = messageSuffix(i);
            events.push_back(std::move(message));
        }
        return events;
    };
    p.queue.accepting = true;
    enqueueAll(p, burst(0));
    serveQueue(p);

    const std::vector<Event> afterServing = burst(100);
    enqueueAll(p, afterServing);
    EXPECT_EQ(describe(p.queue.events), expectedQueue(afterServing));
    serveQueue(p);
    expectLogHoldsMessages(100);

    // Shutdown drops the burst still queued; a restart accepts a whole new one.
    enqueueAll(p, burst(200));
    stopPluginThread(p);
    p.queue.accepting = true;
    const std::vector<Event> afterRestart = burst(300);
    enqueueAll(p, afterRestart);
    EXPECT_EQ(describe(p.queue.events), expectedQueue(afterRestart));
    EXPECT_EQ(p.queue.events.messages, KEPT);
}

using testsupport::PluginTest;

class MessageFloodTest : public PluginTest {
  protected:
    std::string visibleText(int line) const { return testsupport::utf8(display.visible(line).text); }

    // The position line is drawn first on a page; once a pass has begun
    // after it appeared, the pass that drew the page is over and the page is
    // whole. A page as "header | text": a one-line text sits right below its
    // header.
    std::optional<std::string> waitForPage(int position) {
        const std::string expected = "Message: " + std::to_string(position) + " / 10";
        long long passesWhenShown = -1;
        const bool shown = display.waitUntil([&] {
            if (passesWhenShown < 0 && visibleText(1) == expected)
                passesWhenShown = display.queries(lcd::BUTTON_OK);
            return passesWhenShown >= 0 && display.queries(lcd::BUTTON_OK) > passesWhenShown;
        });
        if (!shown)
            return std::nullopt;
        return visibleText(2) + " | " + visibleText(3);
    }
};

TEST_F(MessageFloodTest, FloodDuringButtonPassesEndsWithTheNewestShownAndTheLastTenLogged) {
    // At least this many, and on until the two Downs below were acted on, so
    // the flood spans button passes and the pauses between them.
    constexpr int LEAST_MESSAGES = 20000;
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(waitForHelp());
    // The stand-ins would otherwise record every call of the flood.
    display.setLogging(false);
    clientstandin::setCallLogging(false);

    // Menu held redraws the Menu on every pass, which keeps a one-line message
    // on lines 6 and 7; the two Downs move to "View Messages" meanwhile.
    const long long downBefore = display.queries(lcd::BUTTON_DOWN);
    display.hold(lcd::BUTTON_MENU, true);
    display.press(lcd::BUTTON_DOWN, 2);
    int sent = 0;
    testsupport::runOnClientThread(
        [&] {
            for (;; ++sent) {
                if (sent >= LEAST_MESSAGES && sent % 256 == 0 &&
                    display.queries(lcd::BUTTON_DOWN) >= downBefore + 2)
                    break;
                const std::string sender = senderName(sent);
                const std::string text = messageText(sent);
                if (sent % 3 == 2)
                    plugin.onClientPokeEvent(HANDLER, 2, sender.c_str(), "uid", text.c_str(), 0);
                else
                    plugin.onTextMessageEvent(HANDLER, sent % 2 == 0 ? 2 : 1, 1, 2, sender.c_str(), "uid",
                                              text.c_str(), 0);
            }
        },
        60s);

    const int newest = sent - 1;
    const std::string newestHeader = senderName(newest) + messageSuffix(newest);
    EXPECT_TRUE(display.waitUntil([&] {
        return visibleText(6) == newestHeader && visibleText(7) == messageText(newest);
    })) << display.render(false);
    // OK is the first button of a pass: pressed now, it acts in a later pass
    // than the Down that drew this row.
    ASSERT_TRUE(display.waitUntil([&] { return visibleText(2) == " > View Messages"; }))
        << display.render(false);

    display.hold(lcd::BUTTON_MENU, false);
    display.press(lcd::BUTTON_OK);
    std::vector<std::string> pages;
    for (int position = LOG_ENTRIES; position >= 1; --position) {
        if (position < LOG_ENTRIES)
            display.press(lcd::BUTTON_UP);
        const std::optional<std::string> page = waitForPage(position);
        ASSERT_TRUE(page) << "page " << position << " never shown\n" << display.render(false);
        pages.insert(pages.begin(), *page);
    }

    std::vector<std::string> expected;
    for (int i = sent - LOG_ENTRIES; i < sent; ++i)
        expected.push_back(senderName(i) + messageSuffix(i) + " | " + messageText(i));
    EXPECT_EQ(pages, expected);
}

}  // namespace
