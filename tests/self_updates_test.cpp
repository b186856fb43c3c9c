// A mute or away toggle that others see: what a toggle sets in the client is
// sent to the server by flushClientSelfUpdates on the same connection, with
// a return code when the plugin has an ID. A flush that answers neither 0
// nor 3 shows an error, and the server's later refusal of that return code
// shows as an error message with the server's text, where a refused move's
// reason goes to the list's error line.
#include <gtest/gtest.h>

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "client/community_server.h"
#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "model/model.h"
#include "model/ui_state.h"
#include "plugin/button_pass.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "present/frame.h"
#include "support/client_calls.h"
#include "support/client_setup.h"
#include "support/community_fixture.h"
#include "support/unit_fixture.h"

namespace {

constexpr uint64 HANDLER = 1;
constexpr anyID OWN = 10;
constexpr anyID ANN = 11;
constexpr uint64 LOBBY = 100;
constexpr uint64 MUSIC = 101;
const char* const PLUGIN_ID = "korvane-test";
constexpr unsigned int REFUSED = 0x0A08;

// A toggle, as the user reaches it: Down on the list, or OK on its Menu row.
struct Toggle {
    const char* name;
    std::size_t flag;
    ScreenId screen;
    std::int32_t row;
    int button;
    const char* notSent;
};
const Toggle MICROPHONE = {"microphone",     host::CLIENT_INPUT_MUTED,    screen::ChannelClientList, 0,
                           lcd::BUTTON_DOWN, "Could not send mute status"};
const Toggle SPEAKERS = {"speakers",     host::CLIENT_OUTPUT_MUTED,   screen::Menu, 4,
                         lcd::BUTTON_OK, "Could not send mute status"};
const Toggle AWAY = {"away", host::CLIENT_AWAY, screen::Menu,
                     5,      lcd::BUTTON_OK,    "Could not send away status"};
const Toggle TOGGLES[] = {MICROPHONE, SPEAKERS, AWAY};

class SelfUpdatesTest : public testsupport::CaseTest {
  protected:
    // The user and Ann in Lobby, Music beside it, nothing set.
    void setUpCase() override {
        ASSERT_TRUE(useLobby(HANDLER, OWN, LOBBY, {{ANN, "Ann"}}));
        ASSERT_TRUE(clientstandin::addChannel(HANDLER, MUSIC, "Music"));
        ASSERT_TRUE(testsupport::setOwnMarks(HANDLER, {0, 0, 0}));
        pushScreen(screen::ChannelClientList, HANDLER);
    }

    void use(const Toggle& toggle) {
        drawScreen(toggle.screen, toggle.row);
        clientstandin::clearCalls();
        actOnButton(p, toggle.button);
    }

    // The server's answers owed, as the client delivers them, then the frame.
    std::size_t deliverAnswers() {
        const std::vector<clientstandin::ServerAnswer> answers = clientstandin::takeServerAnswers();
        for (const clientstandin::ServerAnswer& a : answers)
            serverAnswered(p, a.handler, a.message.c_str(), a.error, a.returnCode.c_str());
        refreshDisplay(p);
        return answers.size();
    }

    // The return codes the model waits for an answer to, of that kind.
    std::vector<std::string> awaited(RequestKind kind) {
        std::vector<std::string> codes;
        std::lock_guard<ModelLock> hold(p.model.lock);
        for (const SentRequest& sent : p.model.sentRequests) {
            if (sent.code[0] != '\0' && sent.kind == kind)
                codes.emplace_back(sent.code.data());
        }
        return codes;
    }

    MessageRef shownMessage() {
        std::lock_guard<ModelLock> hold(p.model.lock);
        return p.model.message;
    }
};

// After the write, one flush on the same connection: with the code the client
// made from the plugin's ID, or, without an ID, with none.
TEST_F(SelfUpdatesTest, EveryToggleSendsWhatItSetOnTheSameConnection) {
    for (const Toggle& toggle : TOGGLES) {
        for (const bool withId : {true, false}) {
            SCOPED_TRACE(std::string(toggle.name) + (withId ? " with the plugin's ID" : " without an ID"));
            freshCase();
            if (withId)
                registerPluginId(p, PLUGIN_ID);

            use(toggle);

            const std::vector<clientstandin::Call> calls = clientstandin::calls();
            const std::size_t write = testsupport::firstCall(calls, host::setClientSelfVariableAsInt);
            const std::size_t flush = testsupport::firstCall(calls, host::flushClientSelfUpdates);
            ASSERT_LT(write, calls.size());
            ASSERT_LT(flush, calls.size());
            EXPECT_LT(write, flush);
            EXPECT_EQ(calls[write].args[0], toggle.flag);
            EXPECT_EQ(testsupport::handlersAsked(host::flushClientSelfUpdates), std::vector<uint64>{HANDLER});
            const std::vector<clientstandin::Call> made = clientstandin::calls(host::createReturnCode);
            if (withId) {
                ASSERT_EQ(made.size(), 1u);
                EXPECT_EQ(made[0].text, std::optional<std::string>(PLUGIN_ID));
                EXPECT_EQ(calls[flush].returnCode, made[0].returnCode);
                EXPECT_EQ(awaited(RequestKind::SelfUpdates), std::vector<std::string>{*made[0].returnCode});
            } else {
                EXPECT_TRUE(made.empty());
                EXPECT_EQ(calls[flush].returnCode, std::nullopt);
                EXPECT_TRUE(awaited(RequestKind::SelfUpdates).empty());
            }
            EXPECT_EQ(shownMessage(), nullptr);
        }
    }
}

// 0 sent the state, and the server's answer is awaited; 3 had nothing to
// send, which is no failure, and no answer comes; anything else is a
// failure, shown, with the state set in the client alone.
TEST_F(SelfUpdatesTest, TheFlushsAnswerTellsWhetherTheStateWasSent) {
    const struct {
        unsigned int answer;
        bool failed;
        bool awaited;
    } answers[] = {
        {host::ERROR_OK, false, true},
        {host::ERROR_OK_NO_UPDATE, false, false},
        {clientstandin::ERROR_INJECTED, true, false},
        {clientstandin::ERROR_NOT_CONNECTED, true, false},
    };
    for (const Toggle& toggle : TOGGLES) {
        for (const auto& a : answers) {
            SCOPED_TRACE(std::string(toggle.name) + ", answer " + std::to_string(a.answer));
            freshCase();
            registerPluginId(p, PLUGIN_ID);
            ASSERT_TRUE(clientstandin::setFlushAnswer(HANDLER, a.answer));

            use(toggle);

            EXPECT_EQ(clientstandin::selfVariable(HANDLER, toggle.flag), 1);
            const MessageRef message = shownMessage();
            if (a.failed) {
                ASSERT_NE(message, nullptr);
                EXPECT_EQ(message->sender, "Error");
                EXPECT_TRUE(shows(6, "Error", colour::white));
                EXPECT_TRUE(shows(7, toggle.notSent, colour::white));
            } else {
                EXPECT_EQ(message, nullptr);
            }
            EXPECT_EQ(awaited(RequestKind::SelfUpdates).size(), a.awaited ? 1u : 0u);
            EXPECT_EQ(deliverAnswers(), a.awaited ? 1u : 0u);
            EXPECT_TRUE(awaited(RequestKind::SelfUpdates).empty());
        }
    }
}

// The server refuses what the flush sent: an error message with its whole
// text, below the Menu the toggle was chosen on, whose line 4 is one of its
// rows; an answer that takes the state shows nothing. Either way the code
// is answered.
TEST_F(SelfUpdatesTest, AServerRefusalOfTheFlushIsAnErrorMessageWithTheServersText) {
    const struct {
        unsigned int error;
        const char* text;
        std::vector<std::string> bottom;
    } refusals[] = {
        {host::ERROR_OK, "", {"   Away", "   Settings", "   Help"}},
        {REFUSED, "away not allowed here", {"   Away", "Error", "away not allowed here"}},
        // A move's reason is cut to one row; this is the whole text.
        {REFUSED, "insufficient client permissions", {"Error", "insufficient client permissio", "ns"}},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.text);
        freshCase();
        registerPluginId(p, PLUGIN_ID);
        ASSERT_TRUE(clientstandin::setSelfUpdateRefusal(HANDLER, r.error, r.text));
        use(SPEAKERS);

        ASSERT_EQ(deliverAnswers(), 1u);

        EXPECT_TRUE(showsTitle("Menu", colour::titleRed));
        for (int line = 5; line < lcd::LINE_COUNT; ++line)
            EXPECT_EQ(visibleText(line), r.bottom[static_cast<std::size_t>(line - 5)]) << "line " << line;
        EXPECT_TRUE(awaited(RequestKind::SelfUpdates).empty());
        std::lock_guard<ModelLock> hold(p.model.lock);
        EXPECT_EQ(p.model.ui.moveErrorText, nullptr);
    }
}

// A flush and a move, both refused, their answers in either order: each
// shows its own way, the move's reason on line 4 of the list, the flush's
// as the error message at the bottom.
TEST_F(SelfUpdatesTest, ARefusedFlushAndARefusedMoveEachShowTheirOwnWay) {
    for (const bool flushAnsweredFirst : {true, false}) {
        SCOPED_TRACE(flushAnsweredFirst ? "the flush answered first" : "the move answered first");
        freshCase();
        registerPluginId(p, PLUGIN_ID);
        ASSERT_TRUE(clientstandin::setSelfUpdateRefusal(HANDLER, REFUSED, "mute not allowed here"));
        ASSERT_TRUE(clientstandin::setMoveRefusal(HANDLER, MUSIC, REFUSED, "invalid channel password"));
        use(MICROPHONE);
        std::vector<clientstandin::ServerAnswer> answers = clientstandin::takeServerAnswers();
        drawScreen(screen::MoveChannels, 1);
        actOnButton(p, lcd::BUTTON_OK);
        for (clientstandin::ServerAnswer& move : clientstandin::takeServerAnswers())
            answers.insert(flushAnsweredFirst ? answers.end() : answers.begin(), move);
        ASSERT_EQ(answers.size(), 2u);

        for (const clientstandin::ServerAnswer& a : answers)
            serverAnswered(p, a.handler, a.message.c_str(), a.error, a.returnCode.c_str());
        refreshDisplay(p);

        EXPECT_EQ(visibleLines(),
                  (testsupport::Lines{"Lobby (2) [mic off]", "   Ann", "", "", "invalid channel password", "",
                                      "Error", "mute not allowed here"}));
    }
}

// Through the module and the server-error export, as the client delivers
// the server's answer.
class SelfUpdatesEndToEndTest : public testsupport::CommunityTest {
  protected:
    void SetUp() override {
        CommunityTest::SetUp();
        if (!HasFatalFailure())
            plugin.registerPluginID(PLUGIN_ID);
    }
    // The module outlives the test: the next one starts without an ID.
    void TearDown() override {
        plugin.registerPluginID("");
        CommunityTest::TearDown();
    }
};

TEST_F(SelfUpdatesEndToEndTest, TheServersRefusalOfAMuteShowsAsAnErrorMessage) {
    ASSERT_NO_FATAL_FAILURE(startOnList());
    ASSERT_TRUE(clientstandin::setSelfUpdateRefusal(testsupport::SERVER, REFUSED, "mute not allowed here"));
    ASSERT_TRUE(pressButton(lcd::BUTTON_DOWN));
    ASSERT_TRUE(waitForLines("--", {"Lobby (3) [mic off]", "   Anna", "   Mod"}));
    const std::vector<clientstandin::Call> flushes = clientstandin::calls(host::flushClientSelfUpdates);
    ASSERT_EQ(flushes.size(), 1u);
    EXPECT_NE(flushes[0].returnCode.value_or(""), "");

    EXPECT_EQ(clientstandin::deliverServerAnswers(plugin), 1u);
    EXPECT_TRUE(waitForLines(
        "--", {"Lobby (3) [mic off]", "   Anna", "   Mod", "", "", "", "Error", "mute not allowed here"}));
}

}  // namespace
