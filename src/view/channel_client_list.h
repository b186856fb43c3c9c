// The Channel Client List: the user's channel, its count and the user's own
// mark in the header, the other clients below it, each with its mark; and a
// refused move's error.
#pragma once

#include "host/host_functions.h"
#include "model/write_back.h"
#include "view/screen_draw.h"
#include "view/snapshot.h"

// A move that failed, shown on the list's line MOVE_ERROR_LINE (the
// monochrome display's row MONO_MOVE_ERROR_ROW) until the next button; the
// server's reason for one it refused shows there too, and this in place of
// a reason that is empty.
constexpr char MOVE_ERROR[] = "    ERROR    ";
constexpr int MOVE_ERROR_LINE = 4;
constexpr int MONO_MOVE_ERROR_ROW = MONO_ROWS - 1;
// The header of the list on a tab without a server, and the monochrome
// display's title there.
constexpr char NOT_CONNECTED[] = "Not connected";

// Rows stop above line `rowLimit`, where a shown message begins.
void renderChannelClientList(const Snapshot& s, const TS3Functions& host, int rowLimit, ScreenDraw& draw,
                             Learnt& learnt);

// The client's own client ID on the connection: the one known, or asked for
// (and learnt) when none is; 0 when the client could not tell.
anyID ownClientIdFor(const Snapshot& s, const TS3Functions& host, Learnt& learnt);

// Asked only once a screen's client calls failed: a tab without a server
// says so, a whole answer, where a failed call on a connected one leaves the
// frame short and drawn again.
bool withoutServer(const Snapshot& s, const TS3Functions& host);
