// What an event export hands to the plugin thread: a copy of the arguments the
// plugin uses, texts included, since the client's pointers are valid only
// during the call.
#pragma once

#include "plugin/host_functions.h"

enum class EventKind {
    ConnectStatusChange,
};

struct Event {
    EventKind kind;
    uint64 handler = 0;
    int status = 0;
};
