// Edges the other suites pass over: each case here fails for one fault the
// rest of the suite once let through, and says which. Counts and bounds are
// written as numbers, not taken from the constants they check.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "input/requests.h"
#include "messages/message_lines.h"
#include "messages/message_log.h"
#include "model/ui_state.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "support/client_calls.h"
#include "support/expected_screens.h"
#include "support/message_text.h"
#include "support/plugin_fixture.h"
#include "support/unit_fixture.h"
#include "view/layout.h"

namespace {

using standin::CallKind;
using testsupport::handlersAsked;

// --- Start-up ---

using StartUpTest = testsupport::PluginTest;

// Catches an exception of the client's or the display library's that leaves
// ts3plugin_init: start-up's own calls are not caught where they are made,
// so the export's is the one catch between them and the client.
TEST_F(StartUpTest, AClientMemberOrDisplayCallThatThrowsYieldsOne) {
    const struct {
        const char* name;
        int member;
        std::optional<CallKind> call;
        bool displayConnected;
    } cases[] = {
        {"the current tab", host::getCurrentServerConnectionHandlerID, std::nullopt, true},
        {"the tab's status", host::getConnectionStatus, std::nullopt, true},
        {"the log, telling of no display", host::logMessage, std::nullopt, false},
        {"the chat tab, telling of no display", host::printMessageToCurrentTab, std::nullopt, false},
        {"the display library's init", -1, CallKind::Init, true},
        {"the display library's connected query", -1, CallKind::IsConnected, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clientstandin::reset();
        display.reset();
        useConnection(1, host::STATUS_DISCONNECTED);
        display.setConnected(c.displayConnected);
        if (c.call)
            display.throwFrom(*c.call);
        else
            clientstandin::duringNextCall(c.member, [] { throw std::runtime_error("the client throws"); });

        int result = -1;
        try {
            result = start();
        } catch (...) {
            started = true;
            ADD_FAILURE() << "an exception left ts3plugin_init";
        }
        EXPECT_EQ(result, 1);
        stop();
    }

    // Nothing of it stays to hold a later start back.
    clientstandin::reset();
    display.reset();
    useConnection(1, host::STATUS_DISCONNECTED);
    EXPECT_EQ(start(), 0);
    EXPECT_TRUE(waitForHelp());
}

// --- Server tabs and their answers ---

constexpr uint64 ONE = 1;
constexpr uint64 TWO = 2;
constexpr anyID OWN = 1;
constexpr uint64 LOBBY = 10;
constexpr int REASON_LINE = 4;

class TabsTest : public testsupport::UnitTest {
  protected:
    void SetUp() override {
        UnitTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(addTab(ONE));
        ASSERT_NO_FATAL_FAILURE(addTab(TWO));
        clientstandin::setCurrentHandler(ONE);
        std::lock_guard<ModelLock> hold(p.model.lock);
        p.model.accepting = true;
    }

    // The user in Lobby, and channels 11 to 29 after it: three pages of
    // Move Channels.
    static void addTab(uint64 handler) {
        ASSERT_TRUE(clientstandin::addConnection(handler, host::STATUS_ESTABLISHED, OWN));
        ASSERT_TRUE(clientstandin::addChannel(handler, LOBBY, "Lobby"));
        ASSERT_TRUE(clientstandin::addChannels(handler, 19, 11));
        ASSERT_TRUE(clientstandin::addClient(handler, OWN, "Me", LOBBY));
    }

    // As a button would: the screen is drawn again, over a shown message.
    void draw(ScreenId shown) {
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            p.model.ui.screen = shown;
            redrawScreen(p.model);
        }
        refreshDisplay(p);
    }

    void switchTab(uint64 handler) {
        clientstandin::setCurrentHandler(handler);
        currentConnectionChanged(p, handler);
        refreshDisplay(p);
    }

    std::string newestLogged() {
        std::lock_guard<ModelLock> hold(p.model.lock);
        const LogEntry& newest = logEntryAt(p.model, LOG_ENTRIES - 1);
        return testsupport::keptText(newest.text);
    }
};

// Catches an answer taken for a kept request whose code merely begins with
// the answer's, or is the start of it: the server's late answer to the
// plugin's first request ("..._1") is not one to its tenth ("..._10").
TEST_F(TabsTest, AServerAnswerNamesARequestByItsWholeCode) {
    registerPluginId(p, "id");
    {
        std::lock_guard<ModelLock> hold(p.model.lock);
        p.model.ui.screen = screen::ChannelClientList;
        p.model.ui.selectedChannelId = 11;
        p.model.ui.selectedChannelHandler = ONE;
    }
    for (int i = 0; i < 10; ++i)
        requestChannelMove(p.model, p.host);
    const std::vector<clientstandin::Call> sent = clientstandin::calls(host::requestClientMove);
    ASSERT_EQ(sent.size(), 10u);
    const std::string tenth = sent[9].returnCode.value_or("");
    ASSERT_EQ(tenth.substr(tenth.size() - 3), "_10");

    serverAnswered(p, ONE, "its start", 5, tenth.substr(0, tenth.size() - 1).c_str());
    serverAnswered(p, ONE, "longer", 5, (tenth + "0").c_str());
    refreshDisplay(p, true);
    EXPECT_EQ(visibleText(REASON_LINE), "");

    serverAnswered(p, ONE, "the tenth's", 5, tenth.c_str());
    refreshDisplay(p);
    EXPECT_EQ(visibleText(REASON_LINE), "the tenth's");
}

// Catches a bound on the connections kept that is one short: 64 tabs each
// drawn once keep what their drawing learnt, and the own ID is asked of
// none of them again; a 65th makes the quietest one asked anew.
TEST_F(TabsTest, SixtyFourTabsAreKeptAndTheSixtyFifthForgetsTheQuietestOne) {
    for (uint64 handler = 3; handler <= 65; ++handler)
        ASSERT_NO_FATAL_FAILURE(addTab(handler));
    {
        std::lock_guard<ModelLock> hold(p.model.lock);
        p.model.ui.screen = screen::ChannelClientList;
    }
    for (uint64 handler = 1; handler <= 64; ++handler)
        switchTab(handler);
    ASSERT_EQ(handlersAsked(host::getClientID).size(), 64u);

    clientstandin::clearCalls();
    for (uint64 handler = 1; handler <= 64; ++handler)
        switchTab(handler);
    EXPECT_EQ(handlersAsked(host::getClientID), std::vector<uint64>{});
    EXPECT_EQ(visibleText(0), "Lobby (1)");

    switchTab(65);
    switchTab(1);
    EXPECT_EQ(handlersAsked(host::getClientID), (std::vector<uint64>{65, 1}));
}

// Catches a write-back that ends whatever message is shown when the frame
// drew over a message: one that came from inside the frame's client calls
// is newer than the one drawn over, and stays.
TEST_F(TabsTest, AMessageThatCameDuringAFrameOutlivesTheMessageTheFrameEnded) {
    draw(screen::ChannelClientList);
    messageArrived(p, "Ana", "older", POKE_SUFFIX);
    refreshDisplay(p);
    ASSERT_EQ(visibleText(LAST_LINE), "older");
    clientstandin::duringNextCall(host::getChannelList,
                                  [this] { messageArrived(p, "Bo", "newer", POKE_SUFFIX); });

    draw(screen::MoveChannels);
    ASSERT_EQ(clientstandin::callCount(host::getChannelList), 1u);
    refreshDisplay(p);

    EXPECT_EQ(visibleTitle(), "Move (Page 1/3)");
    EXPECT_EQ(visibleText(LAST_LINE - 1), "Bo - POKED");
    EXPECT_EQ(visibleText(LAST_LINE), "newer");
}

// Catches a channel event of a tab in the background that draws Move
// Channels again, and so ends the message shown over it; the shown tab's
// own channel event does draw its channels again, over the message.
TEST_F(TabsTest, ABackgroundTabsChannelEventLeavesTheMessageOverMoveChannels) {
    draw(screen::MoveChannels);
    messageArrived(p, "Ana", "hello", POKE_SUFFIX);
    refreshDisplay(p);
    ASSERT_EQ(visibleText(LAST_LINE), "hello");

    channelsChanged(p, TWO);
    refreshDisplay(p);
    EXPECT_EQ(visibleText(LAST_LINE - 1), "Ana - POKED");
    EXPECT_EQ(visibleText(LAST_LINE), "hello");

    channelsChanged(p, ONE);
    refreshDisplay(p);
    EXPECT_EQ(visibleText(LAST_LINE), "   Channel 17");
}

// Catches an own ID that a frame asked for and keeps though a reconnect came
// while the client answered: the ID is the old session's, and the user's
// message of the new session would pass for another's.
TEST_F(TabsTest, AReconnectWhileTheOwnIdIsAskedShowsNoneOfTheUsersMessages) {
    constexpr anyID NEW_OWN = 30;
    chatMessageArrived(p, ONE, OWN, "Me", "mine before", " - Channel");
    clientstandin::changeAfterNextCall(host::getClientID, [this] {
        clientstandin::setOwnClientId(ONE, NEW_OWN);
        clientstandin::setConnectionStatus(ONE, host::STATUS_CONNECTING);
        connectStatusChanged(p, ONE, host::STATUS_CONNECTING);
    });
    refreshDisplay(p);
    ASSERT_EQ(handlersAsked(host::getClientID), std::vector<uint64>{ONE});

    ASSERT_TRUE(clientstandin::setConnectionStatus(ONE, host::STATUS_ESTABLISHED));
    chatMessageArrived(p, ONE, NEW_OWN, "Me", "mine after", " - Channel");
    refreshDisplay(p);

    EXPECT_EQ(visibleText(LAST_LINE), testsupport::HELP_LINES[LAST_LINE]);
    EXPECT_EQ(newestLogged(), "");
    EXPECT_EQ(handlersAsked(host::getClientID), (std::vector<uint64>{ONE, ONE}));

    // Another's message still shows.
    chatMessageArrived(p, ONE, 5, "Ana", "hers", " - Channel");
    refreshDisplay(p);
    EXPECT_EQ(visibleText(LAST_LINE), "hers");
}

// --- Text ---

// Catches a cluster cut one character short of its 64 bytes: a letter and
// 21 marks of three bytes each are kept whole, a 22nd mark is not.
TEST(ClusterCutTest, AClusterKeepsItsFirst64Bytes) {
    std::string cluster = "a";
    for (int i = 0; i < 21; ++i)
        cluster += "\u20D7";
    ASSERT_EQ(cluster.size(), 64u);
    const struct {
        const char* name;
        std::string text;
        std::string kept;
    } cases[] = {
        {"64 bytes", cluster, cluster},
        {"64 bytes and a line after", cluster + "\nb", cluster},
        {"66 bytes", cluster + "\u0301", cluster},
        {"67 bytes", cluster + "\u20D7", cluster},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testsupport::keptLines(keepText(c.text.c_str())).front(), c.kept);
    }
}

}  // namespace
