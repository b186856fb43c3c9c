// What the unit and the end-to-end fixtures share: the display stand-in, read
// as text, and the client stand-in's connections.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "display/display_control.h"
#include "lcd/lcd_api.h"
#include "present/frame.h"
#include "support/client_setup.h"
#include "support/display_checks.h"
#include "support/expected_screens.h"
#include "view/layout.h"

namespace testsupport {

class StandinTest : public ::testing::Test {
  protected:
    // A connection at that status, with that own client ID, current in the
    // client. A connection the client has already stays as it is.
    static ::testing::AssertionResult useConnection(uint64 handler, int status, anyID ownClientId = 1) {
        const bool added = clientstandin::addConnection(handler, status, ownClientId);
        clientstandin::setCurrentHandler(handler);
        if (added)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the client has connection " << handler << " already";
    }
    // Such a connection on its server, the user in Lobby with `others`.
    static ::testing::AssertionResult useLobby(uint64 handler, anyID own, uint64 lobby,
                                               const std::vector<Seat>& others = {}) {
        const ::testing::AssertionResult used = useConnection(handler, host::STATUS_ESTABLISHED, own);
        if (!used)
            return used;
        return addLobby(handler, own, lobby, others);
    }

    std::string visibleText(int line) const { return standin::toUtf8(display.visible(line).text); }
    std::string visibleTitle() const { return standin::toUtf8(display.visibleTitle().text); }
    // The monochrome display's lines, its title on line 0.
    std::string monoText(int line) const { return standin::toUtf8(display.visibleMono(line)); }
    std::string monoTitle() const { return monoText(0); }

    Lines visibleLines() const {
        Lines lines;
        for (int line = 0; line < lcd::LINE_COUNT; ++line)
            lines[line] = visibleText(line);
        return lines;
    }

    // `line` is 0..7, or STANDIN_LCD_TITLE for the title bar.
    ::testing::AssertionResult shows(int line, const std::string& text, const Colour& colour) const {
        const standin::Line shown = display.visible(line);
        const std::string name = line == STANDIN_LCD_TITLE ? "the title" : "line " + std::to_string(line);
        if (standin::toUtf8(shown.text) != text)
            return ::testing::AssertionFailure()
                   << name << " is \"" << standin::toUtf8(shown.text) << "\", expected \"" << text << "\"";
        return hasColour(shown, colour) << " on " << name;
    }
    ::testing::AssertionResult showsTitle(const std::string& text, const Colour& colour) const {
        return shows(STANDIN_LCD_TITLE, text, colour);
    }

    // A page of the Message Log: its title and hint, the entry's position
    // among the `logged` entries kept on line 1, its header and text lines
    // below.
    void expectLogPage(int position, int logged, const LogPageLines& lines) const {
        SCOPED_TRACE("page " + std::to_string(position) + "\n" + describe(visibleTitle(), visibleLines()));
        EXPECT_TRUE(showsTitle("Message Log", colour::titleRed));
        EXPECT_TRUE(shows(0, LOG_HINT, colour::hintBlue));
        EXPECT_TRUE(shows(1, logPosition(position, logged), colour::headerTeal));
        for (int line = LOG_FIRST_LINE; line < lcd::LINE_COUNT; ++line)
            EXPECT_TRUE(shows(line, lines[static_cast<std::size_t>(line - LOG_FIRST_LINE)], colour::white));
    }

    // The position in the call log after which a test's own calls begin.
    std::size_t mark() const { return display.calls().size(); }
    std::string trace(std::size_t from = 0) const { return callTrace(display.calls(), from); }
    // How many of the display calls since that mark are of those kinds.
    std::size_t callsSince(std::size_t from, std::initializer_list<standin::CallKind> kinds) const {
        const std::vector<standin::Call> calls = display.calls();
        std::size_t count = 0;
        for (std::size_t i = from; i < calls.size(); ++i)
            count += std::find(kinds.begin(), kinds.end(), calls[i].kind) != kinds.end() ? 1 : 0;
        return count;
    }

    standin::Display display;
};

}  // namespace testsupport
