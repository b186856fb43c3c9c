// Settling what the client's events meant for the screen, once the client
// has answered which tab is shown: the events only record what came, since
// only the plugin thread may ask the client.
#pragma once

#include <cstdint>

#include "host/host_functions.h"
#include "model/model.h"

// The screen a connection status picks. Start-up shows the list only once
// the connection is being established (more than 2); a status event already
// at 2 (connected).
enum class StatusSource { StartUp, Event };
ScreenId screenForStatus(int status, StatusSource source);

// The tab switch and the status events of the tab shown since the last
// frame, in the order they came, as each would have picked the screen, with
// `current` the tab the client answered and `currentStatus` its status (asked
// only after a switch). Each screen picked is drawn in a frame of its own, so
// that its rows end the message they reach as they would have with frames
// between the events; true when one waits for the next frame. `observed` is
// the model's clock before the client was asked: a switch newer than that
// waits with everything after it. Under the model's lock.
bool settle(Model& m, uint64 current, std::uint64_t observed, int currentStatus);
