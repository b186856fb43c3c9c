// What an event export hands to the plugin thread: a copy of the arguments the
// plugin uses, texts included, since the client's pointers are valid only
// during the call.
#pragma once

#include <string>

#include "host/host_functions.h"
#include "messages/message_lines.h"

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
    // Of a message only what the display can ever show: the sender's name up
    // to SENDER_KEPT_BYTES, the first and last lines of the text.
    std::string sender;
    KeptText text;
    // One of the fixed kind tags, never the client's memory.
    const char* suffix = "";
};

// A text message or poke as the export copies it, the client's pointers being
// valid only during its call: only what the display can show is copied, in
// one pass over the text, so a long text costs the client's thread no more
// than reading it. A missing text reads as empty.
inline Event messageEvent(const char* sender, const char* text, const char* suffix) {
    Event event{EventKind::Message};
    event.sender = keepSender(sender);
    event.text = keepText(text);
    event.suffix = suffix;
    return event;
}

// Status 2 and above show the channel list, anything else Help.
inline bool statusShowsChannelList(int status) {
    return status >= host::STATUS_CONNECTED;
}
