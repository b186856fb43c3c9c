// Figure 14: the Channel Client List of a channel of twelve, every row ending
// in its client's mark: what one render asks of the client, and how long it
// takes. The renderer is called directly on a snapshot, for both displays at
// once, without the thread's pauses or the presenter.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "figures.h"

#include "model/model.h"
#include "model/ui_state.h"
#include "view/layout.h"
#include "view/render.h"
#include "view/snapshot.h"

namespace bench {

namespace {

constexpr std::size_t OTHERS = 11;
constexpr uint64 CHANNEL = 1;
// What a render of the same list asked before rows had marks: the user's
// channel and its list, a name for each of the six rows, the channel's name,
// the user's own three states for the header's mark, and the list and the
// name given back.
constexpr std::size_t CALLS_BEFORE_MARKS = 14;
constexpr std::size_t ROWS = 6;
// Away, the speakers, the microphone: asked no further than the first set.
constexpr std::size_t READS_PER_ROW = 3;

// Every other client gets a mark in turn, none first: none and a muted
// microphone take all three reads.
constexpr std::size_t FLAGS[] = {0, host::CLIENT_INPUT_MUTED, host::CLIENT_OUTPUT_MUTED, host::CLIENT_AWAY};

bool seedChannel() {
    if (!clientstandin::addConnection(HANDLER, host::STATUS_ESTABLISHED, OWN_ID) ||
        !clientstandin::addChannel(HANDLER, CHANNEL, "Lobby") ||
        !clientstandin::addClient(HANDLER, OWN_ID, "You", CHANNEL) ||
        !clientstandin::addClients(HANDLER, CHANNEL, OTHERS, OWN_ID + 1))
        return false;
    for (std::size_t i = 0; i < OTHERS; ++i) {
        const std::size_t flag = FLAGS[i % std::size(FLAGS)];
        if (flag != 0 &&
            !clientstandin::setClientVariable(HANDLER, static_cast<anyID>(OWN_ID + 1 + i), flag, 1))
            return false;
    }
    clientstandin::setCurrentHandler(HANDLER);
    return true;
}

std::size_t callsSoFar() {
    std::size_t calls = 0;
    for (int member = 0; member < static_cast<int>(sizeof(TS3Functions) / sizeof(AnyFunction)); ++member)
        calls += clientstandin::callCount(member);
    return calls;
}

}  // namespace

bool clientMarks(const Lengths& lengths) {
    clientstandin::reset();
    clientstandin::setCallLogging(false);
    if (!seedChannel()) {
        std::fprintf(stderr, "korvane_bench: the stand-in client refused the channel\n");
        return false;
    }
    const TS3Functions host = clientstandin::functionTable();
    Model model;
    {
        std::lock_guard<ModelLock> hold(model.lock);
        model.ui.screen = screen::ChannelClientList;
        model.currentTab = HANDLER;
        // Known, as after the first frame of the tab.
        connectionRecord(model, HANDLER).ownClientId = OWN_ID;
    }
    const Snapshot snapshot = snapshotOf(model);

    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(lengths.redraws));
    std::size_t most = 0;
    std::size_t markReads = 0;
    Frame frame;
    MonoFrame mono;
    for (int i = 0; i < lengths.redraws; ++i) {
        const std::size_t before = callsSoFar();
        const std::size_t readsBefore = clientstandin::callCount(host::getClientVariableAsInt);
        Learnt learnt;
        const Clock::time_point start = Clock::now();
        frame = renderFrame(snapshot, host, learnt, &mono);
        us.push_back(toMicroseconds(Clock::now() - start));
        most = std::max(most, callsSoFar() - before);
        markReads = std::max(markReads, clientstandin::callCount(host::getClientVariableAsInt) - readsBefore);
    }

    figure("14. Channel Client List of a channel of 12, every row with its mark");
    std::printf(
        "   %d renders of both displays from one snapshot; the others muted, speakers off,\n"
        "   away or without a mark in turn; %zu client calls a render before rows had marks\n",
        lengths.redraws, CALLS_BEFORE_MARKS);
    const std::size_t bound = CALLS_BEFORE_MARKS + READS_PER_ROW * ROWS;
    const std::string target = "<= " + std::to_string(bound) + " client calls/render";
    printCount("calls", most, target.c_str(), most <= bound);
    printValue("mark reads", static_cast<double>(markReads), "per render");
    printValue("median", percentile(us, 0.5), "us per render");
    printValue("max", largest(us), "us per render");
    reportShown("last row", frame.lines[ROWS].text, "   +6 more");
    reportShown("monochrome third row", mono.lines[MONO_ROWS], "  +9 more");
    reportAccounting();
    std::printf("\n");
    clientstandin::setCallLogging(true);
    return true;
}

}  // namespace bench
