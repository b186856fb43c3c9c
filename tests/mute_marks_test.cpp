// Who is talking and the user's own mute state on the Channel Client List:
// every talker's row in white, and the header's mark read from the client at
// every drawing, redrawn when the client reports a change of it.
#include <gtest/gtest.h>

#include <string>

#include "client/client_standin.h"
#include "client/plugin_module.h"
#include "host/host_functions.h"
#include "messages/columns.h"
#include "model/settle.h"
#include "model/ui_state.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "present/frame.h"
#include "support/client_setup.h"
#include "support/plugin_fixture.h"
#include "support/unit_fixture.h"
#include "view/layout.h"
#include "view/render.h"

namespace {

using standin::CallKind;
using testsupport::hasColour;

constexpr uint64 HANDLER = 1;
constexpr uint64 OTHER_TAB = 2;
constexpr anyID OWN = 10;
constexpr anyID ANN = 11;
constexpr anyID BEN = 12;
constexpr anyID CAT = 13;
constexpr uint64 LOBBY = 100;

class MuteMarksTest : public testsupport::CaseTest {
  protected:
    void setUpCase() override {
        ASSERT_TRUE(useConnection(HANDLER, host::STATUS_ESTABLISHED, OWN));
        ASSERT_TRUE(clientstandin::addChannel(HANDLER, LOBBY, "Lobby"));
        for (anyID client : {OWN, ANN, BEN, CAT})
            ASSERT_TRUE(clientstandin::addClient(HANDLER, client, "Client " + std::to_string(client), LOBBY));
        setMuted(0, 0);
        pushScreen(screen::ChannelClientList, HANDLER);
    }

    static void setMuted(int microphone, int speakers) {
        ASSERT_TRUE(clientstandin::setSelfVariable(HANDLER, host::CLIENT_INPUT_MUTED, microphone));
        ASSERT_TRUE(clientstandin::setSelfVariable(HANDLER, host::CLIENT_OUTPUT_MUTED, speakers));
    }
};

// Muted speakers mute the microphone too, so their mark wins.
TEST_F(MuteMarksTest, TheHeaderEndsWithTheMuteState) {
    const struct {
        int microphone;
        int speakers;
        const char* header;
    } cases[] = {
        {0, 0, "Lobby (4)"},
        {1, 0, "Lobby (4) [mic off]"},
        {0, 1, "Lobby (4) [spk off]"},
        {1, 1, "Lobby (4) [spk off]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        setMuted(c.microphone, c.speakers);
        selfVariableChanged(p, static_cast<int>(host::CLIENT_INPUT_MUTED));
        refreshDisplay(p);
        EXPECT_EQ(visibleText(0), c.header);
        EXPECT_TRUE(hasColour(display.visible(0), colour::headerTeal));
    }
}

// A long channel name gives way to the count and the mark.
TEST_F(MuteMarksTest, ALongChannelNameKeepsTheCountAndTheMark) {
    ASSERT_TRUE(clientstandin::renameChannel(HANDLER, LOBBY, "A lobby whose name is far too long"));
    setMuted(1, 0);
    selfVariableChanged(p, static_cast<int>(host::CLIENT_INPUT_MUTED));
    refreshDisplay(p);

    EXPECT_EQ(visibleText(0), std::string("A lobby whose") + ELLIPSIS + " (4) [mic off]");
}

// The two mute flags redraw the header; any other self variable changes
// nothing shown, and nothing is written for it.
TEST_F(MuteMarksTest, OnlyTheMuteFlagsRedraw) {
    const struct {
        std::size_t flag;
        bool redraws;
    } cases[] = {
        {host::CLIENT_INPUT_MUTED, true},
        {host::CLIENT_OUTPUT_MUTED, true},
        {host::CLIENT_INPUT_MUTED - 1, false},
        {host::CLIENT_OUTPUT_MUTED + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("flag " + std::to_string(c.flag));
        setMuted(0, 0);
        selfVariableChanged(p, static_cast<int>(host::CLIENT_INPUT_MUTED));
        refreshDisplay(p);
        setMuted(0, 1);
        const long long updates = display.count(CallKind::Update);

        selfVariableChanged(p, static_cast<int>(c.flag));
        refreshDisplay(p);

        EXPECT_EQ(visibleText(0), c.redraws ? "Lobby (4) [spk off]" : "Lobby (4)");
        EXPECT_EQ(display.count(CallKind::Update) - updates, c.redraws ? 1 : 0);
    }
}

// Every talker of the tab shown is white, not only the newest in the title;
// the same client ID talking on another tab is someone else.
TEST_F(MuteMarksTest, EveryTalkerIsWhite) {
    talkStatusChanged(p, HANDLER, host::TALK_STATUS_TALKING, ANN);
    talkStatusChanged(p, HANDLER, host::TALK_STATUS_TALKING, CAT);
    talkStatusChanged(p, OTHER_TAB, host::TALK_STATUS_TALKING, BEN);
    refreshDisplay(p);

    ASSERT_EQ(visibleText(1), "   Client 11");
    ASSERT_EQ(visibleText(2), "   Client 12");
    ASSERT_EQ(visibleText(3), "   Client 13");
    EXPECT_TRUE(hasColour(display.visible(1), colour::white));
    EXPECT_TRUE(hasColour(display.visible(2), colour::listBlue));
    EXPECT_TRUE(hasColour(display.visible(3), colour::white));

    talkStatusChanged(p, HANDLER, 0, ANN);
    refreshDisplay(p);
    EXPECT_TRUE(hasColour(display.visible(1), colour::listBlue));
    EXPECT_TRUE(hasColour(display.visible(3), colour::white));
}

// Muted in the client itself, the list shows it, and unmuted, it no longer
// does.
class MuteMarksEndToEndTest : public testsupport::PluginTest {};

TEST_F(MuteMarksEndToEndTest, MutingInTheClientShowsOnTheList) {
    ASSERT_TRUE(clientstandin::setConnectionStatus(1, host::STATUS_ESTABLISHED));
    ASSERT_TRUE(testsupport::addLobby(1, 1, LOBBY));
    ASSERT_TRUE(clientstandin::setSelfVariable(1, host::CLIENT_INPUT_MUTED, 0));
    ASSERT_TRUE(clientstandin::setSelfVariable(1, host::CLIENT_OUTPUT_MUTED, 0));
    ASSERT_EQ(start(), 0);
    const auto header = [&](const std::string& text) {
        return display.waitUntil([&] { return visibleText(0) == text; });
    };
    ASSERT_TRUE(header("Lobby (1)"));

    ASSERT_TRUE(clientstandin::muteFromClient(plugin, 1, host::CLIENT_OUTPUT_MUTED, 1));
    EXPECT_TRUE(header("Lobby (1) [spk off]"));
    ASSERT_TRUE(clientstandin::muteFromClient(plugin, 1, host::CLIENT_OUTPUT_MUTED, 0));
    ASSERT_TRUE(clientstandin::muteFromClient(plugin, 1, host::CLIENT_INPUT_MUTED, 1));
    EXPECT_TRUE(header("Lobby (1) [mic off]"));
    ASSERT_TRUE(clientstandin::muteFromClient(plugin, 1, host::CLIENT_INPUT_MUTED, 0));
    EXPECT_TRUE(header("Lobby (1)"));
}

}  // namespace
