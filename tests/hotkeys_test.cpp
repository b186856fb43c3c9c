// The client's hotkeys: the table the plugin offers and how its memory comes
// back, what each keyword does (each button's hotkey compared with the
// button itself, on every screen, with no display and with only the
// monochrome one), the queue between the export and the plugin thread, and
// keywords that name nothing. The unit cases run the button pass on a fresh
// record as the plugin thread runs it; the end-to-end ones drive the loaded
// module as the client does.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "client/plugin_module.h"
#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "messages/message_lines.h"
#include "model/hotkey_presses.h"
#include "model/talkers.h"
#include "model/ui_state.h"
#include "plugin/button_pass.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "support/button_fixture.h"
#include "support/client_calls.h"
#include "support/client_setup.h"
#include "support/plugin_fixture.h"
#include "support/screen_names.h"
#include "support/system.h"
#include "support/unit_fixture.h"

namespace {

using testsupport::clientRequests;

using namespace testsupport::screens;

// The keywords the client is told of, as a user binds them.
const std::vector<std::string> KEYWORDS = {
    "korvane_menu", "korvane_up",     "korvane_down",  "korvane_left", "korvane_right",
    "korvane_ok",   "korvane_cancel", "korvane_clear", "korvane_log",  "korvane_away",
};

// --- The table, through the loaded module ---

TEST(HotkeyTableTest, OffersEveryKeywordWithADescriptionOfItsOwn) {
    const clientstandin::PluginModule& plugin = clientstandin::pluginModule();
    ASSERT_EQ(plugin.error, "");
    const std::vector<clientstandin::OfferedHotkey> offered = clientstandin::offeredHotkeys(plugin);
    std::vector<std::string> keywords;
    std::set<std::string> descriptions;
    for (const clientstandin::OfferedHotkey& hotkey : offered) {
        keywords.push_back(hotkey.keyword);
        EXPECT_FALSE(hotkey.description.empty()) << hotkey.keyword;
        // Terminated inside the client's field, and no longer than a
        // settings list shows at a glance.
        EXPECT_LE(hotkey.description.size(), 64u) << hotkey.keyword;
        descriptions.insert(hotkey.description);
    }
    EXPECT_EQ(keywords, KEYWORDS);
    EXPECT_EQ(descriptions.size(), offered.size()) << "two hotkeys share a description";
}

// The client hands every entry, then the array, back through the module's
// freeMemory, once each. An allocator may keep a few freed blocks for reuse,
// so what tells a leak is growth over many rounds: a round that kept even
// one byte would grow the heap by a round's count of bytes.
TEST(HotkeyTableTest, EveryAllocationComesBackThroughFreeMemoryOnce) {
    const clientstandin::PluginModule& plugin = clientstandin::pluginModule();
    ASSERT_EQ(plugin.error, "");
    constexpr std::size_t MOST = 64;
    PluginHotkey** table = nullptr;
    plugin.initHotkeys(&table);
    ASSERT_NE(table, nullptr);
    std::set<const void*> blocks = {table};
    std::size_t count = 0;
    while (count < MOST && table[count]) {
        const PluginHotkey& entry = *table[count];
        EXPECT_LT(std::string(entry.keyword, sizeof entry.keyword).find('\0'), sizeof entry.keyword);
        EXPECT_LT(std::string(entry.description, sizeof entry.description).find('\0'),
                  sizeof entry.description);
        blocks.insert(table[count]);
        ++count;
    }
    ASSERT_EQ(count, KEYWORDS.size()) << "the array is not terminated after its entries";
    EXPECT_EQ(blocks.size(), count + 1) << "entries share a block, or the array itself";
    for (std::size_t i = 0; i < count; ++i)
        plugin.freeMemory(table[i]);
    plugin.freeMemory(table);

    constexpr int ROUNDS = 1000;
    std::vector<PluginHotkey**> arraysKept;
    arraysKept.reserve(ROUNDS);
    // One round as the client makes it; with `keepArray` the array is not
    // handed back, as a plugin that leaked it would leave it.
    const auto round = [&](bool keepArray) {
        PluginHotkey** offered = nullptr;
        plugin.initHotkeys(&offered);
        if (!offered)
            return;
        for (PluginHotkey** entry = offered; *entry; ++entry)
            plugin.freeMemory(*entry);
        if (keepArray)
            arraysKept.push_back(offered);
        else
            plugin.freeMemory(offered);
    };
    for (int i = 0; i < 16; ++i)
        round(false);
    const std::size_t before = testsupport::heapBytesInUse();
    for (int i = 0; i < ROUNDS; ++i)
        round(false);
    const std::size_t after = testsupport::heapBytesInUse();
    for (int i = 0; i < ROUNDS; ++i)
        round(true);
    const std::size_t leaking = testsupport::heapBytesInUse();
    for (PluginHotkey** kept : arraysKept)
        plugin.freeMemory(kept);

    EXPECT_LT(static_cast<long long>(after) - static_cast<long long>(before), ROUNDS)
        << before << " bytes in use before, " << after << " after";
    // The measure itself sees a leak of one array a round.
    EXPECT_GE(static_cast<long long>(leaking) - static_cast<long long>(after),
              static_cast<long long>(ROUNDS * (count + 1) * sizeof(PluginHotkey*)));
    EXPECT_EQ(arraysKept.size(), static_cast<std::size_t>(ROUNDS));
}

// --- What each keyword does, on a fresh record ---

using testsupport::screenName;

enum class Displays { Colour, None, MonoOnly };

const char* displaysName(Displays displays) {
    switch (displays) {
        case Displays::Colour:
            return "Colour";
        case Displays::None:
            return "NoDisplay";
        default:
            return "MonoOnly";
    }
}

class HotkeysTest : public testsupport::ButtonPassTest {
  protected:
    // The displays plugged in, `screen` shown with every selector on `row`
    // (Move Channels on page `page`), and a message of two lines below it
    // when `message`.
    void show(Displays displays, ScreenId screen, std::int32_t row, std::int32_t page, bool message) {
        display.setConnected(displays == Displays::Colour);
        display.setMonoConnected(displays == Displays::MonoOnly);
        p.display.presenter.connected = displays == Displays::Colour;
        p.display.monoPresenter.connected = displays == Displays::MonoOnly;
        showPlaced(
            [&](Model& m) {
                m.ui.screen = screen;
                m.ui.menuRow = row;
                m.ui.logEntry = row;
                m.ui.channelRow = row;
                m.ui.channelPage = page;
            },
            message ? 2 : 0);
        clientstandin::clearCalls();
    }

    // One button pass, with every action it takes.
    void runPass() { runButtonPass(p); }

    // What the user can tell of the model and what the client was asked.
    std::string outcome() {
        std::lock_guard<ModelLock> hold(p.model.lock);
        const UiState& ui = p.model.ui;
        return screenName(ui.screen) + ", menu row " + std::to_string(ui.menuRow) + ", log entry " +
               std::to_string(ui.logEntry) + ", channel row " + std::to_string(ui.channelRow) + " of page " +
               std::to_string(ui.channelPage) + (p.model.message ? ", a message" : "") +
               (ui.moveError ? ", the move error" : "") + "; asked: " + clientRequests();
    }

    std::size_t queued() {
        std::lock_guard<ModelLock> hold(p.model.lock);
        return p.model.hotkeys.count;
    }
};

struct ButtonHotkey {
    const char* keyword;
    int button;
};
const ButtonHotkey BUTTON_HOTKEYS[] = {
    {"korvane_menu", lcd::BUTTON_MENU},     {"korvane_up", lcd::BUTTON_UP},
    {"korvane_down", lcd::BUTTON_DOWN},     {"korvane_left", lcd::BUTTON_LEFT},
    {"korvane_right", lcd::BUTTON_RIGHT},   {"korvane_ok", lcd::BUTTON_OK},
    {"korvane_cancel", lcd::BUTTON_CANCEL},
};

struct Screen {
    const char* name;
    ScreenId id;
    std::int32_t row;
    std::int32_t page;
};
// Each selector off its ends, so that Up and Down have somewhere to go.
const Screen SCREENS[] = {
    {"Help", HELP, 2, 0}, {"List", LIST, 2, 0},      {"MoveChannels", MOVE, 2, 1},
    {"Menu", MENU, 2, 0}, {"MessageLog", LOG, 2, 0},
};

struct LikeButtonCase {
    ButtonHotkey hotkey;
    Screen screen;
    Displays displays;
};

void PrintTo(const LikeButtonCase& c, std::ostream* os) {
    *os << c.hotkey.keyword << " on " << c.screen.name << ", " << displaysName(c.displays);
}

std::vector<LikeButtonCase> likeButtonCases() {
    std::vector<LikeButtonCase> cases;
    for (const ButtonHotkey& hotkey : BUTTON_HOTKEYS) {
        for (const Screen& screen : SCREENS) {
            for (Displays displays : {Displays::None, Displays::MonoOnly, Displays::Colour})
                cases.push_back({hotkey, screen, displays});
        }
    }
    return cases;
}

class HotkeyLikeButtonTest : public HotkeysTest, public ::testing::WithParamInterface<LikeButtonCase> {};

// The colour button pressed on the colour display, then, from the same
// place, its hotkey with the case's displays: the same screen, selectors,
// message and requests to the client.
TEST_P(HotkeyLikeButtonTest, DoesWhatItsColourButtonDoes) {
    const LikeButtonCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(show(Displays::Colour, c.screen.id, c.screen.row, c.screen.page, true));
    display.press(c.hotkey.button);
    runPass();
    const std::string byButton = outcome();

    freshCase();
    ASSERT_NO_FATAL_FAILURE(show(c.displays, c.screen.id, c.screen.row, c.screen.page, true));
    hotkeyPressed(p, c.hotkey.keyword);
    runPass();
    EXPECT_EQ(outcome(), byButton);
    EXPECT_EQ(queued(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Hotkeys, HotkeyLikeButtonTest, ::testing::ValuesIn(likeButtonCases()),
                         [](const ::testing::TestParamInfo<LikeButtonCase>& info) {
                             return std::string(info.param.hotkey.keyword + 8) + "On" +
                                    info.param.screen.name + displaysName(info.param.displays);
                         });

// The three with actions of their own.
struct OwnActionCase {
    const char* name;
    const char* keyword;
    Screen before;
    bool message;
    Displays displays;
    // outcome() afterwards; "" for the place it started from, unchanged.
    const char* after;
    // Visible line 7 afterwards (the colour display's last); null checks none.
    const char* lastLine;
};

void PrintTo(const OwnActionCase& c, std::ostream* os) {
    *os << c.name;
}

class HotkeyOwnActionTest : public HotkeysTest, public ::testing::WithParamInterface<OwnActionCase> {};

TEST_P(HotkeyOwnActionTest, ActsOnTheModel) {
    const OwnActionCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(show(c.displays, c.before.id, c.before.row, c.before.page, c.message));
    const std::string before = outcome();
    const std::uint64_t pushed = p.display.presenter.framesPushed;
    hotkeyPressed(p, c.keyword);
    runPass();
    EXPECT_EQ(outcome(), *c.after ? std::string(c.after) : before);
    if (!*c.after && c.displays == Displays::Colour) {
        EXPECT_EQ(p.display.presenter.framesPushed, pushed) << "a hotkey that changes nothing drew";
    }
    if (c.lastLine) {
        EXPECT_EQ(visibleText(7), c.lastLine);
    }
}

const Screen LIST_ROW_2 = {"List", LIST, 2, 0};
const Screen MENU_ROW_3 = {"Menu", MENU, 3, 0};
const Screen MOVE_PAGE_1 = {"Move", MOVE, 2, 1};
const Screen LOG_ENTRY_3 = {"Log", LOG, 3, 0};
const Screen HELP_ROW_1 = {"Help", HELP, 1, 0};

const OwnActionCase OWN_ACTIONS[] = {
    {"ClearOnTheList", "korvane_clear", LIST_ROW_2, true, Displays::Colour,
     "List, menu row 2, log entry 2, channel row 2 of page 0; asked: ", ""},
    {"ClearOnTheMenu", "korvane_clear", MENU_ROW_3, true, Displays::Colour,
     "Menu, menu row 3, log entry 3, channel row 3 of page 0; asked: ", "   Help"},
    {"ClearOnHelp", "korvane_clear", HELP_ROW_1, true, Displays::Colour,
     "Help, menu row 1, log entry 1, channel row 1 of page 0; asked: ", "MENU: Open menu"},
    {"ClearWithoutADisplay", "korvane_clear", MENU_ROW_3, true, Displays::None,
     "Menu, menu row 3, log entry 3, channel row 3 of page 0; asked: ", nullptr},
    {"ClearWithNothingShown", "korvane_clear", LIST_ROW_2, false, Displays::Colour, "", nullptr},
    // The log's page ends the message under it, as from the Menu.
    {"LogFromTheList", "korvane_log", LIST_ROW_2, true, Displays::Colour,
     "Message Log, menu row 2, log entry 9, channel row 2 of page 0; asked: ", nullptr},
    {"LogFromMoveChannelsKeepsItsPage", "korvane_log", MOVE_PAGE_1, false, Displays::Colour,
     "Message Log, menu row 2, log entry 9, channel row 2 of page 1; asked: ", nullptr},
    {"LogOnAnOlderEntry", "korvane_log", LOG_ENTRY_3, false, Displays::MonoOnly,
     "Message Log, menu row 3, log entry 9, channel row 3 of page 0; asked: ", nullptr},
    {"LogWithoutADisplay", "korvane_log", HELP_ROW_1, false, Displays::None,
     "Message Log, menu row 1, log entry 9, channel row 1 of page 0; asked: ", nullptr},
    // The toggle asks the client and leaves the screen, and the message on
    // it, as they were.
    {"AwayTogglesAwayOnTheList", "korvane_away", LIST_ROW_2, true, Displays::Colour,
     "List, menu row 2, log entry 2, channel row 2 of page 0, a message; asked: away := 1", nullptr},
    {"AwayTogglesAwayWithoutADisplay", "korvane_away", MENU_ROW_3, true, Displays::None,
     "Menu, menu row 3, log entry 3, channel row 3 of page 0, a message; asked: away := 1", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Hotkeys, HotkeyOwnActionTest, ::testing::ValuesIn(OWN_ACTIONS),
                         [](const ::testing::TestParamInfo<OwnActionCase>& info) { return info.param.name; });

TEST_F(HotkeysTest, LogAndClearEndTheMoveErrorAsAButtonDoes) {
    for (const char* keyword : {"korvane_log", "korvane_clear"}) {
        SCOPED_TRACE(keyword);
        freshCase();
        ASSERT_NO_FATAL_FAILURE(show(Displays::Colour, LIST, 0, 0, true));
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            p.model.ui.moveError = true;
        }
        hotkeyPressed(p, keyword);
        runPass();
        EXPECT_EQ(outcome().find("move error"), std::string::npos) << outcome();
    }
}

// --- The queue between the export and the plugin thread ---

// The export changes nothing but the queue, and tells the thread; the pass
// acts on the presses in the order they came, each on the screen the one
// before it left.
TEST_F(HotkeysTest, TheExportQueuesThePassActsInOrder) {
    ASSERT_NO_FATAL_FAILURE(show(Displays::None, LIST, 0, 0, false));
    const std::string before = outcome();
    p.wake.changed = false;
    for (const char* keyword : {"korvane_menu", "korvane_down", "korvane_down", "korvane_ok"})
        hotkeyPressed(p, keyword);
    EXPECT_TRUE(p.wake.changed.load());
    EXPECT_EQ(queued(), 4u);
    EXPECT_EQ(outcome(), before);

    runPass();
    // View Messages, two rows below the first.
    EXPECT_EQ(outcome(), "Message Log, menu row 2, log entry 9, channel row 0 of page 0; asked: ");
    EXPECT_EQ(queued(), 0u);
}

// Move Channels walked down one channel a press: which presses were kept
// shows in where the selector ends.
TEST_F(HotkeysTest, KeepsTheFirstPressesAndDropsThoseBeyondTheQueue) {
    moreChannels = 40;
    freshCase();
    ASSERT_NO_FATAL_FAILURE(show(Displays::None, HELP, 0, 0, false));
    hotkeyPressed(p, "korvane_right");
    for (int i = 0; i < 19; ++i)
        hotkeyPressed(p, "korvane_down");
    EXPECT_EQ(queued(), HOTKEY_PRESSES_KEPT);
    runPass();
    // Right, then fifteen Downs: the sixteenth channel, the last row of page 2.
    EXPECT_EQ(outcome(), "Move Channels, menu row 0, log entry 0, channel row 7 of page 1; asked: ");

    // The queue has room again.
    hotkeyPressed(p, "korvane_down");
    runPass();
    EXPECT_EQ(outcome(), "Move Channels, menu row 0, log entry 0, channel row 0 of page 2; asked: ");
}

TEST_F(HotkeysTest, NullAndUnknownKeywordsDoNothing) {
    ASSERT_NO_FATAL_FAILURE(show(Displays::Colour, LIST, 0, 0, true));
    const std::string before = outcome();
    const std::uint64_t pushed = p.display.presenter.framesPushed;
    const char* const keywords[] = {
        nullptr,       "",     "korvane_",      "KORVANE_MENU", "korvane_menu ",    " korvane_menu",
        "korvane_men", "menu", "korvane_menux", "korvane_ok\n", "korvane_settings",
    };
    p.wake.changed = false;
    for (const char* keyword : keywords)
        hotkeyPressed(p, keyword);
    EXPECT_EQ(queued(), 0u);
    EXPECT_FALSE(p.wake.changed.load());
    runPass();
    EXPECT_EQ(outcome(), before);
    EXPECT_EQ(p.display.presenter.framesPushed, pushed);
}

// Before start-up and from shutdown on, events are dropped, hotkeys too; a
// start after a shutdown acts on none pressed in the session before.
TEST_F(HotkeysTest, NotBeforeStartUpNorIntoTheNextSession) {
    ASSERT_NO_FATAL_FAILURE(show(Displays::Colour, LIST, 0, 0, false));
    hotkeyPressed(p, "korvane_menu");
    {
        std::lock_guard<ModelLock> hold(p.model.lock);
        p.model.accepting = false;
    }
    hotkeyPressed(p, "korvane_log");
    EXPECT_EQ(queued(), 1u);
    TalkerList room;
    room.reserve(TALKERS_KEPT);
    {
        std::lock_guard<ModelLock> hold(p.model.lock);
        startAccepting(p.model, room);
    }
    EXPECT_EQ(queued(), 0u);
}

// --- End to end: the loaded module with its thread ---

class HotkeyEndToEndTest : public testsupport::PluginTest {
  protected:
    static constexpr uint64 HANDLER = 1;

    // Connection 1 on its server, the user alone in Lobby, Arena after it.
    void setUpClient() override {
        ASSERT_TRUE(clientstandin::setConnectionStatus(HANDLER, host::STATUS_ESTABLISHED));
        ASSERT_TRUE(testsupport::addLobby(HANDLER, 1, 10));
        ASSERT_TRUE(clientstandin::addChannel(HANDLER, 11, "Arena"));
    }

    bool micMuted() const {
        return clientstandin::selfVariable(HANDLER, host::CLIENT_INPUT_MUTED).value_or(0) != 0;
    }
};

// Without any display the plugin thread still acts: Down on the list mutes
// the microphone; a display plugged in afterwards shows where the hotkeys
// went.
TEST_F(HotkeyEndToEndTest, ActWithNoDisplayConnected) {
    display.setConnected(false);
    ASSERT_EQ(start(), 0);
    plugin.onHotkeyEvent("korvane_down");
    // The plugin keeps looking for a display, so the wait looks again at
    // each of those looks.
    ASSERT_TRUE(display.waitUntil([&] { return micMuted(); })) << "the hotkey never reached the client";
    for (const char* keyword : {"korvane_menu", "korvane_down", "korvane_down", "korvane_ok"})
        plugin.onHotkeyEvent(keyword);
    display.setConnected(true);
    EXPECT_TRUE(waitForTitle("Message Log"));
}

// The monochrome display has no Cancel of its own on the list, nor Left or
// Right: their hotkeys reach them all the same.
TEST_F(HotkeyEndToEndTest, ActWithOnlyTheMonochromeDisplay) {
    display.setConnected(false);
    display.setMonoConnected(true);
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(display.waitUntil([&] { return monoTitle() == "Lobby (1)"; })) << monoTitle();
    plugin.onHotkeyEvent("korvane_right");
    EXPECT_TRUE(display.waitUntil([&] { return monoTitle() == "Move (Page 1/1)"; })) << monoTitle();
    plugin.onHotkeyEvent("korvane_left");
    EXPECT_TRUE(display.waitUntil([&] { return monoTitle() == "Help"; })) << monoTitle();
    plugin.onHotkeyEvent("korvane_log");
    // The log holds whatever earlier tests of the module left in it.
    EXPECT_TRUE(display.waitUntil([&] { return monoTitle().rfind("Log", 0) == 0; })) << monoTitle();
    plugin.onHotkeyEvent("korvane_cancel");
    EXPECT_TRUE(display.waitUntil([&] { return monoTitle() == "Lobby (1)"; })) << monoTitle();
}

// The colour display follows the presses; those that name nothing are
// passed over.
TEST_F(HotkeyEndToEndTest, TheDisplayFollowsThePresses) {
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(waitForTitle("--"));
    plugin.onHotkeyEvent("korvane_menu");
    EXPECT_TRUE(waitForLines("Menu", testsupport::menuLines(0)));
    plugin.onHotkeyEvent(nullptr);
    plugin.onHotkeyEvent("korvane_nothing");
    plugin.onHotkeyEvent("korvane_cancel");
    EXPECT_TRUE(waitForTitle("--"));
}

}  // namespace
