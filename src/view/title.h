// The title bar: who is talking, else the screen's own title.
#pragma once

#include <optional>
#include <string>

#include "host/host_functions.h"
#include "view/snapshot.h"

// The screen's title before any screen names one.
constexpr char START_TITLE[] = "TS3 LCD Display";

// The newest talker whose name can be read: the title of both displays, in
// white on the colour one. The screen's own title shows when nobody talks or
// no name can be read, never a name from an earlier frame, which could be
// that of someone who has stopped.
std::optional<std::string> talkerTitle(const Snapshot& s, const TS3Functions& host);
