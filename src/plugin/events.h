// The client's events, as the exports deliver them: each goes through the one
// frame of model/change.h (a few field writes under the model's lock, no
// client call), then the plugin thread is told, and woken only when it
// sleeps. What the event means for the screen the plugin thread settles
// before its next frame. Every one of them is safe to call from any thread at
// any time, and never waits for the plugin thread.
#pragma once

#include "host/host_functions.h"

struct PluginState;

void connectStatusChanged(PluginState& p, uint64 handler, int newStatus) noexcept;
// The user switched server tabs.
void currentConnectionChanged(PluginState& p, uint64 handler) noexcept;
// `whisper`: the client said the voice is a whisper to the user.
void talkStatusChanged(PluginState& p, uint64 handler, int status, anyID clientId,
                       bool whisper = false) noexcept;
// A client joined, left or moved on that connection; to channel 0 when it
// left the server (a timeout, a kick or a ban too), and then it talks no more.
void clientMoved(PluginState& p, uint64 handler, anyID clientId, uint64 newChannel) noexcept;
// A client was kicked from its channel or the server, or banned: a move, and
// when the client is the user, the kicker's reason is shown and logged as a
// message tagged with `suffix` (a fixed text).
void clientKicked(PluginState& p, uint64 handler, anyID clientId, uint64 newChannel, const char* kickerName,
                  const char* reason, const char* suffix) noexcept;
// A channel of that connection was created, deleted, moved in the tree or
// edited: its tree is worked out again, and what shows channels drawn again.
void channelsChanged(PluginState& p, uint64 handler) noexcept;
// A client's display name changed: whatever shows it is drawn again.
void clientRenamed(PluginState& p, uint64 handler, anyID clientId) noexcept;
// A variable of a client of that connection (its mute, its away state, or
// another) changed: the shown tab's list is drawn again.
void clientUpdated(PluginState& p, uint64 handler) noexcept;

// The ID the client gave the plugin, copied (cut to its bound): the client's
// text is valid only for the call.
void registerPluginId(PluginState& p, const char* id) noexcept;
// The server's answer to a request sent with `returnCode`. For a move request
// of the plugin's that the server refused (error other than 0) the reason is
// shown in place of the list's move error, for the user's own state the
// plugin sent it is shown as an error message; any answer forgets the code.
void serverAnswered(PluginState& p, uint64 handler, const char* errorMessage, unsigned int error,
                    const char* returnCode) noexcept;
// A text message or poke, tagged with its kind (a fixed text). What the
// display can show of the client's texts is copied before the lock is
// taken; without the memory for the copy the message is lost, and the client
// still gets its answer.
void messageArrived(PluginState& p, const char* sender, const char* text, const char* suffix) noexcept;

// A chat message, sent by client `fromId` of that connection: the client
// reports the user's own messages too, which are neither shown nor logged.
void chatMessageArrived(PluginState& p, uint64 handler, anyID fromId, const char* sender, const char* text,
                        const char* suffix) noexcept;

// The same from the client's exports, of its kind: a message the user chose
// not to see (model/events.h messageWanted) is neither shown nor logged.
void textMessageArrived(PluginState& p, uint64 handler, anyID targetMode, anyID fromId, const char* sender,
                        const char* text) noexcept;
void pokeArrived(PluginState& p, uint64 handler, const char* sender, const char* text) noexcept;

// The user's own microphone or speakers were muted or unmuted, or the user
// went away or came back (flags CLIENT_INPUT_MUTED, CLIENT_OUTPUT_MUTED and
// CLIENT_AWAY; others change nothing shown): the list's header shows it.
void selfVariableChanged(PluginState& p, int flag) noexcept;

// The user pressed the key bound to one of the plugin's hotkeys: queued for
// the plugin thread, which acts on it as on a button (plugin/button_pass.h).
// A null or unknown keyword, and a press beyond the queue's room, do
// nothing.
void hotkeyPressed(PluginState& p, const char* keyword) noexcept;

// A message of the plugin's own, such as an error, shown but not logged.
void showOwnMessage(PluginState& p, const char* sender, const char* text) noexcept;
