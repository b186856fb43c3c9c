// Who is talking, and the title bar that shows the newest of them.
#pragma once

#include <cstddef>
#include <vector>

#include "host/host_functions.h"

// A client ID names a client only on its own connection, so each talker keeps
// the connection it talks on.
struct Talker {
    uint64 handler = 0;
    anyID clientId = 0;
    // The voice is a whisper to the user, as its start said.
    bool whisper = false;
};

inline bool operator==(const Talker& a, const Talker& b) {
    return a.handler == b.handler && a.clientId == b.clientId && a.whisper == b.whisper;
}

// Whether the talker is that client of that connection, whispering or not.
inline bool isClient(const Talker& talker, uint64 handler, anyID clientId) {
    return talker.handler == handler && talker.clientId == clientId;
}

// Oldest start first; talkers of all connections share the list.
using TalkerList = std::vector<Talker>;

// Beyond this many the oldest is forgotten, whatever clients and connections
// the client reports. The list's room is taken once, so an export never
// allocates for it.
constexpr std::size_t TALKERS_KEPT = 1024;

// A frame tries this many of the newest talkers for a name it can read.
constexpr std::size_t TITLE_TALKERS_TRIED = 8;

// Any status but talking means the client stopped. A repeated start keeps
// only its newest place, and says afresh whether it is a whisper: a stop
// removes every entry of the client anyway.
void updateTalkers(TalkerList& talkers, uint64 handler, int status, anyID clientId, bool whisper);

// Drops the talkers of a connection that went away; true when there were any.
bool forgetTalkers(TalkerList& talkers, uint64 handler);
