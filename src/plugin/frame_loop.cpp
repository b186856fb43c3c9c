// One frame, step by step:
//  1. look: under the model's lock, clear `changed` and see whether anything
//     waits to be settled or drawn; note the model's clock;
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
#include "plugin/frame_loop.h"

#include <cassert>
#include <mutex>

#include "host/host_calls.h"
#include "model/change.h"
#include "model/settle.h"
#include "model/waits.h"
#include "platform/bench_stats.h"
#include "plugin/plugin_state.h"
#include "view/render.h"

namespace {

// What the client answered before the frame was settled.
struct Answers {
    uint64 current = 0;
    int currentStatus = host::STATUS_DISCONNECTED;
};

Answers askClient(PluginState& p, bool tabSwitch) {
    releaseWaitingMessages(p.model, p.host);
    Answers answers;
    answers.current = host::currentHandler(p.host);
    if (tabSwitch &&
        host::connectionStatus(p.host, answers.current, &answers.currentStatus) != host::ERROR_OK)
        answers.currentStatus = host::STATUS_DISCONNECTED;
    return answers;
}

// One frame; true when settling left a screen to be drawn in a frame of its
// own.
bool refreshOnce(PluginState& p, bool force) {
    assert(p.model.lock.notHeld() && p.display.lock.notHeld());
    bool due = false;
    std::uint64_t observed = 0;
    bool tabSwitch = false;
    changeModel(p.model, Accept::Always, [&](Model& m, Released&) {
        p.wake.changed.store(false);
        due = frameDue(m) || force;
        observed = m.clock;
        tabSwitch = m.tabSwitchPending;
    });
    if (!due)
        return false;
    const Answers answers = askClient(p, tabSwitch);

    Snapshot snapshot = emptySnapshot();
    DrawnFrom from;
    bool more = false;
    bool draw = false;
    changeModel(p.model, Accept::Always, [&](Model& m, Released&) {
        more = settle(m, answers.current, observed, answers.currentStatus);
        draw = m.dirty || force;
        if (!draw)
            return;
        takeSnapshot(m, snapshot);
        from = drawnFrom(m);
        m.dirty = false;
        m.redrawScreen = false;
        m.claimedLinesPassedOver = 0;
    });
    if (!draw)
        return more;

    // The monochrome frame is laid out only for a display that is served.
    bool monoServed = false;
    {
        std::lock_guard<DisplayMutex> display(p.display.lock);
        monoServed = p.display.monoPresenter.connected;
    }
    Learnt learnt;
    bench_stats::countRender();
    MonoFrame mono;
    const Frame frame = renderFrame(snapshot, p.host, learnt, monoServed ? &mono : nullptr);
    changeModel(p.model, Accept::Always,
                [&](Model& m, Released& released) { writeBack(m, from, learnt, released); });
    // Without the model's lock: the snapshot may hold the last reference to a
    // message the drawing ended.
    snapshot = Snapshot{};
    from = DrawnFrom{};
    learnt = Learnt{};
    std::lock_guard<DisplayMutex> display(p.display.lock);
    presentFrames(p.display, frame, monoServed ? &mono : nullptr);
    return more;
}

}  // namespace

void refreshDisplay(PluginState& p, bool force) {
    while (refreshOnce(p, force))
        force = false;
}
