// What only drawing can learn (the highlighted channel, the page count, the
// user's own ID, the channel tree), written back into the model after the
// frame, and only where nothing came in between to make it stale.
#pragma once

#include <chrono>
#include <cstdint>

#include "host/host_functions.h"
#include "model/model.h"

struct Learnt {
    std::int32_t channelRow = 0;
    std::int32_t channelPage = 0;
    uint64 selectedChannelId = 0;
    bool listWithoutServer = false;
    anyID ownClientId = 0;
    std::int32_t channelCount = 0;
    // A channel tree the drawing had to build (null: it built none).
    ChannelTreeRef tree;
    // The shown message is over: a screen drew over it.
    bool messageEnded = false;
    // A client call the screen needed failed: the frame lacks what it would
    // have shown, and is to be drawn again. A tab without a server is a
    // whole answer, not a failure.
    bool incomplete = false;
};

// What a frame was drawn from, taken with its snapshot, to tell at the
// write-back what came in between.
struct DrawnFrom {
    MessageRef message;
    // When the frame was drawn, on the plugin thread's steady clock.
    std::chrono::steady_clock::time_point at{};
    uint64 handler = 0;
    std::uint32_t epoch = 0;
    std::uint32_t channelEvents = 0;
};
// Under the model's lock.
DrawnFrom drawnFrom(const Model& m, std::chrono::steady_clock::time_point at);

// Only what the drawing could know: a message that came after the snapshot
// is not ended (nor its stay started), what was learnt of a connection is
// dropped when a status event (a reconnect) came in between, and a tree
// built when a channel event came in between. Under the model's lock.
void writeBack(Model& m, const DrawnFrom& from, const Learnt& learnt, Released& released);
