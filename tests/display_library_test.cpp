// The display library's numbers and signatures, written out as the library
// defines them. The plugin's header, the display stand-in and the tests must
// not share one source for them: a wrong number there would be agreed with
// by all three. Here each is stated as a plain number, and each button is
// pressed by its number on the stand-in, which knows only the library's.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "client/client_standin.h"
#include "display/display_control.h"
#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "support/client_setup.h"
#include "support/plugin_fixture.h"

namespace {

using testsupport::utf8;

// The plugin calls the library through these types: one that drifted from
// the library's signature would still link, and then pass the wrong
// arguments.
static_assert(std::is_same_v<decltype(&LogiLcdInit), lcd::InitFn>);
static_assert(std::is_same_v<decltype(&LogiLcdIsConnected), lcd::IsConnectedFn>);
static_assert(std::is_same_v<decltype(&LogiLcdIsButtonPressed), lcd::IsButtonPressedFn>);
static_assert(std::is_same_v<decltype(&LogiLcdUpdate), lcd::UpdateFn>);
static_assert(std::is_same_v<decltype(&LogiLcdShutdown), lcd::ShutdownFn>);
static_assert(std::is_same_v<decltype(&LogiLcdColorSetTitle), lcd::ColorSetTitleFn>);
static_assert(std::is_same_v<decltype(&LogiLcdColorSetText), lcd::ColorSetTextFn>);
static_assert(std::is_same_v<decltype(&LogiLcdMonoSetText), lcd::MonoSetTextFn>);

TEST(DisplayLibraryTest, ThePluginUsesTheLibrarysNumbers) {
    const struct {
        const char* name;
        int plugin;
        int library;
    } cases[] = {
        {"the monochrome type", lcd::TYPE_MONO, 1},
        {"the colour type", lcd::TYPE_COLOR, 2},
        {"both types", lcd::TYPE_BOTH, 3},
        {"the colour display's lines", lcd::LINE_COUNT, 8},
        {"the monochrome display's lines", lcd::MONO_LINE_COUNT, 4},
        {"Left", lcd::BUTTON_LEFT, 0x0100},
        {"Right", lcd::BUTTON_RIGHT, 0x0200},
        {"OK", lcd::BUTTON_OK, 0x0400},
        {"Cancel", lcd::BUTTON_CANCEL, 0x0800},
        {"Up", lcd::BUTTON_UP, 0x1000},
        {"Down", lcd::BUTTON_DOWN, 0x2000},
        {"Menu", lcd::BUTTON_MENU, 0x4000},
        {"the first monochrome button", lcd::MONO_BUTTON_1, 0x01},
        {"the second monochrome button", lcd::MONO_BUTTON_2, 0x02},
        {"the third monochrome button", lcd::MONO_BUTTON_3, 0x04},
        {"the fourth monochrome button", lcd::MONO_BUTTON_4, 0x08},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.plugin, c.library) << c.name;
}

class DisplayButtonsTest : public testsupport::PluginTest {
  protected:
    void SetUp() override {
        PluginTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(clientstandin::setConnectionStatus(1, host::STATUS_ESTABLISHED));
        ASSERT_TRUE(testsupport::addLobby(1, 1, 10));
    }
};

// Each press is of the library's number for the button, one after the other
// from the list, and shows what that button does.
TEST_F(DisplayButtonsTest, EachColourButtonActsByTheLibrarysMask) {
    const struct {
        const char* name;
        int mask;
        const char* title;
        int line;
        const char* text;
    } presses[] = {
        {"Left opens Help", 0x0100, "Help", 0, "Korvane LCD Display for TS3"},
        {"OK on Help opens the list", 0x0400, "--", 0, "Lobby (1)"},
        {"Right opens Move Channels", 0x0200, "Move (Page 1/1)", 0, " > Lobby"},
        {"Cancel goes back to the list", 0x0800, "--", 0, "Lobby (1)"},
        {"Menu opens the Menu", 0x4000, "Menu", 0, " > Channel Client List"},
        {"Down moves the highlight down", 0x2000, "Menu", 1, " > Move Channels"},
        {"Up moves it back up", 0x1000, "Menu", 0, " > Channel Client List"},
    };
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(display.waitUntil([&] { return utf8(display.visible(0).text) == "Lobby (1)"; }));
    for (const auto& c : presses) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(pressButton(c.mask));
        EXPECT_TRUE(display.waitUntil([&] {
            return utf8(display.visibleTitle().text) == c.title &&
                   utf8(display.visible(c.line).text) == c.text;
        })) << utf8(display.visibleTitle().text)
            << " / " << utf8(display.visible(c.line).text);
    }
}

TEST_F(DisplayButtonsTest, EachMonochromeButtonActsByTheLibrarysMask) {
    const struct {
        const char* name;
        int mask;
        std::vector<std::string> lines;
    } presses[] = {
        {"the first opens the Menu",
         0x01,
         {"Menu", "> Channel Client List", "  Move Channels", "  View Messages"}},
        {"the third moves the highlight down",
         0x04,
         {"Menu", "  Channel Client List", "> Move Channels", "  View Messages"}},
        {"the second moves it back up",
         0x02,
         {"Menu", "> Channel Client List", "  Move Channels", "  View Messages"}},
        {"the fourth opens the list", 0x08, {"Lobby (1)", "", "", ""}},
    };
    display.setMonoConnected(true);
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(display.waitUntil([&] { return display.visibleMonoFrame()[0] == "Lobby (1)"; }));
    for (const auto& c : presses) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(pressButton(c.mask));
        EXPECT_TRUE(display.waitUntil([&] { return display.visibleMonoFrame() == c.lines; }))
            << display.renderMono();
    }
}

}  // namespace
