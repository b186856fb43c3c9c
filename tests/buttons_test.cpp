// The buttons as the user presses them: each case shows a screen, presses
// buttons on the display stand-in and runs the button pass that sees them on a
// fresh plugin record, as the plugin thread runs it between its pauses, then
// looks at the model, the frames the pass pushed and what the client was asked
// to do. Each pass is one look at the buttons; presses held over several
// looks are in presses_test.cpp, the passes' own rhythm in the end-to-end
// tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/host_functions.h"
#include "input/buttons.h"
#include "input/presses.h"
#include "input/requests.h"
#include "lcd/lcd_api.h"
#include "model/settle.h"
#include "model/ui_state.h"
#include "plugin/button_pass.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "plugin/plugin_thread.h"
#include "present/frame.h"
#include "support/button_fixture.h"
#include "support/client_calls.h"
#include "support/expected_screens.h"
#include "support/screen_names.h"
#include "support/ui_rows.h"
#include "support/unit_fixture.h"
#include "view/layout.h"
#include "view/render.h"

namespace {

using namespace std::chrono_literals;
using standin::CallKind;
using testsupport::firstCall;
using testsupport::hasColour;

using namespace testsupport::screens;

constexpr int OK = lcd::BUTTON_OK;
constexpr int LEFT = lcd::BUTTON_LEFT;
constexpr int RIGHT = lcd::BUTTON_RIGHT;
constexpr int CANCEL = lcd::BUTTON_CANCEL;
constexpr int MENU_BUTTON = lcd::BUTTON_MENU;
constexpr int UP = lcd::BUTTON_UP;
constexpr int DOWN = lcd::BUTTON_DOWN;

using testsupport::MOVE_ERROR;
constexpr int MOVE_ERROR_LINE = 4;

// What the model holds before or after a pass; messageLines counts the lines
// of the shown message's text, 0 when none is shown. The selector stands on
// the rows rowsOf gives.
struct Place {
    ScreenId screen;
    std::int32_t selector;
    std::int32_t channelPage;
    std::size_t messageLines;
};

using testsupport::Screenful;

using testsupport::clientRequests;
using testsupport::flagName;

std::string joined(const std::vector<std::string>& texts) {
    std::string text;
    for (const std::string& part : texts)
        text += (text.empty() ? "" : " | ") + part;
    return text;
}

class ButtonsTest : public testsupport::ButtonPassTest {
  protected:
    // The place shown, the log full, so that Up and Down on the Message Log
    // walk all its places.
    void show(const Place& place) {
        showPlaced(
            [&](Model& m) {
                for (LogEntryRef& entry : m.log) {
                    auto logged = std::make_shared<LogEntry>();
                    logged->sender = "Yan";
                    entry = std::move(logged);
                }
                m.ui.screen = place.screen;
                for (std::int32_t* row : rowsOf(place, place.screen))
                    *row = place.selector;
                m.ui.channelPage = place.channelPage;
            },
            place.messageLines);
        ASSERT_EQ(messageLines(), place.messageLines);
        for (const std::int32_t* row : rowsOf(place, place.screen))
            ASSERT_EQ(*row, place.selector);
        ASSERT_EQ(p.model.ui.channelPage, place.channelPage);
    }

    std::size_t messageLines() const {
        return p.model.message ? layOutText(p.model.message->text, MESSAGE_LINE_COLUMNS).count : 0;
    }

    ConnectionRecord& record(uint64 handler) {
        std::lock_guard<ModelLock> hold(p.model.lock);
        return connectionRecord(p.model, handler);
    }

    void press(int buttons) const {
        for (const ButtonBinding& button : BUTTON_BINDINGS) {
            if (buttons & button.mask)
                display.press(button.mask);
        }
    }

    void startRecording() {
        from = mark();
        base = testsupport::writtenScreenful(display);
        pushedBefore = p.display.presenter.framesPushed;
        clientstandin::clearCalls();
    }

    // The given number of button passes, one after the other, each with every
    // action it takes.
    void runPasses(int passes) {
        startRecording();
        for (int pass = 1; pass <= passes; ++pass)
            runButtonPass(p);
    }
    void runPass() { runPasses(1); }

    // Every frame made visible since recording started, as each LogiLcdUpdate
    // showed it, with the log position of its update.
    std::vector<std::pair<std::size_t, Screenful>> pushedFrames() const {
        std::vector<std::pair<std::size_t, Screenful>> frames;
        Screenful written = base;
        const std::vector<standin::Call> calls = display.calls();
        for (std::size_t i = from; i < calls.size(); ++i) {
            if (calls[i].kind == CallKind::SetTitle)
                written[0] = standin::toUtf8(calls[i].text);
            else if (calls[i].kind == CallKind::SetText)
                written[static_cast<std::size_t>(1 + calls[i].arg)] = standin::toUtf8(calls[i].text);
            else if (calls[i].kind == CallKind::Update)
                frames.emplace_back(i, written);
        }
        return frames;
    }

    // The titles of the frames pushed since recording started, " | " between.
    std::string framesPushed() const {
        std::vector<std::string> titles;
        for (const auto& [at, frame] : pushedFrames())
            titles.push_back(frame[0]);
        return joined(titles);
    }

    // Nothing but the connection and button queries reached the display.
    bool nothingWrittenSince(std::size_t start) const {
        const std::vector<standin::Call> calls = display.calls();
        for (std::size_t i = start; i < calls.size(); ++i) {
            if (calls[i].kind != CallKind::IsButtonPressed && calls[i].kind != CallKind::IsConnected)
                return false;
        }
        return true;
    }

    // The rows a place's selector stands for: its screen's own; on Help and
    // the list, which keep none, that of the screen the user came from, or
    // when that keeps none either, every row.
    std::vector<std::int32_t*> rowsOf(const Place& place, ScreenId cameFrom) {
        UiState& ui = p.model.ui;
        for (const ScreenId screen : {place.screen, cameFrom}) {
            if (std::int32_t* own = testsupport::ownRow(ui, screen))
                return {own};
        }
        return {&ui.menuRow, &ui.logEntry, &ui.channelRow};
    }

    void expectPlace(const Place& expected) { expectPlace(expected, expected.screen); }
    void expectPlace(const Place& expected, ScreenId cameFrom) {
        EXPECT_EQ(p.model.ui.screen, expected.screen);
        for (const std::int32_t* row : rowsOf(expected, cameFrom))
            EXPECT_EQ(*row, expected.selector);
        EXPECT_EQ(p.model.ui.channelPage, expected.channelPage);
        EXPECT_EQ(messageLines(), expected.messageLines);
    }

    void expectVisible(const std::array<const char*, lcd::LINE_COUNT>& lines) {
        for (int line = 0; line < lcd::LINE_COUNT; ++line) {
            if (lines[line]) {
                EXPECT_EQ(visibleText(line), lines[line]) << "line " << line;
            }
        }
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
    Screenful base;
    std::uint64_t pushedBefore = 0;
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
    // The title of every frame the pass pushed, " | " between them; "" when
    // the pass must write nothing to the display.
    const char* frames;
    Shown shown;
    const char* requests;
};

struct ButtonCase {
    Press press;
    Outcome outcome;
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.press.name;
}

class ButtonActionTest : public ButtonsTest, public ::testing::WithParamInterface<ButtonCase> {};

// A frame goes out only when the action changed what the display shows, and
// then exactly one, whole: what it shows is what the model says now.
TEST_P(ButtonActionTest, ActsAndPushesTheFrameTheButtonAndScreenCallFor) {
    const Press& pressed = GetParam().press;
    const Outcome& expected = GetParam().outcome;
    ASSERT_NO_FATAL_FAILURE(show(pressed.before));
    press(pressed.buttons);

    ASSERT_NO_FATAL_FAILURE(runPass());

    expectPlace(expected.after, pressed.before.screen);
    EXPECT_EQ(clientRequests(), expected.requests);
    EXPECT_EQ(framesPushed(), expected.frames);
    const auto frames = pushedFrames();
    if (frames.empty()) {
        EXPECT_TRUE(nothingWrittenSince(from)) << trace(from);
    } else {
        EXPECT_EQ(visibleTitle(), frames.back().second[0]);
        // The last push left nothing written that is not visible.
        EXPECT_TRUE(nothingWrittenSince(frames.back().first + 1)) << trace(from);
    }
    if (expected.shown.line >= 0) {
        EXPECT_EQ(visibleText(expected.shown.line), expected.shown.text) << "line " << expected.shown.line;
    }
    EXPECT_EQ(p.display.presenter.framesPushed - pushedBefore, frames.size());
}

std::string caseName(const ::testing::TestParamInfo<ButtonCase>& info) {
    return info.param.press.name;
}

constexpr Shown NO_LINE{-1, ""};
const char* const HELP_TOP = testsupport::HELP_LINES[0].c_str();
const char* const HELP_SECOND = testsupport::HELP_LINES[1].c_str();
const char* const PAGE_1 = "Move (Page 1/2)";
const char* const PAGE_2 = "Move (Page 2/2)";
const char* const LOG_TITLE = "Message Log";

const ButtonCase BUTTON_TABLE[] = {
    // OK
    {{"OkOnHelpShowsTheList", OK, {HELP, 0, 0, 0}}, {{LIST, 0, 0, 0}, "--", {0, "Lobby (3)"}, ""}},
    {{"OkOnTheListClearsTheMessage", OK, {LIST, 0, 0, 2}}, {{LIST, 0, 0, 0}, "--", {6, ""}, ""}},
    {{"OkOnMoveChannelsMovesThere", OK, {MOVE, 2, 0, 0}},
     {{LIST, 2, 0, 0}, "--", {0, "Channel 12 (1)"}, "move 7 to 12"}},
    {{"OkOnMoveChannelsSecondPage", OK, {MOVE, 1, 1, 0}},
     {{LIST, 1, 1, 0}, "--", {0, "Channel 19 (1)"}, "move 7 to 19"}},
    {{"OkOnTheMenuChoosesTheEntry", OK, {MENU, 7, 0, 0}}, {{HELP, 7, 0, 0}, "Help", {0, HELP_TOP}, ""}},
    {{"OkOnTheMessageLogDoesNothing", OK, {LOG, 9, 0, 0}}, {{LOG, 9, 0, 0}, "", NO_LINE, ""}},
    // Left
    {{"LeftOnTheListShowsHelp", LEFT, {LIST, 0, 0, 0}}, {{HELP, 0, 0, 0}, "Help", {1, HELP_SECOND}, ""}},
    {{"LeftOnMoveChannelsKeepsThePlace", LEFT, {MOVE, 2, 1, 0}},
     {{HELP, 2, 1, 0}, "Help", {0, HELP_TOP}, ""}},
    {{"LeftOnTheMessageLog", LEFT, {LOG, 9, 0, 0}}, {{HELP, 9, 0, 0}, "Help", {0, HELP_TOP}, ""}},
    // Right
    // The user is in Lobby, the first channel.
    {{"RightOnHelpOpensMoveChannelsOnTheOwnChannel", RIGHT, {HELP, 3, 0, 0}},
     {{MOVE, 0, 0, 0}, PAGE_1, {0, " > Lobby"}, ""}},
    {{"RightOnMoveChannelsGoesBackToTheOwnChannel", RIGHT, {MOVE, 2, 1, 0}},
     {{MOVE, 0, 0, 0}, PAGE_1, {0, " > Lobby"}, ""}},
    {{"RightOnTheMenu", RIGHT, {MENU, 3, 0, 0}}, {{MOVE, 0, 0, 0}, PAGE_1, {0, " > Lobby"}, ""}},
    // Cancel
    {{"CancelOnTheListChangesNothing", CANCEL, {LIST, 0, 0, 0}}, {{LIST, 0, 0, 0}, "", {0, "Lobby (3)"}, ""}},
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
     {{MENU, 3, 0, 0}, "", {3, " > Mute microphone"}, ""}},
    {{"MenuOnTheMessageLog", MENU_BUTTON, {LOG, 9, 0, 0}},
     {{MENU, 0, 0, 0}, "Menu", {0, " > Channel Client List"}, ""}},
    // Up
    {{"UpOnMoveChannels", UP, {MOVE, 3, 0, 0}}, {{MOVE, 2, 0, 0}, PAGE_1, {2, " > Channel 12"}, ""}},
    {{"UpOnRowZeroGoesToTheLastRowOfThePreviousPage", UP, {MOVE, 0, 1, 0}},
     {{MOVE, 7, 0, 0}, PAGE_1, {7, " > Channel 17"}, ""}},
    {{"UpOnRowZeroOfPageZeroChangesNothing", UP, {MOVE, 0, 0, 0}},
     {{MOVE, 0, 0, 0}, "", {0, " > Lobby"}, ""}},
    {{"UpOnTheMenu", UP, {MENU, 3, 0, 0}}, {{MENU, 2, 0, 0}, "Menu", {2, " > View Messages"}, ""}},
    {{"UpOnTheMenuTopRowChangesNothing", UP, {MENU, 0, 0, 0}},
     {{MENU, 0, 0, 0}, "", {0, " > Channel Client List"}, ""}},
    {{"UpOnTheMessageLog", UP, {LOG, 5, 0, 0}}, {{LOG, 4, 0, 0}, LOG_TITLE, {1, "Message: 5 / 10"}, ""}},
    {{"UpOnTheOldestMessage", UP, {LOG, 0, 0, 0}}, {{LOG, 0, 0, 0}, "", {1, "Message: 1 / 10"}, ""}},
    {{"UpOnHelpChangesNothing", UP, {HELP, 0, 0, 0}}, {{HELP, 0, 0, 0}, "", {0, HELP_TOP}, ""}},
    {{"UpOnTheListChangesNothing", UP, {LIST, 0, 0, 0}}, {{LIST, 0, 0, 0}, "", {0, "Lobby (3)"}, ""}},
    // Down
    {{"DownOnMoveChannels", DOWN, {MOVE, 2, 0, 0}}, {{MOVE, 3, 0, 0}, PAGE_1, {3, " > Channel 13"}, ""}},
    {{"DownOnRowSevenGoesToTheNextPage", DOWN, {MOVE, 7, 0, 0}},
     {{MOVE, 0, 1, 0}, PAGE_2, {0, " > Channel 18"}, ""}},
    {{"DownOnTheLastPage", DOWN, {MOVE, 1, 1, 0}}, {{MOVE, 2, 1, 0}, PAGE_2, {2, " > Channel 20"}, ""}},
    {{"DownStopsAtTheLastChannel", DOWN, {MOVE, 2, 1, 0}}, {{MOVE, 2, 1, 0}, "", {2, " > Channel 20"}, ""}},
    {{"DownOnTheMenu", DOWN, {MENU, 2, 0, 0}}, {{MENU, 3, 0, 0}, "Menu", {3, " > Mute microphone"}, ""}},
    {{"DownOnTheMenuLastRowDoesNothing", DOWN, {MENU, 7, 0, 0}}, {{MENU, 7, 0, 0}, "", {7, " > Help"}, ""}},
    {{"DownOnTheMessageLog", DOWN, {LOG, 4, 0, 0}}, {{LOG, 5, 0, 0}, LOG_TITLE, {1, "Message: 6 / 10"}, ""}},
    {{"DownOnTheNewestMessageDoesNothing", DOWN, {LOG, 9, 0, 0}}, {{LOG, 9, 0, 0}, "", NO_LINE, ""}},
    {{"DownOnTheListTogglesTheMicrophone", DOWN, {LIST, 0, 0, 0}},
     {{LIST, 0, 0, 0}, "--", {0, "Lobby (3) [mic off]"}, "mic := 1"}},
    {{"DownOnHelpDoesNothing", DOWN, {HELP, 0, 0, 0}}, {{HELP, 0, 0, 0}, "", {0, HELP_TOP}, ""}},
};
INSTANTIATE_TEST_SUITE_P(ButtonTable, ButtonActionTest, ::testing::ValuesIn(BUTTON_TABLE), caseName);

const ButtonCase MENU_ENTRIES[] = {
    {{"ChannelClientList", OK, {MENU, 0, 0, 0}}, {{LIST, 0, 0, 0}, "--", {0, "Lobby (3)"}, ""}},
    // Move Channels opens on the user's own channel, whatever row the Menu
    // entry stands on.
    {{"MoveChannelsOnTheOwnChannel", OK, {MENU, 1, 0, 0}}, {{MOVE, 0, 0, 0}, PAGE_1, {0, " > Lobby"}, ""}},
    {{"ViewMessagesOnTheNewest", OK, {MENU, 2, 0, 0}},
     {{LOG, 9, 0, 0}, LOG_TITLE, {1, "Message: 10 / 10"}, ""}},
    // The Menu drawn again after the toggle is the one already shown.
    {{"MuteMicrophone", OK, {MENU, 3, 0, 0}}, {{MENU, 3, 0, 0}, "", {3, " > Mute microphone"}, "mic := 1"}},
    {{"MuteSpeakers", OK, {MENU, 4, 0, 0}}, {{MENU, 4, 0, 0}, "", {4, " > Mute Speakers"}, "speaker := 1"}},
    {{"Away", OK, {MENU, 5, 0, 0}}, {{MENU, 5, 0, 0}, "", {5, " > Away"}, "away := 1"}},
    {{"Settings", OK, {MENU, 6, 0, 0}},
     {{SETTINGS, 0, 0, 0}, "Settings", {0, " > Private messages: on"}, ""}},
    {{"Help", OK, {MENU, 7, 0, 0}}, {{HELP, 7, 0, 0}, "Help", {0, HELP_TOP}, ""}},
    {{"PastTheLastRowChangesNothing", OK, {MENU, 8, 0, 0}}, {{MENU, 8, 0, 0}, "", {7, "   Help"}, ""}},
};
INSTANTIATE_TEST_SUITE_P(ButtonMenuEntries, ButtonActionTest, ::testing::ValuesIn(MENU_ENTRIES), caseName);

// Each button acts on what the buttons before it in the pass left, and each
// action that changes the display pushes its own frame.
const ButtonCase BUTTONS_TOGETHER[] = {
    {{"OkAndLeftMoveThenShowHelp", OK | LEFT, {MOVE, 2, 0, 0}},
     {{HELP, 2, 0, 0}, "-- | Help", {0, HELP_TOP}, "move 7 to 12"}},
    {{"MenuThenDownOnTheMenu", MENU_BUTTON | DOWN, {LIST, 0, 0, 0}},
     {{MENU, 1, 0, 0}, "Menu | Menu", {1, " > Move Channels"}, ""}},
    {{"CancelThenDownOnTheList", CANCEL | DOWN, {MENU, 2, 0, 0}},
     {{LIST, 2, 0, 0}, "-- | --", {0, "Lobby (3) [mic off]"}, "mic := 1"}},
    // Up on the Menu's top row changes nothing, so it pushes nothing.
    {{"AllSevenInTheirOrder", OK | LEFT | RIGHT | CANCEL | MENU_BUTTON | UP | DOWN, {LIST, 0, 0, 1}},
     {{MENU, 1, 0, 0}, "-- | Help | Move (Page 1/2) | -- | Menu | Menu", {1, " > Move Channels"}, ""}},
};
INSTANTIATE_TEST_SUITE_P(ButtonsTogether, ButtonActionTest, ::testing::ValuesIn(BUTTONS_TOGETHER), caseName);

// --- The pass itself ---

// The display's connection first, then each button once, in the fixed order.
TEST_F(ButtonsTest, APassLooksAtTheConnectionThenEachButtonOnceInOrder) {
    ASSERT_NO_FATAL_FAILURE(show({LIST, 0, 0, 0}));

    ASSERT_NO_FATAL_FAILURE(runPass());

    std::vector<std::pair<CallKind, int>> queries;
    const std::vector<standin::Call> calls = display.calls();
    for (std::size_t i = from; i < calls.size(); ++i)
        queries.emplace_back(calls[i].kind, calls[i].arg);
    std::vector<std::pair<CallKind, int>> expected = {{CallKind::IsConnected, lcd::TYPE_COLOR},
                                                      {CallKind::IsConnected, lcd::TYPE_MONO}};
    // The monochrome display is not plugged in: its buttons are not asked.
    for (const ButtonBinding& button : BUTTON_BINDINGS) {
        if (button.lcdType == lcd::TYPE_COLOR)
            expected.emplace_back(CallKind::IsButtonPressed, button.mask);
    }
    EXPECT_EQ(queries, expected);
}

// A held button acts once when it goes down, and a screen it leaves as it is
// gets no frame: nothing is written at all.
TEST_F(ButtonsTest, UpHeldOnAnUnchangedScreenPushesNothing) {
    const Place places[] = {
        {HELP, 0, 0, 0}, {LIST, 0, 0, 0}, {MENU, 0, 0, 0}, {MOVE, 0, 0, 0}, {LOG, 0, 0, 0}, {LIST, 0, 0, 1},
    };
    for (const Place& place : places) {
        SCOPED_TRACE("screen " + std::to_string(place.screen) + ", message lines " +
                     std::to_string(place.messageLines));
        startOver();
        ASSERT_NO_FATAL_FAILURE(show(place));
        const std::uint64_t pushed = p.display.presenter.framesPushed;
        display.hold(UP, true);

        ASSERT_NO_FATAL_FAILURE(runPasses(3));
        display.hold(UP, false);

        EXPECT_EQ(display.queries(UP), 3);
        EXPECT_TRUE(nothingWrittenSince(from)) << trace(from);
        EXPECT_EQ(p.display.presenter.framesPushed, pushed);
        expectPlace(place);
    }
}

// Held on the Menu, Down steps at once, then after REPEAT_AFTER and every
// REPEAT_EVERY after that on the looks' clock, and from row 7 on nothing more
// is pushed.
TEST_F(ButtonsTest, DownHeldOnTheMenuWalksToTheLastRowThenStops) {
    ASSERT_NO_FATAL_FAILURE(show({MENU, 0, 0, 0}));
    display.hold(DOWN, true);

    ASSERT_NO_FATAL_FAILURE(runPasses(60));
    display.hold(DOWN, false);

    const std::vector<standin::Call> calls = display.calls();
    std::vector<std::pair<int, long long>> steps;
    long long downQueries = 0;
    std::size_t next = from;
    for (const auto& [at, frame] : pushedFrames()) {
        for (; next <= at; ++next) {
            if (calls[next].kind == CallKind::IsButtonPressed && calls[next].arg == DOWN)
                ++downQueries;
        }
        EXPECT_EQ(frame[0], "Menu");
        int highlighted = -1;
        for (int line = 0; line < lcd::LINE_COUNT; ++line) {
            if (frame[static_cast<std::size_t>(1 + line)].rfind(" > ", 0) == 0) {
                EXPECT_EQ(highlighted, -1) << "two rows highlighted";
                highlighted = line;
            }
        }
        steps.emplace_back(highlighted, downQueries);
    }
    // Step k after the first comes with the first look at or after its time.
    std::vector<std::pair<int, long long>> expected = {{1, 1}};
    for (int k = 1; k < 7; ++k) {
        const auto due = REPEAT_AFTER + (k - 1) * REPEAT_EVERY;
        expected.emplace_back(1 + k, 1 + (due.count() + LOOK_EVERY.count() - 1) / LOOK_EVERY.count());
    }
    EXPECT_EQ(steps, expected);
    expectPlace({MENU, 7, 0, 0});
    EXPECT_EQ(visibleText(7), " > Help");
}

// A display seen disconnected may have lost what it showed: once it is seen
// again the whole frame goes out once more, though nothing in the model
// changed, and the pass after that writes nothing.
TEST_F(ButtonsTest, ADisplaySeenAgainGetsTheWholeFrame) {
    ASSERT_NO_FATAL_FAILURE(show({LIST, 0, 0, 0}));

    display.setConnected(false);
    ASSERT_NO_FATAL_FAILURE(runPass());
    EXPECT_TRUE(nothingWrittenSince(from)) << trace(from);

    display.setConnected(true);
    ASSERT_NO_FATAL_FAILURE(runPass());
    std::vector<std::string> written;
    const std::vector<standin::Call> calls = display.calls();
    for (std::size_t i = from; i < calls.size(); ++i) {
        if (calls[i].kind == CallKind::SetTitle)
            written.push_back("title");
        else if (calls[i].kind == CallKind::SetText)
            written.push_back(std::to_string(calls[i].arg));
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(joined(written), "0 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | title");
    EXPECT_EQ(framesPushed(), "--");
    EXPECT_EQ(visibleText(0), "Lobby (3)");
    EXPECT_EQ(visibleText(1), "   Anna");

    ASSERT_NO_FATAL_FAILURE(runPass());
    EXPECT_TRUE(nothingWrittenSince(from)) << trace(from);
}

// --- The move request ---

struct RefusedMoveCase {
    std::size_t messageLines;
    // The client cannot tell the user's channel when the list is drawn.
    bool listFails;
    // What is visible afterwards; null for a message line left unchecked.
    std::array<const char*, lcd::LINE_COUNT> frame;
};

// The error stands on line 4 over the list and whatever message is below it,
// in the one frame the pass pushes; a list that cannot find the user's channel
// shows itself empty around it. A drawing of the list that is no button
// action keeps it; the next button action ends it.
TEST_F(ButtonsTest, RefusedMoveShowsTheErrorOnLineFourUntilTheNextButton) {
    const char* const ANNA = "   Anna";
    const char* const BERT = "   Bert";
    const RefusedMoveCase cases[] = {
        {3, false, {"Lobby (3)", ANNA, BERT, "", MOVE_ERROR, nullptr, nullptr, "!"}},
        {2, false, {"Lobby (3)", ANNA, BERT, "", MOVE_ERROR, "Zed - Poke", nullptr, "!"}},
        {0, false, {"Lobby (3)", ANNA, BERT, "", MOVE_ERROR, "", "", ""}},
        {0, true, {"", "", "", "", MOVE_ERROR, "", "", ""}},
    };
    for (const RefusedMoveCase& c : cases) {
        SCOPED_TRACE("message lines " + std::to_string(c.messageLines) + (c.listFails ? ", list fails" : ""));
        startOver();
        clientstandin::clearCalls();
        ASSERT_NO_FATAL_FAILURE(show({MOVE, 2, 0, c.messageLines}));
        clientstandin::failMember(host::requestClientMove, clientstandin::ERROR_INJECTED, 1);
        if (c.listFails)
            clientstandin::failMember(host::getChannelOfClient, clientstandin::ERROR_INJECTED, 1);
        press(OK);

        ASSERT_NO_FATAL_FAILURE(runPass());

        EXPECT_EQ(clientRequests(), "move 7 to 12");
        EXPECT_EQ(framesPushed(), "--");
        EXPECT_EQ(visibleTitle(), "--");
        expectPlace({LIST, 2, 0, c.messageLines}, MOVE);
        expectVisible(c.frame);
        EXPECT_TRUE(hasColour(display.visible(MOVE_ERROR_LINE), colour::white));
        EXPECT_EQ(clientstandin::channelOfClient(HANDLER, OWN_ID), LOBBY);

        clientMoved(p, HANDLER, 0, 1);
        refreshDisplay(p);
        EXPECT_EQ(visibleText(MOVE_ERROR_LINE), MOVE_ERROR) << "a move event ended the error";

        press(UP);
        ASSERT_NO_FATAL_FAILURE(runPass());
        EXPECT_EQ(framesPushed(), "--");
        EXPECT_NE(visibleText(MOVE_ERROR_LINE), MOVE_ERROR);
        EXPECT_FALSE(p.model.ui.moveError);
    }
}

struct OwnIdCase {
    const char* name;
    // The own ID known for this connection, and for another one.
    anyID knownHere;
    anyID knownElsewhere;
    bool clientTells;
    const char* requests;
};

// The own ID known counts only for the connection it was learnt on; when it
// is not known the plugin asks before it sends the move, and without it
// there is no move but the error.
TEST_F(ButtonsTest, MoveAsksForTheOwnIdItDoesNotKnowForThisConnection) {
    const OwnIdCase cases[] = {
        {"known for this connection", OWN_ID, 0, true, "move 7 to 12"},
        {"not yet known", 0, 0, true, "move 7 to 12"},
        {"known for another connection", 0, 9, true, "move 7 to 12"},
        {"the client cannot tell", 0, 0, false, ""},
    };
    constexpr uint64 OTHER = 2;
    for (const OwnIdCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(freshCase());
        ASSERT_NO_FATAL_FAILURE(show({MOVE, 2, 0, 0}));
        record(HANDLER).ownClientId = c.knownHere;
        record(OTHER).ownClientId = c.knownElsewhere;
        if (!c.clientTells)
            clientstandin::failMember(host::getClientID);
        press(OK);

        ASSERT_NO_FATAL_FAILURE(runPass());

        EXPECT_EQ(clientRequests(), c.requests);
        const std::vector<clientstandin::Call> asked = clientstandin::calls();
        const std::size_t askedForId = firstCall(asked, host::getClientID);
        const std::size_t moved = firstCall(asked, host::requestClientMove);
        if (c.knownHere != 0) {
            EXPECT_EQ(askedForId, asked.size()) << "asked for an ID it knew";
        } else {
            ASSERT_LT(askedForId, asked.size());
            EXPECT_EQ(asked[askedForId].handler, HANDLER);
            if (c.clientTells) {
                EXPECT_LT(askedForId, moved) << "moved before it knew whom";
            }
        }
        EXPECT_EQ(p.model.ui.screen, LIST);
        EXPECT_EQ(visibleTitle(), "--");
        EXPECT_EQ(record(OTHER).ownClientId, c.knownElsewhere);
        if (c.clientTells) {
            EXPECT_EQ(visibleText(0), "Channel 12 (1)");
            EXPECT_EQ(record(HANDLER).ownClientId, OWN_ID);
        } else {
            // The list cannot find the user's channel either: it shows itself
            // empty, with the error.
            expectVisible({"", "", "", "", MOVE_ERROR, "", "", ""});
            EXPECT_EQ(record(HANDLER).ownClientId, 0);
            EXPECT_EQ(clientstandin::channelOfClient(HANDLER, OWN_ID), LOBBY);
        }
        EXPECT_EQ(clientstandin::accountingProblems(), "");
    }
}

struct UnlearntOwnIdCase {
    const char* name;
    // Failed answers to getClientID: the list's and the retry of its frame
    // at the next look, Move Channels' as it opens, then OK's.
    int idFailures;
    const char* requests;
    std::array<const char*, lcd::LINE_COUNT> after;
};

// The own ID stays unknown when the client could not tell it while the list
// and Move Channels (which then opens on its first row) were drawn, so OK
// asks again; a request for client 0 could move nobody. The list drawn after
// OK asks once more and, told this time, shows the channel.
TEST_F(ButtonsTest, OkAsksForTheOwnIdTheListCouldNotLearn) {
    const UnlearntOwnIdCase cases[] = {
        {"told when OK asks", 3, "move 7 to 11", {"Channel 11 (2)", "   Cora", "", "", "", "", "", ""}},
        {"still not told when OK asks",
         4,
         "",
         {"Lobby (3)", "   Anna", "   Bert", "", MOVE_ERROR, "", "", ""}},
    };
    for (const UnlearntOwnIdCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(freshCase());
        clientstandin::failMember(host::getClientID, clientstandin::ERROR_INJECTED, c.idFailures);
        connectStatusChanged(p, HANDLER, host::STATUS_ESTABLISHED);
        refreshDisplay(p);
        ASSERT_EQ(clientstandin::callCount(host::getClientID), 1u);
        ASSERT_EQ(p.model.ui.screen, LIST);
        press(RIGHT);
        ASSERT_NO_FATAL_FAILURE(runPass());
        press(DOWN);
        ASSERT_NO_FATAL_FAILURE(runPass());
        ASSERT_EQ(visibleText(1), " > Channel 11");
        press(OK);

        ASSERT_NO_FATAL_FAILURE(runPass());

        EXPECT_EQ(clientRequests(), c.requests);
        const std::vector<clientstandin::Call> asked = clientstandin::calls();
        const std::size_t askedForId = firstCall(asked, host::getClientID);
        const std::size_t moved = firstCall(asked, host::requestClientMove);
        ASSERT_LT(askedForId, asked.size()) << "OK did not ask for the own client ID";
        if (moved < asked.size()) {
            EXPECT_LT(askedForId, moved) << "the move was asked before the own ID";
        }
        EXPECT_EQ(p.model.ui.screen, LIST);
        EXPECT_EQ(visibleTitle(), "--");
        expectVisible(c.after);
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
        startOver();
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
        // One read before the write; the list's mute mark reads after it.
        std::size_t readsBefore = 0;
        for (const clientstandin::Call& call : clientstandin::calls()) {
            if (call.member == host::setClientSelfVariableAsInt)
                break;
            readsBefore += call.member == host::getClientSelfVariableAsInt;
        }
        EXPECT_EQ(readsBefore, 1u);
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
    std::size_t messageLines;
    // Lines 5 to 7 once the pass is over.
    const char* lines[3];
    // The lines of the message still shown: the Menu drawn after the toggle
    // ends only one that leaves it too few rows.
    std::size_t messageLinesAfter;
};

struct MuteErrorCase {
    MuteFailure failure;
    ErrorShown shown;
};

// The error is a message below the screen, pushed at once; the Menu drawn
// after the toggle keeps it below as many of its rows as fit above it.
TEST_F(ButtonsTest, FailedMuteToggleShowsWhatFailed) {
    const int READ = host::getClientSelfVariableAsInt;
    const int WRITE = host::setClientSelfVariableAsInt;
    const MuteErrorCase cases[] = {
        {{{"mic read", DOWN, {LIST, 0, 0, 0}}, READ, ""},
         {2, {"Error", "Could not get current mic sta", "tus"}, 2}},
        {{{"mic write", DOWN, {LIST, 0, 0, 0}}, WRITE, "mic := 1"},
         {1, {"", "Error", "Could not set mic status"}, 1}},
        {{{"speaker read", OK, {MENU, 4, 0, 0}}, READ, ""},
         {2, {"Error", "Could not get current speaker", " status"}, 2}},
        {{{"speaker write", OK, {MENU, 4, 0, 0}}, WRITE, "speaker := 1"},
         {1, {"   Away", "Error", "Could not set speaker status"}, 1}},
    };
    for (const MuteErrorCase& c : cases) {
        const Press& pressed = c.failure.press;
        SCOPED_TRACE(pressed.name);
        startOver();
        ASSERT_TRUE(clientstandin::setSelfVariable(HANDLER, host::CLIENT_INPUT_MUTED, 0));
        ASSERT_TRUE(clientstandin::setSelfVariable(HANDLER, host::CLIENT_OUTPUT_MUTED, 0));
        ASSERT_NO_FATAL_FAILURE(show(pressed.before));
        clientstandin::failMember(c.failure.member, clientstandin::ERROR_INJECTED, 1);
        press(pressed.buttons);

        ASSERT_NO_FATAL_FAILURE(runPass());

        // The first frame the pass pushed shows the error's header above its
        // text, whatever came after it.
        const auto frames = pushedFrames();
        ASSERT_FALSE(frames.empty());
        const std::size_t headerLine = lcd::LINE_COUNT - 1 - c.shown.messageLines;
        EXPECT_EQ(frames.front().second[1 + headerLine], "Error");
        EXPECT_EQ(frames.front().second[0], visibleTitle());
        for (int line = 5; line < lcd::LINE_COUNT; ++line)
            EXPECT_EQ(visibleText(line), c.shown.lines[line - 5]) << "line " << line;
        EXPECT_TRUE(hasColour(display.visible(6), colour::white));
        EXPECT_TRUE(hasColour(display.visible(7), colour::white));
        EXPECT_EQ(messageLines(), c.shown.messageLinesAfter);
        EXPECT_EQ(p.model.ui.screen, pressed.before.screen);
        EXPECT_EQ(clientRequests(), c.failure.requests);
        EXPECT_EQ(clientstandin::selfVariable(HANDLER, host::CLIENT_INPUT_MUTED), 0);
        EXPECT_EQ(clientstandin::selfVariable(HANDLER, host::CLIENT_OUTPUT_MUTED), 0);
    }
}

// A toggle is answered at once: the buttons after OK in the same pass are
// looked at and act right after its write, and the Menu drawn after it is
// the one Down leaves.
TEST_F(ButtonsTest, ButtonsAfterAMuteToggleActInTheSamePass) {
    ASSERT_NO_FATAL_FAILURE(show({MENU, 3, 0, 0}));
    press(OK | DOWN);

    ASSERT_NO_FATAL_FAILURE(runPass());

    EXPECT_EQ(framesPushed(), "Menu");
    expectPlace({MENU, 4, 0, 0});
    EXPECT_EQ(clientRequests(), "mic := 1");
    EXPECT_EQ(display.queries(DOWN), 1);
}

}  // namespace
