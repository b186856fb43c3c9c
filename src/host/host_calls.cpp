/*
 * Wraps entries of the client's function table in typed calls that check the entry for null before
 * calling it. Each wrapper fetches its pointer through member(), and an empty entry becomes
 * ERROR_MEMBER_MISSING, 0 or no call at all, depending on the return type. Lists and texts the
 * client allocates pass through handedOut() into a ClientMemory, whose destructor comes back to
 * release() here. Nothing is cached, so the table must outlive the call, and for ClientMemory the
 * holder too.
 */
#include "host/host_calls.h"

namespace host {

namespace {

// The table stores untyped pointers, so the cast is only right if Fn is the signature belonging to
// that index; the compiler cannot check the pairing. A null entry stays null through the cast,
// which is what the callers test. The index is not checked against the 230 entries; the highest
// one listed is 201.
template <typename Fn>
Fn member(const TS3Functions& table, Member index) {
    return reinterpret_cast<Fn>(table.members[index]);
}

template <typename T>
unsigned int handedOut(unsigned int error, T* pointer, ClientMemory<T>& result) {
    // On an error the pointer is ignored, even if the client set it, and the holder keeps what it
    // had before. On success the earlier content is released first. A success that left the
    // pointer null makes the holder empty, so ERROR_OK alone does not promise a non-null get().
    if (error == ERROR_OK)
        result.take(pointer);
    return error;
}

}  // namespace

uint64 currentHandler(const TS3Functions& table) {
    auto fn = member<GetCurrentServerConnectionHandlerIDFn>(table, getCurrentServerConnectionHandlerID);
    // 0 doubles as the answer for an empty entry, so callers cannot tell that case from a client
    // that returns 0 itself.
    return fn ? fn() : 0;
}

// The client writes straight into the caller's variable here. With the entry empty nothing is
// written, so the value counts only after ERROR_OK.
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

unsigned int channelOfClient(const TS3Functions& table, uint64 handler, anyID clientID, uint64* result) {
    auto fn = member<GetChannelOfClientFn>(table, getChannelOfClient);
    return fn ? fn(handler, clientID, result) : ERROR_MEMBER_MISSING;
}

unsigned int channelName(const TS3Functions& table, uint64 handler, uint64 channelID,
                         ClientMemory<char>& result) {
    auto fn = member<GetChannelVariableAsStringFn>(table, getChannelVariableAsString);
    if (!fn)
        return ERROR_MEMBER_MISSING;
    // Starts as null so that a call which reports success without setting it hands over null, not
    // an indeterminate pointer that would later be freed.
    char* name = nullptr;
    const unsigned int error = fn(handler, channelID, CHANNEL_NAME, &name);
    return handedOut(error, name, result);
}

unsigned int channelList(const TS3Functions& table, uint64 handler, ClientMemory<uint64>& result) {
    auto fn = member<GetChannelListFn>(table, getChannelList);
    if (!fn)
        return ERROR_MEMBER_MISSING;
    uint64* channels = nullptr;
    const unsigned int error = fn(handler, &channels);
    return handedOut(error, channels, result);
}

unsigned int channelClientList(const TS3Functions& table, uint64 handler, uint64 channelID,
                               ClientMemory<anyID>& result) {
    auto fn = member<GetChannelClientListFn>(table, getChannelClientList);
    if (!fn)
        return ERROR_MEMBER_MISSING;
    anyID* clients = nullptr;
    const unsigned int error = fn(handler, channelID, &clients);
    return handedOut(error, clients, result);
}

unsigned int requestMove(const TS3Functions& table, uint64 handler, anyID clientID, uint64 channelID,
                         const char* returnCode) {
    auto fn = member<RequestClientMoveFn>(table, requestClientMove);
    // The password argument is an empty string, never null; a null returnCode is passed on as it
    // is.
    return fn ? fn(handler, clientID, channelID, "", returnCode) : ERROR_MEMBER_MISSING;
}

void makeReturnCode(const TS3Functions& table, const char* pluginID, char (&buffer)[RETURN_CODE_BUFFER]) {
    auto fn = member<CreateReturnCodeFn>(table, host::createReturnCode);
    // Emptied before the call, so a missing entry or a client that writes nothing leaves "" and
    // not stack garbage.
    buffer[0] = '\0';
    if (fn)
        fn(pluginID, buffer, RETURN_CODE_BUFFER);
    // Terminates a code that filled all 128 bytes: index 127 is overwritten, which leaves at most
    // 127 characters.
    buffer[RETURN_CODE_BUFFER - 1] = '\0';
}

unsigned int displayName(const TS3Functions& table, uint64 handler, anyID clientID,
                         char (&buffer)[DISPLAY_NAME_BUFFER]) {
    auto fn = member<GetClientDisplayNameFn>(table, getClientDisplayName);
    // Makes the name a readable empty string even when the call fails without writing, since
    // callers get the buffer back along with the error.
    buffer[0] = '\0';
    unsigned int error = fn ? fn(handler, clientID, buffer, DISPLAY_NAME_BUFFER) : ERROR_MEMBER_MISSING;
    buffer[DISPLAY_NAME_BUFFER - 1] = '\0';
    return error;
}

unsigned int parentChannel(const TS3Functions& table, uint64 handler, uint64 channelID, uint64* result) {
    auto fn = member<GetParentChannelOfChannelFn>(table, getParentChannelOfChannel);
    if (!fn)
        return ERROR_MEMBER_MISSING;
    // The client writes into a local, so a failed call leaves the caller's value as it was. That
    // matters because 0 is a valid answer, the root, and must not appear by way of a failure.
    uint64 parent = 0;
    const unsigned int error = fn(handler, channelID, &parent);
    if (error == ERROR_OK)
        *result = parent;
    return error;
}

unsigned int channelOrder(const TS3Functions& table, uint64 handler, uint64 channelID, uint64* result) {
    auto fn = member<GetChannelVariableAsUInt64Fn>(table, getChannelVariableAsUInt64);
    if (!fn)
        return ERROR_MEMBER_MISSING;
    // Kept local for the same reason as the parent: 0 means first among the siblings, so it may
    // only reach the caller with ERROR_OK.
    uint64 above = 0;
    const unsigned int error = fn(handler, channelID, CHANNEL_ORDER, &above);
    if (error == ERROR_OK)
        *result = above;
    return error;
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
    // The null check on the pointer is needed because a ClientMemory that never took anything
    // still calls this from its destructor and on its first take().
    if (fn && pointer)
        fn(pointer);
}

}  // namespace host
