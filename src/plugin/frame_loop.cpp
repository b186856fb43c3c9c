// One frame, step by step:
//  1. look: under the model's lock, clear `changed`, end a shown message
//     whose stay is over, and see whether anything waits to be settled or
//     drawn; note the model's clock;
//  2. ask: the own IDs of what waits (messages, kicks), the current tab (and its
//     status after a switch), all without a lock; the client's answers are
//     then at least as new as the events looked at;
//  3. settle and snapshot, under the lock;
//  4. render, without a lock: the screens ask the client what their rows
//     need;
//  5. write back what drawing learnt, under the lock;
//  6. present, under the display's lock: only what differs, one update.
// The client may deliver events from inside any of its calls (they take the
// model's lock) or call an export that takes the display's: neither lock is
// held while the client is called, and never both at once.
// A shutdown ends the frame at the next step: from the call in progress on
// the client answers nothing (plugin/client_cut.h), and nothing the frame
// got since is settled, written back or shown.
#include "plugin/frame_loop.h"

#include <cassert>
#include <chrono>
#include <mutex>

#include "host/host_calls.h"
#include "model/change.h"
#include "model/settle.h"
#include "model/waits.h"
#include "platform/bench_stats.h"
#include "plugin/client_cut.h"
#include "plugin/plugin_state.h"
#include "view/render.h"

namespace {

// What the client answered before the frame was settled.
struct Answers {
    uint64 current = 0;
    int currentStatus = host::STATUS_DISCONNECTED;
};

Answers askClient(Model& model, const TS3Functions& client, bool tabSwitch) {
    releaseWaitingMessages(model, client);
    Answers answers;
    answers.current = host::currentHandler(client);
    if (tabSwitch &&
        host::connectionStatus(client, answers.current, &answers.currentStatus) != host::ERROR_OK)
        answers.currentStatus = host::STATUS_DISCONNECTED;
    return answers;
}

// What the frame's first look at the model found.
struct Look {
    // On the plugin thread's steady clock: a message the frame draws first
    // starts its stay then.
    std::chrono::steady_clock::time_point at{};
    bool due = false;
    std::uint64_t observed = 0;
    bool tabSwitch = false;
};

Look lookAtModel(PluginState& p, bool force) {
    Look look;
    look.at = p.now();
    changeModel(p.model, Accept::Always, [&](Model& m, Released& released) {
        p.wake.changed.store(false);
        endMessageIfDue(m, look.at, released);
        look.due = frameDue(m) || force;
        look.observed = m.clock;
        look.tabSwitch = m.tabSwitchPending;
    });
    return look;
}

// The monochrome frame is laid out only for a display that is served.
bool monoServed(PluginState& p) {
    HoldDisplay display(p);
    return p.display.monoPresenter.connected;
}

// One frame; true when settling left a screen to be drawn in a frame of its
// own.
bool refreshOnce(PluginState& p, const TS3Functions& client, bool force) {
    assert(p.model.lock.notHeld() && p.display.lock.notHeld());
    const Look look = lookAtModel(p, force);
    if (!look.due)
        return false;
    const Answers answers = askClient(p.model, client, look.tabSwitch);
    if (!p.running)
        return false;

    Snapshot snapshot = emptySnapshot();
    DrawnFrom from;
    bool more = false;
    bool draw = false;
    changeModel(p.model, Accept::Always, [&](Model& m, Released&) {
        more = settle(m, answers.current, look.observed, answers.currentStatus);
        draw = m.dirty || force;
        if (!draw)
            return;
        takeSnapshot(m, snapshot);
        from = drawnFrom(m, look.at);
        m.dirty = false;
        m.redrawScreen = false;
        m.claimedLinesPassedOver = 0;
    });
    if (!draw)
        return more;

    const bool mono = monoServed(p);
    Learnt learnt;
    bench_stats::countRender();
    MonoFrame monoFrame;
    const Frame frame = renderFrame(snapshot, client, learnt, mono ? &monoFrame : nullptr);
    if (p.running)
        changeModel(p.model, Accept::Always,
                    [&](Model& m, Released& released) { writeBack(m, from, learnt, released); });
    // Without the model's lock: the snapshot may hold the last reference to a
    // message the drawing ended.
    snapshot = Snapshot{};
    from = DrawnFrom{};
    learnt = Learnt{};
    HoldDisplay display(p);
    if (p.running)
        presentFrames(p.display, frame, mono ? &monoFrame : nullptr);
    return more;
}

}  // namespace

void refreshDisplay(PluginState& p, bool force) {
    const ClientCut client(p);
    while (refreshOnce(p, client.table(), force) && p.running)
        force = false;
}
