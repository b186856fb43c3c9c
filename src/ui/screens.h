// The five screens, each a renderer of its rows into a frame. They run on the
// plugin thread without a lock, from a snapshot, and make the client calls
// their rows need.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/host_functions.h"
#include "ui/frame.h"
#include "ui/render.h"

// What a screen drawing gives: its title and rows, and how many lines from
// the top its rows reach.
struct ScreenDraw {
    Frame frame;
    std::string title;
    int claimedLines = 0;
};

void renderHelp(ScreenDraw& draw);
void renderMenu(const Snapshot& s, ScreenDraw& draw);
// Rows stop above line `rowLimit`, where a shown message begins.
void renderChannelClientList(const Snapshot& s, const TS3Functions& host, int rowLimit, ScreenDraw& draw,
                             Learnt& learnt);
void renderMoveChannels(const Snapshot& s, const TS3Functions& host, ScreenDraw& draw, Learnt& learnt);
void renderMessageLog(const Snapshot& s, ScreenDraw& draw);

// The Move Channels paging, shared with the buttons: eight channels to a
// page, and at least one page even before any are counted.
constexpr int CHANNELS_PER_PAGE = 8;
std::int32_t channelPageCount(std::int32_t channelCount);

// The message overlay: the header (the sender, cut so that the suffix stays)
// above at most OVERLAY_TEXT_LINES text lines at the bottom of the display,
// or below the Message Log page's top lines. messageTop is the header's line,
// always on the display.
int messageTop(const KeptText& text, bool onLogPage);
void renderMessage(std::string_view sender, const KeptText& text, std::string_view suffix, bool onLogPage,
                   Frame& frame);

// The client's own client ID on the connection: the one known, or asked for
// (and learnt) when none is; 0 when the client could not tell.
anyID ownClientIdFor(const Snapshot& s, const TS3Functions& host, Learnt& learnt);
