// What a frame is rendered from: the parts of the model the shown screen
// needs, taken under the lock in one go, so that drawing needs no lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/host_functions.h"
#include "model/model.h"

struct Snapshot {
    UiState ui;
    settings::Settings settings;
    MessageRef message;
    // The entry the Message Log page shows (null: an empty one).
    LogEntryRef logEntry;
    // How many entries the log keeps (model.h, loggedEntries).
    std::int32_t logged = 0;
    // The newest talkers the title may name, newest last.
    std::array<Talker, TITLE_TALKERS_TRIED> talkers{};
    std::size_t talkerCount = 0;
    // Everyone who talks, on every tab (with other tabs hidden, on the tab
    // shown): the newest `talkerCount` of them are above.
    std::size_t talkerTotal = 0;
    // Who talks on the tab the user looks at, in ascending order; taken only
    // for the Channel Client List, which shows them in white.
    std::vector<anyID> talkingHere;
    // The tab the user looks at, and what is known of it.
    uint64 handler = 0;
    anyID ownClientId = 0;
    std::int32_t channelCount = 0;
    // The tab's channel tree as last built (null: none yet), and whether a
    // channel event came since.
    ChannelTreeRef tree;
    bool treeStale = false;
    // A screen drawing: its rows end a shown message they reach.
    bool redrawScreen = false;
    // Lines a screen picked and passed over since the message claimed: it
    // ends the message it reaches too.
    int claimedLinesPassedOver = 0;
};

// A snapshot with the room for `talkingHere` taken, so that taking it under
// the lock allocates nothing.
Snapshot emptySnapshot();
// Into `s`, made by emptySnapshot. Under the model's lock.
void takeSnapshot(const Model& m, Snapshot& s);
// The snapshot a frame would be rendered from now, for checks that render
// frames themselves. Without the model's lock.
Snapshot snapshotOf(Model& m);
