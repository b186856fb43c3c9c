// The Settings screen on both displays, what each setting does to the
// messages that arrive, and the settings kept over a restart of the plugin.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "input/mono_buttons.h"
#include "lcd/lcd_api.h"
#include "model/ui_state.h"
#include "plugin/button_pass.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "plugin/lifecycle.h"
#include "present/frame.h"
#include "settings/settings.h"
#include "support/config_folder.h"
#include "support/expected_screens.h"
#include "support/screen_fixture.h"
#include "support/system.h"
#include "view/menu.h"

namespace {

using namespace testsupport;

// The rows in screen order, so an index here is also the row number used for the mark: index 3 is
// Pokes, index 4 is Messages stay. Tests copy the list and change one entry to say what a step
// should have done.
const std::vector<std::string> DEFAULT_ROWS = {
    "Private messages: on",    "Channel messages: on", "Server messages: on", "Pokes: on",
    "Messages stay: until OK", "Other tabs: shown",
};

class SettingsScreenTest : public ScreenTest {
  protected:
    // Runs the button's action and then the redraw on the calling thread, so the checks after a
    // press see its result without waiting.
    void press(int button) {
        actOnButton(p, button);
        refreshDisplay(p);
    }
    // The same monochrome button can stand for different colour buttons on different screens, so
    // the screen is looked up anew for each press. That lookup has let go of the model's lock
    // before the press acts.
    void pressMono(int monoButton) { press(colourButtonFor(monoButton, screenShown())); }
    ScreenId screenShown() {
        std::lock_guard<ModelLock> hold(p.model.lock);
        return p.model.ui.screen;
    }
    // Returns a copy taken under the model's lock, so a test can compare it after the lock is
    // released.
    settings::Settings chosen() {
        std::lock_guard<ModelLock> hold(p.model.lock);
        return p.model.settings;
    }
    ::testing::AssertionResult showsRows(const std::vector<std::string>& rows, std::int32_t selected) const {
        // Checks from the top line down and returns the first mismatch with its own message. Lines
        // below the last given row are not looked at.
        for (int line = 0; line < static_cast<int>(rows.size()); ++line)
            if (::testing::AssertionResult shown =
                    shows(line, selectorRow(rows[static_cast<std::size_t>(line)], line == selected),
                          colour::listBlue);
                !shown)
                return shown;
        return ::testing::AssertionSuccess();
    }
};

// From the Menu's Settings entry: the rows with their defaults, Down and Up
// move the mark and stop at either end, OK steps the marked row, Cancel goes
// back to the Menu on its Settings entry.
TEST_F(SettingsScreenTest, TheColourScreenWalksStepsAndGoesBack) {
    // Row 6 is the Menu's Settings entry; the way back is checked against the same row at the end.
    drawScreen(screen::Menu, 6);
    press(lcd::BUTTON_OK);
    EXPECT_TRUE(showsTitle("Settings", colour::titleRed));
    EXPECT_TRUE(showsRows(DEFAULT_ROWS, 0));

    // The mark is already on row 0, so Up must leave it there rather than wrap to the last row.
    press(lcd::BUTTON_UP);
    EXPECT_TRUE(showsRows(DEFAULT_ROWS, 0));
    press(lcd::BUTTON_OK);
    std::vector<std::string> rows = DEFAULT_ROWS;
    rows[0] = "Private messages: off";
    EXPECT_TRUE(showsRows(rows, 0));
    press(lcd::BUTTON_OK);
    EXPECT_TRUE(showsRows(DEFAULT_ROWS, 0));

    // Five presses reach row 5 from row 0; the sixth must change nothing.
    for (int k = 0; k < 6; ++k)
        press(lcd::BUTTON_DOWN);
    EXPECT_TRUE(showsRows(DEFAULT_ROWS, 5));
    press(lcd::BUTTON_OK);
    rows = DEFAULT_ROWS;
    rows[5] = "Other tabs: hidden";
    EXPECT_TRUE(showsRows(rows, 5));

    // Messages stay steps through its four values and wraps.
    press(lcd::BUTTON_UP);
    // The row starts at "until OK", so the fourth OK has to bring it back there. The other tabs
    // stay hidden in the expected rows throughout, which also shows that stepping one row leaves
    // another alone.
    for (const char* value : {"10 s", "30 s", "60 s", "until OK"}) {
        press(lcd::BUTTON_OK);
        rows[4] = std::string("Messages stay: ") + value;
        EXPECT_TRUE(showsRows(rows, 4)) << value;
    }

    press(lcd::BUTTON_CANCEL);
    EXPECT_TRUE(showsTitle("Menu", colour::titleRed));
    EXPECT_TRUE(shows(6, " > Settings", colour::listBlue));
    // The step made on row 5 must outlast leaving the screen.
    EXPECT_FALSE(chosen().otherTabsShown);
}

// The monochrome display pages the rows by three; button 1 goes back.
TEST_F(SettingsScreenTest, TheMonochromeScreenPagesByThreeAndButtonOneGoesBack) {
    // The display's state and the presenter's own flag are both set by hand before the first
    // drawing.
    display.setMonoConnected(true);
    p.display.monoPresenter.connected = true;
    drawScreen(screen::Menu, 6);
    pressMono(lcd::MONO_BUTTON_4);
    EXPECT_EQ(display.visibleMonoFrame(), (MonoLines{"Settings", "> Private messages: on",
                                                     "  Channel messages: on", "  Server messages: on"}));
    // Four steps down from row 0 mark row 4. With three rows to a page that is the second page,
    // rows 3 to 5, with the mark on its middle line.
    for (int k = 0; k < 4; ++k)
        pressMono(lcd::MONO_BUTTON_3);
    pressMono(lcd::MONO_BUTTON_4);
    EXPECT_EQ(display.visibleMonoFrame(),
              (MonoLines{"Settings", "  Pokes: on", "> Messages stay: 10 s", "  Other tabs: shown"}));
    pressMono(lcd::MONO_BUTTON_1);
    EXPECT_EQ(screenShown(), screen::Menu);
    EXPECT_EQ(display.visibleMonoFrame()[0], "Menu");
    EXPECT_EQ(chosen().stay, settings::MessageStay::Seconds10);
}

// Each setting turned away from its default, and which arrivals are then
// shown and logged: a text message of each target mode, a poke, and another
// tab's message while this tab is shown.
TEST_F(SettingsScreenTest, EachSettingKeepsOutWhatItNamesAndNothingElse) {
    // The order matters: the first three values plus one give the target modes 1 to 3, and each
    // value indexes the `shown` lists. ARRIVALS is the loop's bound.
    enum Arrival { PrivateText, ChannelText, ServerText, OtherModeText, Poke, OtherTabText, ARRIVALS };
    const struct {
        const char* name;
        std::function<void(settings::Settings&)> change;
        std::vector<bool> shown;  // by Arrival
    } cases[] = {
        {"defaults", [](settings::Settings&) {}, {true, true, true, true, true, true}},
        {"private off",
         [](settings::Settings& s) { s.privateMessages = false; },
         {false, true, true, true, true, false}},
        {"channel off",
         [](settings::Settings& s) { s.channelMessages = false; },
         {true, false, true, true, true, true}},
        {"server off",
         [](settings::Settings& s) { s.serverMessages = false; },
         {true, true, false, true, true, true}},
        {"pokes off", [](settings::Settings& s) { s.pokes = false; }, {true, true, true, true, false, true}},
        {"other tabs hidden",
         [](settings::Settings& s) { s.otherTabsShown = false; },
         {true, true, true, true, true, false}},
    };
    const uint64 OTHER_TAB = HANDLER + 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int arrival = 0; arrival < ARRIVALS; ++arrival) {
            SCOPED_TRACE("arrival " + std::to_string(arrival));
            // A case that expects nothing needs a model without the message or log entry of the
            // arrival before.
            freshCase();
            {
                // The lock covers only the set-up; the arrival functions below are called without
                // it.
                std::lock_guard<ModelLock> hold(p.model.lock);
                p.model.currentTab = HANDLER;
                c.change(p.model.settings);
            }
            switch (arrival) {
                case PrivateText:
                case ChannelText:
                case ServerText:
                    textMessageArrived(p, HANDLER, static_cast<anyID>(arrival + 1), 50, "Zed", "hello");
                    break;
                case OtherModeText:
                    // Mode 7 is none of the three modes with a setting, so this message is
                    // expected in every case.
                    textMessageArrived(p, HANDLER, 7, 50, "Zed", "hello");
                    break;
                case Poke:
                    pokeArrived(p, HANDLER, "Zed", "hello");
                    break;
                case OtherTabText:
                    // Sent with mode 1, as a private message is, so it is kept out both by
                    // "private off" and by "other tabs hidden".
                    textMessageArrived(p, OTHER_TAB, 1, 50, "Zed", "hello");
                    break;
            }
            refreshDisplay(p);
            std::lock_guard<ModelLock> hold(p.model.lock);
            const bool expected = c.shown[static_cast<std::size_t>(arrival)];
            EXPECT_EQ(p.model.message != nullptr, expected);
            // The newest log entry is at the last index; an empty sender there means nothing was
            // logged.
            EXPECT_EQ(logEntryAt(p.model, LOG_ENTRIES - 1).sender.empty(), !expected);
        }
    }
}

// Chosen on the display, written by the plugin thread (at the latest as it
// ends), read again by the next start, as a new process would.
TEST_F(SettingsScreenTest, TheSettingsSurviveARestartOfThePlugin) {
    // Must come before the first start, which is expected to find no stored settings and so keep
    // the defaults.
    useFreshConfigFolder();
    setLcdLibrarySetting(standin::Display::path(standin::Variant::Full));
    ASSERT_EQ(initPlugin(p), 0);
    EXPECT_EQ(chosen(), settings::Settings{});
    {
        std::lock_guard<ModelLock> hold(p.model.lock);
        // Opens the screen directly on row 3, Pokes, without going through the Menu.
        p.model.ui.screen = screen::Settings;
        p.model.ui.settingsRow = 3;
    }
    // The first OK turns pokes off. Down moves to Messages stay, where two more steps go from
    // "until OK" over 10 s to 30 s.
    actOnButton(p, lcd::BUTTON_OK);
    actOnButton(p, lcd::BUTTON_DOWN);
    actOnButton(p, lcd::BUTTON_OK);
    actOnButton(p, lcd::BUTTON_OK);
    shutdownPlugin(p);

    settings::Settings expected;
    expected.pokes = false;
    expected.stay = settings::MessageStay::Seconds30;
    {
        std::lock_guard<ModelLock> hold(p.model.lock);
        // The same plugin object is started again, so its settings are put back to the defaults
        // first. Otherwise the values left in memory would satisfy the check even if nothing had
        // been read.
        p.model.settings = settings::Settings{};
    }
    ASSERT_EQ(initPlugin(p), 0);
    EXPECT_EQ(chosen(), expected);
    shutdownPlugin(p);
    clearLcdLibrarySetting();
    // Neither the two starts nor the saving and reading in between may leave a line in the
    // client's log.
    EXPECT_TRUE(clientstandin::clientLog().empty());
}

}  // namespace
