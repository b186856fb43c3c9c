/*
 * Plays the client for a plugin: functionTable() returns a table whose entries answer from an
 * in-memory model of connections, channels and clients. Tests build and edit that model through
 * the functions after the table, mostly by way of change(), under one mutex. Each entry records
 * its arguments in a Call and hands it with a lambda to serve(), which applies delays, hooks and
 * armed failures, answers under the mutex and logs the call. Memory handed out is tracked until
 * freeMemory takes it back, so accountingProblems() can report what is still out. One process-wide
 * State holds everything, so tests share it unless reset() runs between them.
 */
#include "client/client_standin.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace clientstandin {

namespace {

// The number of slots in the function table. The per-member arrays in State have this length and
// are indexed by member number, which is why the functions that take such a number from a test
// check it with validMember() before indexing.
constexpr std::size_t TABLE_SLOTS = sizeof(TS3Functions) / sizeof(AnyFunction);

// A freed block stays allocated for a while, so that freeing it again is seen as a
// bad free instead of a free of a new block that malloc put at the same address.
constexpr std::size_t QUARANTINE_BLOCKS = 256;
// 4 shifted left by 20 bits is 4,194,304 bytes. Whichever of the two limits is passed first makes
// retire() free the oldest blocks.
constexpr std::size_t QUARANTINE_BYTES = 4u << 20;

// Membership is stored twice, in clients here and in Client::channel, and both sides must change
// together, as they do in relocate() and addClient().
struct Channel {
    std::string name;
    std::vector<anyID> clients;  // in the order they joined
    // 0 for a channel at the root. setChannelParent() stores other values without checking that
    // such a channel exists.
    uint64 parent = 0;
    // What CHANNEL_ORDER answers when a test set it; otherwise it is derived.
    std::optional<uint64> order;
    // The server refuses moves into it (error 0: it does not).
    unsigned int refusal = 0;
    // The text a ServerAnswer carries for a refused move; a move that goes through carries "ok"
    // instead.
    std::string refusalMessage;
    bool refusalByPermission = false;
};

// The channel is always one the connection has: it is checked before it is stored, and
// removeChannel() erases a channel's clients together with it.
struct Client {
    std::string name;
    uint64 channel;
};

// The keys of channels and the IDs in channelOrder and addedOrder are the same set. Code that adds
// or removes a channel must update all three, because orderOf() looks up the IDs of addedOrder
// with at(), which throws for a missing one.
struct Connection {
    int status = host::STATUS_DISCONNECTED;
    anyID ownClientId = 0;
    int inputMuted = 0;
    int outputMuted = 0;
    std::vector<uint64> channelOrder;  // as getChannelList hands them out
    // Order of creation, kept apart from channelOrder so that setChannelListOrder() can shuffle
    // the handed-out list without changing the derived CHANNEL_ORDER.
    std::vector<uint64> addedOrder;
    std::unordered_map<uint64, Channel> channels;
    // The derived CHANNEL_ORDER of every channel, worked out again on the first
    // answer after a change to the channels, so a long run of lookups stays linear.
    std::unordered_map<uint64, uint64> derivedOrder;
    // Starts true so that the first lookup builds the map.
    bool derivedOrderStale = true;
    std::unordered_map<anyID, Client> clients;
};

// A failure armed for one member. A positive times goes down by one with each failing call, and 0
// means that nothing is armed.
struct Failure {
    unsigned int error = host::ERROR_OK;
    int times = 0;  // -1: every call
};

// What is remembered of a block in the plugin's hands: the member that gave it out, for the report
// in accountingProblems(), and its size, which the quarantine limit needs once it comes back.
struct Block {
    int member;
    std::size_t bytes;
};

// The mutex guards everything here except the two atomics and clientLock. It is not recursive, so
// code that holds it must not call the functions tests use, which take it themselves.
struct State {
    std::mutex mutex;
    // Signalled by serve() after a count has gone up; waitForCalls() sleeps on it.
    std::condition_variable answered;

    std::map<uint64, Connection> connections;
    uint64 currentHandler = 0;

    Failure failures[TABLE_SLOTS];
    // One-shot hooks that run after the answer is fixed. The actions below are their counterpart
    // and run before it.
    std::function<void()> changes[TABLE_SLOTS];
    // Calls still to be served before the one failCall makes fail (0: none armed).
    std::size_t callsUntilFailure = 0;
    unsigned int failCallError = host::ERROR_OK;
    std::function<void()> actions[TABLE_SLOTS];
    bool unterminatedNames = false;

    // Blocks the plugin still has to free, by address. A returned block leaves this map for the
    // quarantine, so a second free of it no longer finds it.
    std::unordered_map<void*, Block> blocks;
    std::deque<std::pair<void*, std::size_t>> quarantine;
    std::size_t quarantineBytes = 0;
    std::size_t handedOut = 0;
    std::size_t badFrees = 0;

    std::vector<ServerAnswer> answers;
    std::size_t returnCodesMade = 0;

    std::vector<Call> log;
    std::vector<LogLine> clientLog;
    std::vector<std::string> chat;
    // Goes up for failed calls too, and also while logging is off.
    std::size_t counts[TABLE_SLOTS] = {};
    bool logging = true;

    // Read at every member's entry, before the mutex is taken.
    std::atomic<bool> lockingMode{false};
    std::atomic<std::int64_t> delayUs{0};
    // Always taken before the mutex, never while holding it.
    std::recursive_mutex clientLock;
};

State& state() {
    // Never destroyed: a plugin thread may still call in while the process ends, and
    // blocks still handed out stay reachable for leak checkers.
    static State* const instance = new State;
    return *instance;
}

bool validMember(int member) {
    return member >= 0 && static_cast<std::size_t>(member) < TABLE_SLOTS;
}

// Null when there is no such connection. The pointer may be used only while the mutex is held,
// since removeConnection() and reset() destroy the entry it points to.
Connection* findConnection(State& s, uint64 handler) {
    auto found = s.connections.find(handler);
    return found == s.connections.end() ? nullptr : &found->second;
}

Channel* findChannel(Connection& c, uint64 channelId) {
    auto found = c.channels.find(channelId);
    return found == c.channels.end() ? nullptr : &found->second;
}

Client* findClient(Connection& c, anyID clientId) {
    auto found = c.clients.find(clientId);
    return found == c.clients.end() ? nullptr : &found->second;
}

// The plugin's get and set members and the tests' functions all reach the flags through here, so
// they see the same value. Null for a flag other than the two mute flags.
int* selfVariableOf(Connection& c, std::size_t flag) {
    if (flag == host::CLIENT_INPUT_MUTED)
        return &c.inputMuted;
    if (flag == host::CLIENT_OUTPUT_MUTED)
        return &c.outputMuted;
    return nullptr;
}

// Each channel is shown below the sibling added before it, so a tree built from
// the answers lists siblings in the order they were added.
uint64 orderOf(Connection& c, uint64 channelId, const Channel& channel) {
    // An order set by a test is answered as it is, without a check that it names a sibling.
    if (channel.order)
        return *channel.order;
    if (c.derivedOrderStale) {
        c.derivedOrder.clear();
        std::unordered_map<uint64, uint64> lastChild;
        // Remembers the last channel seen under each parent; a first child gets the 0 a new map
        // entry starts with. If channels 1, 2 and 3 are added in turn and 3 is put under 1, the
        // answers are 0 for channel 1, 1 for channel 2 and 0 for channel 3.
        for (uint64 id : c.addedOrder) {
            uint64& last = lastChild[c.channels.at(id).parent];
            c.derivedOrder[id] = last;
            last = id;
        }
        c.derivedOrderStale = false;
    }
    return c.derivedOrder.at(channelId);
}

// What needs a server (own ID, channels, clients) is gone while disconnected.
unsigned int findServer(State& s, uint64 handler, Connection** result) {
    // The result is written only on success, so a caller has to test the error before it uses the
    // pointer.
    Connection* c = findConnection(s, handler);
    if (!c)
        return ERROR_UNKNOWN_CONNECTION;
    if (c->status == host::STATUS_DISCONNECTED)
        return ERROR_NOT_CONNECTED;
    *result = c;
    return host::ERROR_OK;
}

void leaveChannel(Connection& c, anyID clientId, uint64 channelId) {
    Channel* channel = findChannel(c, channelId);
    if (!channel)
        return;
    // The clients that stay keep their order, which getChannelClientList hands out.
    auto& members = channel->clients;
    members.erase(std::remove(members.begin(), members.end(), clientId), members.end());
}

// Moving into the channel one is in already keeps one's place in its order.
void relocate(Connection& c, anyID clientId, Client& client, uint64 channelId, Channel& target) {
    if (client.channel == channelId)
        return;
    // leaveChannel() needs the old channel, so it has to run before client.channel is overwritten.
    leaveChannel(c, clientId, client.channel);
    target.clients.push_back(clientId);
    client.channel = channelId;
}

// The members are C: a client that runs out of memory answers
// ERROR_OUT_OF_MEMORY instead of throwing into the plugin, and what it hands
// out is always tracked.
void* handOut(State& s, int member, std::size_t bytes) {
    // Taken with malloc because retire() and releaseAll() give blocks back with free. A block that
    // cannot be tracked is freed at once and reported as null, just like a failed malloc, and
    // handedOut does not count it.
    void* block = std::malloc(bytes);
    if (!block)
        return nullptr;
    try {
        s.blocks.emplace(block, Block{member, bytes});
    } catch (const std::bad_alloc&) {
        std::free(block);
        return nullptr;
    }
    ++s.handedOut;
    return block;
}

// Parks a returned block instead of freeing it; if the queue cannot grow, the block is freed
// directly.
void retire(State& s, void* block, std::size_t bytes) {
    try {
        s.quarantine.emplace_back(block, bytes);
    } catch (const std::bad_alloc&) {
        std::free(block);
        return;
    }
    s.quarantineBytes += bytes;
    // The new block is already in the queue, so the oldest go first until both limits hold. With
    // 256 small blocks parked, one more frees just the first; a single block above 4 MiB pushes
    // out everything before it and then itself.
    while (s.quarantine.size() > QUARANTINE_BLOCKS || s.quarantineBytes > QUARANTINE_BYTES) {
        std::free(s.quarantine.front().first);
        s.quarantineBytes -= s.quarantine.front().second;
        s.quarantine.pop_front();
    }
}

// Frees the blocks still out as well as the parked ones, so no pointer handed out before reset()
// may be used after it.
void releaseAll(State& s) {
    for (auto& [block, info] : s.blocks)
        std::free(block);
    s.blocks.clear();
    for (auto& [block, bytes] : s.quarantine)
        std::free(block);
    s.quarantine.clear();
    s.quarantineBytes = 0;
}

// argCount serves as the next free index while the arguments are stored in order. The members
// below pass at most two; one that passes more must first make sure that args has room.
Call callOf(int member, uint64 handler, std::initializer_list<uint64> args) {
    Call call{};
    call.member = member;
    call.handler = handler;
    for (uint64 arg : args)
        call.args[call.argCount++] = arg;
    return call;
}

// Copies the text, because the caller's buffer may be gone by the time a test reads the log. A
// null pointer stays distinct from an empty string.
std::optional<std::string> textOf(const char* text) {
    if (!text)
        return std::nullopt;
    return std::string(text);
}

// Under the mutex: whether this call is one that must fail, and with what.
bool injectedFailure(State& s, int member, unsigned int& error) {
    bool fails = false;
    // This countdown runs over the calls of all members together. Armed with 3, it goes to 2 and 1
    // while two calls are served, and the third brings it to 0 and fails; at 0 it is disarmed
    // again.
    if (s.callsUntilFailure > 0 && --s.callsUntilFailure == 0) {
        fails = true;
        error = s.failCallError;
    }
    Failure& failure = s.failures[member];
    // When both kinds of failure meet in one call, the error set by failCall() wins, but the
    // member's own failure still uses up one of its times.
    if (failure.times != 0) {
        if (!fails)
            error = failure.error;
        fails = true;
        if (failure.times > 0)
            --failure.times;
    }
    return fails;
}

// The one road of every member: the client lock (in locking mode), the delay, an
// injected failure or the model's answer, then the log. A member whose failure
// must still keep the books (freeMemory) passes a `refuse` that does so.
struct KeepNoBooks {
    void operator()(State&, Call&) const {}
};

template <typename Answer, typename Refuse = KeepNoBooks>
unsigned int serve(Call call, Answer answer, Refuse refuse = {}) {
    State& s = state();
    // Taken before the client lock and the delay, so the span up to returnedNs includes the
    // waiting.
    call.enteredNs = nowNs();
    // Deferred, so that it is locked only in locking mode. Once taken it is held until serve()
    // returns, hooks included, and switching the mode during a call does not upset it, because
    // unique_lock releases only what it locked.
    std::unique_lock<std::recursive_mutex> clientLock(s.clientLock, std::defer_lock);
    if (s.lockingMode.load())
        clientLock.lock();
    // Sleeps without the mutex, so other threads can use the model meanwhile; in locking mode,
    // calls from them still wait for the client lock.
    if (const std::int64_t delay = s.delayUs.load(); delay > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Taken out under the mutex but run without it, since the action may call functions that
        // lock the mutex. As its slot is empty by then, an action that calls the same member does
        // not start itself again.
        action.swap(s.actions[call.member]);
    }
    // Runs ahead of the answer, which therefore sees what the action changed in the model.
    if (action)
        action();

    std::function<void()> change;
    unsigned int result = host::ERROR_OK;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        unsigned int error = host::ERROR_OK;
        // A failing call skips the answer, so the model and the caller's output arguments stay as
        // they were, apart from what refuse does. The value refuse returns is dropped in favour of
        // the armed error.
        if (injectedFailure(s, call.member, error)) {
            refuse(s, call);
            call.result = error;
        } else {
            try {
                call.result = answer(s, call);
            } catch (const std::bad_alloc&) {
                call.result = ERROR_OUT_OF_MEMORY;
            }
        }
        // Read now, because the call is moved into the log below.
        result = call.result;
        // Taken whether the call failed or not. The slot is cleared explicitly, since a moved-from
        // std::function may still hold something.
        change = std::move(s.changes[call.member]);
        s.changes[call.member] = nullptr;
        call.returnedNs = nowNs();
        ++s.counts[call.member];
        if (s.logging) {
            // If the log cannot grow, the entry is lost, but the answer and the count stand.
            try {
                s.log.push_back(std::move(call));
            } catch (const std::bad_alloc&) {
            }
        }
        s.answered.notify_all();
    }
    // Runs when the answer is fixed but the plugin does not have it yet, so the plugin can receive
    // an answer the model no longer matches. The mutex is free here, so the hook may edit the
    // model.
    if (change)
        change();
    return result;
}

unsigned int answerFreeMemory(void* pointer) {
    Call call = callOf(host::freeMemory, 0, {reinterpret_cast<std::uintptr_t>(pointer)});
    // Serves as answer and as refusal: when a failure is injected the plugin sees the error, yet
    // the block is taken back and does not show up as unfreed. Null is never in blocks, so freeing
    // it counts as a bad free.
    auto giveBack = [pointer](State& s, Call&) -> unsigned int {
        auto found = s.blocks.find(pointer);
        if (found == s.blocks.end()) {
            ++s.badFrees;
            return ERROR_UNKNOWN_POINTER;
        }
        // The size is read before the erase, which invalidates found.
        retire(s, pointer, found->second.bytes);
        s.blocks.erase(found);
        return host::ERROR_OK;
    };
    return serve(std::move(call), giveBack, giveBack);
}

unsigned int answerRequestClientMove(uint64 handler, anyID clientID, uint64 newChannelID,
                                     const char* password, const char* returnCode) {
    Call call = callOf(host::requestClientMove, handler, {clientID, newChannelID});
    call.text = textOf(password);
    call.returnCode = textOf(returnCode);
    // Here and in the members below the lambda captures by reference, which holds because serve()
    // runs it before returning.
    return serve(std::move(call), [&](State& s, Call&) -> unsigned int {
        Connection* c = nullptr;
        if (unsigned int error = findServer(s, handler, &c))
            return error;
        Client* client = findClient(*c, clientID);
        if (!client)
            return ERROR_UNKNOWN_CLIENT;
        Channel* target = findChannel(*c, newChannelID);
        if (!target)
            return ERROR_UNKNOWN_CHANNEL;
        // A refusing channel leaves the client where it is, yet the member still answers ERROR_OK,
        // as the request itself was accepted. The refusal shows only in the ServerAnswer queued
        // below.
        if (target->refusal == host::ERROR_OK)
            relocate(*c, clientID, *client, newChannelID, *target);
        // Without a return code no answer is queued, neither for a move that went through nor for
        // a refused one.
        if (returnCode && *returnCode != '\0')
            s.answers.push_back(
                ServerAnswer{handler, returnCode, target->refusal,
                             target->refusal == host::ERROR_OK ? "ok" : target->refusalMessage,
                             target->refusalByPermission});
        return host::ERROR_OK;
    });
}

// A code no other request carries: the plugin's ID and a count.
void answerCreateReturnCode(const char* pluginID, char* returnCode, std::size_t maxLen) {
    Call call = callOf(host::createReturnCode, 0, {maxLen});
    call.text = textOf(pluginID);
    serve(std::move(call), [&](State& s, Call& answered) -> unsigned int {
        if (!returnCode || maxLen == 0)
            return ERROR_NULL_ARGUMENT;
        // With the plugin ID "abc" the first code after reset() is "PT_abc_1" and the next
        // "PT_abc_2".
        const std::string code =
            "PT_" + std::string(pluginID ? pluginID : "") + "_" + std::to_string(++s.returnCodesMade);
        // One byte is kept for the terminator, so a maxLen of 5 leaves "PT_a". The count stands at
        // the end and is cut first, so codes differ reliably only if the buffer has room for all
        // of it.
        const std::size_t length = std::min(code.size(), maxLen - 1);
        std::memcpy(returnCode, code.data(), length);
        returnCode[length] = '\0';
        // The log gets the code as the plugin received it, after any cut.
        answered.returnCode = std::string(returnCode);
        return host::ERROR_OK;
    });
}

unsigned int answerGetClientID(uint64 handler, anyID* result) {
    Call call = callOf(host::getClientID, handler, {});
    return serve(std::move(call), [&](State& s, Call&) -> unsigned int {
        // A null result is refused before the connection is looked up, so this error comes ahead
        // of ERROR_NOT_CONNECTED. The other getters test in the same order.
        if (!result)
            return ERROR_NULL_ARGUMENT;
        Connection* c = nullptr;
        if (unsigned int error = findServer(s, handler, &c))
            return error;
        *result = c->ownClientId;
        return host::ERROR_OK;
    });
}

unsigned int answerGetClientSelfVariableAsInt(uint64 handler, std::size_t flag, int* result) {
    Call call = callOf(host::getClientSelfVariableAsInt, handler, {flag});
    return serve(std::move(call), [&](State& s, Call&) -> unsigned int {
        if (!result)
            return ERROR_NULL_ARGUMENT;
        // Looked up without findServer(), because the mute flags belong to the client itself and
        // can be read and set while disconnected.
        Connection* c = findConnection(s, handler);
        if (!c)
            return ERROR_UNKNOWN_CONNECTION;
        int* variable = selfVariableOf(*c, flag);
        if (!variable)
            return ERROR_UNKNOWN_FLAG;
        *result = *variable;
        return host::ERROR_OK;
    });
}

unsigned int answerSetClientSelfVariableAsInt(uint64 handler, std::size_t flag, int value) {
    // The cast keeps a negative value recognisable in the log: -1 is recorded as the largest
    // uint64.
    Call call = callOf(host::setClientSelfVariableAsInt, handler, {flag, static_cast<uint64>(value)});
    return serve(std::move(call), [&](State& s, Call&) -> unsigned int {
        Connection* c = findConnection(s, handler);
        if (!c)
            return ERROR_UNKNOWN_CONNECTION;
        int* variable = selfVariableOf(*c, flag);
        if (!variable)
            return ERROR_UNKNOWN_FLAG;
        *variable = value;
        return host::ERROR_OK;
    });
}

unsigned int answerGetChannelOfClient(uint64 handler, anyID clientID, uint64* result) {
    Call call = callOf(host::getChannelOfClient, handler, {clientID});
    return serve(std::move(call), [&](State& s, Call&) -> unsigned int {
        if (!result)
            return ERROR_NULL_ARGUMENT;
        Connection* c = nullptr;
        if (unsigned int error = findServer(s, handler, &c))
            return error;
        Client* client = findClient(*c, clientID);
        if (!client)
            return ERROR_UNKNOWN_CLIENT;
        *result = client->channel;
        return host::ERROR_OK;
    });
}

unsigned int answerGetChannelVariableAsString(uint64 handler, uint64 channelID, std::size_t flag,
                                              char** result) {
    Call call = callOf(host::getChannelVariableAsString, handler, {channelID, flag});
    return serve(std::move(call), [&](State& s, Call&) -> unsigned int {
        if (!result)
            return ERROR_NULL_ARGUMENT;
        Connection* c = nullptr;
        if (unsigned int error = findServer(s, handler, &c))
            return error;
        if (flag != host::CHANNEL_NAME)
            return ERROR_UNKNOWN_FLAG;
        Channel* channel = findChannel(*c, channelID);
        if (!channel)
            return ERROR_UNKNOWN_CHANNEL;
        const std::string& name = channel->name;
        // The extra byte is for the terminator, which the copy below includes. The plugin gets its
        // own copy to give back through freeMemory, and a later rename does not reach it.
        auto* text = static_cast<char*>(handOut(s, host::getChannelVariableAsString, name.size() + 1));
        if (!text)
            return ERROR_OUT_OF_MEMORY;
        std::memcpy(text, name.c_str(), name.size() + 1);
        *result = text;
        return host::ERROR_OK;
    });
}

unsigned int answerGetChannelVariableAsUInt64(uint64 handler, uint64 channelID, std::size_t flag,
                                              uint64* result) {
    Call call = callOf(host::getChannelVariableAsUInt64, handler, {channelID, flag});
    return serve(std::move(call), [&](State& s, Call&) -> unsigned int {
        if (!result)
            return ERROR_NULL_ARGUMENT;
        Connection* c = nullptr;
        if (unsigned int error = findServer(s, handler, &c))
            return error;
        if (flag != host::CHANNEL_ORDER)
            return ERROR_UNKNOWN_FLAG;
        Channel* channel = findChannel(*c, channelID);
        if (!channel)
            return ERROR_UNKNOWN_CHANNEL;
        *result = orderOf(*c, channelID, *channel);
        return host::ERROR_OK;
    });
}

unsigned int answerGetChannelList(uint64 handler, uint64** result) {
    Call call = callOf(host::getChannelList, handler, {});
    return serve(std::move(call), [&](State& s, Call&) -> unsigned int {
        if (!result)
            return ERROR_NULL_ARGUMENT;
        Connection* c = nullptr;
        if (unsigned int error = findServer(s, handler, &c))
            return error;
        const auto& order = c->channelOrder;
        // The extra slot holds the closing 0, so even an empty list is a block that must be freed.
        // 0 can mark the end because addChannel() and addChannels() refuse it as an ID.
        auto* list =
            static_cast<uint64*>(handOut(s, host::getChannelList, (order.size() + 1) * sizeof(uint64)));
        if (!list)
            return ERROR_OUT_OF_MEMORY;
        std::copy(order.begin(), order.end(), list);
        list[order.size()] = 0;
        *result = list;
        return host::ERROR_OK;
    });
}

unsigned int answerGetChannelClientList(uint64 handler, uint64 channelID, anyID** result) {
    Call call = callOf(host::getChannelClientList, handler, {channelID});
    return serve(std::move(call), [&](State& s, Call&) -> unsigned int {
        if (!result)
            return ERROR_NULL_ARGUMENT;
        Connection* c = nullptr;
        if (unsigned int error = findServer(s, handler, &c))
            return error;
        Channel* channel = findChannel(*c, channelID);
        if (!channel)
            return ERROR_UNKNOWN_CHANNEL;
        const auto& members = channel->clients;
        // Laid out like the channel list, with a closing 0 that addClient() and addClients()
        // refuse as an ID. The clients come in the order they joined.
        auto* list =
            static_cast<anyID*>(handOut(s, host::getChannelClientList, (members.size() + 1) * sizeof(anyID)));
        if (!list)
            return ERROR_OUT_OF_MEMORY;
        std::copy(members.begin(), members.end(), list);
        list[members.size()] = 0;
        *result = list;
        return host::ERROR_OK;
    });
}

unsigned int answerGetParentChannelOfChannel(uint64 handler, uint64 channelID, uint64* result) {
    Call call = callOf(host::getParentChannelOfChannel, handler, {channelID});
    return serve(std::move(call), [&](State& s, Call&) -> unsigned int {
        if (!result)
            return ERROR_NULL_ARGUMENT;
        Connection* c = nullptr;
        if (unsigned int error = findServer(s, handler, &c))
            return error;
        Channel* channel = findChannel(*c, channelID);
        if (!channel)
            return ERROR_UNKNOWN_CHANNEL;
        *result = channel->parent;
        return host::ERROR_OK;
    });
}

unsigned int answerGetConnectionStatus(uint64 handler, int* result) {
    Call call = callOf(host::getConnectionStatus, handler, {});
    return serve(std::move(call), [&](State& s, Call&) -> unsigned int {
        if (!result)
            return ERROR_NULL_ARGUMENT;
        // findServer() would turn a disconnected connection into an error, but here that status is
        // a valid answer.
        Connection* c = findConnection(s, handler);
        if (!c)
            return ERROR_UNKNOWN_CONNECTION;
        *result = c->status;
        return host::ERROR_OK;
    });
}

uint64 answerGetCurrentServerConnectionHandlerID() {
    // This member returns the handler itself and has no way to pass on an error. With an injected
    // failure the lambda does not run, and the caller gets this 0.
    uint64 handler = 0;
    Call call = callOf(host::getCurrentServerConnectionHandlerID, 0, {});
    serve(std::move(call), [&](State& s, Call& answered) -> unsigned int {
        handler = s.currentHandler;
        // The handler is not known when the call comes in, so the log entry is completed here.
        answered.handler = handler;
        return host::ERROR_OK;
    });
    return handler;
}

unsigned int answerGetClientDisplayName(uint64 handler, anyID clientID, char* result, std::size_t maxLen) {
    Call call = callOf(host::getClientDisplayName, handler, {clientID, maxLen});
    return serve(std::move(call), [&](State& s, Call&) -> unsigned int {
        if (!result)
            return ERROR_NULL_ARGUMENT;
        Connection* c = nullptr;
        if (unsigned int error = findServer(s, handler, &c))
            return error;
        Client* client = findClient(*c, clientID);
        if (!client)
            return ERROR_UNKNOWN_CLIENT;
        const std::string& name = client->name;
        // With no room nothing is written, but a known client still gives ERROR_OK.
        if (maxLen == 0)
            return host::ERROR_OK;
        // A name of 5 bytes fits whole when maxLen is 6. When maxLen is 5, it is cut to 4 bytes
        // and a terminator, or, with unterminated names switched on, fills all 5 bytes without
        // one. The cut counts bytes, so it can split a UTF-8 character.
        if (name.size() < maxLen) {
            std::memcpy(result, name.c_str(), name.size() + 1);
        } else if (s.unterminatedNames) {
            std::memcpy(result, name.data(), maxLen);
        } else {
            std::memcpy(result, name.data(), maxLen - 1);
            result[maxLen - 1] = '\0';
        }
        return host::ERROR_OK;
    });
}

unsigned int answerLogMessage(const char* message, int severity, const char* channel, uint64 logID) {
    // The channel text is not part of the Call; a test finds it in clientLog() only, and only if
    // the message was accepted.
    Call call = callOf(host::logMessage, 0, {static_cast<uint64>(severity), logID});
    call.text = textOf(message);
    return serve(std::move(call), [&](State& s, Call&) -> unsigned int {
        if (!message || !channel)
            return ERROR_NULL_ARGUMENT;
        s.clientLog.push_back({message, severity, channel, logID});
        return host::ERROR_OK;
    });
}

void answerPrintMessageToCurrentTab(const char* message) {
    Call call = callOf(host::printMessageToCurrentTab, 0, {});
    call.text = textOf(message);
    // The member returns nothing, so an error shows in the logged Call alone.
    serve(std::move(call), [&](State& s, Call&) -> unsigned int {
        if (!message)
            return ERROR_NULL_ARGUMENT;
        s.chat.push_back(message);
        return host::ERROR_OK;
    });
}

// The explicit Fn makes each function convert to its member's own pointer type
// before it is stored as an untyped slot, so a wrong signature does not compile.
template <typename Fn>
void place(TS3Functions& table, host::Member index, Fn fn) {
    table.members[index] = reinterpret_cast<AnyFunction>(fn);
}

// Runs with the model's mutex held; false leaves the model as it was.
template <typename Change>
bool change(uint64 handler, Change apply) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Connection* c = findConnection(s, handler);
    // An unknown connection gives false without running apply. Since the mutex is held, apply may
    // use the private helpers but none of the functions that lock it again.
    return c && apply(*c);
}

}  // namespace

// The steady clock does not jump when the system time is set, so differences between two readings
// are reliable; a reading by itself is not a date.
std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Brings back the starting state. It waits for an answer in progress, but not for a call that is
// still sleeping in its delay or waiting for the client lock; such a call would then be answered
// from the emptied model, so the plugin's threads should be quiet first.
void reset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.connections.clear();
    s.currentHandler = 0;
    std::fill(std::begin(s.failures), std::end(s.failures), Failure{});
    std::fill(std::begin(s.changes), std::end(s.changes), nullptr);
    s.callsUntilFailure = 0;
    for (auto& action : s.actions)
        action = nullptr;
    s.unterminatedNames = false;
    releaseAll(s);
    s.handedOut = 0;
    s.badFrees = 0;
    s.answers.clear();
    s.returnCodesMade = 0;
    s.log.clear();
    s.clientLog.clear();
    s.chat.clear();
    std::fill(std::begin(s.counts), std::end(s.counts), 0);
    s.logging = true;
    s.lockingMode.store(false);
    s.delayUs.store(0);
}

// The table starts zeroed, so a member without a place() line below is a null pointer. Every table
// made here works on the same State. A member added here also needs a case in memberName() to be
// named in reports.
TS3Functions functionTable() {
    TS3Functions table{};
    place<host::FreeMemoryFn>(table, host::freeMemory, answerFreeMemory);
    place<host::RequestClientMoveFn>(table, host::requestClientMove, answerRequestClientMove);
    place<host::GetClientIDFn>(table, host::getClientID, answerGetClientID);
    place<host::GetClientSelfVariableAsIntFn>(table, host::getClientSelfVariableAsInt,
                                              answerGetClientSelfVariableAsInt);
    place<host::SetClientSelfVariableAsIntFn>(table, host::setClientSelfVariableAsInt,
                                              answerSetClientSelfVariableAsInt);
    place<host::GetChannelOfClientFn>(table, host::getChannelOfClient, answerGetChannelOfClient);
    place<host::GetChannelVariableAsStringFn>(table, host::getChannelVariableAsString,
                                              answerGetChannelVariableAsString);
    place<host::GetChannelVariableAsUInt64Fn>(table, host::getChannelVariableAsUInt64,
                                              answerGetChannelVariableAsUInt64);
    place<host::GetChannelListFn>(table, host::getChannelList, answerGetChannelList);
    place<host::GetParentChannelOfChannelFn>(table, host::getParentChannelOfChannel,
                                             answerGetParentChannelOfChannel);
    place<host::GetChannelClientListFn>(table, host::getChannelClientList, answerGetChannelClientList);
    place<host::GetConnectionStatusFn>(table, host::getConnectionStatus, answerGetConnectionStatus);
    place<host::GetCurrentServerConnectionHandlerIDFn>(table, host::getCurrentServerConnectionHandlerID,
                                                       answerGetCurrentServerConnectionHandlerID);
    place<host::GetClientDisplayNameFn>(table, host::getClientDisplayName, answerGetClientDisplayName);
    place<host::CreateReturnCodeFn>(table, host::createReturnCode, answerCreateReturnCode);
    place<host::LogMessageFn>(table, host::logMessage, answerLogMessage);
    place<host::PrintMessageToCurrentTabFn>(table, host::printMessageToCurrentTab,
                                            answerPrintMessageToCurrentTab);
    return table;
}

// A handler that exists already gives false, and the existing connection stays as it was. The own
// ID is stored unchecked; no client with that ID is created.
bool addConnection(uint64 handler, int status, anyID ownClientId) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Connection connection;
    connection.status = status;
    connection.ownClientId = ownClientId;
    return s.connections.emplace(handler, std::move(connection)).second;
}

// Takes the connection's channels and clients with it. The current handler is left alone and may
// go on naming the removed connection until setCurrentHandler() changes it.
bool removeConnection(uint64 handler) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.connections.erase(handler) > 0;
}

// Disconnecting keeps the channels and clients: findServer() only stops the plugin from reaching
// them, and they answer again under any other status.
bool setConnectionStatus(uint64 handler, int status) {
    return change(handler, [&](Connection& c) {
        c.status = status;
        return true;
    });
}

bool setOwnClientId(uint64 handler, anyID ownClientId) {
    return change(handler, [&](Connection& c) {
        c.ownClientId = ownClientId;
        return true;
    });
}

void setCurrentHandler(uint64 handler) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.currentHandler = handler;
}

bool addChannel(uint64 handler, uint64 channelId, const std::string& name) {
    return change(handler, [&](Connection& c) {
        // The insertion is part of the test, so an ID already in use returns false before either
        // order list is touched. The new channel starts at the root, empty and open to moves.
        if (channelId == 0 ||
            !c.channels.emplace(channelId, Channel{name, {}, 0, std::nullopt, 0, "", false}).second)
            return false;
        c.channelOrder.push_back(channelId);
        c.addedOrder.push_back(channelId);
        c.derivedOrderStale = true;
        return true;
    });
}

bool addChannels(uint64 handler, std::size_t count, uint64 firstId) {
    return change(handler, [&](Connection& c) {
        // The last ID must still fit in 64 bits: with firstId at UINT64_MAX the right side is 1,
        // so just one channel is allowed.
        if (firstId == 0 || count > UINT64_MAX - firstId + 1)
            return false;
        // Compares the distance from firstId rather than an end value, so the loop also stops when
        // the last ID is UINT64_MAX and id wraps to 0. All IDs are checked before the first is
        // added, so one already in use leaves the model unchanged.
        for (uint64 id = firstId; id - firstId < count; ++id) {
            if (c.channels.count(id))
                return false;
        }
        c.channelOrder.reserve(c.channelOrder.size() + count);
        c.addedOrder.reserve(c.addedOrder.size() + count);
        for (uint64 id = firstId; id - firstId < count; ++id) {
            c.channels.emplace(id,
                               Channel{"Channel " + std::to_string(id), {}, 0, std::nullopt, 0, "", false});
            c.channelOrder.push_back(id);
            c.addedOrder.push_back(id);
        }
        c.derivedOrderStale = true;
        return true;
    });
}

bool removeChannel(uint64 handler, uint64 channelId) {
    return change(handler, [&](Connection& c) {
        Channel* channel = findChannel(c, channelId);
        if (!channel)
            return false;
        // Has to come before the erase below, which destroys the list being read. Child channels
        // stay and keep the removed ID as their parent.
        for (anyID clientId : channel->clients)
            c.clients.erase(clientId);
        c.channels.erase(channelId);
        // The ID is in both lists whenever it is in channels, so find cannot return end() here,
        // which erase would not accept.
        c.channelOrder.erase(std::find(c.channelOrder.begin(), c.channelOrder.end(), channelId));
        c.addedOrder.erase(std::find(c.addedOrder.begin(), c.addedOrder.end(), channelId));
        c.derivedOrderStale = true;
        return true;
    });
}

bool renameChannel(uint64 handler, uint64 channelId, const std::string& name) {
    return change(handler, [&](Connection& c) {
        Channel* channel = findChannel(c, channelId);
        if (!channel)
            return false;
        channel->name = name;
        return true;
    });
}

bool setChannelParent(uint64 handler, uint64 channelId, uint64 parent) {
    return change(handler, [&](Connection& c) {
        Channel* channel = findChannel(c, channelId);
        if (!channel)
            return false;
        // The channel keeps its place in addedOrder, so among its new siblings it is ordered by
        // when it was created, not by when it was moved.
        channel->parent = parent;
        c.derivedOrderStale = true;
        return true;
    });
}

bool setChannelOrder(uint64 handler, uint64 channelId, std::optional<uint64> order) {
    return change(handler, [&](Connection& c) {
        Channel* channel = findChannel(c, channelId);
        if (!channel)
            return false;
        // An empty value returns to the derived order. The derived map need not be marked stale,
        // because a set order is stored apart from it.
        channel->order = order;
        return true;
    });
}

bool setChannelListOrder(uint64 handler, const std::vector<uint64>& order) {
    return change(handler, [&](Connection& c) {
        // The same number of IDs, each known and none repeated, makes the list a permutation. For
        // channels 1, 2 and 3 the order 3, 1, 2 is accepted, while 1, 2 and 1, 1, 2 are refused.
        if (order.size() != c.channels.size())
            return false;
        std::unordered_set<uint64> seen;
        for (uint64 id : order) {
            if (!c.channels.count(id) || !seen.insert(id).second)
                return false;
        }
        c.channelOrder = order;
        return true;
    });
}

bool addClient(uint64 handler, anyID clientId, const std::string& name, uint64 channelId) {
    return change(handler, [&](Connection& c) {
        Channel* channel = findChannel(c, channelId);
        // The insertion comes last in the condition, so a zero ID or an unknown channel leaves the
        // clients untouched.
        if (clientId == 0 || !channel || !c.clients.emplace(clientId, Client{name, channelId}).second)
            return false;
        channel->clients.push_back(clientId);
        return true;
    });
}

bool addClients(uint64 handler, uint64 channelId, std::size_t count, anyID firstId) {
    return change(handler, [&](Connection& c) {
        Channel* channel = findChannel(c, channelId);
        // The highest ID accepted here. Starting at 65535, one client fits, since 65535 - 65535 +
        // 1 is 1.
        constexpr std::size_t LAST_ID = 0xFFFF;
        if (!channel || firstId == 0 || count > LAST_ID - firstId + 1)
            return false;
        // Counted in size_t, so id can step past 65535 and end the loop, where an anyID would wrap
        // to 0. As in addChannels(), all IDs are checked before any is added.
        for (std::size_t id = firstId; id - firstId < count; ++id) {
            if (c.clients.count(static_cast<anyID>(id)))
                return false;
        }
        channel->clients.reserve(channel->clients.size() + count);
        for (std::size_t id = firstId; id - firstId < count; ++id) {
            auto clientId = static_cast<anyID>(id);
            c.clients.emplace(clientId, Client{"Client " + std::to_string(id), channelId});
            channel->clients.push_back(clientId);
        }
        return true;
    });
}

bool moveClient(uint64 handler, anyID clientId, uint64 channelId) {
    return change(handler, [&](Connection& c) {
        Client* client = findClient(c, clientId);
        Channel* target = findChannel(c, channelId);
        if (!client || !target)
            return false;
        // Moves the client even into a channel that refuses moves, and queues no ServerAnswer;
        // only the plugin's requestClientMove does both.
        relocate(c, clientId, *client, channelId, *target);
        return true;
    });
}

bool removeClient(uint64 handler, anyID clientId) {
    return change(handler, [&](Connection& c) {
        Client* client = findClient(c, clientId);
        if (!client)
            return false;
        // Leaving comes first, because the erase destroys the client whose channel is read here.
        leaveChannel(c, clientId, client->channel);
        c.clients.erase(clientId);
        return true;
    });
}

bool renameClient(uint64 handler, anyID clientId, const std::string& name) {
    return change(handler, [&](Connection& c) {
        Client* client = findClient(c, clientId);
        if (!client)
            return false;
        client->name = name;
        return true;
    });
}

// The lambda returns true in either case and the result travels through value, which stays empty
// for an unknown connection or flag.
std::optional<int> selfVariable(uint64 handler, std::size_t flag) {
    std::optional<int> value;
    change(handler, [&](Connection& c) {
        if (int* variable = selfVariableOf(c, flag))
            value = *variable;
        return true;
    });
    return value;
}

bool setSelfVariable(uint64 handler, std::size_t flag, int value) {
    return change(handler, [&](Connection& c) {
        int* variable = selfVariableOf(c, flag);
        if (!variable)
            return false;
        *variable = value;
        return true;
    });
}

// Reads the model directly rather than through serve(), so it works while disconnected, is not
// logged or counted and cannot meet an injected failure.
std::optional<uint64> channelOfClient(uint64 handler, anyID clientId) {
    std::optional<uint64> channel;
    change(handler, [&](Connection& c) {
        if (Client* client = findClient(c, clientId))
            channel = client->channel;
        return true;
    });
    return channel;
}

std::optional<std::string> clientName(uint64 handler, anyID clientId) {
    std::optional<std::string> name;
    change(handler, [&](Connection& c) {
        if (Client* client = findClient(c, clientId))
            name = client->name;
        return true;
    });
    return name;
}

std::optional<anyID> ownClientId(uint64 handler) {
    std::optional<anyID> own;
    change(handler, [&](Connection& c) {
        own = c.ownClientId;
        return true;
    });
    return own;
}

bool setMoveRefusal(uint64 handler, uint64 channelId, unsigned int error, const std::string& message,
                    bool permission) {
    return change(handler, [&](Connection& c) {
        Channel* channel = findChannel(c, channelId);
        if (!channel)
            return false;
        // host::ERROR_OK as the error opens the channel to moves again.
        channel->refusal = error;
        channel->refusalMessage = message;
        channel->refusalByPermission = permission;
        return true;
    });
}

// Returns the answers in the order of the requests and empties the queue, so each one is taken
// once. serve() never passes them to the plugin; that is left to the caller.
std::vector<ServerAnswer> takeServerAnswers() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return std::exchange(s.answers, {});
}

// An empty result can mean an empty channel as well as an unknown channel or connection.
std::vector<anyID> clientsInChannel(uint64 handler, uint64 channelId) {
    std::vector<anyID> clients;
    change(handler, [&](Connection& c) {
        if (Channel* channel = findChannel(c, channelId))
            clients = channel->clients;
        return true;
    });
    return clients;
}

void failMember(int member, unsigned int error, int times) {
    if (!validMember(member))
        return;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Replaces whatever was armed for the member: 0 times disarms it, and any negative number is
    // stored as -1.
    s.failures[member] = times == 0 ? Failure{} : Failure{error, times < 0 ? -1 : times};
}

// There is one slot per member, so a second hook set before the first has run replaces it, and an
// empty function removes it.
void changeAfterNextCall(int member, std::function<void()> change) {
    if (!validMember(member))
        return;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.changes[member] = std::move(change);
}

// k counts from 1 over all members: 1 fails the very next call, and 0 disarms.
void failCall(std::size_t k, unsigned int error) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.callsUntilFailure = k;
    s.failCallError = error;
}

void setCallDelay(std::chrono::microseconds delay) {
    // Applies from the next call that reaches its delay; one already sleeping finishes with the
    // old value.
    state().delayUs.store(delay.count());
}

// The action runs on the thread that made the call, and in locking mode that thread holds the
// client lock meanwhile.
void duringNextCall(int member, std::function<void()> action) {
    if (!validMember(member))
        return;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.actions[member] = std::move(action);
}

void setUnterminatedNames(bool on) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.unterminatedNames = on;
}

void setLockingMode(bool on) {
    state().lockingMode.store(on);
}

void deliver(const std::function<void()>& event) {
    State& s = state();
    // In locking mode the event runs under the client lock, as the members do. The lock is
    // recursive, so the plugin can call members from inside the event on the same thread, while
    // calls from its other threads wait until the event returns.
    if (!s.lockingMode.load()) {
        event();
        return;
    }
    std::lock_guard<std::recursive_mutex> clientLock(s.clientLock);
    event();
}

// A running total since reset() that frees do not lower; outstanding() gives the blocks not yet
// returned.
std::size_t handedOut() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.handedOut;
}

std::size_t outstanding() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.blocks.size();
}

std::size_t badFrees() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.badFrees;
}

// Empty when every block came back exactly once. Two channel lists kept and one wrong free give "2
// not freed (2 from getChannelList); 1 bad free(s) of pointers not handed out or freed already".
std::string accountingProblems() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::string problems;
    if (!s.blocks.empty()) {
        // A sorted map lists the members by number, so the same unfreed blocks give the same text
        // whatever order the hash map has.
        std::map<int, std::size_t> byMember;
        for (const auto& [block, info] : s.blocks)
            ++byMember[info.member];
        problems = std::to_string(s.blocks.size()) + " not freed (";
        const char* separator = "";
        for (const auto& [member, count] : byMember) {
            problems += separator + std::to_string(count) + " from " + memberName(member);
            separator = ", ";
        }
        problems += ")";
    }
    if (s.badFrees > 0) {
        if (!problems.empty())
            problems += "; ";
        problems += std::to_string(s.badFrees) + " bad free(s) of pointers not handed out or freed already";
    }
    return problems;
}

// Entries stand in the order the calls were answered, which can differ from the order they came in
// when several threads call. The result is a copy, so logging can go on while a test reads it.
std::vector<Call> calls() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.log;
}

std::vector<Call> calls(int member) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<Call> selected;
    std::copy_if(s.log.begin(), s.log.end(), std::back_inserter(selected),
                 [member](const Call& call) { return call.member == member; });
    return selected;
}

std::size_t callCount(int member) {
    if (!validMember(member))
        return 0;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.counts[member];
}

// Only the record goes; the model, armed failures and hooks stay.
void clearCalls() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log.clear();
    std::fill(std::begin(s.counts), std::end(s.counts), 0);
}

// Switching it off keeps a long run from filling memory, while callCount() and waitForCalls() go
// on working.
void setCallLogging(bool on) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.logging = on;
}

bool waitForCalls(int member, std::size_t count, std::chrono::milliseconds timeout) {
    if (!validMember(member))
        return false;
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    // The condition is tested before the first wait, so calls since the last reset() or
    // clearCalls() count even if they came earlier. A call is counted before its
    // changeAfterNextCall() hook runs, so true does not mean that the hook is done. False means
    // the time ran out first.
    return s.answered.wait_for(lock, timeout, [&] { return s.counts[member] >= count; });
}

std::vector<LogLine> clientLog() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.clientLog;
}

std::vector<std::string> chatTab() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.chat;
}

// Never returns null, so accountingProblems() can append the result to its text directly.
const char* memberName(int member) {
    switch (member) {
        case host::freeMemory:
            return "freeMemory";
        case host::requestClientMove:
            return "requestClientMove";
        case host::getClientID:
            return "getClientID";
        case host::getClientSelfVariableAsInt:
            return "getClientSelfVariableAsInt";
        case host::setClientSelfVariableAsInt:
            return "setClientSelfVariableAsInt";
        case host::getChannelOfClient:
            return "getChannelOfClient";
        case host::getChannelVariableAsString:
            return "getChannelVariableAsString";
        case host::getChannelVariableAsUInt64:
            return "getChannelVariableAsUInt64";
        case host::getChannelList:
            return "getChannelList";
        case host::getParentChannelOfChannel:
            return "getParentChannelOfChannel";
        case host::getChannelClientList:
            return "getChannelClientList";
        case host::getConnectionStatus:
            return "getConnectionStatus";
        case host::getCurrentServerConnectionHandlerID:
            return "getCurrentServerConnectionHandlerID";
        case host::getClientDisplayName:
            return "getClientDisplayName";
        case host::createReturnCode:
            return "createReturnCode";
        case host::logMessage:
            return "logMessage";
        case host::printMessageToCurrentTab:
            return "printMessageToCurrentTab";
        default:
            return "an unused member";
    }
}

}  // namespace clientstandin
