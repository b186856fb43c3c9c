// Unit tests: the plugin's procedures called directly on a fresh plugin record
// whose display binding points at the display stand-in and whose client table
// is the client stand-in's. Header-only, so suites can use it without a change
// to the build.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/client_standin.h"
#include "display/display_control.h"
#include "lcd/lcd_binding.h"
#include "loader/module.h"
#include "model/ui_state.h"
#include "plugin/plugin.h"
#include "present/frame.h"
#include "support/display_checks.h"
#include "view/layout.h"

namespace testsupport {

// A colour no procedure of the plugin writes, so a line still in it was left alone.
constexpr Colour EARLIER_COLOUR{1, 2, 3};

class UnitTest : public ::testing::Test {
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

    // Makes "old <n>" visible on every line n in EARLIER_COLOUR, so a line
    // written blank can be told from one left alone.
    void fillLines() {
        for (int line = 0; line < lcd::LINE_COUNT; ++line) {
            std::u16string text = u"old " + standin::fromUtf8(std::to_string(line));
            lcdSetText(p.display.lcd, line, text.c_str(), EARLIER_COLOUR.red, EARLIER_COLOUR.green,
                       EARLIER_COLOUR.blue);
        }
        lcdUpdate(p.display.lcd);
    }

    static std::string earlierText(int line) { return "old " + std::to_string(line); }

    // The position in the call log after which a test's own calls begin.
    std::size_t mark() const { return display.calls().size(); }
    std::string trace(std::size_t from = 0) const { return callTrace(display.calls(), from); }

    std::string visibleText(int line) const { return standin::toUtf8(display.visible(line).text); }
    std::string visibleTitle() const { return standin::toUtf8(display.visibleTitle().text); }

    Plugin p;
    standin::Display display;
};

}  // namespace testsupport
