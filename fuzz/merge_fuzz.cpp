// Whatever the queue merges, draining it must end where applying every event
// in order ends: the same interface state, talkers, log and display, written
// and visible. The input shapes the client model (client calls may fail, but
// only for good, since a failure that runs out would meet different calls in
// the two runs) and the screen to start from; its events are then queued and
// drained on one fresh record, and applied one by one on another. The queue
// keeps only the newest ten of the messages waiting in it, so the direct run
// skips the older ones too.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "display/display_control.h"
#include "fuzz_harness.h"
#include "lcd/lcd_api.h"
#include "messages/message_log.h"
#include "plugin/plugin_thread.h"

namespace {

struct Row {
    std::u16string text;
    int red;
    int green;
    int blue;
    bool operator==(const Row& other) const {
        return text == other.text && red == other.red && green == other.green && blue == other.blue;
    }
};

// The title, then lines 0 to 7.
using Frame = std::array<Row, 1 + lcd::LINE_COUNT>;

struct Outcome {
    std::vector<std::string> state;
    Frame written;
    Frame visible;
};

Row rowOf(const standin::Line& line) {
    return Row{line.text, line.red, line.green, line.blue};
}

// What a later event could ever depend on or show, as comparable text.
std::vector<std::string> stateOf(const Plugin& p) {
    const UiState& ui = p.ui;
    std::vector<std::string> state = {
        "screen " + std::to_string(ui.screen),
        "selector " + std::to_string(ui.selector),
        "channelPage " + std::to_string(ui.channelPage),
        "selectedChannelId " + std::to_string(ui.selectedChannelId),
        "channelCount " + std::to_string(ui.channelCount),
        "ownClientId " + std::to_string(ui.ownClientId),
        "overlayLines " + std::to_string(ui.overlayLines),
        "storedTitle " + ui.storedTitle,
    };
    for (const Talker& talker : p.talkers)
        state.push_back("talker " + std::to_string(talker.handler) + "/" + std::to_string(talker.clientId));
    for (int i = 0; i < LOG_ENTRIES; ++i) {
        const LogEntry& entry = logEntry(p.log, i);
        state.push_back("log " + std::to_string(i) + " " + entry.sender + "|" + std::string(entry.suffix) +
                        "|" + fuzz::describeKept(entry.text));
    }
    return state;
}

Outcome outcomeOf(const Plugin& p) {
    static const standin::Display display;
    Outcome outcome{stateOf(p), {}, {}};
    outcome.written[0] = rowOf(display.writtenTitle());
    outcome.visible[0] = rowOf(display.visibleTitle());
    for (int line = 0; line < lcd::LINE_COUNT; ++line) {
        outcome.written[1 + line] = rowOf(display.written(line));
        outcome.visible[1 + line] = rowOf(display.visible(line));
    }
    return outcome;
}

std::string describe(const Frame& frame) {
    std::string text;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        text += (i == 0 ? "  title" : "  " + std::to_string(i - 1)) + ": '" + standin::toUtf8(frame[i].text) +
                "' (" + std::to_string(frame[i].red) + "," + std::to_string(frame[i].green) + "," +
                std::to_string(frame[i].blue) + ")\n";
    }
    return text;
}

void compare(const Outcome& drained, const Outcome& direct) {
    for (std::size_t i = 0; i < std::max(drained.state.size(), direct.state.size()); ++i) {
        const std::string a = i < drained.state.size() ? drained.state[i] : "(none)";
        const std::string b = i < direct.state.size() ? direct.state[i] : "(none)";
        if (a != b)
            fuzz::fail("state after draining: " + a + "\n   after applying each: " + b);
    }
    if (drained.written != direct.written) {
        fuzz::fail("written frame after draining:\n" + describe(drained.written) + "after applying each:\n" +
                   describe(direct.written));
    }
    if (drained.visible != direct.visible) {
        fuzz::fail("visible frame after draining:\n" + describe(drained.visible) + "after applying each:\n" +
                   describe(direct.visible));
    }
}

struct Start {
    ScreenId screen = screen::Help;
    std::int32_t selector = 0;
};

std::unique_ptr<Plugin> startingAt(const Start& start, const bool& pauseResult) {
    std::unique_ptr<Plugin> p = fuzz::freshPlugin(pauseResult);
    p->ui.screen = start.screen;
    p->ui.selector = start.selector;
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!fuzz::loadStandins())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::resetStandins();
    fuzz::Input in{data, size};
    Start start;
    std::vector<Event> events;
    while (!fuzz::exhausted(in)) {
        fuzz::Step step = fuzz::takeStep(in, true);
        if (step.kind == fuzz::StepKind::Event && step.event)
            events.push_back(std::move(*step.event));
        else if (step.kind == fuzz::StepKind::Screen)
            start = Start{step.screen, step.selector};
    }
    // Buttons take no part here; presses the input made are not seen.
    const bool pauseResult = true;

    fuzz::resetLogs();
    std::unique_ptr<Plugin> drained = startingAt(start, pauseResult);
    for (const Event& event : events)
        enqueueEvent(*drained, Event(event));
    fuzz::drainQueue(*drained);
    fuzz::checkClientMemory();
    fuzz::checkLinesWritten();
    const Outcome afterDrain = outcomeOf(*drained);

    fuzz::resetLogs();
    std::unique_ptr<Plugin> direct = startingAt(start, pauseResult);
    std::size_t messagesLeft = 0;
    for (const Event& event : events)
        messagesLeft += event.kind == EventKind::Message ? 1 : 0;
    for (const Event& event : events) {
        if (event.kind == EventKind::Message && messagesLeft-- > static_cast<std::size_t>(LOG_ENTRIES))
            continue;
        std::lock_guard<std::mutex> hold(direct->lock);
        applyEvent(*direct, Event(event));
    }
    fuzz::checkClientMemory();
    fuzz::checkLinesWritten();

    compare(afterDrain, outcomeOf(*direct));
    return 0;
}
