// Move Channels opens where the user is: Right and the Menu's entry both open
// it on the page and row of the user's own channel in the client's tree,
// whatever page was shown before; on the first page's first row when the
// client cannot tell which channel that is or the tree does not hold it. On a
// fresh plugin record serving both displays, the community server's tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "client/client_standin.h"
#include "client/community_server.h"
#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "model/ui_state.h"
#include "plugin/button_pass.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "support/unit_fixture.h"

namespace {

namespace community = clientstandin::community;

constexpr uint64 SERVER = 1;
constexpr anyID ME = 1;
// Created after the client handed out its channel list.
constexpr uint64 LATE_CHANNEL = 90;
// The right-aligned spacer "[rspacer2]Members", highlighted.
const std::string MEMBERS_SPACER = " > " + std::string(19, ' ') + "Members";
const std::string MONO_MEMBERS_SPACER = "> " + std::string(17, ' ') + "Members";

// How the user opens the page.
enum class Opening { RightOnTheList, MenuEntry, RightOnAnotherPage };

const char* openingName(Opening opening) {
    switch (opening) {
        case Opening::RightOnTheList:
            return "Right on the list";
        case Opening::MenuEntry:
            return "the Menu's Move Channels";
        default:
            return "Right on the other page";
    }
}

class MoveChannelsOpeningTest : public testsupport::CaseTest {
  protected:
    // The community tree (thirteen channels, two colour pages, five
    // monochrome ones), the user in Lobby; the list shown.
    void setUpCase() override {
        serveBothDisplays();
        ASSERT_TRUE(useConnection(SERVER, host::STATUS_ESTABLISHED, ME));
        ASSERT_TRUE(clientstandin::seedCommunityServer(SERVER, "You"));
        pushScreen(screen::ChannelClientList, SERVER);
    }

    void open(Opening opening) {
        switch (opening) {
            case Opening::RightOnTheList:
                actOnButton(p, lcd::BUTTON_RIGHT);
                break;
            case Opening::MenuEntry:
                actOnButton(p, lcd::BUTTON_MENU);
                actOnButton(p, lcd::BUTTON_DOWN);
                actOnButton(p, lcd::BUTTON_OK);
                break;
            case Opening::RightOnAnotherPage:
                // Page 2 shown, the selector on its fourth row.
                drawChannelPage(1, 3);
                actOnButton(p, lcd::BUTTON_RIGHT);
                break;
        }
        ASSERT_EQ(p.model.ui.screen, screen::MoveChannels);
    }

    // The page and row highlighted, on both displays and in the model: the
    // colour row and the monochrome one as drawn with the selector.
    void expectOpenOn(int page, int row, uint64 channel, const std::string& shown, int monoPage,
                      const std::string& monoShown) const {
        EXPECT_EQ(visibleTitle(), "Move (Page " + std::to_string(page + 1) + "/2)");
        EXPECT_EQ(visibleText(row), shown);
        EXPECT_EQ(p.model.ui.channelPage, page);
        EXPECT_EQ(p.model.ui.channelRow, row);
        EXPECT_EQ(p.model.ui.selectedChannelId, channel);
        EXPECT_EQ(monoTitle(), "Move (Page " + std::to_string(monoPage) + "/5)");
        bool marked = false;
        for (int line = 1; line < lcd::MONO_LINE_COUNT; ++line)
            marked = marked || monoText(line) == monoShown;
        EXPECT_TRUE(marked) << "no monochrome row reads \"" << monoShown
                            << "\": " << ::testing::PrintToString(display.visibleMonoFrame());
    }
};

// The tree's order, not the client's list (which hands the sub-channels out
// last): Tactics, two levels down, is row 4.
TEST_F(MoveChannelsOpeningTest, OpensOnThePageAndRowOfTheOwnChannel) {
    const struct {
        uint64 channel;
        const char* name;
        int page;
        int row;
        const char* shown;
        int monoPage;
        const char* monoShown;
    } channels[] = {
        {community::LOBBY, "Lobby", 0, 1, " > Lobby", 1, "> Lobby"},
        {community::HEADING, "the heading", 0, 0, " >   Welcome to the Lounge", 1,
         ">  Welcome to the Lounge"},
        {community::TACTICS, "Tactics", 0, 4, "     > Tactics", 2, "    > Tactics"},
        {community::MUSIC, "Music", 0, 7, " > Music", 3, "> Music"},
        {community::MEMBERS, "Members Only", 1, 1, " > Members Only", 4, "> Members Only"},
        {community::AFK, "AFK", 1, 4, " > AFK", 5, "> AFK"},
    };
    for (const auto& c : channels) {
        for (Opening opening : {Opening::RightOnTheList, Opening::MenuEntry, Opening::RightOnAnotherPage}) {
            SCOPED_TRACE(std::string(c.name) + ", " + openingName(opening));
            ASSERT_NO_FATAL_FAILURE(freshCase());
            ASSERT_TRUE(clientstandin::moveClient(SERVER, ME, c.channel));

            ASSERT_NO_FATAL_FAILURE(open(opening));

            expectOpenOn(c.page, c.row, c.channel, c.shown, c.monoPage, c.monoShown);
        }
    }
}

// Opened, the page is the user's to walk: Down, and the page drawn again for
// a channel renamed on it, leave the selector where Down put it.
TEST_F(MoveChannelsOpeningTest, OpenedThePageStaysWhereTheButtonsPutIt) {
    ASSERT_TRUE(clientstandin::moveClient(SERVER, ME, community::MUSIC));
    ASSERT_NO_FATAL_FAILURE(open(Opening::RightOnTheList));
    ASSERT_NO_FATAL_FAILURE(expectOpenOn(0, 7, community::MUSIC, " > Music", 3, "> Music"));

    actOnButton(p, lcd::BUTTON_DOWN);
    expectOpenOn(1, 0, community::RIGHT_SPACER, MEMBERS_SPACER, 3, MONO_MEMBERS_SPACER);

    ASSERT_TRUE(clientstandin::renameChannel(SERVER, community::AFK, "AFK Zone"));
    channelsChanged(p, SERVER);
    refreshDisplay(p);
    ASSERT_EQ(visibleText(4), "   AFK Zone");
    expectOpenOn(1, 0, community::RIGHT_SPACER, MEMBERS_SPACER, 3, MONO_MEMBERS_SPACER);
}

// Whatever page was shown before (the second, on its fourth row), the first
// page's first row when the client cannot say where the user is.
TEST_F(MoveChannelsOpeningTest, WithoutTheOwnChannelOpensOnTheFirstRow) {
    const struct {
        const char* name;
        std::function<void()> before;
    } cases[] = {
        {"the own channel cannot be read",
         [] { clientstandin::failMember(host::getChannelOfClient, clientstandin::ERROR_INJECTED, 1); }},
        {"the own ID cannot be read", [] { clientstandin::failMember(host::getClientID); }},
        // The user is moved into a channel made after the client handed out
        // the list the tree is built from.
        {"the own channel is not in the tree",
         [] {
             clientstandin::changeAfterNextCall(host::getChannelList, [] {
                 clientstandin::addChannel(SERVER, LATE_CHANNEL, "Late");
                 clientstandin::moveClient(SERVER, ME, LATE_CHANNEL);
             });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(freshCase());
        drawChannelPage(1, 3);
        // The own ID as yet unknown: nothing drawn has asked for it.
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            connectionRecord(p.model, SERVER).ownClientId = 0;
        }
        drawScreen(screen::Help);
        c.before();

        actOnButton(p, lcd::BUTTON_RIGHT);

        expectOpenOn(0, 0, community::HEADING, " >   Welcome to the Lounge", 1, ">  Welcome to the Lounge");
    }
}

}  // namespace
