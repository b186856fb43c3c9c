// What an event export hands to the plugin thread: a copy of the arguments the
// plugin uses, texts included, since the client's pointers are valid only
// during the call.
#pragma once

#include <string>

#include "host/host_functions.h"

enum class EventKind {
    ConnectStatusChange,
    ClientMove,
    // The user switched server tabs.
    CurrentConnectionChange,
    TalkStatusChange,
    // A text message or a poke, already tagged with its kind.
    Message,
};

struct Event {
    explicit Event(EventKind eventKind, uint64 eventHandler = 0, int eventStatus = 0)
        : kind(eventKind), handler(eventHandler), status(eventStatus) {}

    EventKind kind;
    uint64 handler;
    int status;
    // A status event whose screen part a later one took over in the queue:
    // only what it does to the connection's talkers is left to do.
    bool talkersOnly = false;
    anyID clientId = 0;
    std::string sender;
    std::string text;
    // One of the fixed kind tags, never the client's memory.
    const char* suffix = "";
};

// Status 2 and above show the channel list, anything else Help.
inline bool statusShowsChannelList(int status) {
    return status >= host::STATUS_CONNECTED;
}
