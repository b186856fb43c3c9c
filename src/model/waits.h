// The user's own chat messages, which the client reports as any other, and
// the kicks and bans whose reason is told only when the user is the one: both
// take the user's own client ID, which only the plugin thread may ask the
// client for. So a message from a connection whose own ID the model does not
// know yet, and a kick of a client that may be the user there, wait
// (Model::waiting) for the next frame, which asks and then drops them or shows
// and logs them. The own ID is known once any frame has drawn that tab's list
// or asked for a waiting one, so only the first of a connection wait, for a
// few milliseconds; every message that comes meanwhile, pokes and the
// plugin's own errors too, waits behind them, so that the overlay and the log
// keep the order messages came in. This is simpler than asking at every
// status event, which would still leave a message that comes before the
// thread has asked to be judged.
//
// Each waits for the answer about its own session (its connection's epoch
// when it came): a kick from the server is followed at once by the
// disconnect, after which the client may no longer tell who the user was.
// Nothing is dropped unasked: a room that fills lets go only what would be
// shown and logged over, whatever the client answers, before the room
// empties (model/waits.cpp).
#pragma once

#include "host/host_functions.h"
#include "model/model.h"

// In an event, under the model's lock: a `checked` message is shown now when
// none waits; else it waits behind those that do, in the order they came.
void arriveInTurn(Model& m, WaitingMessage message, Released& released);

// On the plugin thread, without the model's lock, before the frame's
// snapshot: the client is asked for the own ID of each connection that has
// one waiting, and what waits is shown or dropped in order. The own ID the
// client tells is learnt for its connection, so the messages that follow need
// not wait. One the client cannot tell lets a message through, as one cannot
// tell it from another's; a kick is asked about again at the next few frames
// while its session lasts, and shown after.
void releaseWaitingMessages(Model& m, const TS3Functions& host);
