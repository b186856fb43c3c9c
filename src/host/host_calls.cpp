/*
 * Looks up one entry of the client's function table by index, casts it to its real signature and
 * calls it if it is set. Calls that return an error code pass the client's own through, or
 * ERROR_MEMBER_MISSING when the entry is null. Results travel back in two ways: some calls hand
 * the caller's pointer straight to the client, others go through a local that is copied or handed
 * over only on ERROR_OK. Text written into a caller's buffer is forced to end within it. The table
 * is passed into each call and no state is kept between them.
 */
#include "host/host_calls.h"

#include <cstring>
#include <type_traits>

namespace host {

namespace {

template <typename Fn>
Fn member(const TS3Functions& table, Member index) {
    // The cast is unchecked: Fn must be the signature that belongs to this index, since calling
    // through a wrong type is undefined behaviour. A null entry stays null, which is what the
    // callers test.
    return reinterpret_cast<Fn>(table.members[index]);
}

// What a member writes through its out parameter, kept only when it answered
// without an error: into `result` when it is a value, handed to `result`'s
// holder when it is memory the client handed out.
template <typename Value, typename Ask, typename Result>
unsigned int answered(bool present, Result& result, Ask&& ask) {
    // Leaves before `ask` runs, because the lambdas passed in call the function pointer without
    // testing it themselves.
    if (!present)
        return ERROR_MEMBER_MISSING;
    // The client writes into this local and not into the caller's result, so a value left behind
    // by a failed call is dropped here.
    Value value{};
    const unsigned int error = ask(&value);
    // Only 0 counts as success; any other code, ERROR_OK_NO_UPDATE (3) included, leaves `result`
    // as it was.
    if (error == ERROR_OK) {
        // Result is deduced from the argument: an int* or uint64* is written through, while a
        // ClientMemory takes ownership of the pointer. The branch must be resolved at compile
        // time, as neither form compiles for the other type.
        if constexpr (std::is_pointer_v<Result>)
            *result = value;
        else
            result.take(value);
    }
    return error;
}

}  // namespace

uint64 currentHandler(const TS3Functions& table) {
    auto fn = member<GetCurrentServerConnectionHandlerIDFn>(table, getCurrentServerConnectionHandlerID);
    return fn ? fn() : 0;
}

// The caller's pointer goes directly to the client, so unlike in the calls built on `answered`,
// its content after an error is whatever the client left there. When the member is missing it is
// not touched.
unsigned int connectionStatus(const TS3Functions& table, uint64 handler, int* status) {
    auto fn = member<GetConnectionStatusFn>(table, getConnectionStatus);
    return fn ? fn(handler, status) : ERROR_MEMBER_MISSING;
}

unsigned int clientID(const TS3Functions& table, uint64 handler, anyID* result) {
    auto fn = member<GetClientIDFn>(table, getClientID);
    return fn ? fn(handler, result) : ERROR_MEMBER_MISSING;
}

unsigned int selfVariable(const TS3Functions& table, uint64 handler, std::size_t flag, int* result) {
    auto fn = member<GetClientSelfVariableAsIntFn>(table, getClientSelfVariableAsInt);
    return fn ? fn(handler, flag, result) : ERROR_MEMBER_MISSING;
}

unsigned int setSelfVariable(const TS3Functions& table, uint64 handler, std::size_t flag, int value) {
    auto fn = member<SetClientSelfVariableAsIntFn>(table, setClientSelfVariableAsInt);
    return fn ? fn(handler, flag, value) : ERROR_MEMBER_MISSING;
}

unsigned int flushSelfUpdates(const TS3Functions& table, uint64 handler, const char* returnCode) {
    auto fn = member<FlushClientSelfUpdatesFn>(table, flushClientSelfUpdates);
    return fn ? fn(handler, returnCode) : ERROR_MEMBER_MISSING;
}

unsigned int clientVariable(const TS3Functions& table, uint64 handler, anyID clientID, std::size_t flag,
                            int* result) {
    auto fn = member<GetClientVariableAsIntFn>(table, getClientVariableAsInt);
    // The function pointer converts to the `present` flag. Capturing by reference is fine because
    // the lambda runs before this call returns.
    return answered<int>(fn, result, [&](int* value) { return fn(handler, clientID, flag, value); });
}

unsigned int channelOfClient(const TS3Functions& table, uint64 handler, anyID clientID, uint64* result) {
    auto fn = member<GetChannelOfClientFn>(table, getChannelOfClient);
    return fn ? fn(handler, clientID, result) : ERROR_MEMBER_MISSING;
}

unsigned int channelName(const TS3Functions& table, uint64 handler, uint64 channelID,
                         ClientMemory<char>& result) {
    auto fn = member<GetChannelVariableAsStringFn>(table, getChannelVariableAsString);
    return answered<char*>(fn, result,
                           [&](char** name) { return fn(handler, channelID, CHANNEL_NAME, name); });
}

unsigned int channelList(const TS3Functions& table, uint64 handler, ClientMemory<uint64>& result) {
    auto fn = member<GetChannelListFn>(table, getChannelList);
    return answered<uint64*>(fn, result, [&](uint64** channels) { return fn(handler, channels); });
}

unsigned int channelClientList(const TS3Functions& table, uint64 handler, uint64 channelID,
                               ClientMemory<anyID>& result) {
    auto fn = member<GetChannelClientListFn>(table, getChannelClientList);
    return answered<anyID*>(fn, result, [&](anyID** clients) { return fn(handler, channelID, clients); });
}

unsigned int requestMove(const TS3Functions& table, uint64 handler, anyID clientID, uint64 channelID,
                         const char* returnCode) {
    auto fn = member<RequestClientMoveFn>(table, requestClientMove);
    // The empty string is the channel password argument; callers have no way to supply one.
    return fn ? fn(handler, clientID, channelID, "", returnCode) : ERROR_MEMBER_MISSING;
}

void makeReturnCode(const TS3Functions& table, const char* pluginID, char (&buffer)[RETURN_CODE_BUFFER]) {
    auto fn = member<CreateReturnCodeFn>(table, host::createReturnCode);
    // Set before the call so that a missing member yields "".
    buffer[0] = '\0';
    if (fn)
        fn(pluginID, buffer, RETURN_CODE_BUFFER);
    // Index 127 is overwritten after the call, so an answer that fills all 128 bytes loses its
    // last one.
    buffer[RETURN_CODE_BUFFER - 1] = '\0';
}

unsigned int displayName(const TS3Functions& table, uint64 handler, anyID clientID,
                         char (&buffer)[DISPLAY_NAME_BUFFER]) {
    auto fn = member<GetClientDisplayNameFn>(table, getClientDisplayName);
    buffer[0] = '\0';
    // The error does not clear the buffer: after a failed call it holds a terminated string, but
    // its text is whatever the client wrote.
    unsigned int error = fn ? fn(handler, clientID, buffer, DISPLAY_NAME_BUFFER) : ERROR_MEMBER_MISSING;
    buffer[DISPLAY_NAME_BUFFER - 1] = '\0';
    return error;
}

bool configPath(const TS3Functions& table, char (&buffer)[CONFIG_PATH_BUFFER]) {
    auto fn = member<GetConfigPathFn>(table, getConfigPath);
    std::memset(buffer, 0, CONFIG_PATH_BUFFER);
    if (fn)
        fn(buffer, CONFIG_PATH_BUFFER);
    // Searches only the first 1023 bytes. A path of 1022 bytes ends at index 1022 and is accepted;
    // one of 1023 ends at index 1023, looks the same as a cut one and is refused.
    const void* end = std::memchr(buffer, '\0', CONFIG_PATH_BUFFER - 1);
    if (end && end != buffer)
        return true;
    // Wipes the start of a refused path, so a caller that ignores the return value reads "" and
    // not a partial folder.
    buffer[0] = '\0';
    return false;
}

unsigned int parentChannel(const TS3Functions& table, uint64 handler, uint64 channelID, uint64* result) {
    auto fn = member<GetParentChannelOfChannelFn>(table, getParentChannelOfChannel);
    // A parent of 0 is a valid answer, so the returned code, not the value, tells whether the call
    // worked.
    return answered<uint64>(fn, result, [&](uint64* parent) { return fn(handler, channelID, parent); });
}

unsigned int channelOrder(const TS3Functions& table, uint64 handler, uint64 channelID, uint64* result) {
    auto fn = member<GetChannelVariableAsUInt64Fn>(table, getChannelVariableAsUInt64);
    return answered<uint64>(fn, result,
                            [&](uint64* above) { return fn(handler, channelID, CHANNEL_ORDER, above); });
}

unsigned int writeClientLog(const TS3Functions& table, const char* message, int severity, const char* channel,
                            uint64 logID) {
    auto fn = member<LogMessageFn>(table, logMessage);
    return fn ? fn(message, severity, channel, logID) : ERROR_MEMBER_MISSING;
}

void printToCurrentTab(const TS3Functions& table, const char* message) {
    auto fn = member<PrintMessageToCurrentTabFn>(table, printMessageToCurrentTab);
    if (fn)
        fn(message);
}

void release(const TS3Functions& table, void* pointer) {
    auto fn = member<FreeMemoryFn>(table, freeMemory);
    // The null test lets an empty ClientMemory be destroyed or filled for the first time without a
    // call to the client.
    if (fn && pointer)
        fn(pointer);
}

}  // namespace host
