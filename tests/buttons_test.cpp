// The buttons as the user presses them: each case shows a screen, presses
// buttons on the display stand-in and runs the button pass that sees them on a
// fresh plugin record, as the plugin thread runs it between its pauses, then
// looks at the interface state, the display and what the client was asked to
// do. Only the mute pause is timed here; the passes' own rhythm belongs to the
// end-to-end tests.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "plugin/events.h"
#include "plugin/plugin_thread.h"
#include "support/expected_screens.h"
#include "support/unit_fixture.h"
#include "ui/buttons.h"
#include "ui/overlay.h"
#include "ui/screens.h"
#include "ui/ui_state.h"

namespace {

using namespace std::chrono_literals;
using standin::CallKind;
using testsupport::hasColour;

constexpr uint64 HANDLER = 1;
constexpr anyID OWN_ID = 7;
constexpr uint64 LOBBY = 10;
// Lobby, then "Channel 11" to "Channel 20": eleven channels, so the second
// page of Move Channels holds three.
constexpr std::size_t MORE_CHANNELS = 10;
constexpr uint64 FIRST_MORE_CHANNEL = 11;

constexpr ScreenId HELP = screen::Help;
constexpr ScreenId LIST = screen::ChannelClientList;
constexpr ScreenId MOVE = screen::MoveChannels;
constexpr ScreenId MENU = screen::Menu;
constexpr ScreenId LOG = screen::MessageLog;

constexpr int OK = lcd::BUTTON_OK;
constexpr int LEFT = lcd::BUTTON_LEFT;
constexpr int RIGHT = lcd::BUTTON_RIGHT;
constexpr int CANCEL = lcd::BUTTON_CANCEL;
constexpr int MENU_BUTTON = lcd::BUTTON_MENU;
constexpr int UP = lcd::BUTTON_UP;
constexpr int DOWN = lcd::BUTTON_DOWN;

const char MOVE_ERROR[] = "    ERROR    ";
constexpr int MOVE_ERROR_LINE = 4;

// What the interface state holds before or after a pass.
struct Place {
    ScreenId screen;
    std::int32_t selector;
    std::int32_t channelPage;
    std::int32_t overlayLines;
};

std::string flagName(uint64 flag) {
    if (flag == host::CLIENT_INPUT_MUTED)
        return "mic";
    if (flag == host::CLIENT_OUTPUT_MUTED)
        return "speaker";
    return "flag " + std::to_string(flag);
}

// The requests that change something in the client, in order, as "move 7 to
// 12" or "mic := 1". A move goes with an empty password and no return code;
// anything else is spelled out.
std::string clientRequests() {
    std::string requests;
    for (const clientstandin::Call& call : clientstandin::calls()) {
        std::string request;
        if (call.member == host::requestClientMove) {
            request = "move " + std::to_string(call.args[0]) + " to " + std::to_string(call.args[1]);
            if (call.text != std::string())
                request += " with password " + (call.text ? "'" + *call.text + "'" : std::string("null"));
            if (call.returnCode)
                request += " with return code '" + *call.returnCode + "'";
        } else if (call.member == host::setClientSelfVariableAsInt) {
            request =
                flagName(call.args[0]) + " := " + std::to_string(static_cast<std::int64_t>(call.args[1]));
        } else {
            continue;
        }
        if (!requests.empty())
            requests += ", ";
        requests += request;
    }
    return requests;
}

class ButtonsTest : public testsupport::UnitTest {
  protected:
    void SetUp() override {
        UnitTest::SetUp();
        if (!HasFatalFailure())
            buildModel();
    }

    void TearDown() override {
        finish();
        UnitTest::TearDown();
    }

    static void buildModel() {
        // The user with two others in Lobby; Cora waits in Channel 11.
        ASSERT_TRUE(clientstandin::addConnection(HANDLER, host::STATUS_ESTABLISHED, OWN_ID));
        clientstandin::setCurrentHandler(HANDLER);
        ASSERT_TRUE(clientstandin::addChannel(HANDLER, LOBBY, "Lobby"));
        ASSERT_TRUE(clientstandin::addChannels(HANDLER, MORE_CHANNELS, FIRST_MORE_CHANNEL));
        ASSERT_TRUE(clientstandin::addClient(HANDLER, OWN_ID, "Me", LOBBY));
        ASSERT_TRUE(clientstandin::addClient(HANDLER, 8, "Anna", LOBBY));
        ASSERT_TRUE(clientstandin::addClient(HANDLER, 9, "Bert", LOBBY));
        ASSERT_TRUE(clientstandin::addClient(HANDLER, 20, "Cora", FIRST_MORE_CHANNEL));
    }

    // The display as the user sees it before pressing: the screen drawn, then
    // a message of `overlayLines` lines arrived below it. The own ID is known,
    // as the channel list drawn at start-up leaves it.
    void show(const Place& place) {
        p.ui.ownClientId = OWN_ID;
        p.ui.ownClientHandler = HANDLER;
        p.ui.screen = place.screen;
        p.ui.selector = place.selector;
        p.ui.channelPage = place.channelPage;
        renderScreen(p);
        if (place.overlayLines > 0)
            showMessage(p, "Zed", messageOf(place.overlayLines), " - Poke");
        ASSERT_EQ(p.ui.overlayLines, place.overlayLines);
        ASSERT_EQ(p.ui.selector, place.selector);
        ASSERT_EQ(p.ui.channelPage, place.channelPage);
    }

    static std::string messageOf(std::int32_t lines) {
        if (lines == 1)
            return "hello";
        return std::string(MESSAGE_LINE_COLUMNS * (lines - 1), 'm') + "!";
    }

    void press(int buttons) const {
        for (int button : BUTTON_ORDER) {
            if (buttons & button)
                display.press(button);
        }
    }

    // The given number of button passes, one after the other, each with every
    // action it takes, mute pauses included.
    void runPasses(int passes) {
        from = mark();
        clientstandin::clearCalls();
        for (int pass = 1; pass <= passes; ++pass)
            ASSERT_TRUE(runButtonPass(p)) << "pass " << pass << " was cut short";
    }
    void runPass() { runPasses(1); }

    // One pass on a thread of its own, as the plugin thread runs it, while the
    // test's thread acts as the client; finish() waits for its end.
    void startPass() {
        from = mark();
        clientstandin::clearCalls();
        passThread = std::thread([this] { passCompleted = runButtonPass(p); });
    }
    void finish() {
        if (passThread.joinable())
            passThread.join();
    }

    // The titles written since `from`, in order, so a missing redraw or an
    // extra one shows as well as the wrong screen.
    std::vector<std::string> titleList() const {
        std::vector<std::string> titles;
        const std::vector<standin::Call> calls = display.calls();
        for (std::size_t i = from; i < calls.size(); ++i) {
            if (calls[i].kind == CallKind::SetTitle)
                titles.push_back(standin::toUtf8(calls[i].text));
        }
        return titles;
    }
    std::string titlesWritten() const { return joined(titleList()); }

    static std::string joined(const std::vector<std::string>& titles) {
        std::string text;
        for (const std::string& title : titles)
            text += (text.empty() ? "" : " | ") + title;
        return text;
    }

    bool onlyButtonQueriesSince(std::size_t start) const {
        const std::vector<standin::Call> calls = display.calls();
        for (std::size_t i = start; i < calls.size(); ++i) {
            if (calls[i].kind != CallKind::IsButtonPressed)
                return false;
        }
        return true;
    }

    void expectPlace(const Place& expected) {
        EXPECT_EQ(p.ui.screen, expected.screen);
        EXPECT_EQ(p.ui.selector, expected.selector);
        EXPECT_EQ(p.ui.channelPage, expected.channelPage);
        EXPECT_EQ(p.ui.overlayLines, expected.overlayLines);
    }

    void expectWhite(int line, const std::string& text) {
        SCOPED_TRACE("line " + std::to_string(line));
        EXPECT_EQ(visibleText(line), text);
        EXPECT_TRUE(hasColour(display.visible(line), colour::white));
    }

    // The one answered call of a member the pass made.
    static std::optional<clientstandin::Call> onlyCall(int member) {
        const std::vector<clientstandin::Call> calls = clientstandin::calls(member);
        if (calls.size() != 1)
            return std::nullopt;
        return calls.front();
    }

    // The first query of the button at or after `start` in the display's log.
    std::optional<standin::Call> firstQuery(int button, std::size_t start) const {
        const std::vector<standin::Call> calls = display.calls();
        for (std::size_t i = start; i < calls.size(); ++i) {
            if (calls[i].kind == CallKind::IsButtonPressed && calls[i].arg == button)
                return calls[i];
        }
        return std::nullopt;
    }

    std::size_t from = 0;
    std::thread passThread;
    bool passCompleted = false;
};

// --- The action tables ---

struct Press {
    const char* name;
    int buttons;
    Place before;
};

// A visible line; line -1 checks none.
struct Shown {
    int line;
    const char* text;
};

// What a pass leaves behind.
struct Outcome {
    Place after;
    // Every title written in the pass, " | " between them; "" when the pass
    // must make no display call but button queries.
    const char* titles;
    Shown shown;
    const char* requests;
};

struct ButtonCase {
    Press press;
    Outcome outcome;
};

// The Message Log screen draws nothing yet: there only the state is checked.
constexpr const char* NOT_CHECKED = nullptr;
constexpr Shown NO_LINE{-1, ""};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.press.name;
}

class ButtonActionTest : public ButtonsTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonActionTest, ActsAndRedrawsAsTheButtonAndScreenSay) {
    const Press& pressed = GetParam().press;
    const Outcome& expected = GetParam().outcome;
    ASSERT_NO_FATAL_FAILURE(show(pressed.before));
    press(pressed.buttons);

    ASSERT_NO_FATAL_FAILURE(runPass());

    expectPlace(expected.after);
    EXPECT_EQ(clientRequests(), expected.requests);
    if (expected.titles != NOT_CHECKED) {
        const std::vector<std::string> titles = titleList();
        EXPECT_EQ(joined(titles), expected.titles);
        if (titles.empty()) {
            EXPECT_TRUE(onlyButtonQueriesSince(from)) << trace(from);
        } else {
            EXPECT_EQ(visibleTitle(), titles.back());
        }
    }
    if (expected.shown.line >= 0) {
        EXPECT_EQ(visibleText(expected.shown.line), expected.shown.text) << "line " << expected.shown.line;
    }
}

std::string caseName(const ::testing::TestParamInfo<ButtonCase>& info) {
    return info.param.press.name;
}

const char* const HELP_TOP = testsupport::HELP_LINES[0].c_str();
const char* const HELP_SECOND = testsupport::HELP_LINES[1].c_str();
const char* const PAGE_1 = "Move (Page 1/2)";
const char* const PAGE_2 = "Move (Page 2/2)";

const ButtonCase BUTTON_TABLE[] = {
    // OK
    {{"OkOnHelpShowsTheList", OK, {HELP, 0, 0, 0}}, {{LIST, 0, 0, 0}, "--", {0, "Lobby (3)"}, ""}},
    {{"OkOnTheListClearsTheMessage", OK, {LIST, 0, 0, 2}}, {{LIST, 0, 0, 0}, "--", {6, ""}, ""}},
    {{"OkOnMoveChannelsMovesThere", OK, {MOVE, 2, 0, 0}},
     {{LIST, 2, 0, 0}, "--", {0, "Channel 12 (1)"}, "move 7 to 12"}},
    {{"OkOnMoveChannelsSecondPage", OK, {MOVE, 1, 1, 0}},
     {{LIST, 1, 1, 0}, "--", {0, "Channel 19 (1)"}, "move 7 to 19"}},
    {{"OkOnTheMenuChoosesTheEntry", OK, {MENU, 5, 0, 0}}, {{HELP, 5, 0, 0}, "Help", {0, HELP_TOP}, ""}},
    {{"OkOnTheMessageLogDoesNothing", OK, {LOG, 9, 0, 0}}, {{LOG, 9, 0, 0}, "", NO_LINE, ""}},
    // Left
    {{"LeftOnTheListShowsHelp", LEFT, {LIST, 0, 0, 0}}, {{HELP, 0, 0, 0}, "Help", {1, HELP_SECOND}, ""}},
    {{"LeftOnMoveChannelsKeepsThePlace", LEFT, {MOVE, 2, 1, 0}},
     {{HELP, 2, 1, 0}, "Help", {0, HELP_TOP}, ""}},
    {{"LeftOnTheMessageLog", LEFT, {LOG, 9, 0, 0}}, {{HELP, 9, 0, 0}, "Help", {0, HELP_TOP}, ""}},
    // Right
    {{"RightOnHelpOpensMoveChannelsAtRowZero", RIGHT, {HELP, 3, 0, 0}},
     {{MOVE, 0, 0, 0}, PAGE_1, {0, " > Lobby"}, ""}},
    {{"RightOnMoveChannelsKeepsThePage", RIGHT, {MOVE, 2, 1, 0}},
     {{MOVE, 0, 1, 0}, PAGE_2, {0, " > Channel 18"}, ""}},
    {{"RightOnTheMenu", RIGHT, {MENU, 3, 0, 0}}, {{MOVE, 0, 0, 0}, PAGE_1, {0, " > Lobby"}, ""}},
    // Cancel
    {{"CancelOnTheListRedrawsIt", CANCEL, {LIST, 0, 0, 0}}, {{LIST, 0, 0, 0}, "--", {0, "Lobby (3)"}, ""}},
    {{"CancelOnHelp", CANCEL, {HELP, 0, 0, 0}}, {{LIST, 0, 0, 0}, "--", {1, "   Anna"}, ""}},
    {{"CancelOnMoveChannelsKeepsThePlace", CANCEL, {MOVE, 2, 1, 0}},
     {{LIST, 2, 1, 0}, "--", {0, "Lobby (3)"}, ""}},
    {{"CancelOnTheMessageLog", CANCEL, {LOG, 9, 0, 0}}, {{LIST, 9, 0, 0}, "--", {0, "Lobby (3)"}, ""}},
    // Menu
    {{"MenuOnTheListOpensItAtRowZero", MENU_BUTTON, {LIST, 3, 0, 0}},
     {{MENU, 0, 0, 0}, "Menu", {0, " > Channel Client List"}, ""}},
    {{"MenuOnMoveChannelsKeepsThePage", MENU_BUTTON, {MOVE, 2, 1, 0}},
     {{MENU, 0, 1, 0}, "Menu", {0, " > Channel Client List"}, ""}},
    {{"MenuOnTheMenuKeepsTheSelector", MENU_BUTTON, {MENU, 3, 0, 0}},
     {{MENU, 3, 0, 0}, "Menu", {3, " > Mute microphone"}, ""}},
    {{"MenuOnTheMessageLog", MENU_BUTTON, {LOG, 9, 0, 0}},
     {{MENU, 0, 0, 0}, "Menu", {0, " > Channel Client List"}, ""}},
    // Up
    {{"UpOnMoveChannels", UP, {MOVE, 3, 0, 0}}, {{MOVE, 2, 0, 0}, PAGE_1, {2, " > Channel 12"}, ""}},
    {{"UpOnRowZeroGoesToTheLastRowOfThePreviousPage", UP, {MOVE, 0, 1, 0}},
     {{MOVE, 7, 0, 0}, PAGE_1, {7, " > Channel 17"}, ""}},
    {{"UpOnRowZeroOfPageZeroOnlyRedraws", UP, {MOVE, 0, 0, 0}},
     {{MOVE, 0, 0, 0}, PAGE_1, {0, " > Lobby"}, ""}},
    {{"UpOnTheMenu", UP, {MENU, 3, 0, 0}}, {{MENU, 2, 0, 0}, "Menu", {2, " > View Messages"}, ""}},
    {{"UpOnTheMenuTopRowRedraws", UP, {MENU, 0, 0, 0}},
     {{MENU, 0, 0, 0}, "Menu", {0, " > Channel Client List"}, ""}},
    {{"UpOnTheMessageLog", UP, {LOG, 5, 0, 0}}, {{LOG, 4, 0, 0}, NOT_CHECKED, NO_LINE, ""}},
    {{"UpOnTheOldestMessage", UP, {LOG, 0, 0, 0}}, {{LOG, 0, 0, 0}, NOT_CHECKED, NO_LINE, ""}},
    {{"UpOnHelpRedraws", UP, {HELP, 0, 0, 0}}, {{HELP, 0, 0, 0}, "Help", {0, HELP_TOP}, ""}},
    {{"UpOnTheListRedraws", UP, {LIST, 0, 0, 0}}, {{LIST, 0, 0, 0}, "--", {0, "Lobby (3)"}, ""}},
    // Down
    {{"DownOnMoveChannels", DOWN, {MOVE, 2, 0, 0}}, {{MOVE, 3, 0, 0}, PAGE_1, {3, " > Channel 13"}, ""}},
    {{"DownOnRowSevenGoesToTheNextPage", DOWN, {MOVE, 7, 0, 0}},
     {{MOVE, 0, 1, 0}, PAGE_2, {0, " > Channel 18"}, ""}},
    {{"DownOnTheLastPage", DOWN, {MOVE, 1, 1, 0}}, {{MOVE, 2, 1, 0}, PAGE_2, {2, " > Channel 20"}, ""}},
    {{"DownStopsAtTheLastChannel", DOWN, {MOVE, 2, 1, 0}},
     {{MOVE, 2, 1, 0}, PAGE_2, {2, " > Channel 20"}, ""}},
    {{"DownOnTheMenu", DOWN, {MENU, 2, 0, 0}}, {{MENU, 3, 0, 0}, "Menu", {3, " > Mute microphone"}, ""}},
    {{"DownOnTheMenuLastRowDoesNothing", DOWN, {MENU, 5, 0, 0}}, {{MENU, 5, 0, 0}, "", {5, " > Help"}, ""}},
    {{"DownOnTheMessageLog", DOWN, {LOG, 4, 0, 0}}, {{LOG, 5, 0, 0}, NOT_CHECKED, NO_LINE, ""}},
    {{"DownOnTheNewestMessageDoesNothing", DOWN, {LOG, 9, 0, 0}}, {{LOG, 9, 0, 0}, "", NO_LINE, ""}},
    {{"DownOnTheListTogglesTheMicrophone", DOWN, {LIST, 0, 0, 0}},
     {{LIST, 0, 0, 0}, "", {0, "Lobby (3)"}, "mic := 1"}},
    {{"DownOnHelpDoesNothing", DOWN, {HELP, 0, 0, 0}}, {{HELP, 0, 0, 0}, "", {0, HELP_TOP}, ""}},
};
INSTANTIATE_TEST_SUITE_P(ButtonTable, ButtonActionTest, ::testing::ValuesIn(BUTTON_TABLE), caseName);

const ButtonCase MENU_ENTRIES[] = {
    {{"ChannelClientList", OK, {MENU, 0, 0, 0}}, {{LIST, 0, 0, 0}, "--", {0, "Lobby (3)"}, ""}},
    // The Menu's row stays the selector: the second row is highlighted.
    {{"MoveChannelsOnTheSecondRow", OK, {MENU, 1, 0, 0}},
     {{MOVE, 1, 0, 0}, PAGE_1, {1, " > Channel 11"}, ""}},
    {{"ViewMessagesOnTheNewest", OK, {MENU, 2, 0, 0}}, {{LOG, 9, 0, 0}, NOT_CHECKED, NO_LINE, ""}},
    // The Menu is drawn again once the pause is over.
    {{"MuteMicrophone", OK, {MENU, 3, 0, 0}},
     {{MENU, 3, 0, 0}, "Menu", {3, " > Mute microphone"}, "mic := 1"}},
    {{"MuteSpeakers", OK, {MENU, 4, 0, 0}},
     {{MENU, 4, 0, 0}, "Menu", {4, " > Mute Speakers"}, "speaker := 1"}},
    {{"Help", OK, {MENU, 5, 0, 0}}, {{HELP, 5, 0, 0}, "Help", {0, HELP_TOP}, ""}},
    {{"PastTheLastRowOnlyRedraws", OK, {MENU, 6, 0, 0}}, {{MENU, 6, 0, 0}, "Menu", {5, "   Help"}, ""}},
};
INSTANTIATE_TEST_SUITE_P(ButtonMenuEntries, ButtonActionTest, ::testing::ValuesIn(MENU_ENTRIES), caseName);

// Each button acts on what the buttons before it in the pass left.
const ButtonCase BUTTONS_TOGETHER[] = {
    {{"OkAndLeftMoveThenShowHelp", OK | LEFT, {MOVE, 2, 0, 0}},
     {{HELP, 2, 0, 0}, "-- | Help", {0, HELP_TOP}, "move 7 to 12"}},
    {{"MenuThenDownOnTheMenu", MENU_BUTTON | DOWN, {LIST, 0, 0, 0}},
     {{MENU, 1, 0, 0}, "Menu | Menu", {1, " > Move Channels"}, ""}},
    {{"CancelThenDownOnTheList", CANCEL | DOWN, {MENU, 2, 0, 0}},
     {{LIST, 2, 0, 0}, "--", {0, "Lobby (3)"}, "mic := 1"}},
    {{"AllSevenInTheirOrder", OK | LEFT | RIGHT | CANCEL | MENU_BUTTON | UP | DOWN, {LIST, 0, 0, 1}},
     {{MENU, 1, 0, 0}, "-- | Help | Move (Page 1/2) | -- | Menu | Menu | Menu", {1, " > Move Channels"}, ""}},
};
INSTANTIATE_TEST_SUITE_P(ButtonsTogether, ButtonActionTest, ::testing::ValuesIn(BUTTONS_TOGETHER), caseName);

// --- Held buttons ---

// One step per pass: each highlighted row is drawn after one more query of
// Down, and from row 5 on the Menu is not drawn again.
TEST_F(ButtonsTest, DownHeldOnTheMenuWalksToTheLastRowThenStops) {
    ASSERT_NO_FATAL_FAILURE(show({MENU, 0, 0, 0}));
    display.hold(DOWN, true);

    ASSERT_NO_FATAL_FAILURE(runPasses(7));
    display.hold(DOWN, false);

    std::vector<std::pair<int, long long>> steps;
    long long downQueries = 0;
    const std::vector<standin::Call> calls = display.calls();
    for (std::size_t i = from; i < calls.size(); ++i) {
        if (calls[i].kind == CallKind::IsButtonPressed && calls[i].arg == DOWN)
            ++downQueries;
        if (calls[i].kind == CallKind::SetText && standin::toUtf8(calls[i].text).rfind(" > ", 0) == 0)
            steps.emplace_back(calls[i].arg, downQueries);
    }
    EXPECT_EQ(steps, (std::vector<std::pair<int, long long>>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));
    EXPECT_EQ(titlesWritten(), "Menu | Menu | Menu | Menu | Menu");
    expectPlace({MENU, 5, 0, 0});
    EXPECT_EQ(visibleText(5), " > Help");
}

// --- The move request ---

struct RefusedMoveCase {
    std::int32_t overlayLines;
    // The client cannot tell the user's channel when the list is redrawn.
    bool redrawStops;
    // The error's drawing: the free lines blanked, then line 4.
    const char* errorTrace;
    // What is visible afterwards; null for a message line left unchecked.
    const char* frame[lcd::LINE_COUNT];
};

// Line 4 is free while the message takes two lines or fewer, so the list's
// blanking removes the error; a taller message keeps line 4 out of its reach.
// A list that cannot find the user's channel still blanks its free lines.
TEST_F(ButtonsTest, RefusedMoveShowsTheErrorOnLineFourThenTheList) {
    const char* const ANNA = "   Anna";
    const char* const BERT = "   Bert";
    const RefusedMoveCase cases[] = {
        {3, false, "L0 L1 L2 L3 U L4 U", {"Lobby (3)", ANNA, BERT, "", MOVE_ERROR, nullptr, nullptr, "!"}},
        {2, false, "L0 L1 L2 L3 L4 U L4 U", {"Lobby (3)", ANNA, BERT, "", "", nullptr, nullptr, "!"}},
        {0, false, "L0 L1 L2 L3 L4 L5 L6 L7 U L4 U", {"Lobby (3)", ANNA, BERT, "", "", "", "", ""}},
        {0, true, "L0 L1 L2 L3 L4 L5 L6 L7 U L4 U", {"", "", "", "", "", "", "", ""}},
    };
    for (const RefusedMoveCase& c : cases) {
        SCOPED_TRACE("overlayLines " + std::to_string(c.overlayLines) +
                     (c.redrawStops ? ", redraw stops" : ""));
        display.reset();
        clientstandin::clearCalls();
        p.ui = UiState{};
        ASSERT_NO_FATAL_FAILURE(show({MOVE, 2, 0, c.overlayLines}));
        clientstandin::failMember(host::requestClientMove, clientstandin::ERROR_INJECTED, 1);
        if (c.redrawStops)
            clientstandin::failMember(host::getChannelOfClient, clientstandin::ERROR_INJECTED, 1);
        press(OK);

        ASSERT_NO_FATAL_FAILURE(runPass());

        EXPECT_EQ(clientRequests(), "move 7 to 12");
        // What the pass drew before the list's title is the error.
        std::vector<standin::Call> error;
        const std::vector<standin::Call> calls = display.calls();
        for (std::size_t i = from; i < calls.size() && calls[i].kind != CallKind::SetTitle; ++i) {
            if (calls[i].kind != CallKind::IsButtonPressed)
                error.push_back(calls[i]);
        }
        EXPECT_EQ(testsupport::callTrace(error), c.errorTrace);
        ASSERT_GE(error.size(), 2u);
        const standin::Call& errorLine = error[error.size() - 2];
        EXPECT_EQ(standin::toUtf8(errorLine.text), MOVE_ERROR);
        EXPECT_TRUE(
            hasColour({errorLine.text, errorLine.red, errorLine.green, errorLine.blue}, colour::white));

        EXPECT_EQ(titlesWritten(), "--");
        EXPECT_EQ(visibleTitle(), "--");
        expectPlace({LIST, 2, 0, c.overlayLines});
        for (int line = 0; line < lcd::LINE_COUNT; ++line) {
            if (c.frame[line]) {
                EXPECT_EQ(visibleText(line), c.frame[line]) << "line " << line;
            }
        }
        expectWhite(MOVE_ERROR_LINE, c.frame[MOVE_ERROR_LINE]);
        EXPECT_EQ(clientstandin::channelOfClient(HANDLER, OWN_ID), LOBBY);
    }
}

struct OwnIdCase {
    const char* name;
    anyID knownId;
    uint64 knownFor;
    bool clientTells;
    const char* requests;
};

// The own ID the plugin holds counts only for the connection it was taken on;
// when it is not known the plugin asks before it sends the move.
TEST_F(ButtonsTest, MoveAsksForTheOwnIdItDoesNotKnowForThisConnection) {
    const OwnIdCase cases[] = {
        {"known for this connection", OWN_ID, HANDLER, true, "move 7 to 12"},
        {"not yet known", 0, 0, true, "move 7 to 12"},
        {"taken on another connection", 9, 2, true, "move 7 to 12"},
        {"the client cannot tell", 0, 0, false, ""},
    };
    for (const OwnIdCase& c : cases) {
        SCOPED_TRACE(c.name);
        display.reset();
        clientstandin::reset();
        ASSERT_NO_FATAL_FAILURE(buildModel());
        p.ui = UiState{};
        ASSERT_NO_FATAL_FAILURE(show({MOVE, 2, 0, 0}));
        p.ui.ownClientId = c.knownId;
        p.ui.ownClientHandler = c.knownFor;
        if (!c.clientTells)
            clientstandin::failMember(host::getClientID);
        press(OK);

        ASSERT_NO_FATAL_FAILURE(runPass());

        EXPECT_EQ(clientRequests(), c.requests);
        const std::vector<clientstandin::Call> asked = clientstandin::calls();
        std::size_t askedForId = asked.size();
        std::size_t moved = asked.size();
        for (std::size_t i = 0; i < asked.size(); ++i) {
            if (asked[i].member == host::getClientID && askedForId == asked.size())
                askedForId = i;
            if (asked[i].member == host::requestClientMove)
                moved = i;
        }
        const bool known = c.knownId != 0 && c.knownFor == HANDLER;
        if (known) {
            EXPECT_EQ(askedForId, asked.size()) << "asked for an ID it knew";
        } else {
            ASSERT_LT(askedForId, asked.size());
            EXPECT_EQ(asked[askedForId].handler, HANDLER);
            if (c.clientTells) {
                EXPECT_LT(askedForId, moved) << "moved before it knew whom";
            }
        }
        EXPECT_EQ(p.ui.screen, LIST);
        if (c.clientTells) {
            EXPECT_EQ(visibleText(0), "Channel 12 (1)");
            EXPECT_EQ(p.ui.ownClientId, OWN_ID);
            EXPECT_EQ(p.ui.ownClientHandler, HANDLER);
        } else {
            // The list cannot find the user's channel either, so it shows
            // itself empty, which blanks the error too.
            EXPECT_EQ(visibleTitle(), "--");
            for (int line = 0; line < lcd::LINE_COUNT; ++line)
                expectWhite(line, "");
            EXPECT_EQ(clientstandin::channelOfClient(HANDLER, OWN_ID), LOBBY);
        }
        EXPECT_EQ(clientstandin::accountingProblems(), "");
    }
}

struct UnlearntOwnIdCase {
    const char* name;
    // Failed answers to getClientID: the list's, then OK's.
    int idFailures;
    const char* requests;
    const char* listHeader;
};

// The own ID stays unknown when the client could not tell it while the list
// was drawn, so OK asks again; a request for client 0 could move nobody. The
// list drawn after OK asks once more and, told this time, shows the channel.
TEST_F(ButtonsTest, OkAsksForTheOwnIdTheListCouldNotLearn) {
    const UnlearntOwnIdCase cases[] = {
        {"told on the second ask", 1, "move 7 to 11", "Channel 11 (2)"},
        {"still not told on the second ask", 2, "", "Lobby (3)"},
    };
    for (const UnlearntOwnIdCase& c : cases) {
        SCOPED_TRACE(c.name);
        display.reset();
        clientstandin::reset();
        ASSERT_NO_FATAL_FAILURE(buildModel());
        p.ui = UiState{};
        clientstandin::failMember(host::getClientID, clientstandin::ERROR_INJECTED, c.idFailures);
        applyEvent(p, Event{EventKind::ConnectStatusChange, HANDLER, host::STATUS_ESTABLISHED});
        ASSERT_EQ(clientstandin::callCount(host::getClientID), 1u);
        press(RIGHT);
        ASSERT_NO_FATAL_FAILURE(runPass());
        press(DOWN);
        ASSERT_NO_FATAL_FAILURE(runPass());
        ASSERT_EQ(visibleText(1), " > Channel 11");
        press(OK);

        ASSERT_NO_FATAL_FAILURE(runPass());

        EXPECT_EQ(clientRequests(), c.requests);
        const std::vector<clientstandin::Call> asked = clientstandin::calls();
        std::size_t askedForId = asked.size();
        std::size_t moved = asked.size();
        for (std::size_t i = asked.size(); i-- > 0;) {
            if (asked[i].member == host::getClientID)
                askedForId = i;
            if (asked[i].member == host::requestClientMove)
                moved = i;
        }
        ASSERT_LT(askedForId, asked.size()) << "OK did not ask for the own client ID";
        if (moved < asked.size()) {
            EXPECT_LT(askedForId, moved) << "the move was asked before the own ID";
        }
        EXPECT_EQ(p.ui.screen, LIST);
        EXPECT_EQ(visibleTitle(), "--");
        EXPECT_EQ(visibleText(0), c.listHeader);
        EXPECT_EQ(clientstandin::accountingProblems(), "");
    }
}

// --- The mute toggles ---

struct FlipCase {
    Press press;
    std::size_t flag;
    int before;
};

TEST_F(ButtonsTest, MuteTogglesFlipTheOwnVariable) {
    const FlipCase cases[] = {
        {{"mic from the list, 0 to 1", DOWN, {LIST, 0, 0, 0}}, host::CLIENT_INPUT_MUTED, 0},
        {{"mic from the list, 1 to 0", DOWN, {LIST, 0, 0, 0}}, host::CLIENT_INPUT_MUTED, 1},
        {{"mic from the Menu, 1 to 0", OK, {MENU, 3, 0, 0}}, host::CLIENT_INPUT_MUTED, 1},
        {{"speaker from the Menu, 0 to 1", OK, {MENU, 4, 0, 0}}, host::CLIENT_OUTPUT_MUTED, 0},
        {{"speaker from the Menu, 1 to 0", OK, {MENU, 4, 0, 0}}, host::CLIENT_OUTPUT_MUTED, 1},
    };
    for (const FlipCase& c : cases) {
        SCOPED_TRACE(c.press.name);
        display.reset();
        p.ui = UiState{};
        const std::size_t other =
            c.flag == host::CLIENT_INPUT_MUTED ? host::CLIENT_OUTPUT_MUTED : host::CLIENT_INPUT_MUTED;
        // The other variable holds the value this one will take: a toggle that
        // wrote the wrong one would show.
        ASSERT_TRUE(clientstandin::setSelfVariable(HANDLER, c.flag, c.before));
        ASSERT_TRUE(clientstandin::setSelfVariable(HANDLER, other, 1 - c.before));
        ASSERT_NO_FATAL_FAILURE(show(c.press.before));
        press(c.press.buttons);

        ASSERT_NO_FATAL_FAILURE(runPass());

        EXPECT_EQ(clientstandin::selfVariable(HANDLER, c.flag), 1 - c.before);
        EXPECT_EQ(clientstandin::selfVariable(HANDLER, other), 1 - c.before);
        EXPECT_EQ(clientstandin::callCount(host::getClientSelfVariableAsInt), 1u);
        EXPECT_EQ(clientRequests(), flagName(c.flag) + " := " + std::to_string(1 - c.before));
        expectPlace(c.press.before);
    }
}

// A toggle whose read or write the client refuses, and the write it still
// attempted.
struct MuteFailure {
    Press press;
    int member;
    const char* requests;
};

struct ErrorShown {
    std::int32_t overlayLines;
    // Lines 5 to 7.
    const char* lines[3];
    // The Menu's rows end a message whose header they cover.
    std::int32_t overlayLinesAfter;
};

struct MuteErrorCase {
    MuteFailure failure;
    ErrorShown shown;
};

// The error goes through the message overlay, so it stays below the screen;
// the Menu redrawn after the pause keeps a one-line error below its rows and
// ends a taller one, whose header its rows would cover.
TEST_F(ButtonsTest, FailedMuteToggleShowsWhatFailed) {
    const int READ = host::getClientSelfVariableAsInt;
    const int WRITE = host::setClientSelfVariableAsInt;
    const MuteErrorCase cases[] = {
        {{{"mic read", DOWN, {LIST, 0, 0, 0}}, READ, ""},
         {2, {"Error", "Could not get current mic sta", "tus"}, 2}},
        {{{"mic write", DOWN, {LIST, 0, 0, 0}}, WRITE, "mic := 1"},
         {1, {"", "Error", "Could not set mic status"}, 1}},
        {{{"speaker read", OK, {MENU, 4, 0, 0}}, READ, ""}, {2, {"   Help", "", ""}, 0}},
        {{{"speaker write", OK, {MENU, 4, 0, 0}}, WRITE, "speaker := 1"},
         {1, {"   Help", "Error", "Could not set speaker status"}, 1}},
    };
    for (const MuteErrorCase& c : cases) {
        const Press& pressed = c.failure.press;
        SCOPED_TRACE(pressed.name);
        display.reset();
        p.ui = UiState{};
        ASSERT_TRUE(clientstandin::setSelfVariable(HANDLER, host::CLIENT_INPUT_MUTED, 0));
        ASSERT_TRUE(clientstandin::setSelfVariable(HANDLER, host::CLIENT_OUTPUT_MUTED, 0));
        ASSERT_NO_FATAL_FAILURE(show(pressed.before));
        clientstandin::failMember(c.failure.member, clientstandin::ERROR_INJECTED, 1);
        press(pressed.buttons);

        ASSERT_NO_FATAL_FAILURE(runPass());

        for (int line = 5; line < lcd::LINE_COUNT; ++line)
            EXPECT_EQ(visibleText(line), c.shown.lines[line - 5]) << "line " << line;
        EXPECT_TRUE(hasColour(display.visible(6), colour::white));
        EXPECT_TRUE(hasColour(display.visible(7), colour::white));
        // The header is written whole even where the Menu covers it later.
        const std::vector<standin::Call> calls = display.calls();
        const int headerLine = lcd::LINE_COUNT - 1 - c.shown.overlayLines;
        bool header = false;
        for (std::size_t i = from; i < calls.size(); ++i)
            header = header || (calls[i].kind == CallKind::SetText && calls[i].arg == headerLine &&
                                standin::toUtf8(calls[i].text) == "Error");
        EXPECT_TRUE(header) << trace(from);
        EXPECT_EQ(p.ui.overlayLines, c.shown.overlayLinesAfter);
        EXPECT_EQ(p.ui.screen, pressed.before.screen);
        EXPECT_EQ(clientRequests(), c.failure.requests);
        EXPECT_EQ(clientstandin::selfVariable(HANDLER, host::CLIENT_INPUT_MUTED), 0);
        EXPECT_EQ(clientstandin::selfVariable(HANDLER, host::CLIENT_OUTPUT_MUTED), 0);
    }
}

// Nothing follows the toggle's write until the pause is over: not the Menu's
// redraw, not the queries of the buttons after OK. Down then acts on the
// redrawn Menu.
TEST_F(ButtonsTest, ButtonsAfterAMuteToggleAreReadAfterItsPause) {
    ASSERT_NO_FATAL_FAILURE(show({MENU, 3, 0, 0}));
    press(OK | DOWN);

    ASSERT_NO_FATAL_FAILURE(runPass());

    const std::optional<clientstandin::Call> set = onlyCall(host::setClientSelfVariableAsInt);
    ASSERT_TRUE(set);
    const long long pauseEnd =
        set->returnedNs + std::chrono::duration_cast<std::chrono::nanoseconds>(MUTE_PAUSE).count();
    const std::vector<standin::Call> calls = display.calls();
    std::size_t after = 0;
    for (std::size_t i = from; i < calls.size(); ++i) {
        if (calls[i].timeNs <= set->returnedNs)
            continue;
        ++after;
        EXPECT_GE(calls[i].timeNs, pauseEnd) << "call " << i << " of " << trace(from);
    }
    EXPECT_GT(after, 0u);
    for (int button : {LEFT, RIGHT, CANCEL, MENU_BUTTON, UP, DOWN}) {
        const std::optional<standin::Call> query = firstQuery(button, from);
        ASSERT_TRUE(query) << "button " << button;
        EXPECT_GE(query->timeNs, pauseEnd) << "button " << button;
    }
    EXPECT_EQ(titlesWritten(), "Menu | Menu");
    expectPlace({MENU, 4, 0, 0});
    EXPECT_EQ(clientRequests(), "mic := 1");
}

// The pause leaves the lock to the plugin thread's event handling: a status
// event sent during it is drawn before the next button is read, and the
// toggle's redraw then draws the screen the event chose.
TEST_F(ButtonsTest, EventsAreServedDuringTheMutePause) {
    ASSERT_NO_FATAL_FAILURE(show({MENU, 3, 0, 0}));
    press(OK);
    // As the plugin thread's start does, so the event is queued, not dropped.
    p.queue.accepting = true;
    startPass();

    const bool toggled = clientstandin::waitForCalls(host::setClientSelfVariableAsInt, 1, 10s);
    if (toggled)
        enqueueEvent(p, Event{EventKind::ConnectStatusChange, HANDLER, host::STATUS_ESTABLISHED});
    finish();
    ASSERT_TRUE(toggled);
    ASSERT_TRUE(passCompleted);

    const std::optional<clientstandin::Call> set = onlyCall(host::setClientSelfVariableAsInt);
    ASSERT_TRUE(set);
    const std::optional<standin::Call> left = firstQuery(LEFT, from);
    ASSERT_TRUE(left);
    std::string titlesInPause;
    for (const standin::Call& call : display.calls()) {
        if (call.kind != CallKind::SetTitle || call.timeNs <= set->returnedNs || call.timeNs >= left->timeNs)
            continue;
        if (!titlesInPause.empty())
            titlesInPause += " | ";
        titlesInPause += standin::toUtf8(call.text);
    }
    EXPECT_EQ(titlesInPause, "-- | --");
    EXPECT_EQ(p.ui.screen, LIST);
    EXPECT_EQ(visibleText(0), "Lobby (3)");
    // The status event made the own ID unknown, so the list asked again.
    bool askedAgain = false;
    for (const clientstandin::Call& call : clientstandin::calls(host::getClientID))
        askedAgain = askedAgain || call.enteredNs > set->returnedNs;
    EXPECT_TRUE(askedAgain);
}

// Shutdown ends the pause, and the rest of the pass never happens: no redraw
// of the Menu, no further button read, no further client call.
TEST_F(ButtonsTest, ShutdownDuringTheMutePauseEndsThePass) {
    ASSERT_NO_FATAL_FAILURE(show({MENU, 3, 0, 0}));
    press(OK | LEFT | DOWN);
    passCompleted = true;
    startPass();

    const bool toggled = clientstandin::waitForCalls(host::setClientSelfVariableAsInt, 1, 10s);
    // What shutdown does to the plugin thread's pause.
    stopPluginThread(p);
    finish();
    ASSERT_TRUE(toggled);
    EXPECT_FALSE(passCompleted) << "the pass did not stop at shutdown";

    const std::optional<clientstandin::Call> set = onlyCall(host::setClientSelfVariableAsInt);
    ASSERT_TRUE(set);
    for (const standin::Call& call : display.calls())
        EXPECT_LT(call.timeNs, set->enteredNs) << trace(from);
    for (const clientstandin::Call& call : clientstandin::calls())
        EXPECT_LE(call.enteredNs, set->enteredNs) << "member " << call.member;
    EXPECT_EQ(display.queries(OK), 1);
    EXPECT_EQ(display.queries(LEFT), 0);
    EXPECT_EQ(display.queries(DOWN), 0);
    EXPECT_EQ(clientstandin::selfVariable(HANDLER, host::CLIENT_INPUT_MUTED), 1);
    expectPlace({MENU, 3, 0, 0});
}

}  // namespace
