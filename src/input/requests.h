// What the buttons ask of the client: a move into the highlighted channel,
// and the mute and away toggles. On the plugin thread, without a lock: the
// client is called with none held.
#pragma once

#include "host/host_functions.h"
#include "input/buttons.h"
#include "model/model.h"

// The request a button's outcome names; nothing for ButtonRequest::None.
void sendButtonRequest(Model& m, const TS3Functions& host, ButtonRequest request);

// Asks the client to move the user to the highlighted channel and shows the
// list; a refusal, or no channel highlighted, shows the move error there.
// While the client shows another tab than the one the channel was drawn
// for, nothing is asked and Move Channels stays.
void requestChannelMove(Model& m, const TS3Functions& host);

// The toggles read the client's state, write its opposite and have the
// client send it to the server, with a return code when the plugin has an
// ID; a failure of any of the three shows an error message, and so does the
// server's refusal later. The list's header mark shows the new state in the
// frame that follows.
void toggleMicrophoneMute(Model& m, const TS3Functions& host);
void toggleSpeakerMute(Model& m, const TS3Functions& host);
void toggleAway(Model& m, const TS3Functions& host);
