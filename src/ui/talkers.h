// Who is talking, and the title bar that shows the newest of them.
#pragma once

#include <cstddef>
#include <vector>

#include "host/host_functions.h"

struct PluginState;

// A client ID names a client only on its own connection, so each talker keeps
// the connection it talks on.
struct Talker {
    uint64 handler = 0;
    anyID clientId = 0;
};

// Oldest start first; talkers of all connections share the list.
using TalkerList = std::vector<Talker>;

// Only the newest talker is ever shown, the others only once everyone newer
// has stopped; beyond this many the oldest is forgotten, whatever clients and
// connections the client reports.
constexpr std::size_t TALKERS_KEPT = 1024;

// Any status but talking means the client stopped. Called on the plugin
// thread, under the plugin's lock.
void talkStatusChanged(PluginState& p, uint64 handler, int status, anyID clientId);

// The newest talker's name in white, or the stored title in title red when
// nobody talks or the newest talker's name cannot be read.
void updateTalkerTitle(PluginState& p);

// Drops the talkers of a connection that went away; true when there were any.
bool forgetTalkers(TalkerList& talkers, uint64 handler);
