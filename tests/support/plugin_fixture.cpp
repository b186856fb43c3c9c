#include "support/plugin_fixture.h"

#include "lcd/lcd_api.h"
#include "support/config_folder.h"
#include "support/display_checks.h"
#include "support/expected_screens.h"
#include "support/system.h"

namespace testsupport {

// A failed assertion leaves SetUp() at once; GoogleTest then skips the test body but still runs
// TearDown().
void PluginTest::SetUp() {
    ASSERT_EQ(plugin.error, "");
    ASSERT_TRUE(display.loaded()) << display.error();
    clientstandin::reset();
    useFreshConfigFolder();
    display.reset();
    setLcdLibrarySetting(standin::Display::path(standin::Variant::Full));
    // Comes before setUpClient(), because overrides such as LobbyListTest's change the status of
    // connection 1, which must exist by then.
    useConnection(1, host::STATUS_DISCONNECTED);
    setUpClient();
}

void PluginTest::TearDown() {
    if (started)
        stop();
    clearLcdLibrarySetting();
    // Checked after the shutdown, so that what the plugin gives back while stopping still counts
    // as returned.
    EXPECT_EQ(clientstandin::accountingProblems(), "");
}

int PluginTest::start() {
    plugin.setFunctionPointers(clientstandin::functionTable());
    int result = plugin.init();
    // Set whatever init returned, so TearDown() calls shutdown after a failed start too.
    started = true;
    return result;
}

void PluginTest::switchTab(uint64 handler) const {
    clientstandin::setCurrentHandler(handler);
    plugin.currentServerConnectionChanged(handler);
}

void PluginTest::reportStatus(uint64 handler, int status) const {
    // On failure this leaves reportStatus() before the plugin is told, but the calling test runs
    // on.
    ASSERT_TRUE(clientstandin::setConnectionStatus(handler, status));
    plugin.onConnectStatusChangeEvent(handler, status, 0);
}

std::string PluginTest::stop() {
    StdoutCapture capture;
    plugin.shutdown();
    // Taken before the capture is read back, so the file work does not count towards the
    // shutdown's time.
    stoppedNs = clientstandin::nowNs();
    started = false;
    return capture.text();
}

// Every line, so that a message left over from before shows up as a difference.
bool PluginTest::showsHelp(const standin::Display& display) {
    if (utf8(display.visibleTitle().text) != "Help")
        return false;
    for (int line = 0; line < lcd::LINE_COUNT; ++line) {
        if (utf8(display.visible(line).text) != HELP_LINES[line])
            return false;
    }
    return true;
}

bool PluginTest::waitForHelp() {
    return display.waitUntil([this] { return showsHelp(display); });
}

::testing::AssertionResult PluginTest::waitForLines(const std::string& title, const Lines& lines) const {
    if (display.waitUntil([&] { return visibleTitle() == title && visibleLines() == lines; }))
        return ::testing::AssertionSuccess();
    // The display is read anew here, so a change just after the wait gave up can make both halves
    // of the message look alike.
    return ::testing::AssertionFailure() << "expected\n"
                                         << describe(title, lines) << "but the display shows\n"
                                         << describe(visibleTitle(), visibleLines());
}

::testing::AssertionResult PluginTest::waitForTitle(const std::string& title) const {
    if (display.waitUntil([&] { return visibleTitle() == title; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "title is \"" << visibleTitle() << "\"";
}

::testing::AssertionResult PluginTest::waitForTitle(const std::string& title, const Colour& colour) const {
    if (display.waitUntil([&] { return bool(showsTitle(title, colour)); }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "title stayed so: " << showsTitle(title, colour).message();
}

std::size_t PluginTest::handlerQueries() {
    return clientstandin::callCount(host::getCurrentServerConnectionHandlerID);
}

::testing::AssertionResult PluginTest::pressButton(int mask) const {
    display.press(mask);
    if (!display.waitUntil([&] { return display.comingQueries(mask) == 0; }))
        return ::testing::AssertionFailure() << "button " << mask << " was never seen pressed and released";
    // Read only once the release was seen. With 40 OK queries by then, the wait below ends at 41,
    // the start of the next look; a count taken before the press could be passed by the very look
    // that saw the button down.
    const long long ok = display.queries(lcd::BUTTON_OK);
    if (!display.waitUntil([&] { return display.queries(lcd::BUTTON_OK) > ok; }))
        return ::testing::AssertionFailure() << "no button pass followed the press of " << mask;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PluginTest::waitForRendered() const {
    const long long passes = display.queries(lcd::BUTTON_OK);
    // With 7 queries on entry the wait ends at 9. Query 8 may follow a render that was already
    // under way at the call, so it alone proves nothing; the whole stretch from 8 to 9 lies after
    // the call.
    if (!display.waitUntil([&] { return display.queries(lcd::BUTTON_OK) >= passes + 2; }))
        return ::testing::AssertionFailure() << "the plugin thread made no two button passes";
    return ::testing::AssertionSuccess();
}

std::string utf8(const std::u16string& text) {
    return standin::toUtf8(text);
}

}  // namespace testsupport
