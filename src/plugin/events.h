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

// A status or move event right after the same one changes nothing and redraws
// the same screen again, so the queue keeps only the first. Events that carry
// more than these fields are never repeats. Nor is a disconnect: the first one
// may drop talkers and put the next one's name in the title, which a repeat
// then covers with the screen's own title.
inline bool repeatsEvent(const Event& later, const Event& earlier) {
    const bool redrawOnly =
        (later.kind == EventKind::ConnectStatusChange && later.status != host::STATUS_DISCONNECTED) ||
        later.kind == EventKind::ClientMove;
    return redrawOnly && later.kind == earlier.kind && later.handler == earlier.handler &&
           later.status == earlier.status;
}
