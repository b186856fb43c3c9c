// The server's channels as the client shows them: a tree, each channel
// followed by its sub-channels, siblings in their own order. The client's list
// comes in an order of its own, so the tree is worked out from where each
// channel says it sits.
#pragma once

#include <vector>

#include "host/host_functions.h"

// Where the client said a channel sits: its parent (0 for the root) and the
// sibling it is shown below (0 for the first). `known` is false when either
// lookup failed, and then neither value is of use.
struct ChannelPlace {
    uint64 id;
    uint64 parent;
    uint64 order;
    bool known;
};

struct TreeChannel {
    uint64 id;
    int depth;  // 0 at the root level
};

// The places of the 0-terminated list (null: none), in its order: two calls
// per channel, parent and order, whatever the first answered.
std::vector<ChannelPlace> readChannelPlaces(const TS3Functions& table, uint64 handler,
                                            const uint64* channels);

// Every channel of the list exactly once (a later repeat of an ID, and the ID 0
// which names the root, are dropped), whatever the client answered. A channel
// whose parent is unknown, not in the list or on a loop of parents sits
// at the root level after the root's ordered channels. Among siblings, the
// chain of "shown below" from the first (order 0) comes first; a sibling that
// chain does not reach (its order failed, named no sibling, was claimed by an
// earlier one in the list) follows in the list's order, each bringing along
// the siblings shown below it. Linear in the number of channels.
std::vector<TreeChannel> buildChannelTree(const std::vector<ChannelPlace>& places);
