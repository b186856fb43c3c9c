// The client's events, applied to the model. Each takes the model's lock for
// a few field writes and no client call, marks the model changed and wakes
// the plugin thread only when it sleeps; what the event means for the screen
// the plugin thread settles before its next frame. Every one of them is safe
// to call from any thread at any time, and never waits for the plugin thread.
#pragma once

#include "host/host_functions.h"

struct PluginState;

void connectStatusChanged(PluginState& p, uint64 handler, int newStatus) noexcept;
// The user switched server tabs.
void currentConnectionChanged(PluginState& p, uint64 handler) noexcept;
void talkStatusChanged(PluginState& p, uint64 handler, int status, anyID clientId) noexcept;
// A client joined, left or moved on that connection.
void clientMoved(PluginState& p, uint64 handler) noexcept;
// A text message or poke, tagged with its kind (a fixed text). What the
// display can show of the client's texts is copied before the lock is
// taken; without the memory for the copy the message is lost, and the client
// still gets its answer.
void messageArrived(PluginState& p, const char* sender, const char* text, const char* suffix) noexcept;

// A chat message, sent by client `fromId` of that connection: the client
// reports the user's own messages too, which are neither shown nor logged.
void chatMessageArrived(PluginState& p, uint64 handler, anyID fromId, const char* sender, const char* text,
                        const char* suffix) noexcept;

// The user's own microphone or speakers were muted or unmuted (flags
// CLIENT_INPUT_MUTED and CLIENT_OUTPUT_MUTED; others change nothing shown):
// the list's header shows it.
void selfVariableChanged(PluginState& p, int flag) noexcept;

// A message of the plugin's own, such as an error, shown but not logged.
void showOwnMessage(PluginState& p, const char* sender, const char* text) noexcept;
