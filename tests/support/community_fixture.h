// End-to-end tests on the stand-in set up as a community server: the user
// (client 1) in Lobby with Anna and Mod, Ben in Music, on connection 1.
#pragma once

#include <gtest/gtest.h>

#include <array>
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

using Lines = std::array<std::string, lcd::LINE_COUNT>;

class CommunityTest : public testsupport::PluginTest {
  protected:
    void SetUp() override {
        PluginTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be
        // checked for here.
        if (HasFatalFailure())
            return;
        // The user, client 1, is in Lobby.
        ASSERT_TRUE(clientstandin::seedCommunityServer(SERVER, "You"));
        ASSERT_TRUE(clientstandin::addClient(SERVER, ANNA, "Anna", clientstandin::community::LOBBY));
        ASSERT_TRUE(clientstandin::addClient(SERVER, MOD, "Mod", clientstandin::community::LOBBY));
        ASSERT_TRUE(clientstandin::addClient(SERVER, BEN, "Ben", clientstandin::community::MUSIC));
    }

    void startOnList() {
        ASSERT_EQ(start(), 0);
        ASSERT_TRUE(waitForHelp());
        // The status is set before the event is sent, so a plugin that asks for it while handling
        // the event finds the connection established.
        clientstandin::setConnectionStatus(SERVER, host::STATUS_ESTABLISHED);
        plugin.onConnectStatusChangeEvent(SERVER, host::STATUS_ESTABLISHED, 0);
        // Lines not named here are empty strings and must be blank on the display too. The count
        // of 3 includes the user, who gets no row.
        ASSERT_TRUE(waitForLines("--", {"Lobby (3)", "   Anna", "   Mod"}));
    }

    Lines shown() const {
        Lines lines;
        for (int line = 0; line < lcd::LINE_COUNT; ++line)
            lines[line] = utf8(display.visible(line).text);
        return lines;
    }

    ::testing::AssertionResult waitForLines(const std::string& title, const Lines& lines) const {
        // Title and lines are tested in one condition, so a match of each at different times is
        // not enough.
        if (display.waitUntil([&] { return utf8(display.visibleTitle().text) == title && shown() == lines; }))
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "title \"" << utf8(display.visibleTitle().text) << "\"";
        for (const std::string& line : shown())
            failure << "\n\"" << line << "\"";
        return failure;
    }

    ::testing::AssertionResult waitForTitle(const std::string& title) const {
        if (display.waitUntil([&] { return utf8(display.visibleTitle().text) == title; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "title is \"" << utf8(display.visibleTitle().text) << "\"";
    }

    // Menu, View Messages: the newest entry's header and first line.
    void expectNewestLogEntry(const std::string& header, const std::string& text) {
        // Each press is asserted, since after a lost one the next would act on the wrong menu
        // entry.
        ASSERT_TRUE(pressButton(lcd::BUTTON_MENU));
        ASSERT_TRUE(pressButton(lcd::BUTTON_DOWN));
        ASSERT_TRUE(pressButton(lcd::BUTTON_DOWN));
        ASSERT_TRUE(pressButton(lcd::BUTTON_OK));
        EXPECT_TRUE(display.waitUntil([&] {
            return utf8(display.visible(2).text) == header && utf8(display.visible(3).text) == text;
        })) << utf8(display.visible(2).text)
            << " / " << utf8(display.visible(3).text);
    }
};

}  // namespace testsupport
