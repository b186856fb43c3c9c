// The user's own chat messages, which the client reports as any other: only
// the plugin thread may ask the client for the user's own client ID, so a
// message from a connection whose own ID the model does not know yet waits
// (Model::waiting) for the next frame, which asks and then drops it or shows
// and logs it. The own ID is known once any frame has drawn that tab's list
// or asked for a waiting message, so only the first messages of a connection
// wait, for a few milliseconds; every message that comes meanwhile, pokes
// and the plugin's own errors too, waits behind them, so that the overlay
// and the log keep the order messages came in. This is simpler than asking
// at every status event, which would still leave a message that comes
// before the thread has asked to be judged.
//
// A kick or ban of a client that may be the user waits the same way, on a
// connection whose own ID no drawing has learnt yet.
#pragma once

#include "host/host_functions.h"
#include "model/model.h"

// On the plugin thread, without the model's lock, before the frame's
// snapshot. The own ID the client tells is learnt for its connection, so the
// messages that follow need not wait; one the client cannot tell lets the
// message through, as one cannot tell it from another's.
void releaseWaitingMessages(Model& m, const TS3Functions& host);

// The kick that waits, taken under the lock so that the client can be asked
// about it without the lock (empty when none waits).
PendingKick waitingKick(Model& m);
// Once the client has answered (`answered`, with `own` the user's ID): the
// kick is shown when it was the user, forgotten either way, unless a newer
// one took its place meanwhile. Under the model's lock.
void settleKick(Model& m, const PendingKick& asked, bool answered, anyID own, Released& released);
