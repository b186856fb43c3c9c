// Unit tests of what the screens, the overlay and the title show: a fresh
// plugin record that accepts events, one connection on its server, and the
// plugin thread's work (settle, render, present) done by the test itself.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "model/change.h"
#include "model/model.h"
#include "model/settle.h"
#include "model/ui_state.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "present/frame.h"
#include "support/unit_fixture.h"
#include "view/layout.h"
#include "view/render.h"

namespace testsupport {

class ScreenTest : public UnitTest {
  protected:
    static constexpr uint64 HANDLER = 1;
    static constexpr anyID OWN = 1;
    static constexpr uint64 LOBBY = 10;

    // Connection 1 on its server, the user alone in Lobby, current in the
    // client; the model as start-up leaves it before its first frame.
    void SetUp() override {
        UnitTest::SetUp();
        if (HasFatalFailure())
            return;
        useServer();
        p.model.accepting = true;
    }

    static void useServer() {
        ASSERT_TRUE(clientstandin::addConnection(HANDLER, host::STATUS_ESTABLISHED, OWN));
        ASSERT_TRUE(clientstandin::addChannel(HANDLER, LOBBY, "Lobby"));
        ASSERT_TRUE(clientstandin::addClient(HANDLER, OWN, "Me", LOBBY));
        clientstandin::setCurrentHandler(HANDLER);
    }

    // A fresh model and display, for a table whose cases each start over.
    void startOver() {
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            p.model = Model{};
            p.model.accepting = true;
        }
        p.display.presenter = Presenter{};
        display.reset();
    }

    // What a button action does to the model: a screen (and selector) chosen,
    // and the screen drawn, which may end a shown message.
    void drawScreen(ScreenId screen, std::int32_t selector = 0) {
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            p.model.ui.screen = screen;
            p.model.ui.selector = selector;
            redrawScreen(p.model);
        }
        refreshDisplay(p);
    }

    void arrive(const std::string& sender, const std::string& text, const char* suffix) {
        messageArrived(p, sender.c_str(), text.c_str(), suffix);
        refreshDisplay(p);
    }

    void talk(uint64 handler, anyID client, int status) {
        talkStatusChanged(p, handler, status, client);
        refreshDisplay(p);
    }

    // The message the model still shows (null once a screen ended it).
    MessageRef shownMessage() {
        std::lock_guard<ModelLock> hold(p.model.lock);
        return p.model.message;
    }

    ::testing::AssertionResult shows(int line, const std::string& text, const Colour& colour) const {
        const standin::Line shown =
            line == STANDIN_LCD_TITLE ? display.visibleTitle() : display.visible(line);
        const std::string name = line == STANDIN_LCD_TITLE ? "the title" : "line " + std::to_string(line);
        if (standin::toUtf8(shown.text) != text)
            return ::testing::AssertionFailure()
                   << name << " is \"" << standin::toUtf8(shown.text) << "\", expected \"" << text << "\"";
        return hasColour(shown, colour) << " on " << name;
    }
    ::testing::AssertionResult showsTitle(const std::string& text, const Colour& colour) const {
        return shows(STANDIN_LCD_TITLE, text, colour);
    }
};

}  // namespace testsupport
