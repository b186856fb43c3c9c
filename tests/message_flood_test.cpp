// A flood of text messages and pokes: the model keeps the shown message and
// the log's ten whatever the flood, and the client's threads never wait for
// a plugin thread that asks a slow client while it renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "messages/message_lines.h"
#include "messages/message_log.h"
#include "model/settle.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "support/client_thread.h"
#include "support/expected_screens.h"
#include "support/message_text.h"
#include "support/plugin_fixture.h"
#include "support/unit_fixture.h"
#include "view/render.h"

namespace {

using namespace std::chrono_literals;

constexpr uint64 HANDLER = 1;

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

using MessageFloodUnitTest = testsupport::UnitTest;

// Of a flood of long texts the model holds only what the display can show
// of the newest, and of the ten newest what their log pages show; a message
// drawn over by a newer one is let go.
TEST_F(MessageFloodUnitTest, LongTextsKeepOnlyWhatTheDisplayCanShow) {
    p.model.accepting = true;
    const std::string text = testsupport::pieces(1 << 20);
    messageArrived(p, "First", text.c_str(), POKE_SUFFIX);
    const std::weak_ptr<const ShownMessage> first = p.model.message;
    for (int i = 0; i < 100; ++i)
        messageArrived(p, senderName(i).c_str(), text.c_str(), messageSuffix(i));
    refreshDisplay(p, true);

    EXPECT_TRUE(first.expired());
    ASSERT_NE(p.model.message, nullptr);
    // Lines of at most MESSAGE_LINE_COLUMNS characters of up to four bytes.
    constexpr std::size_t LINE_BYTES = MESSAGE_LINE_COLUMNS * 4;
    EXPECT_LE(p.model.message->text.bytes.size(), KEPT_LINES * LINE_BYTES);
    for (int entry = 0; entry < LOG_ENTRIES; ++entry) {
        EXPECT_LE(logEntryAt(p.model, entry).text.bytes.size(), KEPT_FIRST_LINES * LINE_BYTES)
            << "entry " << entry;
        EXPECT_EQ(logEntryAt(p.model, entry).sender, senderName(100 - LOG_ENTRIES + entry));
    }
    // The text's fifth line above the ellipsis: the pieces are whole lines.
    EXPECT_EQ(visibleText(LAST_LINE - 1), text.substr(4 * MESSAGE_LINE_COLUMNS, MESSAGE_LINE_COLUMNS));
    EXPECT_EQ(visibleText(LAST_LINE), "\u2026");
}

using testsupport::PluginTest;

class MessageFloodTest : public PluginTest {
  protected:
    // A frame is made visible whole, so once its position line shows, the
    // page does. A page as "header | text": a one-line text sits right below
    // its header.
    std::optional<std::string> waitForPage(int position) {
        const std::string expected = testsupport::logPosition(position, LOG_ENTRIES);
        if (!display.waitUntil([&] { return visibleText(1) == expected; }))
            return std::nullopt;
        return visibleText(2) + " | " + visibleText(3);
    }
};

TEST_F(MessageFloodTest, FloodWhileASlowClientIsAskedEndsWithTheNewestShownAndTheLastTenLogged) {
    // At least this many, and on until the two Downs below were acted on, so
    // the flood spans button passes and the pauses between them.
    constexpr int LEAST_MESSAGES = 20000;
    // Every frame asks the client at least once; an export that waited for
    // the plugin thread would wait about this long.
    constexpr auto CALL_DELAY = 50ms;
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(waitForHelp());
    // The stand-ins would otherwise record every call of the flood.
    display.setLogging(false);
    clientstandin::setCallLogging(false);
    clientstandin::setCallDelay(CALL_DELAY);

    // Menu held draws the Menu once, which keeps a one-line message on lines
    // 6 and 7; the two Downs move to "View Messages" meanwhile.
    display.hold(lcd::BUTTON_MENU, true);
    display.press(lcd::BUTTON_DOWN);
    display.press(lcd::BUTTON_DOWN);
    int sent = 0;
    std::chrono::steady_clock::duration longest{};
    testsupport::runOnClientThread(
        [&] {
            for (;; ++sent) {
                if (sent >= LEAST_MESSAGES && sent % 256 == 0 && display.comingQueries(lcd::BUTTON_DOWN) == 0)
                    break;
                const std::string sender = senderName(sent);
                const std::string text = messageText(sent);
                const auto began = std::chrono::steady_clock::now();
                if (sent % 3 == 2)
                    plugin.onClientPokeEvent(HANDLER, 2, sender.c_str(), "uid", text.c_str(), 0);
                else
                    plugin.onTextMessageEvent(HANDLER, sent % 2 == 0 ? 2 : 1, 1, 2, sender.c_str(), "uid",
                                              text.c_str(), 0);
                longest = std::max(longest, std::chrono::steady_clock::now() - began);
            }
        },
        120s);
    EXPECT_LT(longest, CALL_DELAY) << "an export waited for the plugin thread";

    const int newest = sent - 1;
    const std::string newestHeader = senderName(newest) + messageSuffix(newest);
    EXPECT_TRUE(display.waitUntil([&] {
        return visibleText(6) == newestHeader && visibleText(7) == messageText(newest);
    })) << display.render(false);
    const std::string viewMessages = testsupport::menuLines(2)[2];
    // OK is the first button of a pass: pressed now, it acts in a later pass
    // than the Down that drew this row.
    ASSERT_TRUE(display.waitUntil([&] { return visibleText(2) == viewMessages; })) << display.render(false);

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
