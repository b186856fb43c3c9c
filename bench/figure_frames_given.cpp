// Figure 11: what the display is given per frame, read from the display
// stand-in's log: one LogiLcdUpdate for each action that changes what is
// shown, none and no write for one that does not, and writes of only the
// lines that changed.
#include <array>
#include <cstdio>

#include "figures.h"

#include "view/layout.h"
#include "view/move_channels.h"

namespace bench {

namespace {

constexpr uint64 BACKGROUND = 2;
constexpr anyID MOVER = 50;
constexpr uint64 MOVER_HOME = 2;
// Channels on connection 1 besides the Lobby: six pages on Move Channels.
constexpr std::size_t OTHER_CHANNELS = 40;

struct Shown {
    standin::Line title;
    std::array<standin::Line, lcd::LINE_COUNT> lines;
    std::array<std::u16string, lcd::MONO_LINE_COUNT> mono;
};

bool sameLine(const standin::Line& a, const standin::Line& b) {
    return a.text == b.text && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

Shown shownNow(const standin::Display& display) {
    Shown shown;
    shown.title = display.visibleTitle();
    for (int line = 0; line < lcd::LINE_COUNT; ++line)
        shown.lines[static_cast<std::size_t>(line)] = display.visible(line);
    for (int line = 0; line < lcd::MONO_LINE_COUNT; ++line)
        shown.mono[static_cast<std::size_t>(line)] = display.visibleMono(line);
    return shown;
}

struct Observed {
    long long updates = 0;
    long long writes = 0;
    // Writes of a title or line that shows the same before and after.
    long long needless = 0;
    // Settlings and renders the action brought (each begins with one call of
    // getCurrentServerConnectionHandlerID).
    std::size_t renders = 0;
    bool finished = true;
};

struct FrameTally {
    long long changingActions = 0;
    long long framesNotOne = 0;
    long long quietCalls = 0;
    std::size_t quietRenders = 0;
    long long needless = 0;
    bool finished = true;
};

// Runs the action and waits until what it calls for is on the display and a
// pass has begun after it, so a second frame for it would have come.
Observed observe(const standin::Display& display, bool changes, const std::function<void()>& action) {
    const Shown before = shownNow(display);
    const std::size_t mark = display.calls(false).size();
    const long long updates = display.count(standin::CallKind::Update);
    const std::size_t renders = clientstandin::callCount(host::getCurrentServerConnectionHandlerID);
    action();
    Observed o;
    if (changes)
        o.finished =
            display.waitUntil([&] { return display.count(standin::CallKind::Update) > updates; }, 2s);
    else
        o.finished = display.waitUntil(
            [&] { return clientstandin::callCount(host::getCurrentServerConnectionHandlerID) > renders; },
            2s);
    o.finished = nextPassBegins(display) && o.finished;
    const Shown after = shownNow(display);
    const std::vector<standin::Call> calls = display.calls(false);
    for (std::size_t c = mark; c < calls.size(); ++c) {
        const standin::Call& call = calls[c];
        if (call.kind == standin::CallKind::Update) {
            ++o.updates;
        } else if (call.kind == standin::CallKind::SetTitle) {
            ++o.writes;
            o.needless += sameLine(before.title, after.title) ? 1 : 0;
        } else if (call.kind == standin::CallKind::SetText && call.arg >= 0 && call.arg < lcd::LINE_COUNT) {
            ++o.writes;
            const std::size_t line = static_cast<std::size_t>(call.arg);
            o.needless += sameLine(before.lines[line], after.lines[line]) ? 1 : 0;
        } else if (call.kind == standin::CallKind::MonoSetText && call.arg >= 0 &&
                   call.arg < lcd::MONO_LINE_COUNT) {
            ++o.writes;
            const std::size_t line = static_cast<std::size_t>(call.arg);
            o.needless += before.mono[line] == after.mono[line] ? 1 : 0;
        }
    }
    o.renders = clientstandin::callCount(host::getCurrentServerConnectionHandlerID) - renders;
    return o;
}

// A changing action's frame: the writes it made.
double tallyChange(FrameTally& tally, const Observed& o) {
    ++tally.changingActions;
    tally.framesNotOne += o.updates == 1 ? 0 : 1;
    tally.needless += o.needless;
    tally.finished = tally.finished && o.finished;
    return static_cast<double>(o.writes);
}

void tallyQuiet(FrameTally& tally, const Observed& o) {
    tally.quietCalls += o.updates + o.writes;
    tally.quietRenders += o.renders;
    tally.finished = tally.finished && o.finished;
}

// Up held for a few passes on a screen it leaves as it is.
void heldUp(const standin::Display& display, FrameTally& tally) {
    tallyQuiet(tally, observe(display, false, [&] {
                   const long long seen = display.queries(plugged.up());
                   display.hold(plugged.up(), true);
                   display.waitUntil([&] { return display.queries(plugged.up()) >= seen + 2; }, 3s);
                   display.hold(plugged.up(), false);
               }));
}

// Updates that came with no write since the one before: frames with nothing
// in them.
long long emptyUpdates(const standin::Display& display) {
    long long empty = 0;
    bool wrote = false;
    for (const standin::Call& call : display.calls(false)) {
        if (call.kind == standin::CallKind::SetText || call.kind == standin::CallKind::SetTitle ||
            call.kind == standin::CallKind::MonoSetText) {
            wrote = true;
        } else if (call.kind == standin::CallKind::Update) {
            empty += wrote ? 0 : 1;
            wrote = false;
        }
    }
    return empty;
}

}  // namespace

bool framesGiven(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths) {
    if (!startPlugin(plugin, display))
        return false;
    clientstandin::setCallLogging(false);
    // Lobby, the user's channel, first: Move Channels opens on it, the first
    // row of the first page.
    if (!showLobby(plugin, display) || !clientstandin::addChannels(HANDLER, OTHER_CHANNELS, 2) ||
        !clientstandin::addClient(HANDLER, MOVER, "Mover", MOVER_HOME) ||
        !clientstandin::addConnection(BACKGROUND, host::STATUS_ESTABLISHED, OWN_ID) ||
        !clientstandin::addChannel(BACKGROUND, 200, "Hall") ||
        !clientstandin::addClient(BACKGROUND, OWN_ID, "You", 200)) {
        std::fprintf(stderr, "korvane_bench: the stand-in client refused the servers\n");
        stopPlugin(plugin);
        return false;
    }
    nextPassBegins(display);

    const int n = std::max(2, lengths.frameActions / 2 * 2);
    FrameTally tally;
    const auto changes = [&](const std::function<void()>& action) {
        return tallyChange(tally, observe(display, true, action));
    };
    const auto changesNothing = [&](const std::function<void()>& action) {
        tallyQuiet(tally, observe(display, false, action));
    };
    const auto press = [&](int button) { return [&display, button] { display.press(button, 1); }; };

    heldUp(display, tally);
    for (int i = 0; i < n; ++i)
        changesNothing([&] { plugin.onClientMoveEvent(BACKGROUND, 7, 0, 200, 0, ""); });

    std::vector<double> moveWrites;
    for (int i = 0; i < n; ++i) {
        moveWrites.push_back(changes([&] {
            clientstandin::moveClient(HANDLER, MOVER, i % 2 == 0 ? LOBBY : MOVER_HOME);
            plugin.onClientMoveEvent(HANDLER, MOVER, 0, LOBBY, 0, "");
        }));
    }
    std::vector<double> talkWrites;
    for (int i = 0; i < 2 * n; ++i) {
        const bool start = i % 2 == 0;
        const double writes = changes([&] {
            plugin.onTalkStatusChangeEvent(HANDLER, start ? host::TALK_STATUS_TALKING : 0, 0, LOBBY_TALKER);
        });
        if (start)
            talkWrites.push_back(writes);
    }
    std::vector<double> messageWrites;
    for (int i = 0; i < n; ++i) {
        const std::string text = "Message " + std::to_string(i);
        const char* sender = i % 2 == 0 ? "Ann" : "Bob";
        messageWrites.push_back(changes([&] {
            plugin.onTextMessageEvent(HANDLER, host::TARGET_MODE_CLIENT, OWN_ID, 2, sender, "sender-uid",
                                      text.c_str(), 0);
        }));
    }
    // With a message below the list.
    heldUp(display, tally);

    // Move Channels from its first row to the page's last, then over the
    // page's end and back. It opens on the user's own channel, the first.
    // The monochrome display has no Right, so there it is opened from the
    // Menu, whose rows the message covers: the selector moves unseen. It
    // pages by three.
    if (plugged.colour) {
        changes(press(lcd::BUTTON_RIGHT));
        for (int row = 1; row < CHANNELS_PER_PAGE; ++row)
            changes(press(lcd::BUTTON_DOWN));
    } else {
        changes(press(lcd::MONO_BUTTON_1));
        changesNothing(press(lcd::MONO_BUTTON_3));
        changes(press(lcd::MONO_BUTTON_4));
        for (int row = 1; row < MONO_ROWS && visibleMono(display, MONO_ROWS).rfind("> ", 0) != 0; ++row)
            changes(press(lcd::MONO_BUTTON_3));
    }
    const Shown walked = shownNow(display);
    std::vector<double> pageWrites;
    for (int i = 0; i < n; ++i)
        pageWrites.push_back(changes(press(i % 2 == 0 ? plugged.down() : plugged.up())));
    const Shown back = shownNow(display);
    const std::string title = plugged.colour ? visibleTitle(display) : visibleMono(display, 0);
    const bool onMoveChannels =
        title.rfind("Move (Page ", 0) == 0 && sameLine(back.title, walked.title) && back.mono == walked.mono;
    const long long empty = emptyUpdates(display);
    stopPlugin(plugin);

    figure("11. What the display is given per frame");
    std::printf(
        "   From the display stand-in's log: %lld actions that change the frame (moves on the\n"
        "   shown list, talk starts and stops, messages, Move Channels rows and page turns),\n"
        "   and Up held on an unchanged list, and moves on a background tab, which change none%s\n",
        tally.changingActions, plugged.colour ? "" : "\n   (and Down on a Menu whose rows a message covers)");
    printCount("not one", static_cast<std::size_t>(tally.framesNotOne), "0 (one update a frame)",
               tally.framesNotOne == 0);
    printCount("empty", static_cast<std::size_t>(empty), "0 updates with no write", empty == 0);
    printCount("unchanged", static_cast<std::size_t>(tally.quietCalls), "0 calls, no frame changed",
               tally.quietCalls == 0);
    printValue("  settled", static_cast<double>(tally.quietRenders), "times for those, by the plugin thread");
    printCount("needless", static_cast<std::size_t>(tally.needless), "0 writes of unchanged lines",
               tally.needless == 0);
    std::printf("   title and text writes per frame, LogiLcdMonoSetText included (mean):\n");
    printValue("talk start", mean(talkWrites), "writes");
    printValue("message", mean(messageWrites), "writes");
    printValue("move", mean(moveWrites), "writes");
    printValue("page turn", mean(pageWrites), "writes");
    if (!tally.finished || !onMoveChannels)
        std::printf("   NOT DRAWN: some action brought no frame or no pass within 2 s%s\n",
                    onMoveChannels ? "" : ", or Move Channels did not come back to its page");
    std::printf("\n");
    return true;
}

}  // namespace bench
