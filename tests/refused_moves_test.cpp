// Moves the client sends on and the server refuses later: each request of
// the plugin's carries a return code made from the plugin's ID, and the
// server's refusal, naming that code, shows its reason on the list.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "client/community_server.h"
#include "host/host_functions.h"
#include "input/buttons.h"
#include "input/requests.h"
#include "lcd/lcd_api.h"
#include "model/settle.h"
#include "plugin/button_pass.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "support/community_fixture.h"
#include "support/expected_screens.h"
#include "support/unit_fixture.h"
#include "view/render.h"

namespace {

namespace community = clientstandin::community;
using testsupport::ANNA;
using testsupport::CommunityTest;
using testsupport::Lines;
using testsupport::SERVER;

const char* const PLUGIN_ID = "korvane-test";
// Counted from 0, so the fifth row: three rows of the list, a blank one, then the reason.
constexpr int REASON_LINE = 4;

// Runs the whole module with its thread, so what the display shows is waited for, while the
// server's answers come only when a test delivers them.
class RefusedMoveTest : public CommunityTest {
  protected:
    void SetUp() override {
        CommunityTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        // Registered before a test starts the plugin, so that the first move already carries a
        // code.
        plugin.registerPluginID(PLUGIN_ID);
    }

    // The module outlives the test: the next one starts without an ID.
    void TearDown() override {
        plugin.registerPluginID("");
        CommunityTest::TearDown();
    }

    // From the list, Right opens Move Channels on the user's own channel,
    // Lobby, second in the tree; Up from there goes to the first row, and
    // Down walks the tree's order across pages.
    void moveTo(int treeIndex) {
        ASSERT_TRUE(pressButton(lcd::BUTTON_RIGHT));
        // Up must not be pressed until Move Channels is drawn with Lobby marked; the Downs that
        // follow are counted from the row Up reaches.
        ASSERT_TRUE(display.waitUntil([&] { return visibleText(1) == " > Lobby"; }));
        ASSERT_TRUE(pressButton(lcd::BUTTON_UP));
        // treeIndex counts from 0: MEMBERS_ROW, 9, takes nine Downs from the first row. A failed
        // ASSERT in here ends this helper only, not the test that called it.
        for (int i = 0; i < treeIndex; ++i)
            ASSERT_TRUE(pressButton(lcd::BUTTON_DOWN));
        ASSERT_TRUE(pressButton(lcd::BUTTON_OK));
    }

    // The two placeholders keep "no request made" apart from "a request made without a code".
    std::string lastReturnCode() const {
        const std::vector<clientstandin::Call> requests = clientstandin::calls(host::requestClientMove);
        return requests.empty() ? "(none)" : requests.back().returnCode.value_or("(null)");
    }

    ::testing::AssertionResult waitForReason(const std::string& reason) const {
        if (display.waitUntil([&] { return visibleText(REASON_LINE) == reason; }))
            return ::testing::AssertionSuccess();
        // Reads the line again after the wait has run out, so the text reported may be newer than
        // the last one compared.
        return ::testing::AssertionFailure() << "line 4 shows \"" << visibleText(REASON_LINE) << "\"";
    }
};

// In the tree's order.
constexpr int MUSIC_ROW = 7;
constexpr int MEMBERS_ROW = 9;
constexpr int FULL_ROW = 10;

TEST_F(RefusedMoveTest, TheServersReasonStaysOnTheListUntilTheNextButton) {
    startOnList();
    moveTo(MEMBERS_ROW);
    // The client took the request, but the server has not answered yet: the user is still in
    // Lobby, and no reason is shown.
    ASSERT_TRUE(waitForLines("--", {"Lobby (3)", "   Anna", "   Mod"}));
    const std::vector<clientstandin::Call> made = clientstandin::calls(host::createReturnCode);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].text, std::optional<std::string>(PLUGIN_ID));
    EXPECT_EQ(made[0].args[0], host::RETURN_CODE_BUFFER);
    // The move has to carry the very code the client made, since the refusal is matched by it.
    EXPECT_EQ(lastReturnCode(), made[0].returnCode.value_or(""));
    EXPECT_EQ(clientstandin::calls(host::requestClientMove).back().args[1], community::MEMBERS);

    EXPECT_EQ(clientstandin::deliverServerAnswers(plugin), 1u);
    EXPECT_TRUE(waitForLines("--", {"Lobby (3)", "   Anna", "   Mod", "", "invalid channel password"}));

    ASSERT_TRUE(pressButton(lcd::BUTTON_UP));
    EXPECT_TRUE(waitForLines("--", {"Lobby (3)", "   Anna", "   Mod"}));
}

struct RefusalCase {
    const char* name;
    std::string message;
    bool permission;
    const char* shown;
};

TEST_F(RefusedMoveTest, EachRefusalShowsItsReasonInOneRow) {
    // The row takes 29 columns: "insufficient client permissions" has 31 characters and loses its
    // last two. Tab and newline are dropped, not turned into spaces, before the cut. Wide
    // characters take two columns each, so 14 of them fill 28 and a fifteenth would need 30.
    const RefusalCase cases[] = {
        {"full", "channel maxclient reached", false, "channel maxclient reached"},
        {"no permission, cut to the row", "insufficient client permissions", true,
         "insufficient client permissio"},
        {"control characters and a long text", "line\tone\nand a very long reason beyond the row", false,
         "lineoneand a very long reason"},
        {"wide characters", "频道已满，请稍后再试一次吧朋友们", false, "频道已满，请稍后再试一次吧朋"},
        // A reason with nothing to read tells what a refusal of the client's
        // own tells.
        {"empty", "", false, testsupport::MOVE_ERROR},
        {"spaces alone", "   ", false, testsupport::MOVE_ERROR},
    };
    // One start serves all the cases, so each has to leave the list without a reason for the next.
    startOnList();
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clientstandin::setMoveRefusal(SERVER, community::FULL, 0x0307, c.message, c.permission));
        moveTo(FULL_ROW);
        ASSERT_EQ(clientstandin::deliverServerAnswers(plugin), 1u);
        EXPECT_TRUE(waitForReason(c.shown));
        ASSERT_TRUE(pressButton(lcd::BUTTON_UP));
        // The last two cases expect the same text; without this wait the second could pass on what
        // the first left on the display.
        ASSERT_TRUE(waitForReason(""));
    }
}

TEST_F(RefusedMoveTest, AnAcceptedMoveOnlyForgetsItsCode) {
    startOnList();
    moveTo(MUSIC_ROW);
    ASSERT_TRUE(waitForLines("--", {"Music (2)", "   Ben"}));
    // Taken before the answer is delivered, to be sent again once the plugin has forgotten it.
    const std::string code = lastReturnCode();
    ASSERT_EQ(clientstandin::deliverServerAnswers(plugin), 1u);
    // A late refusal naming the code answered already is not taken for one.
    EXPECT_EQ(plugin.onServerErrorEvent(SERVER, "late", 5, code.c_str(), ""), 0);
    EXPECT_EQ(plugin.onServerErrorEvent(SERVER, "not ours", 5, "someone-else", ""), 0);
    EXPECT_EQ(plugin.onServerPermissionErrorEvent(SERVER, "not ours", 5, "", 7), 0);
    // A talker's title proves that a frame was drawn after the refusals above; only then does a
    // list without a reason mean that they were ignored.
    plugin.onTalkStatusChangeEvent(SERVER, 1, 0, ANNA);
    ASSERT_TRUE(display.waitUntil([&] { return visibleTitle() == "Anna"; }));
    EXPECT_TRUE(waitForLines("Anna", {"Music (2)", "   Ben"}));
}

TEST_F(RefusedMoveTest, TheReasonShowsOnlyOnTheTabItCameFrom) {
    ASSERT_TRUE(clientstandin::addConnection(2, host::STATUS_ESTABLISHED, 7));
    ASSERT_TRUE(clientstandin::addChannel(2, 30, "Elsewhere"));
    ASSERT_TRUE(clientstandin::addClient(2, 7, "Me too", 30));
    startOnList();
    moveTo(MEMBERS_ROW);
    ASSERT_TRUE(waitForLines("--", {"Lobby (3)", "   Anna", "   Mod"}));
    switchTab(2);
    ASSERT_TRUE(waitForLines("--", {"Elsewhere (1)"}));
    // The refusal arrives for the first tab while the second one is shown.
    ASSERT_EQ(clientstandin::deliverServerAnswers(plugin), 1u);
    plugin.onTalkStatusChangeEvent(2, 0, 0, 7);
    EXPECT_TRUE(waitForLines("--", {"Elsewhere (1)"}));
    // The reason was kept while the other tab was shown, and switching tabs does not clear it as a
    // button does.
    switchTab(SERVER);
    EXPECT_TRUE(waitForReason("invalid channel password"));
}

// The plugin's own record, without the thread: requests made by hand.
class ReturnCodeTest : public testsupport::CaseTest {
  protected:
    void setUpCase() override {
        ASSERT_TRUE(useConnection(SERVER, host::STATUS_ESTABLISHED, 1));
        ASSERT_TRUE(clientstandin::addChannel(SERVER, 5, "Here"));
        ASSERT_TRUE(clientstandin::addChannel(SERVER, 6, "There"));
        ASSERT_TRUE(clientstandin::addClient(SERVER, 1, "You", 5));
        std::lock_guard<ModelLock> hold(p.model.lock);
        p.model.ui.screen = screen::ChannelClientList;
        // requestChannelMove is given no target, only the model: the user is in channel 5, and the
        // move goes to 6.
        p.model.ui.selectedChannelId = 6;
        p.model.ui.selectedChannelHandler = SERVER;
    }

    // Reads the model, not the display, so no frame has to be drawn first.
    std::string reason() {
        std::lock_guard<ModelLock> hold(p.model.lock);
        return p.model.ui.moveErrorText ? *p.model.ui.moveErrorText : "(none)";
    }

    // In the order sent, so index 0 is the oldest request's code.
    static std::vector<std::string> codesSent() {
        std::vector<std::string> codes;
        for (const clientstandin::Call& call : clientstandin::calls(host::requestClientMove))
            codes.push_back(call.returnCode.value_or("(null)"));
        return codes;
    }
};

TEST_F(ReturnCodeTest, WithoutAPluginIdRequestsGoWithoutACode) {
    requestChannelMove(p.model, p.host);
    EXPECT_EQ(codesSent(), std::vector<std::string>{"(null)"});
    EXPECT_EQ(clientstandin::callCount(host::createReturnCode), 0u);
}

TEST_F(ReturnCodeTest, ThePluginIdIsCopiedUpToItsBound) {
    std::string id(300, 'x');
    registerPluginId(p, id.c_str());
    // Overwrites the caller's string after registration: a plugin that had kept only the pointer
    // would now hand on 'y's.
    id.assign(300, 'y');
    requestChannelMove(p.model, p.host);
    const std::vector<clientstandin::Call> made = clientstandin::calls(host::createReturnCode);
    ASSERT_EQ(made.size(), 1u);
    // One place of the buffer is left for the terminating null.
    EXPECT_EQ(made[0].text, std::string(host::PLUGIN_ID_BUFFER - 1, 'x'));
}

TEST_F(ReturnCodeTest, OnlyTheEightNewestCodesAreKept) {
    registerPluginId(p, "id");
    for (int i = 0; i < 9; ++i)
        requestChannelMove(p.model, p.host);
    const std::vector<std::string> codes = codesSent();
    ASSERT_EQ(codes.size(), 9u);
    // The ninth request pushed out codes[0], which makes codes[1] the oldest one kept.
    serverAnswered(p, SERVER, "too old", 5, codes[0].c_str());
    EXPECT_EQ(reason(), "(none)");
    // Another connection's answer never names this one's request.
    serverAnswered(p, 2, "elsewhere", 5, codes[1].c_str());
    EXPECT_EQ(reason(), "(none)");
    // Accepted here, so the other connection's answer with the same code did not use it up.
    serverAnswered(p, SERVER, "kept", 5, codes[1].c_str());
    EXPECT_EQ(reason(), "kept");
    // No thread draws in these tests; the display changes when a frame is asked for.
    refreshDisplay(p);
    EXPECT_EQ(visibleText(REASON_LINE), "kept");
}

TEST_F(ReturnCodeTest, ARefusalWithoutAReasonShowsTheMoveError) {
    for (const char* given : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(given ? "empty" : "absent");
        freshCase();
        // Comes after freshCase, which starts the round anew; at(0) below must be this round's
        // code, not the last one's.
        registerPluginId(p, "id");
        requestChannelMove(p.model, p.host);
        serverAnswered(p, SERVER, given, 0x0307, codesSent().at(0).c_str());
        refreshDisplay(p);
        EXPECT_EQ(visibleText(REASON_LINE), testsupport::MOVE_ERROR);
    }
}

// A request the client does not send gets no answer: its code goes, and the
// plugin's own move error shows.
TEST_F(ReturnCodeTest, ARequestTheClientRefusesShowsTheMoveErrorAndForgetsItsCode) {
    registerPluginId(p, "id");
    clientstandin::failMember(host::requestClientMove, clientstandin::ERROR_INJECTED, 1);
    requestChannelMove(p.model, p.host);
    // The failed call is still recorded with its code, so the test can name that code in an
    // answer.
    serverAnswered(p, SERVER, "never sent", 5, codesSent().at(0).c_str());
    EXPECT_EQ(reason(), "(none)");
    refreshDisplay(p);
    // The move error shows although no reason text is stored, so the display does not depend on
    // moveErrorText alone.
    EXPECT_EQ(visibleText(REASON_LINE), testsupport::MOVE_ERROR);
}

}  // namespace
