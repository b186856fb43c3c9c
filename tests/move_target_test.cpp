// A move goes where the display showed it: OK on Move Channels moves into the
// channel highlighted, on the server tab the page was drawn for, and only
// while the client still shows that tab. Two tabs whose channel IDs overlap,
// so that a move sent to the wrong tab would land in a channel there.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "model/ui_state.h"
#include "plugin/button_pass.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "support/unit_fixture.h"
#include "view/channel_client_list.h"

namespace {

constexpr uint64 ONE = 1;
constexpr uint64 TWO = 2;
constexpr anyID OWN_ONE = 5;
constexpr anyID OWN_TWO = 6;
// Tab 1: "Channel 11" to "Channel 20". Tab 2 has a channel 12 of its own.
constexpr uint64 FIRST = 11;
constexpr uint64 TARGET = 12;
constexpr uint64 HALL = 30;
constexpr uint64 BAR = 31;

class MoveTargetTest : public testsupport::CaseTest {
  protected:
    // Both tabs on their servers, the user in the first channel of each, tab
    // 1 shown.
    void setUpCase() override {
        ASSERT_TRUE(clientstandin::addConnection(TWO, host::STATUS_ESTABLISHED, OWN_TWO));
        ASSERT_TRUE(clientstandin::addChannel(TWO, HALL, "Hall"));
        ASSERT_TRUE(clientstandin::addChannel(TWO, TARGET, "Stage"));
        ASSERT_TRUE(clientstandin::addChannel(TWO, BAR, "Bar"));
        ASSERT_TRUE(clientstandin::addClient(TWO, OWN_TWO, "Me", HALL));
        ASSERT_TRUE(useConnection(ONE, host::STATUS_ESTABLISHED, OWN_ONE));
        ASSERT_TRUE(clientstandin::addChannels(ONE, 10, FIRST));
        ASSERT_TRUE(clientstandin::addClient(ONE, OWN_ONE, "Me", FIRST));
    }

    // Move Channels on tab 1, "Channel 12" highlighted on row 1, as a button
    // would have left it.
    void showTabOnePage() {
        drawChannelPage(0, 1);
        ASSERT_EQ(visibleText(1), " > Channel 12");
        ASSERT_EQ(p.model.ui.selectedChannelId, TARGET);
    }

    static std::vector<clientstandin::Call> moves() { return clientstandin::calls(host::requestClientMove); }
};

// The user switches tabs in the client and presses OK before the plugin
// drew the new tab: nothing is asked of either server, and the page is drawn
// again, now for the tab shown. A second OK moves into what that page
// highlights, on that tab.
TEST_F(MoveTargetTest, OkAfterAnUndrawnTabSwitchMovesNowhereAndDrawsThatTab) {
    const struct {
        const char* name;
        bool switchTold;
    } cases[] = {
        {"the switch not yet told", false},
        {"the switch told, no frame since", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(freshCase());
        ASSERT_NO_FATAL_FAILURE(showTabOnePage());
        if (c.switchTold)
            switchTab(TWO);
        else
            clientstandin::setCurrentHandler(TWO);
        clientstandin::clearCalls();

        actOnButton(p, lcd::BUTTON_OK);

        EXPECT_TRUE(moves().empty());
        EXPECT_EQ(clientstandin::channelOfClient(ONE, OWN_ONE), std::optional<uint64>(FIRST));
        EXPECT_EQ(clientstandin::channelOfClient(TWO, OWN_TWO), std::optional<uint64>(HALL));
        EXPECT_EQ(p.model.ui.screen, screen::MoveChannels);
        EXPECT_EQ(visibleTitle(), "Move (Page 1/1)");
        EXPECT_EQ(visibleText(0), "   Hall");
        EXPECT_EQ(visibleText(1), " > Stage");
        EXPECT_NE(visibleText(MOVE_ERROR_LINE), MOVE_ERROR);

        actOnButton(p, lcd::BUTTON_OK);

        const std::vector<clientstandin::Call> sent = moves();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].handler, TWO);
        EXPECT_EQ(sent[0].args[0], uint64{OWN_TWO});
        EXPECT_EQ(sent[0].args[1], TARGET);
        EXPECT_EQ(p.model.ui.screen, screen::ChannelClientList);
        EXPECT_EQ(visibleText(0), "Stage (1)");
        EXPECT_EQ(clientstandin::channelOfClient(ONE, OWN_ONE), std::optional<uint64>(FIRST));
    }
}

// What matters is the tab the client shows when OK is pressed: back on tab 1
// the move goes there; a client that cannot tell which tab it shows gets no
// move, and the page stays.
TEST_F(MoveTargetTest, TheMoveGoesOnlyToTheTabTheClientShowsNow) {
    const struct {
        const char* name;
        bool awayAndBack;
        bool tabUnknown;
        std::optional<uint64> movedOn;
    } cases[] = {
        {"tab 1 shown throughout", false, false, ONE},
        {"to tab 2 and back before OK", true, false, ONE},
        {"the client cannot tell its tab", false, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(freshCase());
        ASSERT_NO_FATAL_FAILURE(showTabOnePage());
        if (c.awayAndBack) {
            switchTab(TWO);
            switchTab(ONE);
        }
        if (c.tabUnknown)
            clientstandin::failMember(host::getCurrentServerConnectionHandlerID,
                                      clientstandin::ERROR_INJECTED, 1);
        clientstandin::clearCalls();

        actOnButton(p, lcd::BUTTON_OK);

        const std::vector<clientstandin::Call> sent = moves();
        if (c.movedOn) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].handler, *c.movedOn);
            EXPECT_EQ(sent[0].args[1], TARGET);
            EXPECT_EQ(clientstandin::channelOfClient(ONE, OWN_ONE), std::optional<uint64>(TARGET));
            EXPECT_EQ(visibleText(0), "Channel 12 (1)");
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(p.model.ui.screen, screen::MoveChannels);
            EXPECT_EQ(visibleText(1), " > Channel 12");
        }
        EXPECT_EQ(clientstandin::channelOfClient(TWO, OWN_TWO), std::optional<uint64>(HALL));
    }
}

}  // namespace
