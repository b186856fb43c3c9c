// End-to-end tests on the stand-in set up as a community server: the user
// (client 1) in Lobby with Anna and Mod, Ben in Music, on connection 1.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "client/community_server.h"
#include "lcd/lcd_api.h"
#include "support/plugin_fixture.h"

namespace testsupport {

// Brings the plugin up against a populated server and gives tests ways to wait for what the
// display shows. SetUp fills the server before the plugin is started; a test then calls
// startOnList, which connects and waits for the channel list, and goes on from that known screen.
// The display is waited for, not read once, because a drawing may come after the call that caused
// it.
constexpr uint64 SERVER = 1;
constexpr anyID ME = 1;
constexpr anyID ANNA = 2;
constexpr anyID MOD = 3;
constexpr anyID BEN = 4;

class CommunityTest : public testsupport::PluginTest {
  protected:
    void setUpClient() override {
        // The user, client 1, is in Lobby.
        ASSERT_TRUE(clientstandin::seedCommunityServer(SERVER, "You"));
        ASSERT_TRUE(clientstandin::addClient(SERVER, ANNA, "Anna", clientstandin::community::LOBBY));
        ASSERT_TRUE(clientstandin::addClient(SERVER, MOD, "Mod", clientstandin::community::LOBBY));
        ASSERT_TRUE(clientstandin::addClient(SERVER, BEN, "Ben", clientstandin::community::MUSIC));
    }

    void startOnList() {
        ASSERT_EQ(start(), 0);
        ASSERT_TRUE(waitForHelp());
        reportStatus(SERVER, host::STATUS_ESTABLISHED);
        ASSERT_TRUE(waitForLines("--", {"Lobby (3)", "   Anna", "   Mod"}));
    }

    // Menu, View Messages: the newest entry's header and first line.
    void expectNewestLogEntry(const std::string& header, const std::string& text) {
        ASSERT_TRUE(pressButton(lcd::BUTTON_MENU));
        ASSERT_TRUE(pressButton(lcd::BUTTON_DOWN));
        ASSERT_TRUE(pressButton(lcd::BUTTON_DOWN));
        ASSERT_TRUE(pressButton(lcd::BUTTON_OK));
        EXPECT_TRUE(display.waitUntil([&] { return visibleText(2) == header && visibleText(3) == text; }))
            << visibleText(2) << " / " << visibleText(3);
    }
};

}  // namespace testsupport
