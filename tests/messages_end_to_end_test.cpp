// Text messages and pokes as the client sends them through the loaded module:
// the kind tag in the header, what the client flags as ignored, missing and
// empty texts, UTF-8, and the log read back from the keyboard through "View
// Messages". The module's log keeps what earlier tests sent, so every test
// reads back only entries it sent itself.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "model/ui_state.h"
#include "present/frame.h"
#include "support/client_setup.h"
#include "support/display_checks.h"
#include "support/plugin_fixture.h"
#include "view/layout.h"

namespace {

using testsupport::hasColour;
using testsupport::PluginTest;
using testsupport::utf8;

constexpr uint64 LOBBY = 10;

std::u16string wide(const std::string& text) {
    return standin::fromUtf8(text);
}

// The header on line 2, the text from line 3, the rest blank.
testsupport::LogPageLines page(const std::u16string& header, const std::vector<std::u16string>& text) {
    testsupport::LogPageLines lines{};
    lines[0] = utf8(header);
    for (std::size_t i = 0; i < text.size() && i + 1 < lines.size(); ++i)
        lines[i + 1] = utf8(text[i]);
    return lines;
}

class MessagesTest : public PluginTest {
  protected:
    void startOnHelp() {
        ASSERT_EQ(start(), 0);
        ASSERT_TRUE(waitForHelp());
    }

    void sendText(const char* sender, const char* text, anyID targetMode) {
        EXPECT_EQ(plugin.onTextMessageEvent(1, targetMode, 1, 2, sender, "sender-uid", text, 0), 0);
    }

    void sendPoke(const char* poker, const char* text) {
        EXPECT_EQ(plugin.onClientPokeEvent(1, 2, poker, "poker-uid", text, 0), 0);
    }

    bool showsFrom(int firstLine, const std::vector<std::u16string>& lines) const {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (display.visible(firstLine + static_cast<int>(i)).text != lines[i])
                return false;
        }
        return true;
    }

    // The lines given, ending at line 7: a message's header and text as the
    // overlay shows them below any screen but the log.
    ::testing::AssertionResult waitForBottom(const std::vector<std::u16string>& lines) const {
        const int first = lcd::LINE_COUNT - static_cast<int>(lines.size());
        if (display.waitUntil([&] { return showsFrom(first, lines); }))
            return ::testing::AssertionSuccess();
        std::string expected;
        for (const std::u16string& line : lines)
            expected += "\"" + utf8(line) + "\" ";
        return ::testing::AssertionFailure()
               << "expected from line " << first << ": " << expected << "\nbut the display shows\n"
               << testsupport::describe(visibleTitle(), visibleLines());
    }

    // Menu, down to its third row, OK: as the user opens the log.
    void openLog() const {
        for (int button : {lcd::BUTTON_MENU, lcd::BUTTON_DOWN, lcd::BUTTON_DOWN, lcd::BUTTON_OK})
            ASSERT_TRUE(pressButton(button));
        ASSERT_EQ(visibleTitle(), "Message Log");
        EXPECT_TRUE(hasColour(display.visibleTitle(), colour::titleRed));
        EXPECT_EQ(visibleText(0), testsupport::LOG_HINT);
    }
};

TEST_F(MessagesTest, HeaderTagsTheKindOfMessage) {
    ASSERT_NO_FATAL_FAILURE(startOnHelp());
    const struct {
        anyID targetMode;
        std::u16string header;
    } cases[] = {
        {0, u"Sender"},       {1, u"Sender - Private"}, {2, u"Sender - Channel"}, {3, u"Sender - Server"},
        {4, u"Sender - Max"}, {5, u"Sender"},           {65535, u"Sender"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("target mode " + std::to_string(c.targetMode));
        const std::string text = "sent with mode " + std::to_string(c.targetMode);
        sendText("Sender", text.c_str(), c.targetMode);
        EXPECT_TRUE(waitForBottom({c.header, wide(text)}));
    }

    sendPoke("Poker", "wake up");
    EXPECT_TRUE(waitForBottom({u"Poker - POKED", u"wake up"}));
}

TEST_F(MessagesTest, IgnoredMessagesAndPokesAreNeitherShownNorLogged) {
    ASSERT_NO_FATAL_FAILURE(startOnHelp());
    sendText("Known", "known text", 2);
    ASSERT_TRUE(waitForBottom({u"Known - Channel", u"known text"}));
    const std::size_t from = display.calls().size();

    for (int ffIgnored : {1, -1, 0x10000}) {
        EXPECT_EQ(plugin.onTextMessageEvent(1, 2, 1, 3, "Ignored", "ignored-uid", "ignored text", ffIgnored),
                  0);
        EXPECT_EQ(plugin.onClientPokeEvent(1, 3, "Ignored", "ignored-uid", "ignored poke", ffIgnored), 0);
    }
    // Each export has changed the model by the time it returns: once this
    // is shown, the ones before it have had their whole effect.
    sendText("Marker", "marker text", 3);
    ASSERT_TRUE(waitForBottom({u"Marker - Server", u"marker text"}));

    const std::vector<standin::Call> calls = display.calls();
    for (std::size_t i = from; i < calls.size(); ++i)
        EXPECT_EQ(utf8(calls[i].text).find("gnored"), std::string::npos) << "call " << i << " shows it";

    ASSERT_NO_FATAL_FAILURE(openLog());
    expectLogPage(2, 2, page(u"Marker - Server", {u"marker text"}));
    ASSERT_TRUE(pressButton(lcd::BUTTON_UP));
    expectLogPage(1, 2, page(u"Known - Channel", {u"known text"}));
}

// Shown on the Channel Client List after a two-line message: the poke takes
// its header and one blank line, and the list's rows, not the longer
// message, fill the lines above it, before and after the list is redrawn.
TEST_F(MessagesTest, PokeWithoutTextTakesAnEntryAndOneOverlayLine) {
    ASSERT_TRUE(testsupport::addLobby(1, 1, LOBBY, {{2, "Anna"}}));
    ASSERT_NO_FATAL_FAILURE(startOnHelp());
    reportStatus(1, host::STATUS_ESTABLISHED);
    ASSERT_TRUE(display.waitUntil([&] {
        return showsFrom(0, {u"Lobby (2)", u"   Anna", u""});
    })) << testsupport::describe(visibleTitle(), visibleLines());

    const std::string twoLines(40, 't');
    sendText("Tom", twoLines.c_str(), 2);
    ASSERT_TRUE(waitForBottom({u"Tom - Channel", wide(twoLines.substr(0, 29)), wide(twoLines.substr(29))}));

    sendPoke("Poker", "");
    ASSERT_TRUE(waitForBottom({u"Lobby (2)", u"   Anna", u"", u"", u"", u"", u"Poker - POKED", u""}));

    ASSERT_TRUE(clientstandin::addClient(1, 3, "Ben", LOBBY));
    plugin.onClientMoveEvent(1, 3, 0, LOBBY, 0, "");
    EXPECT_TRUE(waitForBottom({u"Lobby (3)", u"   Anna", u"   Ben", u"", u"", u"", u"Poker - POKED", u""}));

    ASSERT_NO_FATAL_FAILURE(openLog());
    expectLogPage(2, 2, page(u"Poker - POKED", {}));
    ASSERT_TRUE(pressButton(lcd::BUTTON_UP));
    expectLogPage(1, 2, page(u"Tom - Channel", {wide(twoLines.substr(0, 29)), wide(twoLines.substr(29))}));
}

TEST_F(MessagesTest, MissingTextsAreLoggedEmpty) {
    ASSERT_NO_FATAL_FAILURE(startOnHelp());
    sendText("Known", "known text", 1);
    ASSERT_TRUE(waitForBottom({u"Known - Private", u"known text"}));

    sendText(nullptr, "no sender", 4);
    EXPECT_TRUE(waitForBottom({u" - Max", u"no sender"}));
    sendPoke("Nobody", nullptr);
    EXPECT_TRUE(waitForBottom({u"Nobody - POKED", u""}));
    sendText(nullptr, nullptr, 2);
    EXPECT_TRUE(waitForBottom({u" - Channel", u""}));

    ASSERT_NO_FATAL_FAILURE(openLog());
    expectLogPage(4, 4, page(u" - Channel", {}));
    ASSERT_TRUE(pressButton(lcd::BUTTON_UP));
    expectLogPage(3, 4, page(u"Nobody - POKED", {}));
    ASSERT_TRUE(pressButton(lcd::BUTTON_UP));
    expectLogPage(2, 4, page(u" - Max", {u"no sender"}));
    ASSERT_TRUE(pressButton(lcd::BUTTON_UP));
    expectLogPage(1, 4, page(u"Known - Private", {u"known text"}));
}

// Lines are cut by display columns, a CJK character or an emoji taking two:
// "Прив" fills the greeting's first line; two letters more in front leave
// room for "Пр" only, and a wide character that would take column 29 and one
// more starts the next line.
TEST_F(MessagesTest, Utf8IsCutIntoLinesOfColumnsAndReachesTheDisplayAsItsCharacters) {
    ASSERT_NO_FATAL_FAILURE(startOnHelp());
    const std::string greeting = "Grüße aus Köln – 你好 🎧 Привет, мир!";
    const std::vector<std::u16string> whole{u"Grüße aus Köln – 你好 🎧 Прив", u"ет, мир!"};
    const std::vector<std::u16string> shifted{u"abGrüße aus Köln – 你好 🎧 Пр", u"ивет, мир!"};
    const std::string straddling = std::string(28, 'x') + "你好";

    sendText("Zoë", greeting.c_str(), 1);
    EXPECT_TRUE(waitForBottom({u"Zoë - Private", whole[0], whole[1]}));
    sendText("Zoë", straddling.c_str(), 2);
    EXPECT_TRUE(waitForBottom({u"Zoë - Channel", std::u16string(28, u'x'), u"你好"}));
    sendPoke("Jürgen 🎮", ("ab" + greeting).c_str());
    EXPECT_TRUE(waitForBottom({u"Jürgen 🎮 - POKED", shifted[0], shifted[1]}));

    ASSERT_NO_FATAL_FAILURE(openLog());
    // The poke's overlay took lines 5 to 7 and the Menu wrote its last row on
    // line 5: the page covers both.
    expectLogPage(3, 3, page(u"Jürgen 🎮 - POKED", shifted));
    ASSERT_TRUE(pressButton(lcd::BUTTON_UP));
    expectLogPage(2, 3, page(u"Zoë - Channel", {std::u16string(28, u'x'), u"你好"}));
    ASSERT_TRUE(pressButton(lcd::BUTTON_UP));
    expectLogPage(1, 3, page(u"Zoë - Private", whole));
}

// A text of any length shows its first five lines and the ellipsis below
// its header, and its first five on its log page; a long sender's name gives
// way so that the tag stays.
TEST_F(MessagesTest, LongTextShowsItsFirstLinesAndItsTag) {
    ASSERT_NO_FATAL_FAILURE(startOnHelp());
    // Line i of the text is 27 times letter i and one CJK character: 29 columns.
    const std::u16string cjk = u"你好世界今天天气很好我们去公园散步吧";
    const std::size_t lines = 40'000;
    std::u16string text16;
    const auto line = [&](std::size_t i) {
        return std::u16string(27, static_cast<char16_t>(u'a' + i % 26)) + cjk[i % cjk.size()];
    };
    for (std::size_t i = 0; i < lines; ++i)
        text16 += line(i);
    const std::string text = utf8(text16);
    const std::string sender = std::string(127, 's') + "é";
    const std::u16string header = std::u16string(19, u's') + u"\u2026 - Server";

    sendText(sender.c_str(), text.c_str(), 3);
    EXPECT_TRUE(waitForBottom({header, line(0), line(1), line(2), line(3), line(4), u"\u2026"}));

    ASSERT_NO_FATAL_FAILURE(openLog());
    expectLogPage(1, 1, page(header, {line(0), line(1), line(2), line(3), line(4)}));
}

// The eighth message is three lines long, so paging away from it in either
// direction shows whether its lines are left behind.
TEST_F(MessagesTest, ViewMessagesOpensOnTheNewestAndPagesWithUpAndDown) {
    ASSERT_NO_FATAL_FAILURE(startOnHelp());
    const std::string longText = std::string(29, 'x') + std::string(29, 'y') + "z";
    struct Sent {
        std::string sender;
        std::string text;
        anyID targetMode;
        std::u16string header;
        std::vector<std::u16string> lines;
    };
    std::vector<Sent> sent;
    for (int n = 1; n <= 10; ++n) {
        const std::string sender = "Sender " + std::to_string(n);
        if (n == 8) {
            sent.push_back({sender,
                            longText,
                            3,
                            wide(sender + " - Server"),
                            {wide(std::string(29, 'x')), wide(std::string(29, 'y')), u"z"}});
        } else {
            const std::string text = "message " + std::to_string(n);
            sent.push_back({sender, text, 1, wide(sender + " - Private"), {wide(text)}});
        }
    }
    for (const Sent& s : sent)
        sendText(s.sender.c_str(), s.text.c_str(), s.targetMode);
    ASSERT_TRUE(waitForBottom({sent[9].header, sent[9].lines[0]}));

    ASSERT_NO_FATAL_FAILURE(openLog());
    int position = 10;
    expectLogPage(position, 10, page(sent[9].header, sent[9].lines));
    for (int button : {lcd::BUTTON_UP, lcd::BUTTON_UP, lcd::BUTTON_UP, lcd::BUTTON_DOWN, lcd::BUTTON_DOWN,
                       lcd::BUTTON_DOWN}) {
        ASSERT_TRUE(pressButton(button));
        position += button == lcd::BUTTON_UP ? -1 : 1;
        const Sent& s = sent[static_cast<std::size_t>(position - 1)];
        expectLogPage(position, 10, page(s.header, s.lines));
    }
}

}  // namespace
