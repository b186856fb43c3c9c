// End-to-end tests: the plugin module as the client drives it, with the client
// stand-in's table and the display stand-in found through the real setting.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "client/client_standin.h"
#include "client/plugin_module.h"
#include "display/display_control.h"
#include "present/frame.h"
#include "support/expected_screens.h"
#include "support/standin_fixture.h"

namespace testsupport {

class PluginTest : public StandinTest {
  protected:
    // Fresh stand-ins with one connection (handler 1) without a server,
    // current in the client, then what setUpClient() adds, and the setting
    // pointing at the full display.
    void SetUp() override;
    // The channels, clients and other connections a fixture's tests start
    // with.
    virtual void setUpClient() {}
    // Shuts a started plugin down and checks that every list and text the
    // client handed out came back.
    void TearDown() override;

    // Hands the table over and calls init, as the client does.
    int start();
    // The user switches to that server tab (0: the last one closed): the
    // client makes it current, then tells the plugin.
    void switchTab(uint64 handler) const;
    // The connection's status changes in the client, which then tells the
    // plugin.
    void reportStatus(uint64 handler, int status) const;
    // Calls shutdown and returns what it printed; stoppedNs is then the moment
    // shutdown returned, on the clock of both stand-ins' logs.
    std::string stop();

    // Waits until the display shows the Help screen as a whole.
    bool waitForHelp();
    static bool showsHelp(const standin::Display& display);
    // Waits until the display shows that title above those lines.
    ::testing::AssertionResult waitForLines(const std::string& title, const Lines& lines) const;
    ::testing::AssertionResult waitForTitle(const std::string& title) const;
    ::testing::AssertionResult waitForTitle(const std::string& title, const Colour& colour) const;

    // The plugin asks for the current handler each time it settles what
    // changed (also when that draws nothing), for a move request and a mute
    // toggle, and start-up once more for its status query.
    static std::size_t handlerQueries();

    // Waits until two button passes have begun since the call. A whole pause
    // lies between them, in which the plugin thread rendered whatever the
    // model held at the call: what the display shows then is all that it
    // will show of the events delivered before.
    ::testing::AssertionResult waitForRendered() const;

    // A press is seen down by one look at its button and up by the next; the
    // actions of that look are over once the next look begins with its OK
    // query.
    ::testing::AssertionResult pressButton(int mask) const;

    const clientstandin::PluginModule& plugin = clientstandin::pluginModule();
    bool started = false;
    std::int64_t stoppedNs = 0;
};

std::string utf8(const std::u16string& text);

}  // namespace testsupport
