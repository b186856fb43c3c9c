#include "support/plugin_fixture.h"

#include "support/system.h"

namespace testsupport {

void PluginTest::SetUp() {
    ASSERT_EQ(plugin.error, "");
    ASSERT_TRUE(display.loaded()) << display.error();
    clientstandin::reset();
    display.reset();
    setLcdLibrarySetting(standin::Display::path(standin::Variant::Full));
    useConnection(1, host::STATUS_DISCONNECTED);
}

void PluginTest::TearDown() {
    if (started)
        stop();
    clearLcdLibrarySetting();
    EXPECT_EQ(clientstandin::accountingProblems(), "");
}

void PluginTest::useConnection(uint64 handler, int status, anyID ownClientId) {
    clientstandin::addConnection(handler, status, ownClientId);
    clientstandin::setCurrentHandler(handler);
}

int PluginTest::start() {
    plugin.setFunctionPointers(clientstandin::functionTable());
    int result = plugin.init();
    started = true;
    return result;
}

std::string PluginTest::stop() {
    StdoutCapture capture;
    plugin.shutdown();
    started = false;
    return capture.text();
}

bool PluginTest::showsHelp(const standin::Display& display) {
    return utf8(display.visibleTitle().text) == "Help" &&
           utf8(display.visible(0).text) == "Korvane LCD Display for TS3" &&
           utf8(display.visible(6).text) == "Cancel: Go back";
}

bool PluginTest::waitForHelp() {
    return display.waitUntil([this] { return showsHelp(display); });
}

std::string utf8(const std::u16string& text) {
    return standin::toUtf8(text);
}

}  // namespace testsupport
