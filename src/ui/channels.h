// What the two channel screens share with the buttons and the client's events:
// the own client ID, the paging of the channel list and the move request.
#pragma once

#include <cstdint>

#include "host/host_functions.h"

struct PluginState;
struct UiState;

// Asks the client when the ID is not yet known for this connection; 0 when
// the client could not tell.
anyID ownClientIdFor(PluginState& p, uint64 handler);

// A client joined, left or moved on that connection: only a shown channel list
// of the current tab follows it.
void clientMoved(PluginState& p, uint64 handler);

// Eight channels to a page, and at least one page even before any are counted.
constexpr int CHANNELS_PER_PAGE = 8;
std::int32_t channelPageCount(std::int32_t channelCount);

// Up and Down on the channel list. They follow the channels counted at the
// last drawing; the next drawing brings the selector onto a row it draws.
void selectPreviousChannel(UiState& ui);
void selectNextChannel(UiState& ui);

// Asks the client to move the user to the highlighted channel; a refusal, or
// no channel highlighted, shows an error line.
void requestChannelMove(PluginState& p);
