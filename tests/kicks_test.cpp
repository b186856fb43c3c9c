// What the client reports through events of their own on a community server,
// delivered through the loaded module: kicks and bans (with their reason when
// the user is the one), clients who leave while talking, renames of clients,
// and channels created, deleted, moved or edited.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "client/community_server.h"
#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "messages/message_log.h"
#include "model/settle.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "support/community_fixture.h"
#include "support/expected_screens.h"
#include "support/plugin_fixture.h"
#include "support/unit_fixture.h"
#include "view/render.h"

namespace {

namespace community = clientstandin::community;
using clientstandin::PluginModule;
using testsupport::Lines;

using testsupport::ANNA;
using testsupport::BEN;
using testsupport::CommunityTest;
using testsupport::ME;
using testsupport::MOD;
using testsupport::SERVER;

// The plugin does no moving itself here: the client puts the user in AFK and reports the kick, and
// the list has to follow that channel while it shows the message.
TEST_F(CommunityTest, KickedFromTheChannelTheListShowsWhereTheClientPutTheUserWithTheReason) {
    startOnList();
    ASSERT_TRUE(clientstandin::kickFromChannel(plugin, SERVER, ME, community::AFK, MOD, "Too loud"));
    // The count includes the user, who gets no row of his own, so being alone in AFK reads "AFK
    // (1)" over blank rows. The message takes the bottom two rows, header in row 6 and reason in
    // row 7.
    EXPECT_TRUE(waitForLines("--", {"AFK (1)", "", "", "", "", "", "Mod - KICKED", "Too loud"}));
    expectNewestLogEntry("Mod - KICKED", "Too loud");
}

// The connection ends with the kick, and Help follows below the reason.
TEST_F(CommunityTest, KickedOrBannedFromTheServerTheReasonStaysOverHelp) {
    // Both ways out share one sequence of checks; a case supplies only the call that removes the
    // user and the two rows expected from it.
    struct LeaveCase {
        const char* name;
        std::function<bool(const PluginModule&)> leave;
        const char* header;
        const char* reason;
    };
    const LeaveCase cases[] = {
        {"kick",
         [](const PluginModule& m) { return clientstandin::kickFromServer(m, SERVER, ME, MOD, "Spam"); },
         "Mod - KICKED", "Spam"},
        {"ban",
         [](const PluginModule& m) {
             return clientstandin::banFromServer(m, SERVER, ME, MOD, "Cheating", 3600);
         },
         "Mod - BANNED", "Cheating"},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        startOnList();
        ASSERT_TRUE(c.leave(plugin));
        Lines helpBelow;
        // The copy stops two rows short of Help's end because the message covers those rows; rows
        // 6 and 7 are then filled from the case, so the comparison covers the whole screen.
        std::copy(testsupport::HELP_LINES.begin(), testsupport::HELP_LINES.end() - 2, helpBelow.begin());
        helpBelow[6] = c.header;
        helpBelow[7] = c.reason;
        EXPECT_TRUE(waitForLines("Help", helpBelow));
        // The next button draws Help whole.
        ASSERT_TRUE(pressButton(lcd::BUTTON_UP));
        ASSERT_TRUE(waitForHelp());
        expectNewestLogEntry(c.header, c.reason);
        stop();
        // The status changes only after stop(), so the running plugin cannot read it while its
        // screen is still being checked.
        clientstandin::setConnectionStatus(SERVER, host::STATUS_DISCONNECTED);
    }
}

// Whether a message appears depends on who is removed, not on who removes: the second step has the
// user as the one who bans, and it must stay as silent as the first.
TEST_F(CommunityTest, KicksOfOthersMoveThemWithoutAMessage) {
    startOnList();
    ASSERT_TRUE(clientstandin::kickFromChannel(plugin, SERVER, ANNA, community::AFK, MOD, "Bye Anna"));
    // Rows left out of the braces are empty strings, so this match also demands that rows 6 and 7
    // hold no message. The count falls from 3 to 2 with Anna gone.
    EXPECT_TRUE(waitForLines("--", {"Lobby (2)", "   Mod"}));
    ASSERT_TRUE(clientstandin::banFromServer(plugin, SERVER, MOD, ME, "No mods", 60));
    EXPECT_TRUE(waitForLines("--", {"Lobby (1)"}));
}

// The server hands a client's ID to whoever joins next, so a talker who left
// and was not forgotten would lend the newcomer a voice.
TEST_F(CommunityTest, AClientWhoLeavesTheServerWhileTalkingLeavesTheTitle) {
    struct LeaveCase {
        const char* name;
        std::function<void(const PluginModule&)> leave;
    };
    const LeaveCase cases[] = {
        {"leaves",
         [](const PluginModule& m) {
             // Ben is removed before the event is delivered, so a plugin that asks the client
             // during the event finds him already gone. The new channel 0 in the event stands for
             // no channel on this server.
             clientstandin::removeClient(SERVER, BEN);
             m.onClientMoveEvent(SERVER, BEN, community::MUSIC, 0, 2, "bye");
         }},
        {"times out",
         [](const PluginModule& m) {
             clientstandin::removeClient(SERVER, BEN);
             m.onClientMoveTimeoutEvent(SERVER, BEN, community::MUSIC, 0, 2, "timeout");
         }},
        {"is kicked",
         [](const PluginModule& m) { clientstandin::kickFromServer(m, SERVER, BEN, MOD, "out"); }},
        {"is banned",
         [](const PluginModule& m) { clientstandin::banFromServer(m, SERVER, BEN, MOD, "out", 0); }},
    };
    // The plugin starts once for all cases, so a talker left over from one case would carry into
    // the next.
    startOnList();
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        plugin.onTalkStatusChangeEvent(SERVER, 1, 0, BEN);
        ASSERT_TRUE(waitForTitle("Ben"));
        c.leave(plugin);
        // The newcomer takes Ben's ID. If the plugin still held that ID as talking, the next title
        // would read "Newcomer" instead of "--".
        ASSERT_TRUE(clientstandin::addClient(SERVER, BEN, "Newcomer", community::MUSIC));
        // Anything that draws the title again.
        plugin.onClientMoveEvent(SERVER, BEN, 0, community::MUSIC, 0, "");
        // Anna was not talking, so this event changes no talker; it only gives the plugin a reason
        // to draw the title.
        plugin.onTalkStatusChangeEvent(SERVER, 0, 0, ANNA);
        EXPECT_TRUE(waitForTitle("--"));
        // Gives the ID its old name back, since the next case waits for "Ben" in the title when
        // that ID starts to talk.
        clientstandin::removeClient(SERVER, BEN);
        ASSERT_TRUE(clientstandin::addClient(SERVER, BEN, "Ben", community::MUSIC));
    }
}

// Anna is talking and listed at once, so a single rename has to reach both the title and her row.
// A name remembered from the start of her talking would still show as "Anna" in the title.
TEST_F(CommunityTest, ARenamedClientIsShownByItsNewName) {
    startOnList();
    plugin.onTalkStatusChangeEvent(SERVER, 1, 0, ANNA);
    ASSERT_TRUE(waitForTitle("Anna"));
    ASSERT_TRUE(clientstandin::renameClientAndTell(plugin, SERVER, ANNA, "Annie"));
    EXPECT_TRUE(waitForLines("Annie", {"Lobby (3)", "   Annie", "   Mod"}));
}

// The function makes one change in the client and tells the plugin, returning whether that worked;
// the page is the complete set of eight rows expected afterwards, so rows that shift are checked
// along with the one that changed.
struct ChannelEventCase {
    const char* name;
    std::function<bool(const PluginModule&)> change;
    Lines page;
};

class ChannelEventTest : public CommunityTest, public ::testing::WithParamInterface<ChannelEventCase> {};

// The page is already open and drawn when the event arrives, so the new rows can only come from a
// redraw that the event causes; no button is pressed after it.
TEST_P(ChannelEventTest, MoveChannelsShowsTheTreeAfterTheEvent) {
    const ChannelEventCase& c = GetParam();
    startOnList();
    ASSERT_TRUE(pressButton(lcd::BUTTON_RIGHT));
    // The page outlives a restart of the plugin: Up walks back to the first
    // row of the first page, wherever an earlier test left it.
    for (int presses = 0;
         presses < 2 * 8 && !(visibleTitle() == "Move (Page 1/2)" && visibleText(0).rfind(" > ", 0) == 0);
         ++presses)
        ASSERT_TRUE(pressButton(lcd::BUTTON_UP));
    // The loop also ends when its 16 presses, two pages of eight rows, are used up, so reaching
    // the first page is asserted here before anything is changed.
    ASSERT_TRUE(waitForTitle("Move (Page 1/2)"));
    ASSERT_TRUE(c.change(plugin));
    EXPECT_TRUE(waitForLines("Move (Page 1/2)", c.page));
}

// The first page's rows that no event below changes; a row is 29 columns.
const std::string HEADING = " >   Welcome to the Lounge";
const std::string RULE = "   -=-=-=-=-=-=-=-=-=-=-=-=-=";
// Right-aligned: 3 columns of margin, 19 blanks and the 7 letters of "Members" make the full 29.
const std::string MEMBERS_SPACER = std::string(3 + 19, ' ') + "Members";
// Centred in the 26 columns after the margin: (26 - 5) / 2 is 10 when rounded down, so the odd
// blank falls on the right.
const std::string CENTRED_LOBBY = std::string(3 + 10, ' ') + "Lobby";

// Before any event the page is the heading, Lobby, Gaming, Squad A, Tactics, Squad B, the rule and
// Music. Rows are indented two more columns for each level of the tree.
INSTANTIATE_TEST_SUITE_P(
    Events, ChannelEventTest,
    ::testing::Values(ChannelEventCase{"Created",
                                       [](const PluginModule& m) {
                                           // The new channel comes last among Gaming's children,
                                           // and the extra row pushes Music off the page.
                                           return clientstandin::createChannelAndTell(
                                               m, SERVER, 50, "Squad C", community::GAMING);
                                       },
                                       {HEADING, "   Lobby", "   Gaming", "     Squad A", "       Tactics",
                                        "     Squad B", "     Squad C", RULE}},
                      ChannelEventCase{"Deleted",
                                       [](const PluginModule& m) {
                                           // With Tactics gone the rows below it move up by one,
                                           // which brings the Members spacer in from the second
                                           // page.
                                           return clientstandin::deleteChannelAndTell(m, SERVER,
                                                                                      community::TACTICS);
                                       },
                                       {HEADING, "   Lobby", "   Gaming", "     Squad A", "     Squad B",
                                        RULE, "   Music", MEMBERS_SPACER}},
                      ChannelEventCase{"Moved",
                                       [](const PluginModule& m) {
                                           // Tactics keeps its depth under the new parent, so its
                                           // indent stays at 7 columns and only its place changes,
                                           // from below Squad A to below Squad B.
                                           return clientstandin::moveChannelAndTell(
                                               m, SERVER, community::TACTICS, community::SQUAD_B);
                                       },
                                       {HEADING, "   Lobby", "   Gaming", "     Squad A", "     Squad B",
                                        "       Tactics", RULE, "   Music"}},
                      ChannelEventCase{"Edited",
                                       [](const PluginModule& m) {
                                           // The new name turns the channel into a centred spacer:
                                           // the prefix is not shown and the text moves to the
                                           // middle of its row.
                                           return clientstandin::renameChannelAndTell(
                                               m, SERVER, community::LOBBY, "[cspacer]Lobby");
                                       },
                                       {HEADING, CENTRED_LOBBY, "   Gaming", "     Squad A", "       Tactics",
                                        "     Squad B", RULE, "   Music"}}),
    [](const ::testing::TestParamInfo<ChannelEventCase>& info) { return std::string(info.param.name); });

// Without a drawing on that tab the user's own ID is not known yet when a kick
// comes: the next frame asks the client.
class KickBeforeAnyDrawingTest : public testsupport::CaseTest {
  protected:
    // The screen is set directly in the model instead of by buttons, so no channel list is drawn
    // that would ask for the user's ID early. The counts of getClientID below therefore belong to
    // the kicks alone.
    void setUpCase() override {
        ASSERT_TRUE(useConnection(SERVER, host::STATUS_ESTABLISHED, ME));
        std::lock_guard<ModelLock> hold(p.model.lock);
        p.model.ui.screen = screen::Menu;
    }

    // Joins the sender and its suffix the way the header shows them, "Mod" and BAN_SUFFIX giving
    // "Mod - BANNED"; an empty result means that no message is held.
    std::string shownSender() {
        std::lock_guard<ModelLock> hold(p.model.lock);
        return p.model.message ? p.model.message->sender + p.model.message->suffix : "";
    }
};

TEST_F(KickBeforeAnyDrawingTest, TheUsersKickIsShownOnceTheClientTellsWhoTheUserIs) {
    clientKicked(p, SERVER, ME, 0, "Mod", "Bye", BAN_SUFFIX);
    // The kick alone cannot be judged yet; this frame asks for the ID, finds that it matches and
    // draws the message in the same pass.
    refreshDisplay(p);
    EXPECT_EQ(shownSender(), "Mod - BANNED");
    EXPECT_EQ(visibleText(7), "Bye");
    EXPECT_EQ(clientstandin::callCount(host::getClientID), 1u);
}

TEST_F(KickBeforeAnyDrawingTest, AnothersKickIsDropped) {
    clientKicked(p, SERVER, ANNA, 0, "Mod", "Bye", KICK_SUFFIX);
    refreshDisplay(p);
    EXPECT_EQ(shownSender(), "");
    // The answer is learnt: the next kick asks no more.
    clientKicked(p, SERVER, MOD, 0, "Mod", "Bye", KICK_SUFFIX);
    // The count below covers both frames, so one call in total shows that the second kick was
    // judged by the remembered ID.
    refreshDisplay(p);
    EXPECT_EQ(clientstandin::callCount(host::getClientID), 1u);
}

// A passing failure keeps the kick waiting: the next frame asks again.
TEST_F(KickBeforeAnyDrawingTest, AKickWaitsWhileTheClientCannotTell) {
    // The failure applies to one call only, so the first frame gets an error and the second gets
    // the real answer.
    clientstandin::failMember(host::getClientID, clientstandin::ERROR_INJECTED, 1);
    clientKicked(p, SERVER, ME, 0, "Mod", "Bye", KICK_SUFFIX);
    refreshDisplay(p);
    EXPECT_EQ(shownSender(), "");
    refreshDisplay(p);
    EXPECT_EQ(shownSender(), "Mod - KICKED");
    EXPECT_EQ(visibleText(7), "Bye");
    // Failed calls count too: one from the frame that got the error, one from the frame that
    // showed the kick.
    EXPECT_EQ(clientstandin::callCount(host::getClientID), 2u);
}

}  // namespace
