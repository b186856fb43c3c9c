// Unit tests: the plugin's procedures called directly on a fresh plugin record
// whose display binding points at the display stand-in and whose client table
// is the client stand-in's. Header-only, so suites can use it without a change
// to the build.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "client/client_standin.h"
#include "display/display_control.h"
#include "lcd/lcd_binding.h"
#include "loader/module.h"
#include "model/model.h"
#include "model/ui_state.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "plugin/plugin.h"
#include "present/frame.h"
#include "present/present.h"
#include "support/standin_fixture.h"
#include "support/ui_rows.h"

namespace testsupport {

// A colour no procedure of the plugin writes, so a line still in it was left alone.
constexpr Colour EARLIER_COLOUR{1, 2, 3};

// What fillLines() leaves on line n.
inline std::string earlierText(int line) {
    return "old " + std::to_string(line);
}

class UnitTest : public StandinTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(display.loaded()) << display.error();
        // The same file the display object loaded, so both share one display.
        void* module = standin::loadModule(standin::Display::path(standin::Variant::Full));
        ASSERT_NE(module, nullptr) << standin::lastModuleError();
        bindLcdEntryPoints(p.display.lcd, module);
        display.reset();
        clientstandin::reset();
        p.host = clientstandin::functionTable();
    }

    void TearDown() override { EXPECT_EQ(clientstandin::accountingProblems(), ""); }

    // Makes earlierText(n) visible on every line n in EARLIER_COLOUR, so a
    // line written blank can be told from one left alone.
    void fillLines() {
        for (int line = 0; line < lcd::LINE_COUNT; ++line) {
            std::u16string text = standin::fromUtf8(earlierText(line));
            lcdSetText(p.display.lcd, line, text.c_str(), EARLIER_COLOUR.red, EARLIER_COLOUR.green,
                       EARLIER_COLOUR.blue);
        }
        lcdUpdate(p.display.lcd);
    }

    // The monochrome display plugged in beside the colour one, and both
    // served from the first frame on.
    void serveBothDisplays() {
        display.setMonoConnected(true);
        p.display.monoPresenter.connected = true;
    }

    // The model as start-up leaves it before its first frame, accepting
    // events; presenters that have pushed nothing, and a display reset. The
    // client stays as it is.
    void startOver() {
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            p.model = Model{};
            p.model.accepting = true;
        }
        p.display.presenter = Presenter{};
        p.display.monoPresenter = MonoPresenter{};
        display.reset();
    }

    // What a button action does to the model: a screen (and selector) chosen,
    // and the screen drawn, which may end a shown message. Move Channels
    // stays on the page it was on.
    void drawScreen(ScreenId screen, std::int32_t selector = 0) {
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            p.model.ui.screen = screen;
            placeRow(p.model.ui, screen, selector);
            redrawScreen(p.model);
        }
        refreshDisplay(p);
    }
    // Move Channels drawn on that page with that row highlighted.
    void drawChannelPage(std::int32_t page, std::int32_t selector) {
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            p.model.ui.channelPage = page;
        }
        drawScreen(screen::MoveChannels, selector);
    }

    // The screen pushed whole for the tab shown, as start-up pushes its
    // first frame.
    void pushScreen(ScreenId screen, uint64 tab) {
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            p.model.ui.screen = screen;
            p.model.currentTab = tab;
            redrawScreen(p.model);
        }
        refreshDisplay(p, true);
    }

    // The user switches to that server tab: the client makes it current, then
    // tells the plugin, whose next frame is for that tab.
    void switchTab(uint64 handler) {
        clientstandin::setCurrentHandler(handler);
        currentConnectionChanged(p, handler);
    }
    // The same, and the plugin thread renders that frame.
    void showTab(uint64 handler) {
        switchTab(handler);
        refreshDisplay(p);
    }

    Plugin p;
};

// Unit tests whose every case, each case of a table too, starts from the
// client that setUpCase() builds and a fresh model that accepts events.
class CaseTest : public UnitTest {
  protected:
    void SetUp() override {
        UnitTest::SetUp();
        if (!HasFatalFailure())
            freshCase();
    }

    // The client's connections, channels and clients a case starts with, and
    // anything else every case needs beyond a fresh record.
    virtual void setUpCase() = 0;

    // A case of a table starts over: the one before it left nothing handed
    // out, and the client and the record are as a test starts with them.
    void freshCase() {
        EXPECT_EQ(clientstandin::accountingProblems(), "");
        clientstandin::reset();
        startOver();
        setUpCase();
    }
};

}  // namespace testsupport
