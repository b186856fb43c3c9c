// The monochrome display beside or instead of the colour one: its four
// buttons mapped onto the colour actions, a display alone, both together,
// either plugged in or out while the plugin runs, and a library without the
// monochrome entry point.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "input/buttons.h"
#include "input/mono_buttons.h"
#include "input/requests.h"
#include "lcd/lcd_api.h"
#include "model/settle.h"
#include "plugin/button_pass.h"
#include "plugin/frame_loop.h"
#include "support/expected_screens.h"
#include "support/plugin_fixture.h"
#include "support/system.h"
#include "support/unit_fixture.h"
#include "view/render.h"

namespace {

using standin::CallKind;
using testsupport::MonoLines;

constexpr uint64 HANDLER = 1;
constexpr anyID OWN = 1;
constexpr uint64 LOBBY = 100;
constexpr anyID ZOE = 2;

// The header counts the user too, while the rows leave the user out: You and Zoë in Lobby give
// "(2)" but a single row. The two leading blanks are where a talker's "* " goes.
const MonoLines LIST = {"Lobby (2)", "  Zoë", "", ""};
const MonoLines MENU = {"Menu", "> Channel Client List", "  Move Channels", "  View Messages"};

TEST(MonoButtonMapTest, EachButtonActsAsAColourOne) {
    const struct {
        int mono;
        ScreenId screen;
        // 0 means that no colour button matches, as for BUTTON_OK, which is not a monochrome
        // button. Button 1 depends on the screen: Menu on Help and the list, Cancel on the Menu
        // and the screens opened from it.
        int colour;
    } cases[] = {
        {lcd::MONO_BUTTON_1, screen::Help, lcd::BUTTON_MENU},
        {lcd::MONO_BUTTON_1, screen::ChannelClientList, lcd::BUTTON_MENU},
        {lcd::MONO_BUTTON_1, screen::Menu, lcd::BUTTON_CANCEL},
        {lcd::MONO_BUTTON_1, screen::MoveChannels, lcd::BUTTON_CANCEL},
        {lcd::MONO_BUTTON_1, screen::MessageLog, lcd::BUTTON_CANCEL},
        {lcd::MONO_BUTTON_2, screen::Menu, lcd::BUTTON_UP},
        {lcd::MONO_BUTTON_2, screen::ChannelClientList, lcd::BUTTON_UP},
        {lcd::MONO_BUTTON_3, screen::ChannelClientList, lcd::BUTTON_DOWN},
        {lcd::MONO_BUTTON_3, screen::MoveChannels, lcd::BUTTON_DOWN},
        {lcd::MONO_BUTTON_4, screen::Help, lcd::BUTTON_OK},
        {lcd::MONO_BUTTON_4, screen::MoveChannels, lcd::BUTTON_OK},
        {lcd::BUTTON_OK, screen::Help, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.mono) + " on screen " + std::to_string(c.screen));
        EXPECT_EQ(colourButtonFor(c.mono, c.screen), c.colour);
    }
}

// Passes on a fresh record: the monochrome buttons reach what the colour
// ones reach, and in one pass act after them.
class MonoButtonsTest : public testsupport::CaseTest {
  protected:
    // Music gives the user a second channel to be moved to and from. The colour display needs no
    // plugging in here, since its buttons are read without it.
    void setUpCase() override {
        ASSERT_TRUE(useConnection(HANDLER, host::STATUS_ESTABLISHED, OWN));
        ASSERT_TRUE(clientstandin::addChannel(HANDLER, LOBBY, "Lobby"));
        ASSERT_TRUE(clientstandin::addChannel(HANDLER, LOBBY + 1, "Music"));
        ASSERT_TRUE(clientstandin::addClient(HANDLER, OWN, "You", LOBBY));
        display.setMonoConnected(true);
        p.model.ui.screen = screen::ChannelClientList;
    }

    // All the buttons go down before the single pass runs, so that one pass meets them together
    // and its own reading order decides which acts first.
    void pass(std::initializer_list<int> pressed) {
        for (int button : pressed)
            display.press(button);
        runButtonPass(p);
    }
};

TEST_F(MonoButtonsTest, TheFourButtonsReachWhatTheSevenReach) {
    constexpr int B1 = lcd::MONO_BUTTON_1, B2 = lcd::MONO_BUTTON_2, B3 = lcd::MONO_BUTTON_3,
                  B4 = lcd::MONO_BUTTON_4;
    const struct {
        const char* name;
        // The presses start from the list. In {B1, B3, B4}, B1 opens the Menu on its first entry,
        // B3 goes down to Move Channels and B4 opens it; two more B3 before the B4 reach the
        // microphone entry instead, which toggles it and stays in the Menu.
        std::vector<int> presses;
        ScreenId screen;
        int microphoneMuted;
    } cases[] = {
        {"Menu", {B1}, screen::Menu, 0},
        {"back from the Menu", {B1, B1}, screen::ChannelClientList, 0},
        {"Move Channels from the Menu", {B1, B3, B4}, screen::MoveChannels, 0},
        {"back from Move Channels", {B1, B3, B4, B1}, screen::ChannelClientList, 0},
        {"the Message Log and back", {B1, B3, B3, B4, B2, B1}, screen::ChannelClientList, 0},
        {"the microphone from the Menu", {B1, B3, B3, B3, B4}, screen::Menu, 1},
        {"Down on the list toggles the microphone", {B3}, screen::ChannelClientList, 1},
        {"moved to the channel picked", {B1, B3, B4, B2, B4}, screen::ChannelClientList, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh UI state keeps one case's selection or page from shifting where the next case's
        // presses land.
        p.model.ui = UiState{};
        p.model.ui.screen = screen::ChannelClientList;
        // Needed because the microphone is toggled, not set: the case before "Down on the list"
        // leaves it at 1, and one more toggle from there would give 0 instead of the expected 1.
        ASSERT_TRUE(clientstandin::setSelfVariable(HANDLER, host::CLIENT_INPUT_MUTED, 0));
        ASSERT_TRUE(clientstandin::moveClient(HANDLER, OWN, LOBBY + 1));

        // Each press, then the look that sees the button up again.
        for (int button : c.presses) {
            ASSERT_NO_FATAL_FAILURE(pass({button}));
            runButtonPass(p);
        }

        EXPECT_EQ(p.model.ui.screen, c.screen);
        EXPECT_EQ(clientstandin::selfVariable(HANDLER, host::CLIENT_INPUT_MUTED), c.microphoneMuted);
    }
    // The last case picked Lobby, the first row, from Music.
    EXPECT_EQ(clientstandin::channelOfClient(HANDLER, OWN), LOBBY);
}

// Menu on the colour display opens the Menu; the monochrome 1 read after it
// in the same pass takes the user back from there.
TEST_F(MonoButtonsTest, InOnePassTheMonochromeButtonsActAfterTheColourOnes) {
    // Button 1 has to be mapped by the screen the colour button has just opened. On the Menu it
    // means Cancel and leads back; mapped by the list, where the pass began, it would mean Menu.
    ASSERT_NO_FATAL_FAILURE(pass({lcd::BUTTON_MENU, lcd::MONO_BUTTON_1}));

    EXPECT_EQ(p.model.ui.screen, screen::ChannelClientList);
    // The screen ends where it began, so it alone would not show that the buttons acted; the count
    // proves that the monochrome one was read, and once in the pass.
    EXPECT_EQ(display.queries(lcd::MONO_BUTTON_1), 1);
}

// A display that is not plugged in has its buttons left unread.
TEST_F(MonoButtonsTest, AnUnpluggedDisplaysButtonsAreNotRead) {
    display.setMonoConnected(false);
    ASSERT_NO_FATAL_FAILURE(pass({lcd::MONO_BUTTON_1}));
    display.setConnected(false);
    ASSERT_NO_FATAL_FAILURE(pass({lcd::BUTTON_MENU}));

    EXPECT_EQ(p.model.ui.screen, screen::ChannelClientList);
    EXPECT_EQ(display.queries(lcd::MONO_BUTTON_1), 0);
    // The single query comes from the first pass, while the colour display was still plugged in.
    // The second pass, with both displays out, adds none.
    EXPECT_EQ(display.queries(lcd::BUTTON_MENU), 1);
}

// --- End to end ---

class MonoDisplayTest : public testsupport::PluginTest {
  protected:
    // Fills the client only. Each test plugs displays in or out and calls start() itself, because
    // what is connected at the start is part of what it checks.
    void setUpClient() override {
        ASSERT_TRUE(clientstandin::setConnectionStatus(HANDLER, host::STATUS_ESTABLISHED));
        ASSERT_TRUE(clientstandin::addChannel(HANDLER, LOBBY, "Lobby"));
        ASSERT_TRUE(clientstandin::addClient(HANDLER, OWN, "You", LOBBY));
        ASSERT_TRUE(clientstandin::addClient(HANDLER, ZOE, "Zoë", LOBBY));
    }

    // False means the frame never appeared while waiting. All the lines are compared at once, so a
    // half-written frame does not pass.
    bool monoShows(const MonoLines& lines) const {
        return display.waitUntil([&] { return display.visibleMonoFrame() == lines; });
    }
    bool colourTitleIs(const std::string& title) const {
        return display.waitUntil([&] { return visibleTitle() == title; });
    }

    // Waits until the pass that takes the press is over: the next pass asks
    // for the same button again.
    ::testing::AssertionResult pressMono(int mask) const {
        // Taken before the press, so that the query which takes the press is counted even if it
        // comes at once.
        const long long seen = display.queries(mask);
        display.press(mask);
        if (!display.waitUntil([&] { return display.queries(mask) >= seen + 2; }))
            return ::testing::AssertionFailure() << "button " << mask << " was not asked for twice";
        return ::testing::AssertionSuccess();
    }

    // Waits for a look at both displays made after this call.
    ::testing::AssertionResult passLooked() const {
        const long long seen = display.count(CallKind::IsConnected);
        // Two more queries are needed because each display is asked about separately; one alone
        // could leave the other display not yet looked at.
        if (!display.waitUntil([&] { return display.count(CallKind::IsConnected) >= seen + 2; }))
            return ::testing::AssertionFailure() << "no pass looked at the displays";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(MonoDisplayTest, AMonochromeDisplayAloneIsServedAndDriven) {
    display.setConnected(false);
    display.setMonoConnected(true);

    ASSERT_EQ(start(), 0);
    // Read without waiting: the first frame is already up when start() returns.
    EXPECT_EQ(display.visibleMonoFrame(), LIST);
    ASSERT_TRUE(pressMono(lcd::MONO_BUTTON_1));
    EXPECT_TRUE(monoShows(MENU));
    ASSERT_TRUE(pressMono(lcd::MONO_BUTTON_1));
    EXPECT_TRUE(monoShows(LIST));

    // With the colour display out, no colour call may be made at all, neither drawing nor asking
    // for its buttons, and its absence is not worth a line in the client's log.
    EXPECT_EQ(display.count(CallKind::SetTitle), 0);
    EXPECT_EQ(display.count(CallKind::SetText), 0);
    EXPECT_EQ(display.queries(lcd::BUTTON_OK), 0);
    EXPECT_TRUE(clientstandin::clientLog().empty());
}

// Nothing connected at start: the plugin runs dark, and each display plugged
// in later gets a whole frame from the pass that finds it.
TEST_F(MonoDisplayTest, DisplaysPluggedInAfterStartAreServedWhole) {
    display.setConnected(false);
    ASSERT_EQ(start(), 0);
    // Without this wait the zeros below would prove little, since they would also hold if no pass
    // had run yet.
    ASSERT_TRUE(passLooked());
    EXPECT_EQ(display.count(CallKind::MonoSetText), 0);
    EXPECT_EQ(display.count(CallKind::SetText), 0);
    EXPECT_EQ(display.count(CallKind::Update), 0);

    display.setMonoConnected(true);
    EXPECT_TRUE(monoShows(LIST));
    // One write for each line, the empty ones included, so the count also shows that the frame was
    // sent once and not again by later passes.
    EXPECT_EQ(display.count(CallKind::MonoSetText), lcd::MONO_LINE_COUNT);

    display.setConnected(true);
    EXPECT_TRUE(colourTitleIs("--"));
    EXPECT_EQ(visibleText(0), "Lobby (2)");
    EXPECT_EQ(display.count(CallKind::SetText), lcd::LINE_COUNT);
    // Still the count from before: plugging in the colour display does not make the unchanged
    // monochrome frame be sent again.
    EXPECT_EQ(display.count(CallKind::MonoSetText), lcd::MONO_LINE_COUNT);
}

// Unplugged, a display is given nothing while the other follows the model;
// back, it shows the frame of the moment whole.
TEST_F(MonoDisplayTest, AnUnpluggedDisplayCostsNothingAndComesBackWhole) {
    display.setMonoConnected(true);
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(monoShows(LIST));

    display.setMonoConnected(false);
    // The plugin must have noticed the unplugging before the writes are counted, or a late write
    // could spoil the baseline.
    ASSERT_TRUE(passLooked());
    const long long monoWrites = display.count(CallKind::MonoSetText);
    plugin.onTalkStatusChangeEvent(HANDLER, host::TALK_STATUS_TALKING, 0, ZOE);
    // The colour title proves that the talk event was drawn, so the unchanged monochrome count
    // below means the write was skipped, not merely still to come.
    ASSERT_TRUE(colourTitleIs("Zoë"));
    ASSERT_TRUE(passLooked());
    EXPECT_EQ(display.count(CallKind::MonoSetText), monoWrites);

    display.setMonoConnected(true);
    EXPECT_TRUE(monoShows({"Zoë", "* Zoë", "", ""}));
    EXPECT_EQ(display.count(CallKind::MonoSetText), monoWrites + lcd::MONO_LINE_COUNT);
}

// Both displays show every change, each from the same frame's update.
TEST_F(MonoDisplayTest, BothDisplaysTogetherTakeOneUpdatePerChange) {
    display.setMonoConnected(true);
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(monoShows(LIST));
    ASSERT_EQ(visibleText(0), "Lobby (2)");

    // The changes build on one another, so their order matters. The message stays over the rows
    // when the talker stops, and only the titles go back: "--" on the colour display, the list's
    // header on the monochrome one.
    const struct {
        const char* name;
        std::function<void()> change;
        std::string colourTitle;
        MonoLines mono;
    } changes[] = {
        {"a talker",
         [&] { plugin.onTalkStatusChangeEvent(HANDLER, host::TALK_STATUS_TALKING, 0, ZOE); },
         "Zoë",
         {"Zoë", "* Zoë", "", ""}},
        {"a message",
         [&] {
             plugin.onTextMessageEvent(HANDLER, host::TARGET_MODE_CLIENT, OWN, ZOE, "Zoë", "uid", "Ready?",
                                       0);
         },
         "Zoë",
         {"Zoë", "Zoë - Private", "Ready?", ""}},
        {"the talker stops",
         [&] { plugin.onTalkStatusChangeEvent(HANDLER, 0, 0, ZOE); },
         "--",
         {"Lobby (2)", "Zoë - Private", "Ready?", ""}},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        const long long updates = display.count(CallKind::Update);

        c.change();

        ASSERT_TRUE(monoShows(c.mono)) << ::testing::PrintToString(display.visibleMonoFrame());
        ASSERT_TRUE(colourTitleIs(c.colourTitle));
        // Gives a surplus update time to show itself before the count is compared.
        ASSERT_TRUE(passLooked());
        // One and not two: a single update call covers both displays. The message is such a case
        // too, though it leaves the colour title as it was.
        EXPECT_EQ(display.count(CallKind::Update), updates + 1);
    }
}

TEST_F(MonoDisplayTest, ALibraryWithoutTheMonochromeEntryPointServesTheColourDisplay) {
    const standin::Display noMono(standin::Variant::WithoutMonoSetText);
    ASSERT_TRUE(noMono.loaded()) << noMono.error();
    noMono.reset();
    // Reported as connected, so that the absent entry point alone is what keeps the monochrome
    // display from being served.
    noMono.setMonoConnected(true);
    // Has to come before start(), so that the plugin loads this library and not the one behind the
    // fixture's display.
    testsupport::setLcdLibrarySetting(standin::Display::path(standin::Variant::WithoutMonoSetText));

    ASSERT_EQ(start(), 0);
    plugin.onTalkStatusChangeEvent(HANDLER, host::TALK_STATUS_TALKING, 0, ZOE);
    EXPECT_TRUE(noMono.waitUntil([&] { return testsupport::utf8(noMono.visibleTitle().text) == "Zoë"; }));

    EXPECT_EQ(testsupport::utf8(noMono.visible(0).text), "Lobby (2)");
    EXPECT_EQ(testsupport::utf8(noMono.visible(1).text), "   Zoë");
    // As many empty strings as the display has lines: nothing was written to it, although it
    // counted as plugged in.
    EXPECT_EQ(noMono.visibleMonoFrame(), MonoLines(lcd::MONO_LINE_COUNT));
}

}  // namespace
