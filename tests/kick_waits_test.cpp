// Kicks and bans of the user on tabs the plugin has not drawn since they
// connected: the user's own ID is not known there, so each kick waits for a
// frame to ask the client, and a kick from the server is followed at once by
// the disconnect, after which the client no longer tells the own ID. Every
// kick of the user is still shown and logged, in the order they came, with
// the messages around them; another's is not.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "client/community_server.h"
#include "host/host_functions.h"
#include "messages/message_log.h"
#include "model/model.h"
#include "model/ui_state.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "support/community_fixture.h"
#include "support/message_text.h"
#include "support/unit_fixture.h"

namespace {

constexpr uint64 SHOWN = 1;
constexpr uint64 BACK = 2;
constexpr uint64 OTHER_BACK = 3;
constexpr anyID ME = 5;
constexpr anyID ANNA = 6;
constexpr uint64 LOBBY = 100;
constexpr uint64 AFK = 101;

class KickWaitsTest : public testsupport::UnitTest {
  protected:
    void SetUp() override {
        UnitTest::SetUp();
        if (HasFatalFailure())
            return;
        freshCase();
    }

    // The user on every tab, looking at the Menu of the first; the others
    // connected since the plugin last drew them (never).
    void freshCase() {
        clientstandin::reset();
        p.host = clientstandin::functionTable();
        for (uint64 tab : {SHOWN, BACK, OTHER_BACK}) {
            ASSERT_TRUE(clientstandin::addConnection(tab, host::STATUS_ESTABLISHED, ME));
            ASSERT_TRUE(clientstandin::addChannel(tab, LOBBY, "Lobby"));
            ASSERT_TRUE(clientstandin::addChannel(tab, AFK, "AFK"));
            ASSERT_TRUE(clientstandin::addClient(tab, ME, "Me", LOBBY));
            ASSERT_TRUE(clientstandin::addClient(tab, ANNA, "Anna", LOBBY));
        }
        clientstandin::setCurrentHandler(SHOWN);
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            p.model = Model{};
            p.model.accepting = true;
            p.model.ui.screen = screen::Menu;
        }
        refreshDisplay(p, true);
        connectStatusChanged(p, BACK, host::STATUS_ESTABLISHED);
        connectStatusChanged(p, OTHER_BACK, host::STATUS_ESTABLISHED);
        refreshDisplay(p);
    }

    void kick(uint64 tab, anyID who, const char* reason) {
        clientstandin::moveClient(tab, who, AFK);
        clientKicked(p, tab, who, AFK, "Mod", reason, KICK_SUFFIX);
    }
    // From the server: the user's connection ends with it.
    void kickFromServer(uint64 tab, anyID who, const char* reason, const char* suffix = KICK_SUFFIX) {
        clientstandin::removeClient(tab, who);
        clientKicked(p, tab, who, 0, "Mod", reason, suffix);
    }
    void disconnect(uint64 tab) {
        clientstandin::setConnectionStatus(tab, host::STATUS_DISCONNECTED);
        connectStatusChanged(p, tab, host::STATUS_DISCONNECTED);
    }
    void chat(uint64 tab, anyID from, const char* text) {
        chatMessageArrived(p, tab, from, "Anna", text, " - Channel");
    }

    // "<sender><tag>: <text>" of each entry, oldest first.
    std::vector<std::string> logged() {
        std::lock_guard<ModelLock> hold(p.model.lock);
        std::vector<std::string> entries;
        for (const LogEntryRef& entry : p.model.log) {
            if (entry)
                entries.push_back(entry->sender + entry->suffix + ": " + testsupport::keptText(entry->text));
        }
        return entries;
    }
    std::string shown() {
        std::lock_guard<ModelLock> hold(p.model.lock);
        return p.model.message ? p.model.message->sender + p.model.message->suffix + ": " +
                                     testsupport::keptText(p.model.message->text)
                               : "";
    }
};

struct BurstCase {
    const char* name;
    std::function<void()> burst;
    // Oldest first; the newest is the one shown.
    std::vector<std::string> logged;
};

TEST_F(KickWaitsTest, EveryKickOfTheUserIsShownAndLoggedInTheOrderItCame) {
    const BurstCase cases[] = {
        {"kicked from the server, a frame before the disconnect",
         [&] {
             kickFromServer(BACK, ME, "Spam");
             refreshDisplay(p);
             disconnect(BACK);
         },
         {"Mod - KICKED: Spam"}},
        {"kicked from the server, the disconnect before any frame",
         [&] {
             kickFromServer(BACK, ME, "Spam");
             disconnect(BACK);
         },
         {"Mod - KICKED: Spam"}},
        {"banned, the disconnect before any frame",
         [&] {
             kickFromServer(BACK, ME, "Cheating", BAN_SUFFIX);
             disconnect(BACK);
         },
         {"Mod - BANNED: Cheating"}},
        {"kicked from the channel, then banned",
         [&] {
             kick(BACK, ME, "Too loud");
             kickFromServer(BACK, ME, "Cheating", BAN_SUFFIX);
             disconnect(BACK);
         },
         {"Mod - KICKED: Too loud", "Mod - BANNED: Cheating"}},
        {"kicked from two tabs at once",
         [&] {
             kickFromServer(BACK, ME, "Spam");
             kickFromServer(OTHER_BACK, ME, "Also spam");
             disconnect(BACK);
             disconnect(OTHER_BACK);
         },
         {"Mod - KICKED: Spam", "Mod - KICKED: Also spam"}},
        {"another kicked from the server, then the user",
         [&] {
             kickFromServer(BACK, ANNA, "Bye Anna");
             kickFromServer(BACK, ME, "Bye you");
             disconnect(BACK);
         },
         {"Mod - KICKED: Bye you"}},
        {"another kicked on two tabs, the client tells",
         [&] {
             kickFromServer(BACK, ANNA, "Bye Anna");
             kick(OTHER_BACK, ANNA, "Bye again");
         },
         {}},
        {"messages around the kick",
         [&] {
             chat(BACK, ANNA, "before");
             kickFromServer(BACK, ME, "Spam");
             messageArrived(p, "Ben", "poke", POKE_SUFFIX);
             disconnect(BACK);
         },
         {"Anna - Channel: before", "Mod - KICKED: Spam", "Ben - POKED: poke"}},
        {"a passing failure of the client, a message behind",
         [&] {
             clientstandin::failMember(host::getClientID, clientstandin::ERROR_INJECTED, 2);
             kick(BACK, ME, "Too loud");
             messageArrived(p, "Ben", "poke", POKE_SUFFIX);
             refreshDisplay(p);
             EXPECT_EQ(shown(), "");
             refreshDisplay(p);
             EXPECT_EQ(shown(), "");
         },
         {"Mod - KICKED: Too loud", "Ben - POKED: poke"}},
    };
    for (const BurstCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(freshCase());
        c.burst();
        refreshDisplay(p);
        EXPECT_EQ(logged(), c.logged);
        EXPECT_EQ(shown(), c.logged.empty() ? "" : c.logged.back());
        std::lock_guard<ModelLock> hold(p.model.lock);
        EXPECT_EQ(p.model.waitingCount, 0u);
    }
}

// A client that never tells keeps a kick waiting a few frames, and the
// messages behind it with it; then it is shown rather than lost, in turn.
TEST_F(KickWaitsTest, AKickTheClientNeverTellsIsShownInTheEnd) {
    clientstandin::failMember(host::getClientID);
    kick(BACK, ME, "Too loud");
    messageArrived(p, "Ben", "poke", POKE_SUFFIX);
    int frames = 0;
    for (; frames < 100 && shown().empty(); ++frames)
        refreshDisplay(p);
    EXPECT_GT(frames, 1);
    EXPECT_EQ(logged(), (std::vector<std::string>{"Mod - KICKED: Too loud", "Ben - POKED: poke"}));
}

// Through the loaded module, whenever its thread comes to ask: the client
// delivers the kick and the disconnect back to back.
using testsupport::CommunityTest;

TEST_F(CommunityTest, KickedFromTheServerOnAnotherTabTheReasonShowsOverTheList) {
    namespace community = clientstandin::community;
    constexpr uint64 SECOND = 2;
    ASSERT_TRUE(clientstandin::addConnection(SECOND, host::STATUS_ESTABLISHED, testsupport::ME));
    ASSERT_TRUE(clientstandin::seedCommunityServer(SECOND, "You"));
    ASSERT_TRUE(clientstandin::addClient(SECOND, testsupport::MOD, "Mod", community::LOBBY));
    startOnList();
    plugin.onConnectStatusChangeEvent(SECOND, host::STATUS_ESTABLISHED, 0);

    ASSERT_TRUE(clientstandin::kickFromServer(plugin, SECOND, testsupport::ME, testsupport::MOD, "Spam"));

    EXPECT_TRUE(waitForLines("--", {"Lobby (3)", "   Anna", "   Mod", "", "", "", "Mod - KICKED", "Spam"}));
    expectNewestLogEntry("Mod - KICKED", "Spam");
}

}  // namespace
