// Move Channels: the server's channels in the client's tree order, a page at
// a time, the selector on the channel OK moves the user into.
#pragma once

#include <cstdint>

#include "host/host_functions.h"
#include "model/write_back.h"
#include "view/screen_draw.h"
#include "view/snapshot.h"

// Eight channels to a page, and at least one page even before any are
// counted; the buttons page by the same count.
constexpr int CHANNELS_PER_PAGE = 8;
std::int32_t channelPageCount(std::int32_t channelCount);

void renderMoveChannels(const Snapshot& s, const TS3Functions& host, ScreenDraw& draw, Learnt& learnt);
