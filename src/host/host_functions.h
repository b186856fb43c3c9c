// The client's function table as the plugin sees it: a record of 230 function
// pointers handed over by value. Only the members listed here are ever called;
// their indices and signatures are defined here and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>

using uint64 = std::uint64_t;
using anyID = std::uint16_t;

using AnyFunction = void (*)();

struct TS3Functions {
    AnyFunction members[230];
};
static_assert(sizeof(TS3Functions) == 1840, "the client hands over exactly 1840 bytes");

// One hotkey the plugin offers: the client lists the description in its
// hotkey settings and names the keyword when the user presses the key bound
// to it. The plugin allocates the table; the client hands every entry and the
// array back through the plugin's own ts3plugin_freeMemory.
struct PluginHotkey {
    char keyword[128];
    char description[128];
};

namespace host {

enum Member : int {
    freeMemory = 5,
    logMessage = 6,
    requestClientMove = 48,
    getClientID = 73,
    getClientSelfVariableAsInt = 74,
    setClientSelfVariableAsInt = 76,
    flushClientSelfUpdates = 78,
    getClientVariableAsInt = 79,
    getChannelOfClient = 83,
    getChannelVariableAsUInt64 = 85,
    getChannelVariableAsString = 86,
    getChannelList = 93,
    getChannelClientList = 94,
    getParentChannelOfChannel = 95,
    getConnectionStatus = 101,
    getConfigPath = 181,
    getCurrentServerConnectionHandlerID = 183,
    printMessageToCurrentTab = 185,
    createReturnCode = 191,
    getClientDisplayName = 201,
};

using FreeMemoryFn = unsigned int (*)(void* pointer);
using LogMessageFn = unsigned int (*)(const char* logMessage, int severity, const char* channel,
                                      uint64 logID);
using PrintMessageToCurrentTabFn = void (*)(const char* message);
using RequestClientMoveFn = unsigned int (*)(uint64 handler, anyID clientID, uint64 newChannelID,
                                             const char* password, const char* returnCode);
using GetClientIDFn = unsigned int (*)(uint64 handler, anyID* result);
using GetClientSelfVariableAsIntFn = unsigned int (*)(uint64 handler, std::size_t flag, int* result);
using SetClientSelfVariableAsIntFn = unsigned int (*)(uint64 handler, std::size_t flag, int value);
// Sends the self variables set since the last flush to the server; the
// server's answer carries `returnCode` (null: none).
using FlushClientSelfUpdatesFn = unsigned int (*)(uint64 handler, const char* returnCode);
using GetClientVariableAsIntFn = unsigned int (*)(uint64 handler, anyID clientID, std::size_t flag,
                                                  int* result);
using GetChannelOfClientFn = unsigned int (*)(uint64 handler, anyID clientID, uint64* result);
using GetChannelVariableAsStringFn = unsigned int (*)(uint64 handler, uint64 channelID, std::size_t flag,
                                                      char** result);
using GetChannelListFn = unsigned int (*)(uint64 handler, uint64** result);
using GetChannelClientListFn = unsigned int (*)(uint64 handler, uint64 channelID, anyID** result);
using GetChannelVariableAsUInt64Fn = unsigned int (*)(uint64 handler, uint64 channelID, std::size_t flag,
                                                      uint64* result);
// The result 0 names the root: the channel is at the top level.
using GetParentChannelOfChannelFn = unsigned int (*)(uint64 handler, uint64 channelID, uint64* result);
using GetConnectionStatusFn = unsigned int (*)(uint64 handler, int* result);
using GetCurrentServerConnectionHandlerIDFn = uint64 (*)();
// Writes the client's config folder as UTF-8, cut to maxLen bytes with its
// terminating zero. It normally ends in a path separator, but need not.
using GetConfigPathFn = void (*)(char* path, std::size_t maxLen);
// Fills `returnCode` (maxLen bytes) with a code the server's answer to a
// request will carry.
using CreateReturnCodeFn = void (*)(const char* pluginID, char* returnCode, std::size_t maxLen);
using GetClientDisplayNameFn = unsigned int (*)(uint64 handler, anyID clientID, char* result,
                                                std::size_t maxLen);

// Variable flags the plugin passes.
constexpr std::size_t CLIENT_INPUT_MUTED = 5;
constexpr std::size_t CLIENT_OUTPUT_MUTED = 6;
// 0 or 1.
constexpr std::size_t CLIENT_AWAY = 38;
constexpr std::size_t CHANNEL_NAME = 0;
// The ID of the sibling the channel is shown below; 0 for the first of its siblings.
constexpr std::size_t CHANNEL_ORDER = 8;

// Connection states reported by getConnectionStatus and the status event.
constexpr int STATUS_DISCONNECTED = 0;
constexpr int STATUS_CONNECTING = 1;
constexpr int STATUS_CONNECTED = 2;
constexpr int STATUS_ESTABLISHING = 3;
constexpr int STATUS_ESTABLISHED = 4;

// Talk status of the talk event; any other value means the client stopped.
constexpr int TALK_STATUS_TALKING = 1;

// Whom a text message was sent to, as the text-message event reports it.
constexpr int TARGET_MODE_CLIENT = 1;
constexpr int TARGET_MODE_CHANNEL = 2;
constexpr int TARGET_MODE_SERVER = 3;
constexpr int TARGET_MODE_MAX = 4;

// The client log's severity for what the user should see and act on.
constexpr int LOG_WARNING = 2;

constexpr unsigned int ERROR_OK = 0;
// A flush with nothing changed to send: a success, with no answer of the
// server to come.
constexpr unsigned int ERROR_OK_NO_UPDATE = 3;
// What the plugin reports to itself when the client left a member it needs empty.
constexpr unsigned int ERROR_MEMBER_MISSING = 0xFFFFFFFFu;

constexpr std::size_t DISPLAY_NAME_BUFFER = 512;
constexpr std::size_t RETURN_CODE_BUFFER = 128;
constexpr std::size_t CONFIG_PATH_BUFFER = 1024;
// The plugin ID the client registers is copied up to this length.
constexpr std::size_t PLUGIN_ID_BUFFER = 128;

}  // namespace host
