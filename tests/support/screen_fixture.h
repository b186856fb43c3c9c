// Unit tests of what the screens, the overlay and the title show: a fresh
// plugin record that accepts events, one connection on its server, and the
// plugin thread's work (settle, render, present) done by the test itself.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "model/model.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "support/unit_fixture.h"

namespace testsupport {

class ScreenTest : public CaseTest {
  protected:
    static constexpr uint64 HANDLER = 1;
    static constexpr anyID OWN = 1;
    static constexpr uint64 LOBBY = 10;

    // Connection 1 on its server, the user alone in Lobby, current in the
    // client.
    void setUpCase() override { ASSERT_TRUE(useLobby(HANDLER, OWN, LOBBY)); }

    void arrive(const std::string& sender, const std::string& text, const char* suffix) {
        messageArrived(p, sender.c_str(), text.c_str(), suffix);
        refreshDisplay(p);
    }

    void talk(uint64 handler, anyID client, int status, bool whisper = false) {
        talkStatusChanged(p, handler, status, client, whisper);
        refreshDisplay(p);
    }

    // The message the model still shows (null once a screen ended it).
    MessageRef shownMessage() {
        std::lock_guard<ModelLock> hold(p.model.lock);
        return p.model.message;
    }
};

}  // namespace testsupport
