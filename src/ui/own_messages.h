// The user's own chat messages, which the client reports as any other: only
// the plugin thread may ask the client for the user's own client ID, so a
// message from a connection whose own ID the model does not know yet waits
// (Model::waiting) for the next frame, which asks and then drops it or shows
// and logs it.
#pragma once

struct PluginState;

// On the plugin thread, without a lock, before the frame's snapshot. The own
// ID the client tells is learnt for its connection, so the messages that
// follow need not wait; one the client cannot tell lets the message through,
// as one cannot tell it from another's.
void releaseWaitingMessages(PluginState& p);
