// Our stand-in for the voice-chat client as the plugin sees it: a function table
// whose members answer from an in-memory model that tests, tools and benchmarks
// shape through the procedures below.
//
// The table holds plain function pointers with no room for user data, so there is
// one model per process. Every procedure here and every member is thread-safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/host_functions.h"

namespace clientstandin {

// Error codes the members answer with. Each names one reason, so a test can tell
// an injected failure from a miss in the model.
constexpr unsigned int ERROR_INJECTED = 0x0001;  // failMember's default
constexpr unsigned int ERROR_UNKNOWN_CONNECTION = 0x0101;
// The handler is known but its status is STATUS_DISCONNECTED: a tab without a
// server has no own ID, channels or clients, so every member but freeMemory,
// getConnectionStatus, getCurrentServerConnectionHandlerID and the two self-variable
// members answers this for it.
constexpr unsigned int ERROR_NOT_CONNECTED = 0x0102;
constexpr unsigned int ERROR_UNKNOWN_CLIENT = 0x0201;
constexpr unsigned int ERROR_UNKNOWN_CHANNEL = 0x0301;
constexpr unsigned int ERROR_UNKNOWN_FLAG = 0x0401;
constexpr unsigned int ERROR_NULL_ARGUMENT = 0x0402;
// freeMemory of what was never handed out, or was freed already.
constexpr unsigned int ERROR_UNKNOWN_POINTER = 0x0501;
constexpr unsigned int ERROR_OUT_OF_MEMORY = 0x0502;

// Empties the model (no connections, current handler 0) and clears every control:
// failures, changes after calls, delay, locking mode, unterminated names, the
// config path, the call log and the memory accounting. Blocks still handed out are released.
void reset();

// The used members point at the stand-in; every other slot is null.
TS3Functions functionTable();

// --- The model ---
// The procedures answer false when the handler, channel or client they name is
// unknown, or when the ID they add is taken or 0 (which names nothing).

bool addConnection(uint64 handler, int status, anyID ownClientId);
bool removeConnection(uint64 handler);
bool setConnectionStatus(uint64 handler, int status);
// The own client is not added to the channels by this; add it with addClient.
bool setOwnClientId(uint64 handler, anyID ownClientId);
// Any value, known or not: the plugin passes it on unchecked.
void setCurrentHandler(uint64 handler);

// Channels keep the order in which they were added (see setChannelListOrder).
bool addChannel(uint64 handler, uint64 channelId, const std::string& name);
// Appends channels firstId .. firstId + count - 1 named "Channel <id>"; all or none.
bool addChannels(uint64 handler, std::size_t count, uint64 firstId);
// The channel's clients leave the model with it.
bool removeChannel(uint64 handler, uint64 channelId);
bool renameChannel(uint64 handler, uint64 channelId, const std::string& name);

// Where a channel sits in the tree. A channel starts at the root (parent 0), and
// its CHANNEL_ORDER names the sibling added before it under the same parent (0
// for the first), so by default a tree built from the answers shows siblings in
// the order they were added; moving a channel to another parent works the
// orders out again. The parent and the order may be any value, known or not,
// the channel itself included, so a test can build trees a client should never
// report; sub-channels of a removed channel keep its ID as their parent.
bool setChannelParent(uint64 handler, uint64 channelId, uint64 parent);
// nullopt: back to the derived order.
bool setChannelOrder(uint64 handler, uint64 channelId, std::optional<uint64> order);
// getChannelList hands the channels out in this order from now on, as a real
// client hands them out in an order of its own; channels added later come
// last. False, and nothing changes, unless it lists every channel of the
// connection exactly once.
bool setChannelListOrder(uint64 handler, const std::vector<uint64>& order);

// A channel lists its clients in the order they joined it (added or moved in).
bool addClient(uint64 handler, anyID clientId, const std::string& name, uint64 channelId);
// Adds clients firstId .. firstId + count - 1 named "Client <id>" to the channel; all or none.
bool addClients(uint64 handler, uint64 channelId, std::size_t count, anyID firstId);
bool moveClient(uint64 handler, anyID clientId, uint64 channelId);
bool removeClient(uint64 handler, anyID clientId);
bool renameClient(uint64 handler, anyID clientId, const std::string& name);

// The own client's CLIENT_INPUT_MUTED, CLIENT_OUTPUT_MUTED and CLIENT_AWAY;
// other flags are unknown.
std::optional<int> selfVariable(uint64 handler, std::size_t flag);
bool setSelfVariable(uint64 handler, std::size_t flag, int value);

// A client's CLIENT_INPUT_MUTED / CLIENT_OUTPUT_MUTED / CLIENT_AWAY, as
// getClientVariableAsInt answers them, 0 when it joins; other flags are
// unknown. The own client's stand apart from its self variables.
std::optional<int> clientVariable(uint64 handler, anyID clientId, std::size_t flag);
bool setClientVariable(uint64 handler, anyID clientId, std::size_t flag, int value);

std::optional<uint64> channelOfClient(uint64 handler, anyID clientId);
std::optional<std::string> clientName(uint64 handler, anyID clientId);
std::optional<anyID> ownClientId(uint64 handler);
std::vector<anyID> clientsInChannel(uint64 handler, uint64 channelId);

// --- The server's answers ---
// The client sends every move request on, and a flush of the self variables
// that answers ERROR_OK; the server answers each one sent with a return code
// later, with error 0 when it accepted it. A refusal makes
// the server refuse every move into the channel (a wrong password, a full
// channel, a missing permission): requestClientMove answers ERROR_OK, the
// client stays where it was, and the answer carries the error and message,
// through the permission error event when `permission`. Error 0 lifts it.
bool setMoveRefusal(uint64 handler, uint64 channelId, unsigned int error, const std::string& message,
                    bool permission = false);

// What flushClientSelfUpdates answers on the connection from now on: ERROR_OK
// (as it starts), ERROR_OK_NO_UPDATE (nothing to send, so nothing reaches the
// server) or an error. Its calls are in the call log, the return code too.
bool setFlushAnswer(uint64 handler, unsigned int answer);
// The server refuses the self variables flushed to it from now on, with that
// error and message; error 0 lifts it.
bool setSelfUpdateRefusal(uint64 handler, unsigned int error, const std::string& message);

struct ServerAnswer {
    uint64 handler;
    std::string returnCode;
    unsigned int error;
    std::string message;
    bool permission;
};
// The answers not yet delivered, oldest first; they are taken out.
std::vector<ServerAnswer> takeServerAnswers();

// --- Behaviour ---

// The next `times` calls of the member fail with `error` (-1: every call until
// cleared, 0: clear). A failing call writes no output; a failing
// getCurrentServerConnectionHandlerID answers 0. A failing freeMemory answers its
// error yet counts the block as given back, since the plugin has done its part
// and must not give it back again: a second freeMemory of it is a bad free.
void failMember(int member, unsigned int error = ERROR_INJECTED, int times = -1);

// Runs `change` once, right after the next call of the member has answered and
// before the caller sees the answer, as a client whose state moves on between
// two calls of the plugin (a channel deleted after the list was handed out,
// say). It runs on the caller's thread without the model's lock, so it may use
// every procedure here. A later call replaces a change not yet run.
void changeAfterNextCall(int member, std::function<void()> change);

// The k-th call from now, of whichever member, fails as failMember describes
// (1: the very next call; 0: clear). Calls are counted in the order they are
// served, so a flow run once without failures tells which member each k hits.
void failCall(std::size_t k, unsigned int error = ERROR_INJECTED);

// Every member sleeps this long before it answers, a slow client.
void setCallDelay(std::chrono::microseconds delay);

// The next call of the member runs `action` before it answers, outside the
// model's mutex, on the calling thread: a client that does something of its
// own (such as shutting the plugin down) from inside a call.
void duringNextCall(int member, std::function<void()> action);

// When a display name does not fit, getClientDisplayName fills the whole buffer and
// leaves out the terminator, so a test can show that the plugin forces one.
void setUnterminatedNames(bool on);

// What getConfigPath writes: "" after reset. Unterminated, a path that does
// not fit fills the whole buffer and leaves out the terminator; one that fits
// always ends in a zero, as does one cut to fit while terminated.
void setConfigPath(const std::string& path, bool terminated = true);

// In locking mode the stand-in has a client lock of its own that every member holds
// for its whole call (the delay included) and that deliver holds while it runs the
// event, as a client that calls event exports under its own lock. A plugin that
// waits inside an event export for a thread that sits in a member deadlocks here.
// Outside locking mode deliver just runs the event.
void setLockingMode(bool on);
void deliver(const std::function<void()>& event);

// --- Memory accounting ---

std::size_t handedOut();    // lists and texts handed out since reset
std::size_t outstanding();  // of those, not yet freed
std::size_t badFrees();     // freeMemory of a pointer not handed out, or freed already
// "" when nothing is outstanding and no bad free happened, else what went wrong.
std::string accountingProblems();

// --- What the plugin told the user ---

// A line logMessage put into the client's log.
struct LogLine {
    std::string message;
    int severity;
    std::string channel;
    uint64 logID;
};

// In the order they came, since reset; a failed call leaves nothing.
std::vector<LogLine> clientLog();
// What printMessageToCurrentTab showed in the chat tab.
std::vector<std::string> chatTab();

// --- Call log ---

// The member's name, for messages; "an unused member" for the others.
const char* memberName(int member);

struct Call {
    int member;
    // For getCurrentServerConnectionHandlerID, the handler it answered.
    uint64 handler;
    // The integer arguments after the handler, in the member's order, as uint64:
    //   freeMemory: pointer                    requestClientMove: client, channel
    //   getClientSelfVariableAsInt: flag       setClientSelfVariableAsInt: flag, value
    //   getClientVariableAsInt: client, flag
    //   getChannelOfClient: client             getChannelVariableAsString: channel, flag
    //   getChannelVariableAsUInt64: channel, flag
    //   getChannelClientList: channel          getClientDisplayName: client, maxLen
    //   getParentChannelOfChannel: channel     createReturnCode: maxLen
    //   logMessage: severity, logID            getConfigPath: maxLen
    //   the others: none
    uint64 args[3];
    std::size_t argCount;
    // requestClientMove's password and return code, flushClientSelfUpdates's
    // return code, createReturnCode's plugin ID and the code it wrote,
    // logMessage's and printMessageToCurrentTab's message; nullopt for a null
    // pointer.
    std::optional<std::string> text;
    std::optional<std::string> returnCode;
    unsigned int result;
    // steady_clock, in ns since its epoch: when the member was entered (before any
    // wait for the client lock or the delay) and when it answered.
    std::int64_t enteredNs;
    std::int64_t returnedNs;
};

// The clock of the call log, for comparing with other modules' timestamps.
std::int64_t nowNs();

// Calls in the order they answered.
std::vector<Call> calls();
std::vector<Call> calls(int member);
// Counts run even while logging is off.
std::size_t callCount(int member);
// Clears the log and the counts.
void clearCalls();
// Off: calls are counted but not recorded (benchmarks make many).
void setCallLogging(bool on);
// Waits until callCount(member) reaches count; false when the timeout passed first.
bool waitForCalls(int member, std::size_t count, std::chrono::milliseconds timeout);

}  // namespace clientstandin
