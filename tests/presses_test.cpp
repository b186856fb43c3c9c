// Presses as a person makes them: tapped, pressed twice quickly, held for a
// while. First the look at one button as a function of what it sees and when;
// then the button passes on a fresh record, one pass a look, with the display
// stand-in holding buttons for a number of looks; then the plugin thread
// itself, which must miss no press and write nothing while nothing changes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "input/buttons.h"
#include "input/presses.h"
#include "input/requests.h"
#include "lcd/lcd_api.h"
#include "model/settle.h"
#include "plugin/button_pass.h"
#include "plugin/frame_loop.h"
#include "support/client_setup.h"
#include "support/plugin_fixture.h"
#include "support/unit_fixture.h"
#include "view/render.h"

namespace {

using namespace std::chrono_literals;
using standin::CallKind;

// --- One button, look by look ---

struct LookCase {
    const char* name;
    // What each look sees, '#' down and '.' up, one look every LOOK_EVERY.
    const char* looks;
    // What each look makes of it: 'P' a press, 'R' a repeat, '.' nothing.
    const char* seen;
};

std::string seenAt(const char* looks) {
    PressState state;
    std::string seen;
    for (std::size_t i = 0; looks[i] != '\0'; ++i) {
        const Seen s = lookAtButton(state, looks[i] == '#', LOOK_EVERY * static_cast<int>(i));
        seen += s == Seen::Press ? 'P' : s == Seen::Repeat ? 'R' : '.';
    }
    return seen;
}

// 500 ms is the 17th look (510 ms), then every 250 ms the first look at or
// after it: 750 ms (look 25), 1000 ms (look 34), 1250 ms (look 42).
TEST(LookAtButtonTest, PressesAndRepeatsFollowWhatEachLookSees) {
    const LookCase cases[] = {
        {"a tap seen once", ".#.", ".P."},
        {"two quick presses", "#.#.", "P.P."},
        {"a short hold", "#####", "P...."},
        {"up again before the repeat", "################.#", "P................P"},
        {"held past the repeat", "###################", "P................R."},
        {"held on", "###########################################",
         "P................R.......R........R.......R"},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(seenAt(c.looks), c.seen);
    }
}

// A look that comes late repeats once, not once for every repeat it missed.
TEST(LookAtButtonTest, ALateLookRepeatsOnce) {
    PressState state;
    ASSERT_EQ(lookAtButton(state, true, 0ms), Seen::Press);
    EXPECT_EQ(lookAtButton(state, true, 2000ms), Seen::Repeat);
    EXPECT_EQ(lookAtButton(state, true, 2000ms + LOOK_EVERY), Seen::Nothing);
    EXPECT_EQ(lookAtButton(state, true, 2000ms + REPEAT_EVERY), Seen::Repeat);
}

TEST(LookAtButtonTest, OnlyUpAndDownRepeatAndOnlyWhereTheyWalkThroughRows) {
    const ScreenId screens[] = {screen::Help, screen::ChannelClientList, screen::MoveChannels, screen::Menu,
                                screen::MessageLog};
    for (const ButtonBinding& button : BUTTON_BINDINGS) {
        if (button.lcdType != lcd::TYPE_COLOR)
            continue;
        for (ScreenId shown : screens) {
            const bool walks =
                shown == screen::MoveChannels || shown == screen::Menu || shown == screen::MessageLog;
            const bool upOrDown = button.mask == lcd::BUTTON_UP || button.mask == lcd::BUTTON_DOWN;
            EXPECT_EQ(repeatsWhenHeld(button.mask, shown), walks && upOrDown)
                << "button " << button.mask << " on screen " << shown;
        }
    }
}

// --- Passes on a fresh record ---

constexpr uint64 HANDLER = 1;
constexpr anyID OWN_ID = 7;
constexpr uint64 LOBBY = 10;

class PressesTest : public testsupport::CaseTest {
  protected:
    void setUpCase() override {
        ASSERT_TRUE(useLobby(HANDLER, OWN_ID, LOBBY));
        ASSERT_TRUE(clientstandin::addChannels(HANDLER, 20, 11));
        ASSERT_TRUE(clientstandin::setSelfVariable(HANDLER, host::CLIENT_INPUT_MUTED, 0));
    }

    // Passes until every press given to the display has been seen whole,
    // then one more.
    void passUntilReleased(int mask) {
        for (int pass = 0; display.comingQueries(mask) > 0 && pass < 10000; ++pass)
            runButtonPass(p);
        runButtonPass(p);
    }

    std::size_t micWrites() const { return clientstandin::calls(host::setClientSelfVariableAsInt).size(); }
};

// Held for five seconds on the list, Down toggles the microphone once: a
// toggle held down must not toggle back.
TEST_F(PressesTest, AHeldToggleActsOnce) {
    pushScreen(screen::ChannelClientList, HANDLER);
    display.hold(lcd::BUTTON_DOWN, 5s);

    passUntilReleased(lcd::BUTTON_DOWN);

    EXPECT_EQ(micWrites(), 1u);
    EXPECT_EQ(clientstandin::selfVariable(HANDLER, host::CLIENT_INPUT_MUTED), 1);
    EXPECT_EQ(visibleText(0), "Lobby (1) [mic off]");
}

// Two quick presses toggle twice; each acts in the look that sees it go down.
TEST_F(PressesTest, TwoQuickPressesActTwice) {
    pushScreen(screen::ChannelClientList, HANDLER);
    display.press(lcd::BUTTON_DOWN);
    display.press(lcd::BUTTON_DOWN);

    passUntilReleased(lcd::BUTTON_DOWN);

    EXPECT_EQ(micWrites(), 2u);
    EXPECT_EQ(clientstandin::selfVariable(HANDLER, host::CLIENT_INPUT_MUTED), 0);
    EXPECT_EQ(visibleText(0), "Lobby (1)");
}

// Held, Down walks Move Channels row by row and onto the next page; OK held
// as long moves once.
TEST_F(PressesTest, HeldDownWalksTheChannelsAndHeldOkMovesOnce) {
    pushScreen(screen::MoveChannels, HANDLER);
    // A press, then repeats at 500, 750, ..., 2500 ms (the look at 2520):
    // nine more steps.
    display.hold(lcd::BUTTON_DOWN, 2530ms);

    passUntilReleased(lcd::BUTTON_DOWN);

    EXPECT_EQ(p.model.ui.channelPage, 1);
    EXPECT_EQ(p.model.ui.channelRow, 2);
    EXPECT_EQ(visibleText(2), " > Channel 20");

    display.hold(lcd::BUTTON_OK, 2520ms);
    passUntilReleased(lcd::BUTTON_OK);
    EXPECT_EQ(clientstandin::calls(host::requestClientMove).size(), 1u);
    EXPECT_EQ(p.model.ui.screen, screen::ChannelClientList);
}

// A repeat acts on the screen shown when it comes: Down held on the Menu
// walks, but once Menu's OK has shown the list, it repeats no toggle there.
TEST_F(PressesTest, ARepeatFollowsTheScreenShownWhenItComes) {
    pushScreen(screen::Menu, HANDLER);
    display.hold(lcd::BUTTON_DOWN, true);
    for (int pass = 0; pass < 18; ++pass)
        runButtonPass(p);
    ASSERT_EQ(p.model.ui.menuRow, 2);
    {
        std::lock_guard<ModelLock> hold(p.model.lock);
        p.model.ui.screen = screen::ChannelClientList;
        redrawScreen(p.model);
    }
    for (int pass = 0; pass < 40; ++pass)
        runButtonPass(p);
    display.hold(lcd::BUTTON_DOWN, false);

    EXPECT_EQ(micWrites(), 0u);
}

// The monochrome buttons press and repeat as the colour buttons they stand
// for: 3 (Down) held walks the Menu, 4 (OK) held on its microphone row
// toggles once.
TEST_F(PressesTest, MonochromeButtonsRepeatAsTheColourOnesTheyStandFor) {
    display.setMonoConnected(true);
    pushScreen(screen::Menu, HANDLER);
    // A press, then repeats at 500 and 750 ms.
    display.hold(lcd::MONO_BUTTON_3, 760ms);
    passUntilReleased(lcd::MONO_BUTTON_3);
    ASSERT_EQ(p.model.ui.menuRow, 3);

    display.hold(lcd::MONO_BUTTON_4, 2s);
    passUntilReleased(lcd::MONO_BUTTON_4);

    EXPECT_EQ(micWrites(), 1u);
    EXPECT_EQ(p.model.ui.screen, screen::Menu);
}

// --- The plugin thread ---

class PressesEndToEndTest : public testsupport::PluginTest {
  protected:
    void setUpClient() override {
        ASSERT_TRUE(clientstandin::setConnectionStatus(1, host::STATUS_ESTABLISHED));
        ASSERT_TRUE(testsupport::addLobby(1, 1, LOBBY));
        ASSERT_TRUE(clientstandin::setSelfVariable(1, host::CLIENT_INPUT_MUTED, 0));
    }

    bool waitForLooks(long long looks) const {
        const long long from = display.queries(lcd::BUTTON_OK);
        return display.waitUntil([&] { return display.queries(lcd::BUTTON_OK) >= from + looks; });
    }
};

// Three taps of one look each, given at once: each is seen, and the Menu's
// selector stands three rows down.
TEST_F(PressesEndToEndTest, NoTapIsMissed) {
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(pressButton(lcd::BUTTON_MENU));
    for (int tap = 0; tap < 3; ++tap)
        display.press(lcd::BUTTON_DOWN);

    ASSERT_TRUE(display.waitUntil([&] { return display.comingQueries(lcd::BUTTON_DOWN) == 0; }));
    ASSERT_TRUE(waitForLooks(1));

    EXPECT_TRUE(display.waitUntil([&] { return visibleText(3) == " > Mute microphone"; }));
}

// With nothing pressed and nothing changed the thread goes on looking and
// writes nothing: no title, no line, no update.
TEST_F(PressesEndToEndTest, NothingIsWrittenWhileNothingChanges) {
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(waitForLooks(2));
    const auto written = [&] {
        return display.count(CallKind::SetTitle) + display.count(CallKind::SetText) +
               display.count(CallKind::Update);
    };
    const long long before = written();

    ASSERT_TRUE(waitForLooks(20));

    EXPECT_EQ(written(), before);
}

// Held for 600 ms on the list, Down toggles the microphone once, and the
// header shows it.
TEST_F(PressesEndToEndTest, AHeldToggleActsOnceOnThePluginThread) {
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(display.waitUntil([&] { return visibleText(0) == "Lobby (1)"; }));
    display.hold(lcd::BUTTON_DOWN, 600ms);

    ASSERT_TRUE(display.waitUntil([&] { return display.comingQueries(lcd::BUTTON_DOWN) == 0; }));
    ASSERT_TRUE(waitForLooks(2));

    EXPECT_EQ(clientstandin::calls(host::setClientSelfVariableAsInt).size(), 1u);
    EXPECT_TRUE(display.waitUntil([&] { return visibleText(0) == "Lobby (1) [mic off]"; }));
}

}  // namespace
