// The fault matrix: every flow that calls the client, with each of its client
// calls made to fail in turn, and every flow against a display library that
// lacks one of its seven entry points. A run never crashes, gives every list
// and text back exactly once, and leaves the frame the behaviour defines for
// that failure: a drawing that cannot get what it needs shows its title and
// blank rows, never what an earlier frame left.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/client_standin.h"
#include "display/display_control.h"
#include "host/host_functions.h"
#include "input/buttons.h"
#include "input/requests.h"
#include "lcd/lcd_api.h"
#include "lcd/lcd_binding.h"
#include "loader/module.h"
#include "model/settle.h"
#include "plugin/button_pass.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "plugin/lifecycle.h"
#include "plugin/plugin.h"
#include "plugin/plugin_thread.h"
#include "support/display_checks.h"
#include "support/expected_screens.h"
#include "support/system.h"
#include "support/ui_rows.h"
#include "support/unit_fixture.h"
#include "view/render.h"

namespace {

using standin::CallKind;
using standin::Variant;
using testsupport::callTrace;

constexpr uint64 HANDLER = 1;
constexpr uint64 OTHER_TAB = 2;
constexpr anyID OWN_ID = 7;
constexpr anyID ANNA = 8;
constexpr anyID BERT = 9;
constexpr uint64 LOBBY = 10;
constexpr uint64 MUSIC = 11;
constexpr uint64 GAMES = 12;
constexpr uint64 ARENA = 20;

using testsupport::MOVE_ERROR;
using testsupport::Screenful;
using testsupport::screenful;

// A frame whose title and lines each name themselves, shown before every
// flow, so a frame that left any of them alone shows as these texts.
const Screenful EARLIER = {"old title", "old 0", "old 1", "old 2", "old 3",
                           "old 4",     "old 5", "old 6", "old 7"};

const Screenful LOBBY_LIST = {"--", "Lobby (3)", "   Anna", "   Bert", "", "", "", "", ""};
// The list that cannot find the user's channel still shows itself, empty.
const Screenful EMPTY_LIST = {"--", "", "", "", "", "", "", "", ""};
const Screenful MUSIC_LIST = {"--", "Music (1)", "", "", "", "", "", "", ""};
const Screenful ARENA_LIST = {"--", "Arena (2)", "   Dora", "", "", "", "", "", ""};
const Screenful MOVE_PAGE = {"Move (Page 1/1)", "   Lobby", " > Music", "   Games", "", "", "", "", ""};
const Screenful EMPTY_MOVE_PAGE = {"Move (Page 1/1)", "", "", "", "", "", "", "", ""};
const Screenful MENU_ON_SPEAKERS = screenful("Menu", testsupport::menuLines(4));

Screenful helpFrame() {
    return screenful("Help", testsupport::HELP_LINES);
}

// `frame` with some lines replaced: {line, text} pairs.
Screenful with(Screenful frame, std::initializer_list<std::pair<int, const char*>> lines) {
    for (const auto& [line, text] : lines)
        frame[static_cast<std::size_t>(1 + line)] = text;
    return frame;
}

Screenful titled(Screenful frame, const char* title) {
    frame[0] = title;
    return frame;
}

// What a run leaves: the visible frame, and what the client model and the
// plugin's model say where the flow changes them.
struct Outcome {
    Outcome(Screenful frame) : visible(std::move(frame)) {}
    Outcome& userIn(uint64 channel) {
        ownChannel = channel;
        return *this;
    }
    Outcome& mic(int muted) {
        micMuted = muted;
        return *this;
    }
    Outcome& speaker(int muted) {
        speakerMuted = muted;
        return *this;
    }
    Outcome& selected(uint64 channel) {
        selectedChannel = channel;
        return *this;
    }

    Screenful visible;
    std::optional<uint64> ownChannel;
    std::optional<int> micMuted;
    std::optional<int> speakerMuted;
    std::optional<uint64> selectedChannel;
};

// The call that fails: a member, and which of that member's calls in the flow
// (1 the first).
struct FailedCall {
    int member;
    int occurrence;
    bool operator<(const FailedCall& other) const {
        return member != other.member ? member < other.member : occurrence < other.occurrence;
    }
};

struct ClientFlow {
    const char* name;
    // Brings a fresh plugin to where the flow starts; its calls are not counted.
    std::function<void(Plugin&)> prepare;
    std::function<void(Plugin&)> run;
    Outcome clean;
    std::map<FailedCall, Outcome> failures;
};

// Pushes a screen whole, as a button or an event would have shown it.
void showScreen(Plugin& p, ScreenId screenId, std::int32_t selector = 0) {
    {
        std::lock_guard<ModelLock> hold(p.model.lock);
        p.model.ui.screen = screenId;
        testsupport::placeRow(p.model.ui, screenId, selector);
    }
    refreshDisplay(p, true);
}

void pressOnce(Plugin& p, int button) {
    actOnButton(p, button);
}

constexpr int HANDLER_ID = host::getCurrentServerConnectionHandlerID;
constexpr int FREE = host::freeMemory;
constexpr int NAME = host::getClientDisplayName;
constexpr int CHANNEL_NAME = host::getChannelVariableAsString;
constexpr int SELF = host::getClientSelfVariableAsInt;
constexpr int VARIABLE = host::getClientVariableAsInt;

// What each failing call of a Channel Client List drawing leaves, `list`
// being the list drawn whole, with Anna and Bert on lines 1 and 2. The drawing
// starts with the flow's `handlerOccurrence`-th handler query and asks for the
// own client ID.
std::map<FailedCall, Outcome> channelListFailures(int handlerOccurrence, const Screenful& list = LOBBY_LIST) {
    std::map<FailedCall, Outcome> failures = {
        {{HANDLER_ID, handlerOccurrence}, {EMPTY_LIST}},
        {{host::getClientID, 1}, {EMPTY_LIST}},
        {{host::getChannelOfClient, 1}, {EMPTY_LIST}},
        {{host::getChannelClientList, 1}, {EMPTY_LIST}},
        {{NAME, 1}, {with(list, {{1, "   Bert"}, {2, ""}})}},
        {{NAME, 2}, {with(list, {{2, ""}})}},
        {{CHANNEL_NAME, 1}, {with(list, {{0, ""}})}},
        {{FREE, 1}, {list}},
        {{FREE, 2}, {list}},
        // The header's mark: without the away state, the speakers' or the
        // microphone's, the header shows none.
        {{SELF, 1}, {list}},
        {{SELF, 2}, {list}},
        {{SELF, 3}, {list}},
    };
    // Anna's and Bert's marks, three reads each: a row whose state cannot be
    // read shows none.
    for (int n = 1; n <= 6; ++n)
        failures.insert_or_assign(FailedCall{VARIABLE, n}, Outcome(list));
    return failures;
}

// A screen that draws from the model alone asks the client only which tab is
// current, and draws the same without the answer.
ClientFlow modelScreen(const char* name, std::function<void(Plugin&)> prepare, ScreenId screenId,
                       std::int32_t selector, const Screenful& frame) {
    return {name,
            std::move(prepare),
            [screenId, selector](Plugin& p) { showScreen(p, screenId, selector); },
            {frame},
            {{{HANDLER_ID, 1}, {frame}}}};
}

std::vector<ClientFlow> clientFlows() {
    std::vector<ClientFlow> flows;

    {
        ClientFlow f{"start-up", nullptr, nullptr, {LOBBY_LIST}, channelListFailures(2)};
        f.prepare = [](Plugin&) { testsupport::setLcdLibrarySetting(standin::Display::path(Variant::Full)); };
        f.run = [](Plugin& p) {
            ASSERT_EQ(initPlugin(p), 0);
            stopPluginThread(p);
        };
        // Without a status the error message shows, below Help.
        const Screenful unknownStatus =
            with(helpFrame(), {{5, "Error"}, {6, "Could not get current connect"}, {7, "ion status"}});
        f.failures.insert_or_assign(FailedCall{HANDLER_ID, 1}, Outcome(unknownStatus));
        f.failures.insert_or_assign(FailedCall{host::getConnectionStatus, 1}, Outcome(unknownStatus));
        // Without its config folder the plugin runs on the defaults, and the
        // log's warning of it changes nothing shown.
        f.failures.insert_or_assign(FailedCall{host::getConfigPath, 1}, Outcome(LOBBY_LIST));
        f.failures.insert_or_assign(FailedCall{host::logMessage, 1}, Outcome(LOBBY_LIST));
        flows.push_back(std::move(f));
    }

    flows.push_back(modelScreen("Help drawing", nullptr, screen::Help, 0, helpFrame()));
    flows.push_back(modelScreen("Menu drawing", nullptr, screen::Menu, 4, MENU_ON_SPEAKERS));
    flows.push_back(modelScreen("Message Log drawing",
                                [](Plugin& p) {
                                    messageArrived(p, "Zoe", "Raid at nine?", " - Channel");
                                    std::lock_guard<ModelLock> hold(p.model.lock);
                                    p.model.message.reset();
                                    p.model.messageDrawnAt.reset();
                                },
                                screen::MessageLog, LOG_ENTRIES - 1,
                                {"Message Log", testsupport::LOG_HINT, testsupport::logPosition(1, 1),
                                 "Zoe - Channel", "Raid at nine?", "", "", "", ""}));

    flows.push_back({"Channel Client List drawing",
                     nullptr,
                     [](Plugin& p) { showScreen(p, screen::ChannelClientList); },
                     {LOBBY_LIST},
                     channelListFailures(1)});

    {
        // A status event on Help: the list it picks is drawn in the same frame.
        // Without the current tab the status cannot pick a screen.
        ClientFlow f{"status event",
                     [](Plugin& p) { showScreen(p, screen::Help); },
                     [](Plugin& p) {
                         connectStatusChanged(p, HANDLER, host::STATUS_ESTABLISHED);
                         refreshDisplay(p);
                     },
                     {LOBBY_LIST},
                     channelListFailures(1)};
        f.failures.insert_or_assign(FailedCall{HANDLER_ID, 1}, Outcome(helpFrame()));
        flows.push_back(std::move(f));
    }

    {
        // The user switches from the list of tab 1 to tab 2, whose list is
        // drawn. A status the client cannot tell counts as no server: Help.
        ClientFlow f{"tab switch",
                     [](Plugin& p) { showScreen(p, screen::ChannelClientList); },
                     [](Plugin& p) {
                         clientstandin::setCurrentHandler(OTHER_TAB);
                         currentConnectionChanged(p, OTHER_TAB);
                         refreshDisplay(p);
                     },
                     {ARENA_LIST},
                     {
                         {{HANDLER_ID, 1}, {helpFrame()}},
                         {{host::getConnectionStatus, 1}, {helpFrame()}},
                         {{host::getClientID, 1}, {EMPTY_LIST}},
                         {{host::getChannelOfClient, 1}, {EMPTY_LIST}},
                         {{host::getChannelClientList, 1}, {EMPTY_LIST}},
                         {{NAME, 1}, {with(ARENA_LIST, {{1, ""}})}},
                         {{CHANNEL_NAME, 1}, {with(ARENA_LIST, {{0, ""}})}},
                         {{FREE, 1}, {ARENA_LIST}},
                         {{FREE, 2}, {ARENA_LIST}},
                         {{SELF, 1}, {ARENA_LIST}},
                         {{SELF, 2}, {ARENA_LIST}},
                         {{SELF, 3}, {ARENA_LIST}},
                         {{VARIABLE, 1}, {ARENA_LIST}},
                         {{VARIABLE, 2}, {ARENA_LIST}},
                         {{VARIABLE, 3}, {ARENA_LIST}},
                     }};
        flows.push_back(std::move(f));
    }

    {
        // The selector on Music. A channel whose name cannot be read takes no
        // row, so the rows below move up and the selector meets another one.
        // Without the list the page is empty and highlights nothing.
        const Screenful page = MOVE_PAGE;
        ClientFlow f{"Move Channels drawing",
                     nullptr,
                     [](Plugin& p) { showScreen(p, screen::MoveChannels, 1); },
                     Outcome(page).selected(MUSIC),
                     {
                         {{HANDLER_ID, 1}, Outcome(EMPTY_MOVE_PAGE).selected(0)},
                         {{host::getChannelList, 1}, Outcome(EMPTY_MOVE_PAGE).selected(0)},
                         {{CHANNEL_NAME, 1},
                          Outcome(with(page, {{0, "   Music"}, {1, " > Games"}, {2, ""}})).selected(GAMES)},
                         {{CHANNEL_NAME, 2}, Outcome(with(page, {{1, " > Games"}, {2, ""}})).selected(GAMES)},
                         {{CHANNEL_NAME, 3}, Outcome(with(page, {{2, ""}})).selected(MUSIC)},
                     }};
        for (int n = 1; n <= 4; ++n)
            f.failures.insert_or_assign(FailedCall{FREE, n}, f.clean);
        // A channel whose place in the tree cannot be read goes after its
        // siblings, bringing along those shown below it: for three channels in
        // a row the order stays.
        for (int n = 1; n <= 3; ++n) {
            f.failures.insert_or_assign(FailedCall{host::getParentChannelOfChannel, n}, f.clean);
            f.failures.insert_or_assign(FailedCall{host::getChannelVariableAsUInt64, n}, f.clean);
        }
        flows.push_back(std::move(f));
    }

    {
        // OK on Move Channels with Music highlighted. A refused or impossible
        // request leaves the error on line 4 of the list; once the move is
        // made, the drawing of the new channel can still fail to find it and
        // show the list empty. A client that cannot tell which tab it shows
        // may show another than the page's: the page is drawn again.
        const Outcome stayed = Outcome(with(LOBBY_LIST, {{4, MOVE_ERROR}})).userIn(LOBBY);
        const Outcome movedButListEmpty = Outcome(EMPTY_LIST).userIn(MUSIC);
        ClientFlow f{"move request",
                     [](Plugin& p) { showScreen(p, screen::MoveChannels, 1); },
                     [](Plugin& p) { pressOnce(p, lcd::BUTTON_OK); },
                     Outcome(MUSIC_LIST).userIn(MUSIC),
                     {
                         {{HANDLER_ID, 1}, Outcome(MOVE_PAGE).userIn(LOBBY)},
                         {{host::getClientID, 1}, stayed},
                         {{host::requestClientMove, 1}, stayed},
                         {{HANDLER_ID, 2}, movedButListEmpty},
                         {{host::getClientID, 2}, movedButListEmpty},
                         {{host::getChannelOfClient, 1}, movedButListEmpty},
                         {{host::getChannelClientList, 1}, movedButListEmpty},
                         {{CHANNEL_NAME, 1}, Outcome(with(MUSIC_LIST, {{0, ""}})).userIn(MUSIC)},
                         {{FREE, 1}, Outcome(MUSIC_LIST).userIn(MUSIC)},
                         {{FREE, 2}, Outcome(MUSIC_LIST).userIn(MUSIC)},
                         {{SELF, 1}, Outcome(MUSIC_LIST).userIn(MUSIC)},
                         {{SELF, 2}, Outcome(MUSIC_LIST).userIn(MUSIC)},
                         {{SELF, 3}, Outcome(MUSIC_LIST).userIn(MUSIC)},
                     }};
        flows.push_back(std::move(f));
    }

    {
        // Down on the Channel Client List. The error message goes to the
        // bottom of the list, which is drawn again for the mute mark: the
        // toggle's read, write and flush, then the list's drawing (its own
        // reads of the away state, the speakers' and then the microphone's,
        // the second to fourth). A flush that fails leaves the microphone
        // muted in the client alone.
        const Screenful marked = with(LOBBY_LIST, {{0, "Lobby (3) [mic off]"}});
        const Outcome readFailed =
            Outcome(with(LOBBY_LIST, {{5, "Error"}, {6, "Could not get current mic sta"}, {7, "tus"}}))
                .mic(0);
        const Outcome writeFailed =
            Outcome(with(LOBBY_LIST, {{6, "Error"}, {7, "Could not set mic status"}})).mic(0);
        std::map<FailedCall, Outcome> failures;
        for (auto& [failed, outcome] : channelListFailures(2, marked)) {
            if (failed.member != host::getClientID && failed.member != SELF)
                failures.insert_or_assign(failed, Outcome(outcome.visible).mic(1));
        }
        failures.insert_or_assign(FailedCall{HANDLER_ID, 1}, readFailed);
        failures.insert_or_assign(FailedCall{SELF, 1}, readFailed);
        failures.insert_or_assign(FailedCall{host::setClientSelfVariableAsInt, 1}, writeFailed);
        failures.insert_or_assign(
            FailedCall{host::flushClientSelfUpdates, 1},
            Outcome(with(marked, {{6, "Error"}, {7, "Could not send mute status"}})).mic(1));
        failures.insert_or_assign(FailedCall{SELF, 2}, Outcome(marked).mic(1));
        failures.insert_or_assign(FailedCall{SELF, 3}, Outcome(marked).mic(1));
        failures.insert_or_assign(FailedCall{SELF, 4}, Outcome(LOBBY_LIST).mic(1));
        flows.push_back(
            {"microphone mute toggle", [](Plugin& p) { showScreen(p, screen::ChannelClientList); },
             [](Plugin& p) { pressOnce(p, lcd::BUTTON_DOWN); }, Outcome(marked).mic(1), std::move(failures)});
    }

    {
        // OK on the Menu's "Mute Speakers". The Menu drawn afterwards keeps
        // the error below as many of its rows as fit above it.
        const Outcome readFailed =
            Outcome(
                with(MENU_ON_SPEAKERS, {{5, "Error"}, {6, "Could not get current speaker"}, {7, " status"}}))
                .speaker(0);
        const Outcome writeFailed =
            Outcome(with(MENU_ON_SPEAKERS, {{6, "Error"}, {7, "Could not set speaker status"}})).speaker(0);
        flows.push_back(
            {"speaker mute toggle",
             [](Plugin& p) { showScreen(p, screen::Menu, 4); },
             [](Plugin& p) { pressOnce(p, lcd::BUTTON_OK); },
             Outcome(MENU_ON_SPEAKERS).speaker(1),
             {
                 {{HANDLER_ID, 1}, readFailed},
                 {{host::getClientSelfVariableAsInt, 1}, readFailed},
                 {{host::setClientSelfVariableAsInt, 1}, writeFailed},
                 {{host::flushClientSelfUpdates, 1},
                  Outcome(with(MENU_ON_SPEAKERS, {{6, "Error"}, {7, "Could not send mute status"}}))
                      .speaker(1)},
                 {{HANDLER_ID, 2}, Outcome(MENU_ON_SPEAKERS).speaker(1)},
                 {{HANDLER_ID, 3}, Outcome(MENU_ON_SPEAKERS).speaker(1)},
             }});
    }

    {
        // Anna starts, Bert starts, Bert stops: one frame, whose title is
        // Anna's name, looked up after the list's. A name that cannot be read
        // shows the screen's own title; the talker's name is looked up on the
        // talker's connection, whatever the list could find.
        const Screenful anna = titled(LOBBY_LIST, "Anna");
        std::map<FailedCall, Outcome> failures;
        for (auto& [failed, outcome] : channelListFailures(1, anna)) {
            if (failed.member != host::getClientID)
                failures.insert_or_assign(failed, Outcome(titled(outcome.visible, "Anna")));
        }
        failures.insert_or_assign(FailedCall{NAME, 3}, Outcome(LOBBY_LIST));
        flows.push_back({"talker title",
                         [](Plugin& p) { showScreen(p, screen::ChannelClientList); },
                         [](Plugin& p) {
                             talkStatusChanged(p, HANDLER, host::TALK_STATUS_TALKING, ANNA);
                             talkStatusChanged(p, HANDLER, host::TALK_STATUS_TALKING, BERT);
                             talkStatusChanged(p, HANDLER, 0, BERT);
                             refreshDisplay(p);
                         },
                         {anna},
                         std::move(failures)});
    }
    return flows;
}

// The user and two others in Lobby, with two more channels to move to; on a
// second tab the user and Dora in Arena.
void buildModel() {
    ASSERT_TRUE(clientstandin::addConnection(HANDLER, host::STATUS_ESTABLISHED, OWN_ID));
    clientstandin::setCurrentHandler(HANDLER);
    ASSERT_TRUE(clientstandin::addChannel(HANDLER, LOBBY, "Lobby"));
    ASSERT_TRUE(clientstandin::addChannel(HANDLER, MUSIC, "Music"));
    ASSERT_TRUE(clientstandin::addChannel(HANDLER, GAMES, "Games"));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, OWN_ID, "Me", LOBBY));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, ANNA, "Anna", LOBBY));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, BERT, "Bert", LOBBY));
    ASSERT_TRUE(clientstandin::addConnection(OTHER_TAB, host::STATUS_ESTABLISHED, OWN_ID));
    ASSERT_TRUE(clientstandin::addChannel(OTHER_TAB, ARENA, "Arena"));
    ASSERT_TRUE(clientstandin::addClient(OTHER_TAB, OWN_ID, "Me", ARENA));
    ASSERT_TRUE(clientstandin::addClient(OTHER_TAB, ANNA, "Dora", ARENA));
}

class FaultMatrixTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(display.loaded()) << display.error(); }
    void TearDown() override { testsupport::clearLcdLibrarySetting(); }

    // A fresh plugin and fresh stand-ins showing EARLIER, prepared for the
    // flow.
    std::unique_ptr<Plugin> prepare(const ClientFlow& flow) {
        display.reset();
        clientstandin::reset();
        buildModel();
        auto p = std::make_unique<Plugin>();
        p->host = clientstandin::functionTable();
        p->model.accepting = true;
        bindLcdEntryPoints(p->display.lcd, standin::loadModule(standin::Display::path(Variant::Full)));
        lcdSetTitle(p->display.lcd, standin::fromUtf8(EARLIER[0]).c_str(), 1, 2, 3);
        for (int line = 0; line < lcd::LINE_COUNT; ++line)
            lcdSetText(p->display.lcd, line, standin::fromUtf8(EARLIER[1 + line]).c_str(), 1, 2, 3);
        lcdUpdate(p->display.lcd);
        if (flow.prepare)
            flow.prepare(*p);
        clientstandin::clearCalls();
        return p;
    }

    void expectOutcome(const Plugin& p, const Outcome& expected) {
        EXPECT_EQ(testsupport::visibleScreenful(display), expected.visible);
        if (expected.ownChannel) {
            EXPECT_EQ(clientstandin::channelOfClient(HANDLER, OWN_ID), expected.ownChannel);
        }
        if (expected.micMuted) {
            EXPECT_EQ(clientstandin::selfVariable(HANDLER, host::CLIENT_INPUT_MUTED), expected.micMuted);
        }
        if (expected.speakerMuted) {
            EXPECT_EQ(clientstandin::selfVariable(HANDLER, host::CLIENT_OUTPUT_MUTED), expected.speakerMuted);
        }
        if (expected.selectedChannel) {
            EXPECT_EQ(p.model.ui.selectedChannelId, *expected.selectedChannel);
        }
        EXPECT_EQ(clientstandin::accountingProblems(), "");
    }

    standin::Display display;
};

TEST_F(FaultMatrixTest, EveryClientCallOfEveryFlowFailingInTurn) {
    for (const ClientFlow& flow : clientFlows()) {
        SCOPED_TRACE(flow.name);

        std::vector<int> members;
        {
            std::unique_ptr<Plugin> p = prepare(flow);
            flow.run(*p);
            for (const clientstandin::Call& call : clientstandin::calls())
                members.push_back(call.member);
            SCOPED_TRACE("without a failure");
            expectOutcome(*p, flow.clean);
        }

        std::set<FailedCall> reached;
        std::map<int, int> seen;
        for (std::size_t k = 1; k <= members.size(); ++k) {
            const FailedCall failed{members[k - 1], ++seen[members[k - 1]]};
            reached.insert(failed);
            SCOPED_TRACE("call " + std::to_string(k) + " fails: " + clientstandin::memberName(failed.member) +
                         " #" + std::to_string(failed.occurrence));
            const auto expected = flow.failures.find(failed);
            if (expected == flow.failures.end()) {
                ADD_FAILURE() << "the table has no outcome for this failure";
                continue;
            }

            std::unique_ptr<Plugin> p = prepare(flow);
            clientstandin::failCall(k);
            flow.run(*p);
            const std::vector<clientstandin::Call> calls = clientstandin::calls();
            ASSERT_GE(calls.size(), k);
            EXPECT_EQ(calls[k - 1].member, failed.member);
            EXPECT_EQ(calls[k - 1].result, clientstandin::ERROR_INJECTED);
            expectOutcome(*p, expected->second);
        }
        for (const auto& [failed, outcome] : flow.failures) {
            EXPECT_TRUE(reached.count(failed))
                << "the flow no longer makes call " << clientstandin::memberName(failed.member) << " #"
                << failed.occurrence;
        }
    }
}

// --- Display entry points missing ---

// One step of a plugin's life. The trace and the client calls of each step
// are compared between the full display and a variant.
struct Step {
    enum Kind { StartUp, ClientEvent, ButtonPass, Shutdown };
    const char* name;
    Kind kind;
    std::function<void(Plugin&)> run;
};

// A pass in which exactly `button` is down, then the pass that sees it up
// again, so that the next press is a press.
std::function<void(Plugin&)> passWith(const standin::Display& display, int button) {
    return [&display, button](Plugin& p) {
        display.press(button);
        runButtonPass(p);
        runButtonPass(p);
    };
}

// An event export, and the frame the plugin thread would render for it.
std::function<void(Plugin&)> eventThenFrame(std::function<void(Plugin&)> event) {
    return [event = std::move(event)](Plugin& p) {
        event(p);
        refreshDisplay(p);
    };
}

struct StepRecord {
    Step::Kind kind;
    std::string trace;
    std::vector<int> members;
};

struct LifeRecord {
    int initResult = -1;
    std::string output;
    std::vector<StepRecord> steps;
    Screenful visible;
    Screenful written;
};

// The display calls of the given kinds taken out of a trace.
std::string without(const std::string& trace, std::initializer_list<CallKind> kinds) {
    std::string kept;
    std::size_t start = 0;
    while (start < trace.size()) {
        std::size_t end = trace.find(' ', start);
        if (end == std::string::npos)
            end = trace.size();
        const std::string call = trace.substr(start, end - start);
        bool dropped = false;
        for (CallKind kind : kinds)
            dropped = dropped || call.compare(0, 1, testsupport::callToken(kind)) == 0;
        if (!dropped)
            kept += (kept.empty() ? "" : " ") + call;
        start = end + 1;
    }
    return kept;
}

class MissingEntryPointTest : public ::testing::Test {
  protected:
    void TearDown() override { testsupport::clearLcdLibrarySetting(); }

    // Start-up at status 4, a talker, a message, a client move, the Menu,
    // Down, OK into Move Channels, OK to move, and shutdown: every entry point
    // is used, and the button passes come last, so a display without buttons
    // still meets the same state in every step before them.
    static LifeRecord live(Variant variant) {
        LifeRecord record;
        standin::Display display(variant);
        EXPECT_TRUE(display.loaded()) << display.error();
        if (!display.loaded())
            return record;
        display.reset();
        clientstandin::reset();
        buildModel();
        testsupport::setLcdLibrarySetting(standin::Display::path(variant));

        Plugin p;
        p.host = clientstandin::functionTable();
        const std::vector<Step> steps = {
            {"start-up", Step::StartUp,
             [&record](Plugin& plugin) {
                 testsupport::StdoutCapture output;
                 record.initResult = initPlugin(plugin);
                 // From here on each step is driven by hand, with events
                 // still accepted as the running plugin accepts them.
                 stopPluginThread(plugin);
                 plugin.running = 1;
                 {
                     std::lock_guard<ModelLock> hold(plugin.model.lock);
                     plugin.model.accepting = record.initResult == 0;
                 }
                 record.output = output.text();
             }},
            {"talker", Step::ClientEvent, eventThenFrame([](Plugin& plugin) {
                 talkStatusChanged(plugin, HANDLER, host::TALK_STATUS_TALKING, ANNA);
             })},
            {"message", Step::ClientEvent, eventThenFrame([](Plugin& plugin) {
                 messageArrived(plugin, "Zoe", "Raid at nine?", " - Channel");
             })},
            {"client move", Step::ClientEvent,
             eventThenFrame([](Plugin& plugin) { clientMoved(plugin, HANDLER, 0, 1); })},
            {"Menu", Step::ButtonPass, passWith(display, lcd::BUTTON_MENU)},
            {"Down", Step::ButtonPass, passWith(display, lcd::BUTTON_DOWN)},
            {"OK on Move Channels", Step::ButtonPass, passWith(display, lcd::BUTTON_OK)},
            {"Down from Lobby", Step::ButtonPass, passWith(display, lcd::BUTTON_DOWN)},
            {"OK to move", Step::ButtonPass, passWith(display, lcd::BUTTON_OK)},
            {"shutdown", Step::Shutdown,
             [&record](Plugin& plugin) {
                 testsupport::StdoutCapture output;
                 shutdownPlugin(plugin);
                 record.output += output.text();
             }},
        };
        for (const Step& step : steps) {
            // A plugin that refused to start gets only the client's shutdown.
            if (record.initResult == 1 && step.kind != Step::Shutdown)
                continue;
            const std::size_t from = display.calls().size();
            clientstandin::clearCalls();
            step.run(p);
            StepRecord done{step.kind, callTrace(display.calls(), from), {}};
            // The thread may have made a pass before it was stopped; start-up
            // itself looks at the connection once, checked below.
            if (step.kind == Step::StartUp)
                done.trace = without(done.trace, {CallKind::IsButtonPressed, CallKind::IsConnected});
            for (const clientstandin::Call& call : clientstandin::calls())
                done.members.push_back(call.member);
            record.steps.push_back(std::move(done));
        }
        record.visible = testsupport::visibleScreenful(display);
        record.written = testsupport::writtenScreenful(display);
        EXPECT_EQ(clientstandin::accountingProblems(), "");
        EXPECT_EQ(p.thread.joinable(), false);
        return record;
    }
};

TEST_F(MissingEntryPointTest, EachMissingEntryPointLosesOnlyWhatItDoes) {
    const LifeRecord full = live(Variant::Full);
    ASSERT_EQ(full.initResult, 0);
    ASSERT_EQ(full.steps.size(), 10u);
    ASSERT_EQ(full.output, "PLUGIN: shutdown\n");
    // The life reached the moved user's new channel, the message still below
    // and Anna still talking.
    const std::initializer_list<std::pair<int, const char*>> message = {{6, "Zoe - Channel"},
                                                                        {7, "Raid at nine?"}};
    ASSERT_EQ(full.visible, titled(with(MUSIC_LIST, message), "Anna"));
    // Where a display without buttons stays: the list the client move drew.
    const Screenful beforeButtons = titled(with(LOBBY_LIST, message), "Anna");

    const Screenful blank{};
    const struct {
        Variant variant;
        CallKind missing;
    } cases[] = {
        {Variant::WithoutInit, CallKind::Init},
        {Variant::WithoutIsConnected, CallKind::IsConnected},
        {Variant::WithoutIsButtonPressed, CallKind::IsButtonPressed},
        {Variant::WithoutUpdate, CallKind::Update},
        {Variant::WithoutShutdown, CallKind::Shutdown},
        {Variant::WithoutSetTitle, CallKind::SetTitle},
        {Variant::WithoutSetText, CallKind::SetText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(standin::Display::path(c.variant));
        const LifeRecord life = live(c.variant);

        if (c.missing == CallKind::IsConnected) {
            // No display is connected as far as the plugin can tell: it
            // refuses, and lets go of the library without another call.
            EXPECT_EQ(life.initResult, 1);
            EXPECT_EQ(life.output, "hardware not found\nPLUGIN: shutdown\n");
            ASSERT_EQ(life.steps.size(), 2u);
            EXPECT_EQ(life.steps[0].trace, "I");
            EXPECT_EQ(life.steps[0].members,
                      (std::vector<int>{host::logMessage, host::printMessageToCurrentTab}));
            EXPECT_EQ(life.steps[1].trace, "");
            EXPECT_EQ(life.visible, blank);
            continue;
        }

        EXPECT_EQ(life.initResult, 0);
        EXPECT_EQ(life.output, "PLUGIN: shutdown\n");
        ASSERT_EQ(life.steps.size(), full.steps.size());
        for (std::size_t i = 0; i < full.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            if (c.missing == CallKind::IsButtonPressed && full.steps[i].kind == Step::ButtonPass) {
                // Each of the step's two passes still looks at both
                // connections, and finds nothing to do.
                EXPECT_EQ(life.steps[i].trace, "C C C C");
                EXPECT_TRUE(life.steps[i].members.empty());
                continue;
            }
            EXPECT_EQ(life.steps[i].trace, without(full.steps[i].trace, {c.missing}));
            EXPECT_EQ(life.steps[i].members, full.steps[i].members);
        }

        Screenful expected = full.visible;
        switch (c.missing) {
            case CallKind::IsButtonPressed:
                expected = beforeButtons;
                break;
            case CallKind::Update:
                // Written, never made visible.
                expected = blank;
                EXPECT_EQ(life.written, full.written);
                break;
            case CallKind::SetTitle:
                expected[0] = "";
                break;
            case CallKind::SetText:
                expected = titled(blank, full.visible[0].c_str());
                break;
            default:
                break;
        }
        EXPECT_EQ(life.visible, expected);
    }
}

}  // namespace
