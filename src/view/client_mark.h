// The mark the client's own tree shows beside a client, the user included:
// the same words beside every name on both displays, read from the client at
// every drawing.
#pragma once

#include "host/host_functions.h"

// Away says the most, then muted speakers (which mute the microphone too),
// then a muted microphone: a client shows one mark at most.
enum class ClientMark { None, MicrophoneOff, SpeakersOff, Away };

// A variable that cannot be read is taken as not set, so a client that
// cannot tell shows no mark; `unanswered` is then set, as the frame is short
// of what the client would have told.
ClientMark clientMark(const TS3Functions& host, uint64 handler, anyID clientId, bool& unanswered);
// The user's own, from the user's own variables.
ClientMark ownMark(const TS3Functions& host, uint64 handler);

// What follows the name: " [away]", " [spk off]", " [mic off]", or "" for None.
const char* markText(ClientMark mark);
