// Null-safe calls into the client's function table. A member the client left
// empty answers as a failed call, so a short table can never crash the plugin.
#pragma once

#include "host/host_functions.h"

namespace host {

void release(const TS3Functions& table, void* pointer);

// A list or text the client handed out, given back through the client's
// freeMemory when the holder goes out of scope. The calls below fill it only
// when they succeed, so a failed call leaves nothing to release and nothing
// the client wrote on failure is ever freed.
template <typename T>
class ClientMemory {
  public:
    explicit ClientMemory(const TS3Functions& table) : table_(table) {}
    ~ClientMemory() { release(table_, pointer_); }
    ClientMemory(const ClientMemory&) = delete;
    ClientMemory& operator=(const ClientMemory&) = delete;

    T* get() const { return pointer_; }
    // Owns what a successful call handed out, giving back what it held before.
    void take(T* pointer) {
        release(table_, pointer_);
        pointer_ = pointer;
    }

  private:
    const TS3Functions& table_;
    T* pointer_ = nullptr;
};

uint64 currentHandler(const TS3Functions& table);
unsigned int connectionStatus(const TS3Functions& table, uint64 handler, int* status);
unsigned int clientID(const TS3Functions& table, uint64 handler, anyID* result);
unsigned int selfVariable(const TS3Functions& table, uint64 handler, std::size_t flag, int* result);
unsigned int setSelfVariable(const TS3Functions& table, uint64 handler, std::size_t flag, int value);
// Until this, what setSelfVariable set stays in the client: no one else sees it.
unsigned int flushSelfUpdates(const TS3Functions& table, uint64 handler, const char* returnCode = nullptr);
// Another client's variable (any client of the connection, the user too);
// the result is written only on success.
unsigned int clientVariable(const TS3Functions& table, uint64 handler, anyID clientID, std::size_t flag,
                            int* result);
unsigned int channelOfClient(const TS3Functions& table, uint64 handler, anyID clientID, uint64* result);
unsigned int channelName(const TS3Functions& table, uint64 handler, uint64 channelID,
                         ClientMemory<char>& result);
unsigned int channelList(const TS3Functions& table, uint64 handler, ClientMemory<uint64>& result);
unsigned int channelClientList(const TS3Functions& table, uint64 handler, uint64 channelID,
                               ClientMemory<anyID>& result);
// Without a return code (null) the server's answer cannot be told from others'.
unsigned int requestMove(const TS3Functions& table, uint64 handler, anyID clientID, uint64 channelID,
                         const char* returnCode = nullptr);
// A code for the server's answer to a request, made from the plugin's ID; ""
// when the client left the member empty. Always zero-terminated within the
// buffer, whatever the client wrote.
void makeReturnCode(const TS3Functions& table, const char* pluginID, char (&buffer)[RETURN_CODE_BUFFER]);
// The name is always zero-terminated within the buffer, whatever the client wrote.
unsigned int displayName(const TS3Functions& table, uint64 handler, anyID clientID,
                         char (&buffer)[DISPLAY_NAME_BUFFER]);

// Where a channel sits in the tree: its parent (0 for the root) and the sibling
// it is shown below (0 for the first). The result is written only on success,
// whatever the client wrote on failure.
// The client's config folder. False, with "" in the buffer, when the client
// gave none: the member is missing, or its answer is empty, or fills the whole
// buffer (unterminated, or possibly cut to fit, so naming another folder).
bool configPath(const TS3Functions& table, char (&buffer)[CONFIG_PATH_BUFFER]);

// A line in the client's own log, under the plugin's channel.
unsigned int writeClientLog(const TS3Functions& table, const char* message, int severity, const char* channel,
                            uint64 logID);
// A line in the chat tab the user is looking at.
void printToCurrentTab(const TS3Functions& table, const char* message);

unsigned int parentChannel(const TS3Functions& table, uint64 handler, uint64 channelID, uint64* result);
unsigned int channelOrder(const TS3Functions& table, uint64 handler, uint64 channelID, uint64* result);
}  // namespace host
