#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "display/display_control.h"
#include "lcd/lcd_api.h"
#include "lcd/lcd_binding.h"
#include "loader/module.h"
#include "platform/platform.h"
#include "support/display_checks.h"
#include "support/system.h"

namespace {

using standin::Variant;
using testsupport::callTrace;

const char16_t APPLET[] = u"Korvane Teamspeak Display";

// The setting's limit is in bytes; the registry holds the name in UTF-16.
#ifdef _WIN32
constexpr std::size_t PATH_UNIT_BYTES = 2;
constexpr char SEPARATOR = '\\';
#else
constexpr std::size_t PATH_UNIT_BYTES = 1;
constexpr char SEPARATOR = '/';
#endif
// Characters of the longest usable name, its terminating zero not counted.
constexpr std::size_t LONGEST_PATH = platform::LIBRARY_PATH_BYTES / PATH_UNIT_BYTES - 1;

// The full stand-in's path lengthened to `length` characters by "." segments
// (and one doubled separator for an odd count), so it still names that file.
std::string paddedStandinPath(std::size_t length) {
    const std::string directory = standin::executableDirectory();
    const std::string path = standin::Display::path(Variant::Full);
    std::string file = path.substr(directory.size());
    // The rest of the path has no leading separator when the directory already ends in one; adding
    // it keeps the padding from running into the file name.
    if (file.empty() || file[0] != SEPARATOR)
        file.insert(file.begin(), SEPARATOR);
    std::string padding;
    // Each segment adds two characters, so the loop stops at the wanted length or one short of it.
    // With a directory of 10, a file part of 8 and a length of 21, one segment gives 20 and the
    // extra separator below gives 21.
    while (directory.size() + padding.size() + 2 + file.size() <= length) {
        padding += SEPARATOR;
        padding += '.';
    }
    if (directory.size() + padding.size() + file.size() < length)
        padding += SEPARATOR;
    return directory + padding + file;
}

class LcdBindingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(display.loaded()) << display.error();
        display.reset();
    }
    void TearDown() override { testsupport::clearLcdLibrarySetting(); }

    // Bound to the full stand-in before bindLcd runs, so a binding that failed
    // but kept old entry points would be seen calling it.
    static LcdBinding boundToStandin() {
        // The entry points are filled in directly, without going through the setting, so the
        // binding is live whatever the case has set.
        LcdBinding lcd;
        bindLcdEntryPoints(lcd, standin::loadModule(standin::Display::path(Variant::Full)));
        return lcd;
    }

    standin::Display display{Variant::Full};
};

TEST_F(LcdBindingTest, UnusableSettingLeavesEveryWrapperANoOp) {
    // The name has the proper folder and module suffix, so the only thing wrong with it is that no
    // such file exists.
    const std::string missing = standin::joinPath(standin::executableDirectory(),
                                                  std::string("korvane_no_display") + KORVANE_MODULE_SUFFIX);
    const struct {
        const char* name;
        bool set;
        std::string value;
    } cases[] = {
        {"no setting", false, ""},
        {"empty setting", true, ""},
        {"missing file", true, missing},
        {"a directory", true, standin::executableDirectory()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.set)
            testsupport::setLcdLibrarySetting(c.value);
        else
            testsupport::clearLcdLibrarySetting();
        LcdBinding lcd = boundToStandin();
        display.reset();
        // Answers a bound entry point would give as true.
        display.hold(lcd::BUTTON_OK, true);

        EXPECT_FALSE(bindLcd(lcd, APPLET, lcd::TYPE_COLOR));

        EXPECT_FALSE(lcdIsConnected(lcd, lcd::TYPE_COLOR));
        EXPECT_FALSE(lcdIsButtonPressed(lcd, lcd::BUTTON_OK));
        EXPECT_FALSE(lcdSetTitle(lcd, u"title", 1, 2, 3));
        EXPECT_FALSE(lcdSetText(lcd, 0, u"text", 1, 2, 3));
        lcdUpdate(lcd);
        lcdShutdown(lcd);
        // An empty trace covers the update and shutdown wrappers too, which return nothing that
        // could be checked.
        EXPECT_EQ(callTrace(display.calls()), "");
    }
}

TEST_F(LcdBindingTest, InitialisesTheFoundLibraryAndGivesItsAnswer) {
    const struct {
        const char16_t* applet;
        int lcdType;
        bool initResult;
    } cases[] = {
        {APPLET, lcd::TYPE_COLOR, true},
        {APPLET, lcd::TYPE_COLOR, false},
        {u"Another applet \u00E9", 1, true},
    };
    testsupport::setLcdLibrarySetting(standin::Display::path(Variant::Full));
    for (const auto& c : cases) {
        SCOPED_TRACE(standin::toUtf8(c.applet));
        display.reset();
        display.setInitResult(c.initResult);
        LcdBinding lcd;

        EXPECT_EQ(bindLcd(lcd, c.applet, c.lcdType), c.initResult);

        const std::vector<standin::Call> calls = display.calls();
        // Exactly one call, the init; the assertion also guards the reads of calls[0] that follow.
        ASSERT_EQ(callTrace(calls), "I");
        EXPECT_EQ(calls[0].text, c.applet);
        EXPECT_EQ(calls[0].arg, c.lcdType);
        EXPECT_EQ(display.initialised(), c.initResult);
        // Binding happens before init: a refusing library is still reachable.
        EXPECT_TRUE(lcdIsConnected(lcd, lcd::TYPE_COLOR));
    }
}

// Each wrapper must reach its own entry point with its own arguments.
TEST_F(LcdBindingTest, WrappersCallTheirEntryPoints) {
    testsupport::setLcdLibrarySetting(standin::Display::path(Variant::Full));
    LcdBinding lcd;
    ASSERT_TRUE(bindLcd(lcd, APPLET, lcd::TYPE_COLOR));
    // Drops the init from the record, so the trace and the indexes into it start at the first
    // wrapper call.
    display.reset();

    EXPECT_TRUE(lcdIsConnected(lcd, lcd::TYPE_COLOR));
    // The same query now has to give the opposite answer, which a wrapper returning a fixed value
    // could not do.
    display.setConnected(false);
    EXPECT_FALSE(lcdIsConnected(lcd, lcd::TYPE_COLOR));
    display.press(lcd::BUTTON_MENU);
    EXPECT_FALSE(lcdIsButtonPressed(lcd, lcd::BUTTON_UP));
    EXPECT_TRUE(lcdIsButtonPressed(lcd, lcd::BUTTON_MENU));
    EXPECT_TRUE(lcdSetTitle(lcd, u"Title \u00E9", 1, 2, 3));
    // The line number and the six colour parts of title and text are chosen so that swapped
    // arguments or a mix-up of the two calls would show.
    EXPECT_TRUE(lcdSetText(lcd, 3, u"Line", 4, 5, 6));
    EXPECT_EQ(standin::toUtf8(display.visible(3).text), "");
    lcdUpdate(lcd);
    lcdShutdown(lcd);

    EXPECT_EQ(callTrace(display.calls()), "C C B B T L3 U S");
    const standin::Line title = display.visibleTitle();
    EXPECT_EQ(title.text, u"Title \u00E9");
    EXPECT_EQ((std::array<int, 3>{title.red, title.green, title.blue}), (std::array<int, 3>{1, 2, 3}));
    const standin::Line line = display.visible(3);
    EXPECT_EQ(line.text, u"Line");
    EXPECT_EQ((std::array<int, 3>{line.red, line.green, line.blue}), (std::array<int, 3>{4, 5, 6}));
    EXPECT_EQ(display.calls()[0].arg, lcd::TYPE_COLOR);
    // Index 2 is the first button query, after the two connection queries in the trace.
    EXPECT_EQ(display.calls()[2].arg, lcd::BUTTON_UP);
    EXPECT_FALSE(display.initialised());
}

TEST_F(LcdBindingTest, LibraryWithoutInitIsRefusedButStillBound) {
    const standin::Display noInit(Variant::WithoutInit);
    ASSERT_TRUE(noInit.loaded()) << noInit.error();
    noInit.reset();
    testsupport::setLcdLibrarySetting(standin::Display::path(Variant::WithoutInit));
    LcdBinding lcd;

    EXPECT_FALSE(bindLcd(lcd, APPLET, lcd::TYPE_COLOR));

    EXPECT_TRUE(lcdIsConnected(lcd, lcd::TYPE_COLOR));
    noInit.setConnected(false);
    EXPECT_FALSE(lcdIsConnected(lcd, lcd::TYPE_COLOR));
    EXPECT_TRUE(lcdSetText(lcd, 0, u"drawn", 255, 255, 255));
    // There is no "I" because the library has no init to call; the other entry points work
    // although bindLcd returned false.
    EXPECT_EQ(callTrace(noInit.calls()), "C C L0");
    EXPECT_EQ(callTrace(display.calls()), "");
}

TEST_F(LcdBindingTest, LibraryWithoutSetTextDrawsTitlesOnly) {
    const standin::Display noText(Variant::WithoutSetText);
    ASSERT_TRUE(noText.loaded()) << noText.error();
    noText.reset();
    testsupport::setLcdLibrarySetting(standin::Display::path(Variant::WithoutSetText));
    LcdBinding lcd;

    EXPECT_TRUE(bindLcd(lcd, APPLET, lcd::TYPE_COLOR));

    // The missing entry point makes this one wrapper answer false without a call, and the trace
    // below has no "L0"; title and update still get through.
    EXPECT_FALSE(lcdSetText(lcd, 0, u"lost", 255, 255, 255));
    EXPECT_TRUE(lcdSetTitle(lcd, u"kept", 204, 0, 0));
    lcdUpdate(lcd);
    EXPECT_EQ(callTrace(noText.calls()), "I T U");
    EXPECT_EQ(standin::toUtf8(noText.visible(0).text), "");
    EXPECT_EQ(standin::toUtf8(noText.visibleTitle().text), "kept");
}

// A name that fills the buffer up to its terminating zero is used; one
// character more is not, even though it names the same file.
TEST_F(LcdBindingTest, SettingIsUsedOnlyWhenItsZeroFitsTheBuffer) {
    // Leaves room for at least two characters of padding at the shortest length tested, since a
    // path cannot be padded to less than its own size.
    ASSERT_LT(standin::Display::path(Variant::Full).size() + 2, LONGEST_PATH);
    // Each side of the limit has one odd and one even length, so the doubled separator cannot be
    // what decides the result. If the buffer held 100 characters, 98 and 99 would bind, while 100
    // and 101 would not.
    const struct {
        std::size_t length;
        bool bound;
    } cases[] = {
        {LONGEST_PATH - 1, true},
        {LONGEST_PATH, true},
        {LONGEST_PATH + 1, false},
        {LONGEST_PATH + 2, false},
    };
    for (const auto& c : cases) {
        const std::string path = paddedStandinPath(c.length);
        SCOPED_TRACE(std::to_string(c.length) + " characters: " + path);
        // Confirms the padding before the result is judged, because a wrong length would test the
        // wrong side of the limit.
        ASSERT_EQ(path.size(), c.length);
        testsupport::setLcdLibrarySetting(path);
        display.reset();
        LcdBinding lcd;

        EXPECT_EQ(bindLcd(lcd, APPLET, lcd::TYPE_COLOR), c.bound);

        EXPECT_EQ(callTrace(display.calls()), c.bound ? "I" : "");
        EXPECT_EQ(lcdIsConnected(lcd, lcd::TYPE_COLOR), c.bound);
    }
}

}  // namespace
