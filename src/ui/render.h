// The renderer: a frame as a function of a snapshot of the model and of the
// client's answers, and the one procedure that brings a change onto the
// display (settle, snapshot, render, write back, present).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/host_functions.h"
#include "ui/frame.h"
#include "ui/model.h"

struct PluginState;

// The screen a connection status picks. Start-up shows the list only once
// the connection is being established (more than 2); a status event already
// at 2 (connected).
enum class StatusSource { StartUp, Event };
ScreenId screenForStatus(int status, StatusSource source);

// What a frame is rendered from: the parts of the model the shown screen
// needs, taken under the lock in one go.
struct Snapshot {
    UiState ui;
    MessageRef message;
    // The entry the Message Log page shows (null: an empty one).
    LogEntryRef logEntry;
    // The newest talkers, newest last.
    std::array<Talker, TITLE_TALKERS_TRIED> talkers{};
    std::size_t talkerCount = 0;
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
    int claimedBefore = 0;
};

// What only drawing can learn, written back into the model.
struct Learnt {
    std::int32_t selector = 0;
    std::int32_t channelPage = 0;
    uint64 selectedChannelId = 0;
    anyID ownClientId = 0;
    std::int32_t channelCount = 0;
    // A channel tree the drawing had to build (null: it built none).
    ChannelTreeRef tree;
    // The shown message is over: a screen drew over it.
    bool messageEnded = false;
};

// Pure but for the client calls it makes: the same snapshot with the same
// client answers gives the same frame and the same learnt values. Given
// `mono`, it also lays out the monochrome display's frame there, from the same
// answers: the client is asked once for both.
Frame renderFrame(const Snapshot& snapshot, const TS3Functions& host, Learnt& learnt,
                  MonoFrame* mono = nullptr);

// The snapshot a frame would be rendered from now, for checks that render
// frames themselves. Without the model's lock.
Snapshot snapshotOf(PluginState& p);

// Takes what changed onto the display: settles pending screen choices with the
// client, renders a frame from a snapshot, writes back what drawing learnt,
// and presents the frame. Renders nothing when nothing visible changed
// (unless `force`). Called on the plugin thread (or start-up), without a lock.
void refreshDisplay(PluginState& p, bool force = false);

// Under the model's lock: the screen is to be drawn again (a button action).
void redrawScreen(Model& m);
