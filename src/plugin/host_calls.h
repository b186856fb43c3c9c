// Null-safe calls into the client's function table. A member the client left
// empty answers as a failed call, so a short table can never crash the plugin.
#pragma once

#include "plugin/host_functions.h"

namespace host {

uint64 currentHandler(const TS3Functions& table);
unsigned int connectionStatus(const TS3Functions& table, uint64 handler, int* status);
unsigned int clientID(const TS3Functions& table, uint64 handler, anyID* result);
unsigned int selfVariable(const TS3Functions& table, uint64 handler, std::size_t flag, int* result);
unsigned int setSelfVariable(const TS3Functions& table, uint64 handler, std::size_t flag, int value);
unsigned int channelOfClient(const TS3Functions& table, uint64 handler, anyID clientID, uint64* result);
unsigned int channelName(const TS3Functions& table, uint64 handler, uint64 channelID, char** result);
unsigned int channelList(const TS3Functions& table, uint64 handler, uint64** result);
unsigned int channelClientList(const TS3Functions& table, uint64 handler, uint64 channelID, anyID** result);
unsigned int requestMove(const TS3Functions& table, uint64 handler, anyID clientID, uint64 channelID);
// The name is always zero-terminated within the buffer, whatever the client wrote.
unsigned int displayName(const TS3Functions& table, uint64 handler, anyID clientID,
                         char (&buffer)[DISPLAY_NAME_BUFFER]);
void release(const TS3Functions& table, void* pointer);

}  // namespace host
