// Move Channels and the list's header on a server with a tree of channels
// and spacers: the rows in the tree's order, indented and laid out as the
// client shows them, and the tree kept per connection until a channel event
// or another list says it is out of date.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "client/community_server.h"
#include "model/settle.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "support/unit_fixture.h"
#include "view/render.h"

namespace {

namespace community = clientstandin::community;
using testsupport::Lines;

constexpr uint64 SERVER = 1;
constexpr anyID ME = 1;

// The row is 29 columns, 26 after the selector's three.
std::string spaces(std::size_t count) {
    return std::string(count, ' ');
}

class ChannelTreeScreenTest : public testsupport::CaseTest {
  protected:
    void setUpCase() override { ASSERT_TRUE(useConnection(SERVER, host::STATUS_ESTABLISHED, ME)); }

    static std::size_t placeCalls() {
        return clientstandin::callCount(host::getParentChannelOfChannel) +
               clientstandin::callCount(host::getChannelVariableAsUInt64);
    }
};

TEST_F(ChannelTreeScreenTest, MoveChannelsShowsTheCommunityTreeIndentedWithItsSpacers) {
    ASSERT_TRUE(clientstandin::seedCommunityServer(SERVER, "You"));

    drawChannelPage(0, 0);
    EXPECT_EQ(visibleTitle(), "Move (Page 1/2)");
    EXPECT_EQ(visibleLines(), (Lines{
                                  " >   Welcome to the Lounge",
                                  "   Lobby",
                                  "   Gaming",
                                  "     Squad A",
                                  "       Tactics",
                                  "     Squad B",
                                  "   -=-=-=-=-=-=-=-=-=-=-=-=-=",
                                  "   Music",
                              }));

    drawChannelPage(1, 3);
    EXPECT_EQ(visibleTitle(), "Move (Page 2/2)");
    EXPECT_EQ(visibleLines(), (Lines{
                                  spaces(3 + 19) + "Members",
                                  "   Members Only",
                                  "   Full House",
                                  " > ",
                                  "   AFK",
                                  "",
                                  "",
                                  "",
                              }));
    // A spacer is a channel like any other: it can be highlighted and chosen.
    std::lock_guard<ModelLock> hold(p.model.lock);
    EXPECT_EQ(p.model.ui.selectedChannelId, community::BLANK_SPACER);
}

// One root channel with the name, and a sub-channel of it with the same name,
// which is never a spacer.
struct SpacerCase {
    const char* name;
    std::string root;
    std::string sub;
};

TEST_F(ChannelTreeScreenTest, SpacerNamesAreLaidOutOnlyAtTheRoot) {
    const SpacerCase cases[] = {
        {"[spacer0]Left", "   Left", "     [spacer0]Left"},
        {"[lspacer]Left", "   Left", "     [lspacer]Left"},
        {"[cspacer]Mid", spaces(3 + 11) + "Mid", "     [cspacer]Mid"},
        {"[rspacer9]End", spaces(3 + 23) + "End", "     [rspacer9]End"},
        {"[*spacer]ab", "   ababababababababababababab", "     [*spacer]ab"},
        {"[*spacer]", "   ", "     [*spacer]"},
        {"[cspacer]", "   ", "     [cspacer]"},
        {"[cspacer]日本", spaces(3 + 11) + "日本", "     [cspacer]日本"},
        {"[spacer no end", "   [spacer no end", "     [spacer no end"},
        {"[xspacer]Other", "   [xspacer]Other", "     [xspacer]Other"},
        {"[CSpacer]Caps", "   [CSpacer]Caps", "     [CSpacer]Caps"},
        {"[cspacer]A very long heading that cannot fit", "   A very long heading that c",
         "     [cspacer]A very long he\u2026"},
    };
    uint64 id = 100;
    for (const SpacerCase& c : cases) {
        SCOPED_TRACE(c.name);
        clientstandin::reset();
        ASSERT_TRUE(useConnection(SERVER, host::STATUS_ESTABLISHED, ME));
        ASSERT_TRUE(clientstandin::addChannel(SERVER, ++id, c.name));
        ASSERT_TRUE(clientstandin::addChannel(SERVER, ++id, c.name));
        ASSERT_TRUE(clientstandin::setChannelParent(SERVER, id, id - 1));
        // The list is a new one each time, so no tree of a case before is used.
        drawChannelPage(0, 5);
        EXPECT_EQ(visibleText(0), c.root);
        EXPECT_EQ(visibleText(1), std::string(c.sub).replace(2, 3, " > "));
    }
}

TEST_F(ChannelTreeScreenTest, TheListHeaderShowsASpacersTextOnlyAtTheRoot) {
    struct HeaderCase {
        const char* name;
        bool atRoot;
        const char* header;
    };
    const HeaderCase cases[] = {
        {"[cspacer]Stage", true, "Stage (1)"},
        {"[*spacer]~", true, "~ (1)"},
        {"[cspacer]Stage", false, "[cspacer]Stage (1)"},
        {"Lobby", true, "Lobby (1)"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        clientstandin::reset();
        ASSERT_TRUE(useConnection(SERVER, host::STATUS_ESTABLISHED, ME));
        ASSERT_TRUE(clientstandin::addChannel(SERVER, 5, "Top"));
        ASSERT_TRUE(clientstandin::addChannel(SERVER, 6, c.name));
        if (!c.atRoot) {
            ASSERT_TRUE(clientstandin::setChannelParent(SERVER, 6, 5));
        }
        ASSERT_TRUE(clientstandin::addClient(SERVER, ME, "You", 6));
        drawScreen(screen::ChannelClientList);
        EXPECT_EQ(visibleText(0), c.header);
    }
}

TEST_F(ChannelTreeScreenTest, AHeaderWhoseParentCannotBeToldShowsTheName) {
    ASSERT_TRUE(clientstandin::addChannel(SERVER, 6, "[cspacer]Stage"));
    ASSERT_TRUE(clientstandin::addClient(SERVER, ME, "You", 6));
    clientstandin::failMember(host::getParentChannelOfChannel);
    drawScreen(screen::ChannelClientList);
    EXPECT_EQ(visibleText(0), "[cspacer]Stage (1)");
}

// The tree is built with two calls per channel once, and again only when it
// may have changed: a channel event of the connection, or a list that is not
// the one it was built from.
TEST_F(ChannelTreeScreenTest, TheTreeIsBuiltAgainOnlyAfterAChannelEventOrAnotherList) {
    ASSERT_TRUE(clientstandin::seedCommunityServer(SERVER, "You"));
    constexpr std::size_t CHANNELS = 13;

    drawChannelPage(0, 0);
    EXPECT_EQ(placeCalls(), 2 * CHANNELS);

    drawChannelPage(1, 0);
    EXPECT_EQ(placeCalls(), 2 * CHANNELS) << "paging built the tree again";

    // An event of another connection says nothing about this one's channels.
    channelsChanged(p, 2);
    drawChannelPage(0, 0);
    EXPECT_EQ(placeCalls(), 2 * CHANNELS);

    // Squad B moves under the root, right after Gaming's sub-channels: only
    // the event tells, the list is the same.
    ASSERT_TRUE(clientstandin::setChannelParent(SERVER, community::SQUAD_B, 0));
    ASSERT_TRUE(clientstandin::setChannelOrder(SERVER, community::SQUAD_B, community::GAMING));
    ASSERT_TRUE(clientstandin::setChannelOrder(SERVER, community::RULE, community::SQUAD_B));
    channelsChanged(p, SERVER);
    refreshDisplay(p);
    EXPECT_EQ(placeCalls(), 4 * CHANNELS);
    EXPECT_EQ(visibleText(5), "   Squad B");

    // A channel the plugin was never told of changes the list.
    ASSERT_TRUE(clientstandin::addChannel(SERVER, 99, "Late"));
    drawChannelPage(1, 0);
    EXPECT_EQ(placeCalls(), 6 * CHANNELS + 2);
    EXPECT_EQ(visibleText(5), "   Late");

    // A reconnect may find the tree rebuilt while the client was away.
    connectStatusChanged(p, SERVER, host::STATUS_ESTABLISHED);
    refreshDisplay(p);
    ASSERT_EQ(visibleTitle(), "--");
    drawChannelPage(1, 0);
    EXPECT_EQ(placeCalls(), 8 * CHANNELS + 4);
}

// A channel event that comes while a drawing builds the tree leaves the tree
// out of date: the next drawing builds it again.
TEST_F(ChannelTreeScreenTest, AChannelEventDuringTheBuildIsNotLost) {
    ASSERT_TRUE(clientstandin::seedCommunityServer(SERVER, "You"));
    clientstandin::changeAfterNextCall(host::getParentChannelOfChannel, [&] {
        clientstandin::renameChannel(SERVER, community::LOBBY, "[cspacer]Lobby");
        channelsChanged(p, SERVER);
    });
    drawChannelPage(0, 0);
    const std::size_t built = placeCalls();

    refreshDisplay(p);
    EXPECT_EQ(placeCalls(), 2 * built);
}

TEST_F(ChannelTreeScreenTest, ChannelEventsRedrawMoveChannelsButNotABackgroundTab) {
    ASSERT_TRUE(clientstandin::seedCommunityServer(SERVER, "You"));
    drawChannelPage(0, 0);

    ASSERT_TRUE(clientstandin::renameChannel(SERVER, community::MUSIC, "Music & Talk"));
    channelsChanged(p, SERVER);
    refreshDisplay(p);
    EXPECT_EQ(visibleText(7), "   Music & Talk");

    ASSERT_TRUE(clientstandin::addConnection(2, host::STATUS_ESTABLISHED, ME));
    const std::size_t framesBefore = p.display.presenter.framesPushed;
    channelsChanged(p, 2);
    refreshDisplay(p);
    EXPECT_EQ(p.display.presenter.framesPushed, framesBefore);
}

// What the client answers may make no tree at all; the pages still list every
// channel once, as the tree's rule places them.
TEST_F(ChannelTreeScreenTest, ABrokenTreeStillListsEveryChannelOnce) {
    for (uint64 id = 1; id <= 6; ++id)
        ASSERT_TRUE(clientstandin::addChannel(SERVER, id, "C" + std::to_string(id)));
    // 2 and 3 each other's parent, 4 its own: loops, so all three go to the
    // root after its ordered channels.
    ASSERT_TRUE(clientstandin::setChannelParent(SERVER, 2, 3));
    ASSERT_TRUE(clientstandin::setChannelParent(SERVER, 3, 2));
    ASSERT_TRUE(clientstandin::setChannelParent(SERVER, 4, 4));
    ASSERT_TRUE(clientstandin::setChannelOrder(SERVER, 5, 1));
    ASSERT_TRUE(clientstandin::setChannelOrder(SERVER, 6, 1));
    ASSERT_TRUE(clientstandin::setChannelListOrder(SERVER, {6, 5, 4, 3, 2, 1}));
    // The current tab, the list, 6's parent, then 6's order fails: its place
    // is lost, so 5 keeps the place below 1 that both claim.
    clientstandin::failCall(4);

    drawChannelPage(0, 7);
    EXPECT_EQ(visibleLines(), (Lines{"   C1", "   C5", "   C6", "   C4", "   C3", " > C2", "", ""}));
    EXPECT_EQ(visibleTitle(), "Move (Page 1/1)");
}

// Reported rather than bounded: the figure depends on the machine; the calls
// do not.
TEST_F(ChannelTreeScreenTest, TenThousandChannelsBuildWithTwoCallsEach) {
    constexpr std::size_t CHANNELS = 10000;
    ASSERT_TRUE(clientstandin::addChannels(SERVER, CHANNELS, 1));
    // Every tenth channel under the one before it, so the tree has depth.
    for (uint64 id = 10; id <= CHANNELS; id += 10)
        ASSERT_TRUE(clientstandin::setChannelParent(SERVER, id, id - 1));
    std::vector<uint64> reversed;
    for (uint64 id = CHANNELS; id >= 1; --id)
        reversed.push_back(id);
    ASSERT_TRUE(clientstandin::setChannelListOrder(SERVER, reversed));
    clientstandin::setCallLogging(false);

    const auto started = std::chrono::steady_clock::now();
    drawChannelPage(0, 0);
    const auto took = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(clientstandin::callCount(host::getParentChannelOfChannel), CHANNELS);
    EXPECT_EQ(clientstandin::callCount(host::getChannelVariableAsUInt64), CHANNELS);
    EXPECT_EQ(visibleTitle(), "Move (Page 1/1250)");
    EXPECT_EQ(visibleText(0), " > Channel 1");
    EXPECT_EQ(visibleText(1), "   Channel 2");
    EXPECT_EQ(visibleText(7), "   Channel 8");
    const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(took).count() / 1000.0;
    std::cout << "10000 channels: tree built and first page drawn in " << ms << " ms, " << placeCalls()
              << " place calls\n";
}

}  // namespace
