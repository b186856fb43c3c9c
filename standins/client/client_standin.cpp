/*
 * Answers a table of client functions from an in-memory model of connections, channels and
 * clients, so that a plugin can run against it under a test's control. The entries of the table
 * build a Call and hand it to serve, which checks what the call names, runs the entry's answer and
 * logs the outcome. The functions a test uses edit the same model or read it back, under the same
 * mutex. Memory handed to the plugin is tracked until it comes back through freeMemory. The model
 * lives as long as the process, so a test that wants a fresh one calls reset.
 */
#include "client/client_standin.h"

#include <algorithm>
#include <array>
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

// The table is seen as an array of function pointers, and a member's number is its slot. The
// arrays in State that are kept per member have this length too, so a number from a test is
// checked with validMember before it indexes them.
constexpr std::size_t TABLE_SLOTS = sizeof(TS3Functions) / sizeof(AnyFunction);

// A freed block stays allocated for a while, so that freeing it again is seen as a
// bad free instead of a free of a new block that malloc put at the same address.
constexpr std::size_t QUARANTINE_BLOCKS = 256;
constexpr std::size_t QUARANTINE_BYTES = 4u << 20;

// Membership is stored twice: here as a list of client IDs and in Client::channel. joinChannel,
// relocate and leaveChannel with its callers keep the two in step; changing one side alone would
// make the answers contradict each other.
struct Channel {
    std::string name;
    std::vector<anyID> clients;  // in the order they joined
    // 0 means root level, which is unambiguous because addChannel and addChannels refuse 0 as a
    // channel ID.
    uint64 parent = 0;
    // What CHANNEL_ORDER answers when a test set it; otherwise it is derived.
    std::optional<uint64> order;
    // The server refuses moves into it (error 0: it does not).
    unsigned int refusal = 0;
    std::string refusalMessage;
    bool refusalByPermission = false;
};

struct Client {
    std::string name;
    uint64 channel;
    int inputMuted = 0;
    int outputMuted = 0;
    int away = 0;
};

// channels, channelOrder and addedOrder hold the same set of IDs. Whatever adds or removes a
// channel must change the three together, since removeChannel and orderOf look up an ID in them
// without handling a miss.
struct Connection {
    int status = host::STATUS_DISCONNECTED;
    // Set by the test and not checked against clients, so it may name a client that has not been
    // added.
    anyID ownClientId = 0;
    // The own client's variables are kept apart from those in its Client entry. Setting one side
    // does not change the other, so a test that needs both to agree sets both.
    int inputMuted = 0;
    int outputMuted = 0;
    int away = 0;
    // What flushClientSelfUpdates answers, and what the server answers a
    // flush that reached it (error 0: it took the updates).
    unsigned int flushAnswer = host::ERROR_OK;
    unsigned int selfUpdateRefusal = host::ERROR_OK;
    std::string selfUpdateRefusalMessage;
    std::vector<uint64> channelOrder;  // as getChannelList hands them out
    // Decides the derived CHANNEL_ORDER. It is separate from channelOrder so that
    // setChannelListOrder can shuffle the list handed out without changing which sibling a channel
    // is shown below.
    std::vector<uint64> addedOrder;
    std::unordered_map<uint64, Channel> channels;
    // The derived CHANNEL_ORDER of every channel, worked out again on the first
    // answer after a change to the channels, so a long run of lookups stays linear.
    std::unordered_map<uint64, uint64> derivedOrder;
    bool derivedOrderStale = true;
    std::unordered_map<anyID, Client> clients;
};

// injectedFailure counts times down; at 0 the error stays behind but has no effect.
struct Failure {
    unsigned int error = host::ERROR_OK;
    int times = 0;  // -1: every call
};

// Who handed the block out, for the report of accountingProblems, and its size, for the bound on
// the quarantine.
struct Block {
    int member;
    std::size_t bytes;
};

// The mutex guards the fields other than the two atomics and clientLock. It is not recursive, so a
// callback set by a test has to run after it is released.
struct State {
    std::mutex mutex;
    std::condition_variable answered;

    std::map<uint64, Connection> connections;
    uint64 currentHandler = 0;

    Failure failures[TABLE_SLOTS];
    // Run once, after the member's next call; actions are run once, before it is answered.
    std::function<void()> changes[TABLE_SLOTS];
    // Calls still to be served before the one failCall makes fail (0: none armed).
    std::size_t callsUntilFailure = 0;
    unsigned int failCallError = host::ERROR_OK;
    std::function<void()> actions[TABLE_SLOTS];
    bool unterminatedNames = false;
    std::string configPath;
    bool configPathTerminated = true;

    // Blocks the plugin still holds, by address. giveBack moves a block from here to the
    // quarantine, so outside the mutex an address is in one of them at most.
    std::unordered_map<void*, Block> blocks;
    std::deque<std::pair<void*, std::size_t>> quarantine;
    std::size_t quarantineBytes = 0;
    // Grows with each block handed out and does not go down on a free; the blocks still out are
    // counted from blocks.
    std::size_t handedOut = 0;
    std::size_t badFrees = 0;

    std::vector<ServerAnswer> answers;
    std::size_t returnCodesMade = 0;

    std::vector<Call> log;
    std::vector<LogLine> clientLog;
    std::vector<std::string> chat;
    // Counted apart from the log, so waiting for calls works with logging off too.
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

// For numbers that come from a test; the entries of the table pass constants.
bool validMember(int member) {
    return member >= 0 && static_cast<std::size_t>(member) < TABLE_SLOTS;
}

// The pointer is good while the mutex is held. Adding other connections does not move this one,
// but removing it leaves the pointer dangling; the same goes for findChannel and findClient.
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

// Returns a pointer so that one look-up serves reading and writing, and nullptr for a flag the
// model does not keep. The parameters fit what changeFound and readFound expect of their `find`.
int* selfVariableOf(Connection& c, std::size_t flag) {
    if (flag == host::CLIENT_INPUT_MUTED)
        return &c.inputMuted;
    if (flag == host::CLIENT_OUTPUT_MUTED)
        return &c.outputMuted;
    if (flag == host::CLIENT_AWAY)
        return &c.away;
    return nullptr;
}

int* clientVariableOf(Client& client, std::size_t flag) {
    if (flag == host::CLIENT_INPUT_MUTED)
        return &client.inputMuted;
    if (flag == host::CLIENT_OUTPUT_MUTED)
        return &client.outputMuted;
    if (flag == host::CLIENT_AWAY)
        return &client.away;
    return nullptr;
}

// Each channel is shown below the sibling added before it, so a tree built from
// the answers lists siblings in the order they were added.
uint64 orderOf(Connection& c, uint64 channelId, const Channel& channel) {
    // A set order wins for this channel alone. The siblings keep their derived orders, which still
    // count this channel in its place.
    if (channel.order)
        return *channel.order;
    if (c.derivedOrderStale) {
        c.derivedOrder.clear();
        // The last child seen so far under each parent, starting at 0 for none. With 1 and 2 added
        // at root level and then 3 under 1, channel 1 gets 0, channel 2 gets 1 and channel 3 gets
        // 0.
        std::unordered_map<uint64, uint64> lastChild;
        for (uint64 id : c.addedOrder) {
            uint64& last = lastChild[c.channels.at(id).parent];
            c.derivedOrder[id] = last;
            last = id;
        }
        c.derivedOrderStale = false;
    }
    // Finds the channel because the map was filled from addedOrder, which holds the ID of every
    // channel. That holds only while each change to the channels marks the map stale.
    return c.derivedOrder.at(channelId);
}

// Changes the channel's side only: the caller then sets Client::channel or erases the client. A
// channel that no longer exists is passed over.
void leaveChannel(Connection& c, anyID clientId, uint64 channelId) {
    Channel* channel = findChannel(c, channelId);
    if (!channel)
        return;
    auto& members = channel->clients;
    members.erase(std::remove(members.begin(), members.end(), clientId), members.end());
}

// Moving into the channel one is in already keeps one's place in its order.
void relocate(Connection& c, anyID clientId, Client& client, uint64 channelId, Channel& target) {
    if (client.channel == channelId)
        return;
    // The old channel is read from the client, so that field is overwritten last. In the new
    // channel the client goes to the end of the list, as one that has just joined.
    leaveChannel(c, clientId, client.channel);
    target.clients.push_back(clientId);
    client.channel = channelId;
}

// The callers of these two have checked that the ID is free.
void appendChannel(Connection& c, uint64 channelId, std::string name) {
    // The values follow the order of Channel's fields: root level, no set order, moves accepted.
    // With an ID already in use, emplace would keep the old channel while the two lists below
    // gained a second entry, which is why the ID must be free.
    c.channels.emplace(channelId, Channel{std::move(name), {}, 0, std::nullopt, 0, "", false});
    c.channelOrder.push_back(channelId);
    c.addedOrder.push_back(channelId);
    c.derivedOrderStale = true;
}

void joinChannel(Connection& c, anyID clientId, std::string name, uint64 channelId, Channel& channel) {
    // The muted and away variables start at 0. Both sides of the membership are written here, and
    // channelId must be the ID of the channel passed in.
    c.clients.emplace(clientId, Client{std::move(name), channelId});
    channel.clients.push_back(clientId);
}

// The members are C: a client that runs out of memory answers
// ERROR_OUT_OF_MEMORY instead of throwing into the plugin, and what it hands
// out is always tracked.
void* handOut(State& s, int member, std::size_t bytes) {
    void* block = std::malloc(bytes);
    if (!block)
        return nullptr;
    try {
        // The block is recorded before its address leaves this function, since giveBack would
        // count an unrecorded address as a bad free.
        s.blocks.emplace(block, Block{member, bytes});
    } catch (const std::bad_alloc&) {
        std::free(block);
        return nullptr;
    }
    ++s.handedOut;
    return block;
}

void retire(State& s, void* block, std::size_t bytes) {
    try {
        // If there is no memory for the queue entry the block is freed at once. The call still
        // succeeds; what is lost is the chance to recognise a second free of it.
        s.quarantine.emplace_back(block, bytes);
    } catch (const std::bad_alloc&) {
        std::free(block);
        return;
    }
    s.quarantineBytes += bytes;
    // The oldest blocks go first until both limits hold: a 257th block pushes out one, and a block
    // of 5 MiB pushes out all, itself included. The loop cannot reach an empty queue, because the
    // byte count is the sum over the queue and is then 0.
    while (s.quarantine.size() > QUARANTINE_BLOCKS || s.quarantineBytes > QUARANTINE_BYTES) {
        std::free(s.quarantine.front().first);
        s.quarantineBytes -= s.quarantine.front().second;
        s.quarantine.pop_front();
    }
}

// Frees what the plugin still holds as well, so no list or text from before a reset may be used or
// given back after it.
void releaseAll(State& s) {
    for (auto& [block, info] : s.blocks)
        std::free(block);
    s.blocks.clear();
    for (auto& [block, bytes] : s.quarantine)
        std::free(block);
    s.quarantine.clear();
    s.quarantineBytes = 0;
}

// A pointer not handed out, or freed already, is a bad free.
unsigned int giveBack(State& s, void* pointer) {
    // A null pointer is a bad free too, as handOut does not record null.
    auto found = s.blocks.find(pointer);
    if (found == s.blocks.end()) {
        ++s.badFrees;
        return ERROR_UNKNOWN_POINTER;
    }
    // The size is read from the entry, so the entry is erased after this.
    retire(s, pointer, found->second.bytes);
    s.blocks.erase(found);
    return host::ERROR_OK;
}

// Copies the text, as the log outlives the caller's buffer, and keeps a null pointer distinct from
// an empty text.
std::optional<std::string> textOf(const char* text) {
    if (!text)
        return std::nullopt;
    return std::string(text);
}

// The position of an argument matters: lookUp matches it with the same position in
// MemberRecord::args. For getClientVariableAsInt, {clientID, flag} pairs with naming(Arg::Client,
// Arg::ClientFlag). The arguments must fit into Call::args, which is filled without a check.
Call callOf(int member, uint64 handler, std::initializer_list<uint64> args, const char* text = nullptr,
            const char* returnCode = nullptr) {
    Call call{};
    call.member = member;
    call.handler = handler;
    for (uint64 arg : args)
        call.args[call.argCount++] = arg;
    call.text = textOf(text);
    call.returnCode = textOf(returnCode);
    return call;
}

// Under the mutex: whether this call is one that must fail, and with what.
bool injectedFailure(State& s, int member, unsigned int& error) {
    bool fails = false;
    // Counts calls of every member. failCall(3, error) goes 3, 2, 1, 0, so the third call from
    // then on fails, and at 0 nothing is armed any more.
    if (s.callsUntilFailure > 0 && --s.callsUntilFailure == 0) {
        fails = true;
        error = s.failCallError;
    }
    Failure& failure = s.failures[member];
    // Runs even when the count above has already made the call fail: that error is kept, but one
    // of the member's own failures is used up. With times at 2, two calls fail and the third is
    // answered; -1 is not counted down.
    if (failure.times != 0) {
        if (!fails)
            error = failure.error;
        fails = true;
        if (failure.times > 0)
            --failure.times;
    }
    return fails;
}

// What the connection handler of a call must name before the member answers.
enum class Reach {
    Nothing,
    // A connection in whatever status, so the status itself and the own client's variables can be
    // asked for while disconnected.
    Connection,
    // A connection whose status is not STATUS_DISCONNECTED: what needs a server
    // (own ID, channels, clients) is gone while disconnected.
    Server,
};

// What an argument of a call names, for the look-ups before the answer.
enum class Arg {
    Other,
    SelfFlag,   // one of the own client's variables
    NameFlag,   // CHANNEL_NAME, the one text variable of a channel
    OrderFlag,  // CHANNEL_ORDER, the one number variable of a channel
    Client,
    ClientFlag,  // one of the variables of the client named before it
    Channel,
};

// Where an argument names something, the member checks it in this order.
constexpr Arg LOOK_UP_ORDER[] = {Arg::SelfFlag, Arg::NameFlag,   Arg::OrderFlag,
                                 Arg::Client,   Arg::ClientFlag, Arg::Channel};

// One row of the table: where the entry goes and what serve has to check before its answer runs.
// An answer may use those fields of Found that its row asks for, and no others.
struct MemberRecord {
    host::Member index;
    const char* name;
    // Stored without its type; the plugin calls it through the member's own pointer type.
    AnyFunction entry;
    Reach reach = Reach::Nothing;
    // What the first of Call::args name, looked up in the connection: only a
    // member that reaches one names anything.
    std::array<Arg, 2> args = {};
    // An injected failure still runs the answer, and its error replaces the
    // answer's: a failing freeMemory counts the block as given back all the same.
    bool answersWhenFailing = false;
};

constexpr std::array<Arg, 2> naming(Arg first = Arg::Other, Arg second = Arg::Other) {
    return {first, second};
}

// nullptr for an unused member.
const MemberRecord* findMember(int index);

// What the look-ups found for a member's answer; what its call does not name
// stays null.
struct Found {
    // The pointers below lead into the model and are good only while serve holds the mutex, so an
    // answer must not keep them.
    State& s;
    // The record that serve is about to log. An answer can add to it what is known only now, such
    // as the return code that was made.
    Call& call;
    Connection* connection = nullptr;
    int* self = nullptr;
    Client* client = nullptr;
    int* variable = nullptr;
    Channel* channel = nullptr;
};

unsigned int lookUpArg(Found& f, Arg kind, uint64 value) {
    switch (kind) {
        case Arg::SelfFlag:
            f.self = selfVariableOf(*f.connection, value);
            return f.self ? host::ERROR_OK : ERROR_UNKNOWN_FLAG;
        case Arg::NameFlag:
            return value == host::CHANNEL_NAME ? host::ERROR_OK : ERROR_UNKNOWN_FLAG;
        case Arg::OrderFlag:
            return value == host::CHANNEL_ORDER ? host::ERROR_OK : ERROR_UNKNOWN_FLAG;
        case Arg::Client:
            // The value was widened from an anyID when the call was recorded, so the cast loses
            // nothing.
            f.client = findClient(*f.connection, static_cast<anyID>(value));
            return f.client ? host::ERROR_OK : ERROR_UNKNOWN_CLIENT;
        case Arg::ClientFlag:
            // Needs the client found before it. Arg::Client stands ahead of Arg::ClientFlag in
            // LOOK_UP_ORDER, and a miss there ends the look-up, so f.client is set here.
            f.variable = clientVariableOf(*f.client, value);
            return f.variable ? host::ERROR_OK : ERROR_UNKNOWN_FLAG;
        case Arg::Channel:
            f.channel = findChannel(*f.connection, value);
            return f.channel ? host::ERROR_OK : ERROR_UNKNOWN_CHANNEL;
        case Arg::Other:
            break;
    }
    return host::ERROR_OK;
}

// Under the mutex: ERROR_OK when the model has all the call names, else the
// error of the first miss.
unsigned int lookUp(const MemberRecord& member, Found& f) {
    // f.connection stays null for these members, so their answers must not use it.
    if (member.reach == Reach::Nothing)
        return host::ERROR_OK;
    f.connection = findConnection(f.s, f.call.handler);
    if (!f.connection)
        return ERROR_UNKNOWN_CONNECTION;
    if (member.reach == Reach::Server && f.connection->status == host::STATUS_DISCONNECTED)
        return ERROR_NOT_CONNECTED;
    // The order decides which error wins when two arguments are wrong. getChannelVariableAsString
    // with an unknown channel and an unknown flag answers ERROR_UNKNOWN_FLAG, while
    // getClientVariableAsInt with an unknown client and flag answers ERROR_UNKNOWN_CLIENT.
    for (Arg kind : LOOK_UP_ORDER) {
        const auto named = std::find(member.args.begin(), member.args.end(), kind);
        const auto position = static_cast<std::size_t>(named - member.args.begin());
        // Skips a kind that this member does not name. Without the test, position would be one
        // past the end of the row's args.
        if (named == member.args.end() || position >= f.call.argCount)
            continue;
        if (unsigned int error = lookUpArg(f, kind, f.call.args[position]))
            return error;
    }
    return host::ERROR_OK;
}

// The one road of every member: the client lock (in locking mode), the delay and
// the action set for the call; then, under the mutex, an injected failure or the
// checks (the pointers the member needs are `given`, the model has what the call
// names) and the member's answer, the count and the log; last the change set
// for after the call.
template <typename Answer>
unsigned int serve(Call call, bool given, Answer answer) {
    State& s = state();
    // Taken before the locks and the delay, so the time logged for a call includes what it spent
    // waiting.
    call.enteredNs = nowNs();
    // Dereferenced without a test, so an entry that calls serve must have its row in members().
    const MemberRecord& member = *findMember(call.member);
    std::unique_lock<std::recursive_mutex> clientLock(s.clientLock, std::defer_lock);
    // The mode is read once per call. The lock is held until serve returns, so the action and the
    // change run under it too; it is recursive because they may call the table again on this
    // thread.
    if (s.lockingMode.load())
        clientLock.lock();
    // Sleeps without the mutex, so calls from other threads can overlap with this one. In locking
    // mode they wait for clientLock instead.
    if (const std::int64_t delay = s.delayUs.load(); delay > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // The swap empties the slot before the action runs, so an action that calls the same
        // member does not start itself again.
        action.swap(s.actions[call.member]);
    }
    // Runs with the mutex released, since an action that edits the model takes it. What it changes
    // is already seen by the look-ups of this call.
    if (action)
        action();

    std::function<void()> change;
    unsigned int result = host::ERROR_OK;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        Found found{s, call};
        unsigned int error = host::ERROR_OK;
        // Comes before the check of the pointers, so an injected error is also what a call with a
        // null result pointer gets.
        if (injectedFailure(s, call.member, error)) {
            // Outside the try below, so an answer with this flag must not throw. giveBack meets
            // that, as retire catches the failed allocation itself.
            if (member.answersWhenFailing)
                answer(found);
            call.result = error;
        } else {
            try {
                // A missing pointer is reported ahead of an unknown connection, channel or client,
                // and keeps the answer from writing through null.
                call.result = given ? lookUp(member, found) : ERROR_NULL_ARGUMENT;
                if (call.result == host::ERROR_OK)
                    call.result = answer(found);
            } catch (const std::bad_alloc&) {
                call.result = ERROR_OUT_OF_MEMORY;
            }
        }
        // Copied out because the call may be moved into the log before the end.
        result = call.result;
        change = std::move(s.changes[call.member]);
        // A moved-from std::function may still hold something, so the slot is emptied explicitly;
        // otherwise the change could run again.
        s.changes[call.member] = nullptr;
        call.returnedNs = nowNs();
        ++s.counts[call.member];
        if (s.logging) {
            try {
                // When the log cannot grow the entry is dropped, but the call keeps its result and
                // has been counted.
                s.log.push_back(std::move(call));
            } catch (const std::bad_alloc&) {
            }
        }
        s.answered.notify_all();
    }
    // Runs before the plugin gets its answer, so the answer shows the model as it was and the
    // plugin's next call shows it changed. The mutex is free by now, as the change may take it.
    if (change)
        change();
    return result;
}

// T is deduced from both parameters, so a value of another type than the member's result does not
// compile. serve has checked the caller's pointer by then.
template <typename T>
unsigned int put(T* result, T value) {
    *result = value;
    return host::ERROR_OK;
}

// A zero-terminated copy of the items, which the plugin gives back through freeMemory.
template <typename Item, typename Items>
unsigned int handOutList(Found& f, const Items& items, Item** result) {
    // One item more for the terminator: three channel IDs of 8 bytes take 32 bytes, the last 8 of
    // them zero. A list can end in 0 because no channel or client is added with the ID 0. The
    // caller's pointer is written only once the block exists.
    auto* list = static_cast<Item*>(handOut(f.s, f.call.member, (items.size() + 1) * sizeof(Item)));
    if (!list)
        return ERROR_OUT_OF_MEMORY;
    std::copy(items.begin(), items.end(), list);
    list[items.size()] = Item{};
    *result = list;
    return host::ERROR_OK;
}

// As much of the text as fits with its terminator into maxLen (> 0) bytes; or,
// `unterminated`, a text that does not fit fills the whole buffer.
void copyText(const std::string& text, char* buffer, std::size_t maxLen, bool unterminated) {
    // With maxLen 4, "abcd" becomes "abc" and a terminator, or with `unterminated` the four
    // letters alone; "abc" fits and is terminated either way. The cut counts bytes, so it can fall
    // inside a character of several bytes.
    if (unterminated && text.size() >= maxLen) {
        std::memcpy(buffer, text.data(), maxLen);
        return;
    }
    const std::size_t length = std::min(text.size(), maxLen - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

unsigned int answerFreeMemory(void* pointer) {
    // The address is logged as a number, so a test can match a free with what was handed out.
    return serve(callOf(host::freeMemory, 0, {reinterpret_cast<std::uintptr_t>(pointer)}), true,
                 [pointer](Found& f) { return giveBack(f.s, pointer); });
}

unsigned int answerRequestClientMove(uint64 handler, anyID clientID, uint64 newChannelID,
                                     const char* password, const char* returnCode) {
    // The password is logged as the call's text and has no influence on the move.
    Call call = callOf(host::requestClientMove, handler, {clientID, newChannelID}, password, returnCode);
    return serve(std::move(call), true, [&](Found& f) {
        const Channel& target = *f.channel;
        // A refused move still returns ERROR_OK, because a refusal is the server's answer and not
        // the call's. It is queued for takeServerAnswers, and only when the request carries a
        // return code that is not empty; without one the client just stays where it is.
        if (target.refusal == host::ERROR_OK)
            relocate(*f.connection, clientID, *f.client, newChannelID, *f.channel);
        if (returnCode && *returnCode != '\0')
            f.s.answers.push_back(ServerAnswer{
                handler, returnCode, target.refusal,
                target.refusal == host::ERROR_OK ? "ok" : target.refusalMessage, target.refusalByPermission});
        return host::ERROR_OK;
    });
}

// A code no other request carries: the plugin's ID and a count.
void answerCreateReturnCode(const char* pluginID, char* returnCode, std::size_t maxLen) {
    serve(callOf(host::createReturnCode, 0, {maxLen}, pluginID), returnCode && maxLen > 0, [&](Found& f) {
        // For the plugin ID "abc" the first code is "PT_abc_1" and the next "PT_abc_2". A buffer
        // too short for the code gets its beginning, which can drop the count that makes it
        // unique.
        const std::string prefix = "PT_" + std::string(pluginID ? pluginID : "") + "_";
        copyText(prefix + std::to_string(++f.s.returnCodesMade), returnCode, maxLen, false);
        // Read back from the buffer, so the log shows the code as the plugin got it, even if cut.
        f.call.returnCode = std::string(returnCode);
        return host::ERROR_OK;
    });
}

unsigned int answerGetClientID(uint64 handler, anyID* result) {
    return serve(callOf(host::getClientID, handler, {}), result != nullptr,
                 [&](Found& f) { return put(result, f.connection->ownClientId); });
}

unsigned int answerGetClientSelfVariableAsInt(uint64 handler, std::size_t flag, int* result) {
    return serve(callOf(host::getClientSelfVariableAsInt, handler, {flag}), result != nullptr,
                 [&](Found& f) { return put(result, *f.self); });
}

unsigned int answerSetClientSelfVariableAsInt(uint64 handler, std::size_t flag, int value) {
    // A negative value is logged as its 64-bit wrap: -1 becomes 18446744073709551615.
    Call call = callOf(host::setClientSelfVariableAsInt, handler, {flag, static_cast<uint64>(value)});
    // The variable changes at once, without waiting for a flush.
    return serve(std::move(call), true, [&](Found& f) { return put(f.self, value); });
}

// Only a flush that sends something, with a code, is answered by the server.
unsigned int answerFlushClientSelfUpdates(uint64 handler, const char* returnCode) {
    Call call = callOf(host::flushClientSelfUpdates, handler, {}, nullptr, returnCode);
    return serve(std::move(call), true, [&](Found& f) {
        const Connection& c = *f.connection;
        // Neither a failed flush nor a refusal undoes the self variables. flushAnswer is what the
        // call returns; selfUpdateRefusal goes into the queued answer while the call itself
        // succeeds.
        if (c.flushAnswer == host::ERROR_OK && returnCode && *returnCode != '\0')
            f.s.answers.push_back(ServerAnswer{
                handler, returnCode, c.selfUpdateRefusal,
                c.selfUpdateRefusal == host::ERROR_OK ? "ok" : c.selfUpdateRefusalMessage, false});
        return c.flushAnswer;
    });
}

unsigned int answerGetClientVariableAsInt(uint64 handler, anyID clientID, std::size_t flag, int* result) {
    return serve(callOf(host::getClientVariableAsInt, handler, {clientID, flag}), result != nullptr,
                 [&](Found& f) { return put(result, *f.variable); });
}

unsigned int answerGetChannelOfClient(uint64 handler, anyID clientID, uint64* result) {
    return serve(callOf(host::getChannelOfClient, handler, {clientID}), result != nullptr,
                 [&](Found& f) { return put(result, f.client->channel); });
}

unsigned int answerGetChannelVariableAsString(uint64 handler, uint64 channelID, std::size_t flag,
                                              char** result) {
    // A std::string serves as a list of characters here, so the zero item that ends a list becomes
    // the text's terminator.
    return serve(callOf(host::getChannelVariableAsString, handler, {channelID, flag}), result != nullptr,
                 [&](Found& f) { return handOutList(f, f.channel->name, result); });
}

unsigned int answerGetChannelVariableAsUInt64(uint64 handler, uint64 channelID, std::size_t flag,
                                              uint64* result) {
    return serve(callOf(host::getChannelVariableAsUInt64, handler, {channelID, flag}), result != nullptr,
                 [&](Found& f) { return put(result, orderOf(*f.connection, channelID, *f.channel)); });
}

unsigned int answerGetChannelList(uint64 handler, uint64** result) {
    return serve(callOf(host::getChannelList, handler, {}), result != nullptr,
                 [&](Found& f) { return handOutList(f, f.connection->channelOrder, result); });
}

unsigned int answerGetChannelClientList(uint64 handler, uint64 channelID, anyID** result) {
    return serve(callOf(host::getChannelClientList, handler, {channelID}), result != nullptr,
                 [&](Found& f) { return handOutList(f, f.channel->clients, result); });
}

unsigned int answerGetParentChannelOfChannel(uint64 handler, uint64 channelID, uint64* result) {
    return serve(callOf(host::getParentChannelOfChannel, handler, {channelID}), result != nullptr,
                 [&](Found& f) { return put(result, f.channel->parent); });
}

unsigned int answerGetConnectionStatus(uint64 handler, int* result) {
    return serve(callOf(host::getConnectionStatus, handler, {}), result != nullptr,
                 [&](Found& f) { return put(result, f.connection->status); });
}

// A failing call answers 0.
uint64 answerGetCurrentServerConnectionHandlerID() {
    // Stays 0 when an injected failure keeps the answer from running.
    uint64 handler = 0;
    serve(callOf(host::getCurrentServerConnectionHandlerID, 0, {}), true, [&](Found& f) {
        handler = f.s.currentHandler;
        // Writes the answer into the logged call, which came in without a handler.
        return put(&f.call.handler, handler);
    });
    return handler;
}

unsigned int answerGetClientDisplayName(uint64 handler, anyID clientID, char* result, std::size_t maxLen) {
    return serve(callOf(host::getClientDisplayName, handler, {clientID, maxLen}), result != nullptr,
                 [&](Found& f) {
                     // A length of 0 writes nothing and still succeeds, unlike in getConfigPath
                     // and createReturnCode, where it counts as a missing argument. An unknown
                     // client is an error in both cases.
                     if (maxLen > 0)
                         copyText(f.client->name, result, maxLen, f.s.unterminatedNames);
                     return host::ERROR_OK;
                 });
}

void answerGetConfigPath(char* path, std::size_t maxLen) {
    serve(callOf(host::getConfigPath, 0, {maxLen}), path && maxLen > 0, [&](Found& f) {
        // The setting says whether the path is terminated and copyText asks for the opposite. It
        // matters only for a path that does not fit.
        copyText(f.s.configPath, path, maxLen, !f.s.configPathTerminated);
        return host::ERROR_OK;
    });
}

unsigned int answerLogMessage(const char* message, int severity, const char* channel, uint64 logID) {
    Call call = callOf(host::logMessage, 0, {static_cast<uint64>(severity), logID}, message);
    return serve(std::move(call), message && channel, [&](Found& f) {
        // The channel is kept in this list but not in the Call, so a test that checks it reads
        // clientLog.
        f.s.clientLog.push_back({message, severity, channel, logID});
        return host::ERROR_OK;
    });
}

void answerPrintMessageToCurrentTab(const char* message) {
    serve(callOf(host::printMessageToCurrentTab, 0, {}, message), message != nullptr, [&](Found& f) {
        f.s.chat.push_back(message);
        return host::ERROR_OK;
    });
}

// The explicit Fn makes each function convert to its member's own pointer type
// before it is stored as an untyped slot, so a wrong signature does not compile.
template <typename Fn>
AnyFunction slot(Fn fn) {
    // C++ lets a function pointer be cast to another function pointer type and back, but calling
    // it through the wrong type is undefined. The caller must therefore use the member's type.
    return reinterpret_cast<AnyFunction>(fn);
}

// Every member the stand-in answers, in the order of their slots; every other
// slot of the table is null.
const std::vector<MemberRecord>& members() {
    // Built on first use, so a caller from another module's static initialiser finds it ready.
    static const std::vector<MemberRecord> table = {
        {host::freeMemory, "freeMemory", slot<host::FreeMemoryFn>(answerFreeMemory), Reach::Nothing, naming(),
         true},
        {host::logMessage, "logMessage", slot<host::LogMessageFn>(answerLogMessage)},
        {host::requestClientMove, "requestClientMove",
         slot<host::RequestClientMoveFn>(answerRequestClientMove), Reach::Server,
         naming(Arg::Client, Arg::Channel)},
        {host::getClientID, "getClientID", slot<host::GetClientIDFn>(answerGetClientID), Reach::Server},
        {host::getClientSelfVariableAsInt, "getClientSelfVariableAsInt",
         slot<host::GetClientSelfVariableAsIntFn>(answerGetClientSelfVariableAsInt), Reach::Connection,
         naming(Arg::SelfFlag)},
        {host::setClientSelfVariableAsInt, "setClientSelfVariableAsInt",
         slot<host::SetClientSelfVariableAsIntFn>(answerSetClientSelfVariableAsInt), Reach::Connection,
         naming(Arg::SelfFlag)},
        {host::flushClientSelfUpdates, "flushClientSelfUpdates",
         slot<host::FlushClientSelfUpdatesFn>(answerFlushClientSelfUpdates), Reach::Server},
        {host::getClientVariableAsInt, "getClientVariableAsInt",
         slot<host::GetClientVariableAsIntFn>(answerGetClientVariableAsInt), Reach::Server,
         naming(Arg::Client, Arg::ClientFlag)},
        {host::getChannelOfClient, "getChannelOfClient",
         slot<host::GetChannelOfClientFn>(answerGetChannelOfClient), Reach::Server, naming(Arg::Client)},
        {host::getChannelVariableAsUInt64, "getChannelVariableAsUInt64",
         slot<host::GetChannelVariableAsUInt64Fn>(answerGetChannelVariableAsUInt64), Reach::Server,
         naming(Arg::Channel, Arg::OrderFlag)},
        {host::getChannelVariableAsString, "getChannelVariableAsString",
         slot<host::GetChannelVariableAsStringFn>(answerGetChannelVariableAsString), Reach::Server,
         naming(Arg::Channel, Arg::NameFlag)},
        {host::getChannelList, "getChannelList", slot<host::GetChannelListFn>(answerGetChannelList),
         Reach::Server},
        {host::getChannelClientList, "getChannelClientList",
         slot<host::GetChannelClientListFn>(answerGetChannelClientList), Reach::Server, naming(Arg::Channel)},
        {host::getParentChannelOfChannel, "getParentChannelOfChannel",
         slot<host::GetParentChannelOfChannelFn>(answerGetParentChannelOfChannel), Reach::Server,
         naming(Arg::Channel)},
        {host::getConnectionStatus, "getConnectionStatus",
         slot<host::GetConnectionStatusFn>(answerGetConnectionStatus), Reach::Connection},
        {host::getConfigPath, "getConfigPath", slot<host::GetConfigPathFn>(answerGetConfigPath)},
        {host::getCurrentServerConnectionHandlerID, "getCurrentServerConnectionHandlerID",
         slot<host::GetCurrentServerConnectionHandlerIDFn>(answerGetCurrentServerConnectionHandlerID)},
        {host::printMessageToCurrentTab, "printMessageToCurrentTab",
         slot<host::PrintMessageToCurrentTabFn>(answerPrintMessageToCurrentTab)},
        {host::createReturnCode, "createReturnCode", slot<host::CreateReturnCodeFn>(answerCreateReturnCode)},
        {host::getClientDisplayName, "getClientDisplayName",
         slot<host::GetClientDisplayNameFn>(answerGetClientDisplayName), Reach::Server, naming(Arg::Client)},
    };
    return table;
}

// Compares the index and not the position in the list, since the rows cover just some of the
// slots. Takes no lock, so it can be called with or without the mutex.
const MemberRecord* findMember(int index) {
    for (const MemberRecord& member : members()) {
        if (member.index == index)
            return &member;
    }
    return nullptr;
}

// Runs with the model's mutex held.
template <typename Use>
auto withState(Use use) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The return type is plain auto, so what `use` returns is copied out while the mutex is held
    // and no reference into the model escapes. `use` must not call another function that takes the
    // mutex.
    return use(s);
}

// Under the mutex; false, when the handler names no connection, leaves the model as it was.
template <typename Change>
bool change(uint64 handler, Change apply) {
    return withState([&](State& s) {
        Connection* c = findConnection(s, handler);
        // The result of `apply` is passed on, so one that refuses has to do so before its first
        // edit for the model to stay as it was.
        return c && apply(*c);
    });
}

// As change, for one field of the connection.
template <typename T>
bool setField(uint64 handler, T Connection::*field, T value) {
    return change(handler, [&](Connection& c) {
        c.*field = value;
        return true;
    });
}

// As change, for what `find` finds by `id` in the connection (a channel, a
// client, a self variable): false when it finds nothing.
template <typename Thing, typename Id, typename Change>
bool changeFound(uint64 handler, Thing* (*find)(Connection&, Id), Id id, Change apply) {
    // `apply` also gets the connection, as adding or removing a thing touches its other lists. Id
    // is deduced from both `find` and `id`, so a flag must be passed as std::size_t and a client
    // ID as anyID.
    return change(handler, [&](Connection& c) {
        Thing* thing = find(c, id);
        return thing && apply(c, *thing);
    });
}

// What `read` reads from what `find` finds; nullopt when it finds nothing.
template <typename Thing, typename Id, typename Read>
auto readFound(uint64 handler, Thing* (*find)(Connection&, Id), Id id, Read read) {
    // Holds a copy made under the mutex, so `read` must return a value and not a reference.
    std::optional<decltype(read(std::declval<Thing&>()))> value;
    changeFound(handler, find, id, [&](Connection&, Thing& thing) {
        value = read(thing);
        return true;
    });
    return value;
}

// Under the mutex, for a valid member only.
template <typename Use>
void withMember(int member, Use use) {
    // A number outside the table is ignored without a word to the caller.
    if (validMember(member))
        withState(use);
}

}  // namespace

std::int64_t nowNs() {
    // The steady clock does not run backwards, so differences between two readings are durations;
    // a single reading is not a time of day.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// State is not destroyed, so each setting has to be put back by hand, and a field added to State
// needs its line here. No call may still hold memory it was handed, which releaseAll frees.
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
    s.configPath.clear();
    s.configPathTerminated = true;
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

TS3Functions functionTable() {
    // Value-initialised, so the slots without a row are null. The copies of the table share the
    // one model, as the entries carry no state of their own.
    TS3Functions table{};
    for (const MemberRecord& member : members())
        table.members[member.index] = member.entry;
    return table;
}

bool addConnection(uint64 handler, int status, anyID ownClientId) {
    Connection connection;
    connection.status = status;
    connection.ownClientId = ownClientId;
    // emplace keeps a connection that already has this handler and yields false.
    return withState([&](State& s) { return s.connections.emplace(handler, std::move(connection)).second; });
}

// The current handler is left alone even if it names this connection.
bool removeConnection(uint64 handler) {
    return withState([&](State& s) { return s.connections.erase(handler) > 0; });
}

// Disconnecting clears nothing: members that need a server answer ERROR_NOT_CONNECTED, and the
// same channels and clients are back once the status changes again.
bool setConnectionStatus(uint64 handler, int status) {
    return setField(handler, &Connection::status, status);
}

bool setOwnClientId(uint64 handler, anyID ownClientId) {
    return setField(handler, &Connection::ownClientId, ownClientId);
}

// Not checked, so it can name a connection that does not exist.
void setCurrentHandler(uint64 handler) {
    withState([&](State& s) { s.currentHandler = handler; });
}

bool addChannel(uint64 handler, uint64 channelId, const std::string& name) {
    return change(handler, [&](Connection& c) {
        // 0 is refused because it ends a handed-out list and stands for the root level as a
        // parent.
        if (channelId == 0 || c.channels.count(channelId))
            return false;
        appendChannel(c, channelId, name);
        return true;
    });
}

bool addChannels(uint64 handler, std::size_t count, uint64 firstId) {
    return change(handler, [&](Connection& c) {
        // Room for `count` IDs up to the largest one: from UINT64_MAX - 2, three fit and four are
        // refused. Written as a subtraction, because firstId + count could wrap.
        if (firstId == 0 || count > UINT64_MAX - firstId + 1)
            return false;
        // The distance from firstId is compared, so the loop ends even when the last ID is
        // UINT64_MAX and id wraps to 0. The IDs are checked before the first channel is added, so
        // a clash leaves no half-added run.
        for (uint64 id = firstId; id - firstId < count; ++id) {
            if (c.channels.count(id))
                return false;
        }
        c.channelOrder.reserve(c.channelOrder.size() + count);
        c.addedOrder.reserve(c.addedOrder.size() + count);
        for (uint64 id = firstId; id - firstId < count; ++id)
            appendChannel(c, id, "Channel " + std::to_string(id));
        return true;
    });
}

bool removeChannel(uint64 handler, uint64 channelId) {
    return changeFound(handler, findChannel, channelId, [&](Connection& c, Channel& channel) {
        // The clients go first, since their list dies with the channel. Child channels stay and
        // keep this ID as their parent.
        for (anyID clientId : channel.clients)
            c.clients.erase(clientId);
        c.channels.erase(channelId);
        // Erasing what find returns needs the ID to be in the list; both lists have it for as long
        // as the channel exists.
        c.channelOrder.erase(std::find(c.channelOrder.begin(), c.channelOrder.end(), channelId));
        c.addedOrder.erase(std::find(c.addedOrder.begin(), c.addedOrder.end(), channelId));
        c.derivedOrderStale = true;
        return true;
    });
}

bool renameChannel(uint64 handler, uint64 channelId, const std::string& name) {
    return changeFound(handler, findChannel, channelId, [&](Connection&, Channel& channel) {
        channel.name = name;
        return true;
    });
}

bool setChannelParent(uint64 handler, uint64 channelId, uint64 parent) {
    return changeFound(handler, findChannel, channelId, [&](Connection& c, Channel& channel) {
        // Not checked: the parent may be an unknown ID or the channel itself.
        channel.parent = parent;
        // A move changes siblings as well. With 1, 2 and 3 at root level, putting 2 under 1 turns
        // the derived order of 3 from 2 into 1.
        c.derivedOrderStale = true;
        return true;
    });
}

bool setChannelOrder(uint64 handler, uint64 channelId, std::optional<uint64> order) {
    return changeFound(handler, findChannel, channelId, [&](Connection&, Channel& channel) {
        // nullopt goes back to the derived order. Nothing becomes stale, as the derivation does
        // not read this field.
        channel.order = order;
        return true;
    });
}

bool setChannelListOrder(uint64 handler, const std::vector<uint64>& order) {
    return change(handler, [&](Connection& c) {
        // Equal length, known IDs and no repeats together mean the new order is a permutation. For
        // channels 1 and 2, {1, 1} passes the length test and fails at the second insert.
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
    return changeFound(handler, findChannel, channelId, [&](Connection& c, Channel& channel) {
        // 0 is refused because it ends the list that getChannelClientList hands out.
        if (clientId == 0 || c.clients.count(clientId))
            return false;
        joinChannel(c, clientId, name, channelId, channel);
        return true;
    });
}

bool addClients(uint64 handler, uint64 channelId, std::size_t count, anyID firstId) {
    return changeFound(handler, findChannel, channelId, [&](Connection& c, Channel& channel) {
        constexpr std::size_t LAST_ID = 0xFFFF;
        // From 65534, two clients fit and three are refused.
        if (firstId == 0 || count > LAST_ID - firstId + 1)
            return false;
        // Counts in std::size_t, because an anyID could not step past 65535 to end the loop.
        for (std::size_t id = firstId; id - firstId < count; ++id) {
            if (c.clients.count(static_cast<anyID>(id)))
                return false;
        }
        channel.clients.reserve(channel.clients.size() + count);
        for (std::size_t id = firstId; id - firstId < count; ++id)
            joinChannel(c, static_cast<anyID>(id), "Client " + std::to_string(id), channelId, channel);
        return true;
    });
}

bool moveClient(uint64 handler, anyID clientId, uint64 channelId) {
    return changeFound(handler, findClient, clientId, [&](Connection& c, Client& client) {
        // Ignores a refusal set for the channel: that applies to the plugin's own requests, while
        // this is a move made by the test.
        Channel* target = findChannel(c, channelId);
        if (!target)
            return false;
        relocate(c, clientId, client, channelId, *target);
        return true;
    });
}

bool removeClient(uint64 handler, anyID clientId) {
    return changeFound(handler, findClient, clientId, [&](Connection& c, Client& client) {
        // Needs client.channel, so it comes before the erase that destroys the client.
        leaveChannel(c, clientId, client.channel);
        c.clients.erase(clientId);
        return true;
    });
}

bool renameClient(uint64 handler, anyID clientId, const std::string& name) {
    return changeFound(handler, findClient, clientId, [&](Connection&, Client& client) {
        client.name = name;
        return true;
    });
}

// nullopt for an unknown connection or flag; works while disconnected too.
std::optional<int> selfVariable(uint64 handler, std::size_t flag) {
    return readFound(handler, selfVariableOf, flag, [](int variable) { return variable; });
}

bool setSelfVariable(uint64 handler, std::size_t flag, int value) {
    return changeFound(handler, selfVariableOf, flag, [&](Connection&, int& variable) {
        variable = value;
        return true;
    });
}

std::optional<int> clientVariable(uint64 handler, anyID clientId, std::size_t flag) {
    // readFound does not fit here, as the client can exist while the flag is unknown, which has to
    // end in nullopt as well.
    std::optional<int> value;
    changeFound(handler, findClient, clientId, [&](Connection&, Client& client) {
        const int* variable = clientVariableOf(client, flag);
        if (variable)
            value = *variable;
        return variable != nullptr;
    });
    return value;
}

bool setClientVariable(uint64 handler, anyID clientId, std::size_t flag, int value) {
    return changeFound(handler, findClient, clientId, [&](Connection&, Client& client) {
        int* variable = clientVariableOf(client, flag);
        if (variable)
            *variable = value;
        return variable != nullptr;
    });
}

std::optional<uint64> channelOfClient(uint64 handler, anyID clientId) {
    return readFound(handler, findClient, clientId, [](const Client& client) { return client.channel; });
}

std::optional<std::string> clientName(uint64 handler, anyID clientId) {
    return readFound(handler, findClient, clientId, [](const Client& client) { return client.name; });
}

std::optional<anyID> ownClientId(uint64 handler) {
    return withState([&](State& s) -> std::optional<anyID> {
        const Connection* c = findConnection(s, handler);
        // 0 is a connection whose own ID is 0, nullopt is no connection at all.
        return c ? std::optional<anyID>(c->ownClientId) : std::nullopt;
    });
}

bool setMoveRefusal(uint64 handler, uint64 channelId, unsigned int error, const std::string& message,
                    bool permission) {
    return changeFound(handler, findChannel, channelId, [&](Connection&, Channel& channel) {
        // ERROR_OK lifts the refusal; the message and the permission mark are then not used for a
        // text of refusal.
        channel.refusal = error;
        channel.refusalMessage = message;
        channel.refusalByPermission = permission;
        return true;
    });
}

// With anything but ERROR_OK the flush fails in the call itself and queues no server answer, so
// the refusal set by setSelfUpdateRefusal has no effect then.
bool setFlushAnswer(uint64 handler, unsigned int answer) {
    return setField(handler, &Connection::flushAnswer, answer);
}

bool setSelfUpdateRefusal(uint64 handler, unsigned int error, const std::string& message) {
    return change(handler, [&](Connection& c) {
        c.selfUpdateRefusal = error;
        c.selfUpdateRefusalMessage = message;
        return true;
    });
}

std::vector<ServerAnswer> takeServerAnswers() {
    // Taken and emptied under one lock, so an answer queued at the same moment lands in this batch
    // or the next and in no case in both.
    return withState([](State& s) { return std::exchange(s.answers, {}); });
}

std::vector<anyID> clientsInChannel(uint64 handler, uint64 channelId) {
    // An unknown channel and an empty one look the same to the caller.
    return readFound(handler, findChannel, channelId, [](const Channel& channel) { return channel.clients; })
        .value_or(std::vector<anyID>{});
}

void failMember(int member, unsigned int error, int times) {
    withMember(member, [&](State& s) {
        // 0 disarms, 2 fails the next two calls, and a negative number is stored as -1 for no end.
        s.failures[member] = times == 0 ? Failure{} : Failure{error, times < 0 ? -1 : times};
    });
}

void changeAfterNextCall(int member, std::function<void()> change) {
    // Replaces a change that has not run yet; an empty function takes it away.
    withMember(member, [&](State& s) { s.changes[member] = std::move(change); });
}

void failCall(std::size_t k, unsigned int error) {
    withState([&](State& s) {
        // 1 means the very next call of whatever member, and 0 disarms.
        s.callsUntilFailure = k;
        s.failCallError = error;
    });
}

void setCallDelay(std::chrono::microseconds delay) {
    state().delayUs.store(delay.count());
}

void duringNextCall(int member, std::function<void()> action) {
    // Runs before the look-ups, so removing a channel here makes this very call miss it; with
    // changeAfterNextCall the call would still find it.
    withMember(member, [&](State& s) { s.actions[member] = std::move(action); });
}

void setUnterminatedNames(bool on) {
    withState([&](State& s) { s.unterminatedNames = on; });
}

void setConfigPath(const std::string& path, bool terminated) {
    withState([&](State& s) {
        s.configPath = path;
        s.configPathTerminated = terminated;
    });
}

void setLockingMode(bool on) {
    // Affects calls that begin later; one already running keeps what it read at its start.
    state().lockingMode.store(on);
}

void deliver(const std::function<void()>& event) {
    State& s = state();
    // In locking mode the event holds the same lock as the calls, so calls from other threads wait
    // until it returns, while those made by the event itself get through. An event that waits for
    // such another thread's call would block for good.
    std::unique_lock<std::recursive_mutex> clientLock(s.clientLock, std::defer_lock);
    if (s.lockingMode.load())
        clientLock.lock();
    event();
}

std::size_t handedOut() {
    return withState([](State& s) { return s.handedOut; });
}

std::size_t outstanding() {
    // Blocks in the quarantine count as given back.
    return withState([](State& s) { return s.blocks.size(); });
}

std::size_t badFrees() {
    return withState([](State& s) { return s.badFrees; });
}

std::string accountingProblems() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::string problems;
    if (!s.blocks.empty()) {
        // Sorted by slot, so the same leaks give the same text. Two lists kept and one double free
        // read "2 not freed (2 from getChannelList); 1 bad free(s) of pointers not handed out or
        // freed already". An empty result means nothing to report.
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

std::vector<Call> calls() {
    // In the order the calls were answered, which with several threads can differ from the order
    // they came in.
    return withState([](State& s) { return s.log; });
}

std::vector<Call> calls(int member) {
    return withState([member](State& s) {
        std::vector<Call> selected;
        std::copy_if(s.log.begin(), s.log.end(), std::back_inserter(selected),
                     [member](const Call& call) { return call.member == member; });
        return selected;
    });
}

std::size_t callCount(int member) {
    // Stays 0 for a number outside the table.
    std::size_t count = 0;
    withMember(member, [&](State& s) { count = s.counts[member]; });
    return count;
}

void clearCalls() {
    // waitForCalls counts from here on as well. The model, the armed failures and the pending
    // callbacks stay.
    withState([](State& s) {
        s.log.clear();
        std::fill(std::begin(s.counts), std::end(s.counts), 0);
    });
}

void setCallLogging(bool on) {
    withState([&](State& s) { s.logging = on; });
}

bool waitForCalls(int member, std::size_t count, std::chrono::milliseconds timeout) {
    if (!validMember(member))
        return false;
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    // Waits on the mutex itself, which withState could not release meanwhile. The count runs from
    // the last clear, and one already reached returns at once. The waiter can wake before a change
    // set for after the call has run, because that follows the notification.
    return s.answered.wait_for(lock, timeout, [&] { return s.counts[member] >= count; });
}

std::vector<LogLine> clientLog() {
    return withState([](State& s) { return s.clientLog; });
}

std::vector<std::string> chatTab() {
    return withState([](State& s) { return s.chat; });
}

const char* memberName(int member) {
    // Accepts whatever number it is given and takes no lock, which lets accountingProblems call it
    // while holding the mutex.
    const MemberRecord* found = findMember(member);
    return found ? found->name : "an unused member";
}

}  // namespace clientstandin
