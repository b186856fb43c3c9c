// What each of the client's events does to the model: a few field writes, no
// client call, no allocation. Each runs inside the frame of model/change.h,
// under the model's lock; what an event means for the screen the plugin
// thread settles before its next frame (model/settle.cpp). Texts are made
// into a Posting before the lock is taken.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "host/host_functions.h"
#include "model/model.h"

// A message as the model keeps it, made before the lock, with its log entry
// (none for the plugin's own messages). Throws when memory runs out.
struct Posting {
    MessageRef shown;
    LogEntryRef entry;
};
// `endsConnection`: the connection whose end the message tells of (a kick or
// ban from the server), 0 for any other.
Posting makePosting(const char* sender, const char* text, const char* suffix, uint64 endsConnection = 0);
// A message of the plugin's own, such as an error: shown, not logged.
Posting makeOwnPosting(const char* sender, const char* text);
// Who the plugin's own error messages are from.
constexpr char ERROR_SENDER[] = "Error";

// A reconnect brings a new own client ID, so what was learnt of the
// connection goes, the channel tree with it; a disconnect ends its talkers.
void noteConnectStatus(Model& m, uint64 handler, int newStatus);
// The user switched server tabs.
void noteTabSwitch(Model& m, uint64 handler);
// `whisper`: the voice is a whisper to the user.
void noteTalkStatus(Model& m, uint64 handler, int status, anyID clientId, bool whisper);
// A client joined, left or moved on that connection; to channel 0 when it
// left the server (a timeout, a kick or a ban too), and then it talks no more.
void noteClientMove(Model& m, uint64 handler, anyID clientId, uint64 newChannel);
// A client was kicked from its channel or the server, or banned: a move, and
// when the client is the user, the posting (the kicker's reason; empty when
// it could not be made) is shown and logged, or waits for the next frame to
// ask whether it is the user.
void noteKick(Model& m, uint64 handler, anyID clientId, uint64 newChannel, Posting posting,
              Released& released);
// A channel of that connection was created, deleted, moved in the tree or
// edited: its tree is worked out again, and what shows channels drawn again.
void noteChannelsChanged(Model& m, uint64 handler);
// A client's display name changed: whatever shows it is drawn again.
void noteRename(Model& m, uint64 handler, anyID clientId);
// A variable of a client of that connection changed: only the tab shown reads
// them, so only its update is drawn.
void noteClientUpdate(Model& m, uint64 handler);
// The ID the client gave the plugin, already copied and cut to its bound.
void notePluginId(Model& m, const std::array<char, host::PLUGIN_ID_BUFFER>& id);
// The server's refusal of a request, made before the lock for either kind of
// request: its reason cut to one row, and the error message of its whole
// text. Both empty for an answer that is no refusal.
struct Refusal {
    std::shared_ptr<const std::string> reason;
    Posting message;
};
// The server's answer to one of the plugin's requests, by its return code
// (`codeLength` bytes, terminated): the code is forgotten, and a refusal of a
// move shows its reason in place of the list's move error, any other refusal
// its error message. Takes from `refusal` what it shows, leaving the rest to
// the caller to free after the lock. Nothing for a code the plugin did not
// send.
void noteServerAnswer(Model& m, uint64 handler, const char* returnCode, std::size_t codeLength,
                      Refusal& refusal, Released& released);
// A message or poke that is shown and logged whoever sent it.
void noteMessage(Model& m, Posting posting, Released& released);
// A chat message, sent by client `fromId` of that connection: the client
// reports the user's own messages too, which are neither shown nor logged.
// Where the user's own ID is not yet known it waits (model/waits.cpp).
void noteChatMessage(Model& m, uint64 handler, anyID fromId, Posting posting, Released& released);

// A posting not shown: its references go after the lock.
void dropPosting(Released& released, Posting posting);

// What the Settings screen lets the user turn off; Other is always shown
// (other target modes, kicks and bans, the plugin's own errors).
enum class MessageKind { Private, Channel, Server, Poke, Other };
MessageKind textMessageKind(anyID targetMode);
// Whether a message of that kind from that tab is shown and logged, as the
// user chose: its kind is on, and its tab is the shown one or other tabs are
// shown too. Under the model's lock.
bool messageWanted(const Model& m, MessageKind kind, uint64 handler);
// Whether a change of the user's own variable `flag` shows: the microphone,
// the speakers and away (CLIENT_INPUT_MUTED, CLIENT_OUTPUT_MUTED,
// CLIENT_AWAY) mark the list's header; nothing else of them is shown.
bool selfVariableShown(int flag);
// One of those changed: the list's header is drawn again.
void noteSelfVariable(Model& m);
// The user pressed one of the plugin's hotkeys in the client: queued for the
// plugin thread, or dropped when the queue is full (model/hotkey_presses.h).
void noteHotkey(Model& m, Hotkey hotkey);
