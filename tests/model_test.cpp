// The model under the client's events: it stays bounded whatever they are,
// the status and tab-switch events settle the screen as each would have in
// turn, and a frame depends on the events delivered, not on how many frames
// were rendered while they came.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "messages/message_log.h"
#include "model/settle.h"
#include "model/ui_state.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "present/frame.h"
#include "support/message_text.h"
#include "support/unit_fixture.h"
#include "view/layout.h"
#include "view/render.h"

namespace {

using testsupport::UnitTest;

// --- Bounds ---

using ModelBoundTest = UnitTest;

TEST_F(ModelBoundTest, KeepsTheNewestTalkersWhateverTheirConnectionsAndClients) {
    p.model.accepting = true;
    constexpr std::size_t STARTS = 5 * TALKERS_KEPT;
    for (std::size_t i = 0; i < STARTS; ++i)
        talkStatusChanged(p, 1 + i % 97, host::TALK_STATUS_TALKING, static_cast<anyID>(i));

    ASSERT_EQ(p.model.talkers.size(), TALKERS_KEPT);
    for (std::size_t k = 0; k < TALKERS_KEPT; ++k) {
        const std::size_t i = STARTS - TALKERS_KEPT + k;
        EXPECT_EQ(p.model.talkers[k], (Talker{1 + i % 97, static_cast<anyID>(i)})) << "talker " << k;
    }
}

// The current tab is kept, and of the others the most recently active.
TEST_F(ModelBoundTest, KeepsSixtyFourConnectionsTheCurrentTabAmongThem) {
    p.model.accepting = true;
    constexpr uint64 CURRENT = 5;
    connectStatusChanged(p, CURRENT, host::STATUS_ESTABLISHED);
    currentConnectionChanged(p, CURRENT);
    constexpr uint64 OTHERS = 1000;
    for (uint64 handler = 1000; handler < 1000 + OTHERS; ++handler) {
        if (handler % 2 == 0)
            connectStatusChanged(p, handler, host::STATUS_CONNECTING);
        else
            clientMoved(p, handler, 0, 1);
    }

    std::vector<uint64> kept;
    for (const ConnectionRecord& record : p.model.connections) {
        if (record.handler != 0)
            kept.push_back(record.handler);
    }
    EXPECT_EQ(kept.size(), CONNECTIONS_KEPT);
    ASSERT_NE(findConnection(p.model, CURRENT), nullptr);
    EXPECT_EQ(findConnection(p.model, CURRENT)->epoch, 1u) << "the current tab's record was made anew";
    for (uint64 handler = 1000 + OTHERS - (CONNECTIONS_KEPT - 1); handler < 1000 + OTHERS; ++handler)
        EXPECT_NE(findConnection(p.model, handler), nullptr) << "connection " << handler;
}

TEST_F(ModelBoundTest, LogKeepsTheNewestTenMessagesAndShowsTheNewest) {
    p.model.accepting = true;
    constexpr int MESSAGES = 1000;
    for (int i = 0; i < MESSAGES; ++i)
        messageArrived(p, ("Sender " + std::to_string(i)).c_str(), ("text " + std::to_string(i)).c_str(),
                       POKE_SUFFIX);

    for (int entry = 0; entry < LOG_ENTRIES; ++entry) {
        const int i = MESSAGES - LOG_ENTRIES + entry;
        const LogEntry& logged = logEntryAt(p.model, entry);
        EXPECT_EQ(logged.sender, "Sender " + std::to_string(i));
        EXPECT_EQ(testsupport::keptText(logged.text), "text " + std::to_string(i));
    }
    ASSERT_NE(p.model.message, nullptr);
    EXPECT_EQ(p.model.message->sender, "Sender " + std::to_string(MESSAGES - 1));
}

// --- The screen a status picks ---

struct StatusCase {
    int status;
    StatusSource source;
    ScreenId screen;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << "status " << c.status << (c.source == StatusSource::StartUp ? " at start-up" : " in an event");
}

class ModelStatusTest : public ::testing::TestWithParam<StatusCase> {};

// Start-up shows the list only from "establishing" on; an event already at
// "connected".
TEST_P(ModelStatusTest, PicksTheListFromItsThreshold) {
    EXPECT_EQ(screenForStatus(GetParam().status, GetParam().source), GetParam().screen);
}

std::vector<StatusCase> statusCases() {
    std::vector<StatusCase> cases;
    for (int status = host::STATUS_DISCONNECTED; status <= host::STATUS_ESTABLISHED; ++status) {
        cases.push_back({status, StatusSource::StartUp,
                         status > host::STATUS_CONNECTED ? screen::ChannelClientList : screen::Help});
        cases.push_back({status, StatusSource::Event,
                         status >= host::STATUS_CONNECTED ? screen::ChannelClientList : screen::Help});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Statuses, ModelStatusTest, ::testing::ValuesIn(statusCases()),
                         [](const ::testing::TestParamInfo<StatusCase>& info) {
                             return std::string(info.param.source == StatusSource::StartUp ? "StartUp"
                                                                                           : "Event") +
                                    std::to_string(info.param.status);
                         });

// --- Settling ---

constexpr ScreenId ALL_SCREENS[] = {screen::Help, screen::ChannelClientList, screen::MoveChannels,
                                    screen::Menu, screen::MessageLog};

bool showsList(ScreenId screen) {
    return screen == screen::Help || screen == screen::ChannelClientList;
}

// Tab 1, current, at "establishing"; tab 2 without a server, tab 3 connected.
class ModelSettleTest : public UnitTest, public ::testing::WithParamInterface<ScreenId> {
  protected:
    void SetUp() override {
        UnitTest::SetUp();
        ASSERT_TRUE(clientstandin::addConnection(1, host::STATUS_ESTABLISHING, 1));
        ASSERT_TRUE(clientstandin::addConnection(2, host::STATUS_DISCONNECTED, 1));
        ASSERT_TRUE(clientstandin::addConnection(3, host::STATUS_ESTABLISHED, 1));
        clientstandin::setCurrentHandler(1);
        p.model.accepting = true;
        p.model.ui.screen = GetParam();
        refreshDisplay(p, true);
    }

    void status(uint64 handler, int value) {
        ASSERT_TRUE(clientstandin::setConnectionStatus(handler, value));
        connectStatusChanged(p, handler, value);
    }
    ScreenId settled() {
        refreshDisplay(p);
        return p.model.ui.screen;
    }
};

TEST_P(ModelSettleTest, AStatusOfTheCurrentTabPicksTheScreenFromAnyScreen) {
    status(1, host::STATUS_DISCONNECTED);
    EXPECT_EQ(settled(), screen::Help);
    status(1, host::STATUS_CONNECTED);
    EXPECT_EQ(settled(), screen::ChannelClientList);
}

TEST_P(ModelSettleTest, AStatusOfATabBehindLeavesTheScreen) {
    status(3, host::STATUS_DISCONNECTED);
    status(2, host::STATUS_ESTABLISHED);
    EXPECT_EQ(settled(), GetParam());
}

// From Help or the list, the new tab's own status picks; any other screen
// stays, drawn for the new tab.
TEST_P(ModelSettleTest, ATabSwitchPicksOnlyFromHelpOrTheList) {
    switchTab(2);
    EXPECT_EQ(settled(), showsList(GetParam()) ? screen::Help : GetParam());
    switchTab(3);
    EXPECT_EQ(settled(), showsList(GetParam()) ? screen::ChannelClientList : GetParam());
}

// Both in one frame, as each would have picked in turn: the status of the
// tab shown makes the screen Help or the list, so the switch then picks by
// the new tab's status.
TEST_P(ModelSettleTest, AStatusThenASwitchInOneFrame) {
    status(1, host::STATUS_DISCONNECTED);
    switchTab(3);
    EXPECT_EQ(settled(), screen::ChannelClientList);
}

TEST_P(ModelSettleTest, ASwitchThenAStatusOfTheNewTabInOneFrame) {
    switchTab(3);
    status(3, host::STATUS_CONNECTING);
    EXPECT_EQ(settled(), screen::Help);
}

// A status of the tab switched to that came while it was behind picks
// nothing; the switch picks as it would have alone.
TEST_P(ModelSettleTest, AStatusOfATabBehindThenASwitchToItInOneFrame) {
    status(3, host::STATUS_ESTABLISHED);
    switchTab(3);
    EXPECT_EQ(settled(), showsList(GetParam()) ? screen::ChannelClientList : GetParam());
}

INSTANTIATE_TEST_SUITE_P(FromEveryScreen, ModelSettleTest, ::testing::ValuesIn(ALL_SCREENS),
                         [](const ::testing::TestParamInfo<ScreenId>& info) {
                             return "Screen" + std::to_string(info.param);
                         });

// --- Frames in between change nothing ---

using Random = std::mt19937;

int pick(Random& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

constexpr uint64 TABS = 3;
constexpr anyID CLIENTS = 5;

uint64 channelOf(uint64 handler, int index) {
    return handler * 100 + static_cast<uint64>(index);
}

// The status each tab has in the client.
int statusOf[TABS + 1];

// Three tabs, each with a few channels, the own client 1 and clients 2 to 5.
void buildClient(Random& random) {
    clientstandin::reset();
    clientstandin::setCallLogging(false);
    for (uint64 handler = 1; handler <= TABS; ++handler) {
        statusOf[handler] = pick(random, 0, 4);
        clientstandin::addConnection(handler, statusOf[handler], 1);
        const int channels = pick(random, 1, 10);
        for (int c = 0; c < channels; ++c)
            clientstandin::addChannel(handler, channelOf(handler, c), "Channel " + std::to_string(c));
        for (anyID client = 1; client <= CLIENTS; ++client)
            clientstandin::addClient(handler, client,
                                     "C" + std::to_string(handler) + "." + std::to_string(client),
                                     channelOf(handler, client == 1 ? 0 : pick(random, 0, channels - 1)));
    }
    clientstandin::setCurrentHandler(static_cast<uint64>(pick(random, 1, TABS)));
}

// One event as the client sends it, its own state moved on first.
struct Step {
    enum Kind { Status, Switch, Talk, Move, Message } kind;
    uint64 handler;
    int value;
    anyID client;
};

std::string describe(const Step& s) {
    const char* names[] = {"status", "tab", "talk", "move", "message"};
    return std::string(names[s.kind]) + "(" + std::to_string(s.handler) + "," + std::to_string(s.value) +
           "," + std::to_string(s.client) + ") ";
}

Step randomStep(Random& random) {
    const Step::Kind kind = static_cast<Step::Kind>(pick(random, 0, 4));
    return Step{kind, static_cast<uint64>(pick(random, 1, TABS)), pick(random, 0, 4),
                static_cast<anyID>(pick(random, 1, CLIENTS + 1))};
}

void perform(PluginState& p, const Step& s) {
    switch (s.kind) {
        case Step::Status:
            statusOf[s.handler] = s.value;
            clientstandin::setConnectionStatus(s.handler, s.value);
            connectStatusChanged(p, s.handler, s.value);
            break;
        case Step::Switch:
            clientstandin::setCurrentHandler(s.handler);
            currentConnectionChanged(p, s.handler);
            break;
        case Step::Talk:
            // Nobody talks on a tab without a server.
            if (statusOf[s.handler] != host::STATUS_DISCONNECTED)
                talkStatusChanged(p, s.handler, s.value % 2, s.client);
            break;
        case Step::Move:
            clientstandin::moveClient(s.handler, s.client, channelOf(s.handler, s.value));
            clientMoved(p, s.handler, 0, 1);
            break;
        case Step::Message:
            // Lengths from one line to more than the display.
            messageArrived(p, ("Sender " + std::to_string(s.client)).c_str(),
                           testsupport::pieces(static_cast<std::size_t>(s.value) * 61 + 5).c_str(),
                           POKE_SUFFIX);
            break;
    }
}

class ModelBatchTest : public UnitTest {
  protected:
    // The frame the steps end in, with a frame rendered after each of
    // `renderAfter` (sorted) besides the last.
    // The client is built from `seed`, and the display starts on `screen`,
    // which is then the screen the steps end on.
    Frame finalFrame(std::uint32_t seed, const std::vector<Step>& steps,
                     const std::vector<std::size_t>& renderAfter, ScreenId& screen) {
        Random random(seed);
        buildClient(random);
        Plugin record;
        record.display.lcd = p.display.lcd;
        record.host = p.host;
        record.model.accepting = true;
        record.model.ui.screen = screen;
        refreshDisplay(record, true);
        std::size_t next = 0;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            perform(record, steps[i]);
            if (next < renderAfter.size() && renderAfter[next] == i) {
                refreshDisplay(record);
                ++next;
            }
        }
        refreshDisplay(record);
        screen = record.model.ui.screen;
        return record.display.presenter.shown;
    }
};

std::string describe(const Frame& f) {
    std::string text = "title \"" + f.title.text + "\"\n";
    for (int line = 0; line < lcd::LINE_COUNT; ++line)
        text += "  " + std::to_string(line) + ": \"" + f.lines[line].text + "\"\n";
    return text;
}

// The cases that settling singles out, then sequences of every kind of
// event with frames rendered after arbitrary steps.
TEST_F(ModelBatchTest, FramesInBetweenLeaveTheSameLastFrame) {
    struct Case {
        std::vector<Step> steps;
    };
    const std::vector<Case> table = {
        {{{Step::Status, 1, 0, 0}, {Step::Switch, 2, 0, 0}}},
        {{{Step::Switch, 2, 0, 0}, {Step::Status, 2, 0, 0}}},
        {{{Step::Status, 2, 4, 0}, {Step::Switch, 2, 0, 0}}},
        {{{Step::Switch, 2, 0, 0}, {Step::Status, 1, 0, 0}, {Step::Switch, 1, 0, 0}}},
        {{{Step::Status, 1, 0, 0}, {Step::Message, 1, 0, 2}}},
        {{{Step::Message, 1, 3, 2}, {Step::Status, 1, 4, 0}}},
        {{{Step::Talk, 2, 1, 3}, {Step::Status, 2, 0, 0}, {Step::Talk, 1, 1, 2}}},
    };
    Random seeds(20261224u);
    std::vector<Case> cases = table;
    for (int n = 0; n < 3000; ++n) {
        Random random(seeds());
        // A switch picks by the new tab's status at its time, which only the
        // client can tell, and it tells the status at the next frame: one
        // switch to a sequence, and no status of its tab after it.
        Case c;
        uint64 switched = 0;
        for (int i = pick(random, 1, 12); i > 0; --i) {
            Step step = randomStep(random);
            if (step.kind == Step::Switch && switched != 0)
                step.kind = Step::Status;
            if (step.kind == Step::Status && step.handler == switched)
                step.handler = switched % TABS + 1;
            if (step.kind == Step::Switch)
                switched = step.handler;
            c.steps.push_back(step);
        }
        cases.push_back(c);
    }

    for (std::size_t n = 0; n < cases.size(); ++n) {
        const std::vector<Step>& steps = cases[n].steps;
        const std::uint32_t seed = static_cast<std::uint32_t>(n);
        Random random(seed + 1);
        std::vector<std::size_t> between;
        for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
            if (pick(random, 0, 1) == 1)
                between.push_back(i);
        }
        if (between.empty() && steps.size() > 1)
            between.push_back(static_cast<std::size_t>(pick(random, 0, static_cast<int>(steps.size()) - 2)));
        std::string sequence;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            sequence += describe(steps[i]);
            if (std::find(between.begin(), between.end(), i) != between.end())
                sequence += "| ";
        }
        // The table from every screen, the generated cases from one each.
        std::vector<ScreenId> starts(std::begin(ALL_SCREENS), std::end(ALL_SCREENS));
        if (n >= table.size())
            starts = {static_cast<ScreenId>(pick(random, screen::Help, screen::MessageLog))};
        for (ScreenId start : starts) {
            ScreenId batched = start;
            ScreenId split = start;
            const Frame once = finalFrame(seed, steps, {}, batched);
            const Frame often = finalFrame(seed, steps, between, split);
            const std::string where =
                "case " + std::to_string(n) + " from screen " + std::to_string(start) + ": ";
            ASSERT_EQ(split, batched) << where << sequence;
            ASSERT_TRUE(often == once) << where << sequence << "\nin one frame:\n"
                                       << describe(once) << "with frames between:\n"
                                       << describe(often);
        }
    }
}

}  // namespace
