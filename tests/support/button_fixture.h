// Unit tests of what the buttons and the hotkeys do: both act on the same
// client from the same place, so that a hotkey can be held against the
// button it stands for, and the button pass runs on a fresh record as the
// plugin thread runs it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "client/client_standin.h"
#include "input/presses.h"
#include "model/model.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "support/unit_fixture.h"
#include "view/layout.h"

namespace testsupport {

class ButtonPassTest : public CaseTest {
  protected:
    static constexpr uint64 HANDLER = 1;
    static constexpr anyID OWN_ID = 7;
    static constexpr uint64 LOBBY = 10;
    static constexpr uint64 FIRST_MORE_CHANNEL = 11;

    // The user with Anna and Bert in Lobby, and `moreChannels` channels from
    // "Channel 11" on after it; Cora waits in the first of them.
    void setUpCase() override {
        ASSERT_TRUE(useLobby(HANDLER, OWN_ID, LOBBY, {{8, "Anna"}, {9, "Bert"}}));
        ASSERT_TRUE(clientstandin::addChannels(HANDLER, moreChannels, FIRST_MORE_CHANNEL));
        ASSERT_TRUE(clientstandin::addClient(HANDLER, 20, "Cora", FIRST_MORE_CHANNEL));
    }

    // The display as the user sees it before pressing: the screen and
    // selectors `place` puts in the model pushed whole, the own ID known as
    // the list drawn at start-up leaves it, every button up at the look
    // before (the display was reset); then a message of `messageLines` lines
    // arrived below it.
    void showPlaced(const std::function<void(Model&)>& place, std::size_t messageLines) {
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            place(p.model);
            p.model.currentTab = HANDLER;
            connectionRecord(p.model, HANDLER).ownClientId = OWN_ID;
        }
        p.presses = PressTable{};
        p.display.presenter.valid = false;
        refreshDisplay(p, true);
        if (messageLines > 0) {
            messageArrived(p, "Zed", messageOf(messageLines).c_str(), " - Poke");
            refreshDisplay(p);
        }
    }

    static std::string messageOf(std::size_t lines) {
        if (lines == 1)
            return "hello";
        return std::string(MESSAGE_LINE_COLUMNS * (lines - 1), 'm') + "!";
    }

    // Lobby and these: eleven channels, so that the second page of Move
    // Channels holds three.
    std::size_t moreChannels = 10;
};

}  // namespace testsupport
