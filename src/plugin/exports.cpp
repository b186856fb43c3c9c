#include "plugin/exports.h"

#include <new>

#include "messages/message_log.h"
#include "plugin/events.h"
#include "plugin/hotkey_table.h"
#include "plugin/lifecycle.h"
#include "plugin/plugin.h"
#include "plugin/plugin_thread.h"

#ifndef KORVANE_AUTHOR
#define KORVANE_AUTHOR "Korvane developers"
#endif

namespace {

// Never destroyed: the client may unload the module or end the process with
// the thread record still in place, and tearing it down then would abort.
// Built in place and without the room of its talker list, which start-up
// takes and shutdown gives back: building it needs no memory, so no export
// can fail for want of it, and a module loaded and unloaded leaves none
// behind.
Plugin& plugin() {
    alignas(Plugin) static unsigned char storage[sizeof(Plugin)];
    static Plugin* instance = new (storage) Plugin(Model::WithoutRoom{});
    return *instance;
}

}  // namespace

extern "C" {

const char* ts3plugin_name() {
    return "Korvane Display";
}

const char* ts3plugin_version() {
    return KORVANE_VERSION;
}

int ts3plugin_apiVersion() {
    return 26;
}

const char* ts3plugin_author() {
    return KORVANE_AUTHOR;
}

const char* ts3plugin_description() {
    return "Show current transmitting client on Korvane display";
}

void ts3plugin_setFunctionPointers(const TS3Functions funcs) {
    setHostFunctions(plugin(), funcs);
}

// Start-up and shutdown keep going past what memory running out interrupts;
// what still throws comes from a display library or client that throws, and
// stops at the boundary all the same.
int ts3plugin_init() {
    try {
        return initPlugin(plugin());
    } catch (...) {
        return 1;
    }
}

void ts3plugin_shutdown() {
    try {
        shutdownPlugin(plugin());
    } catch (...) {
    }
}

void ts3plugin_onConnectStatusChangeEvent(uint64 serverConnectionHandlerID, int newStatus, unsigned int) {
    connectStatusChanged(plugin(), serverConnectionHandlerID, newStatus);
}

void ts3plugin_currentServerConnectionChanged(uint64 serverConnectionHandlerID) {
    currentConnectionChanged(plugin(), serverConnectionHandlerID);
}

void ts3plugin_onTalkStatusChangeEvent(uint64 serverConnectionHandlerID, int status, int isReceivedWhisper,
                                       anyID clientID) {
    talkStatusChanged(plugin(), serverConnectionHandlerID, status, clientID, isReceivedWhisper != 0);
}

int ts3plugin_onTextMessageEvent(uint64 serverConnectionHandlerID, anyID targetMode, anyID, anyID fromID,
                                 const char* fromName, const char*, const char* message, int ffIgnored) {
    if (!ffIgnored)
        textMessageArrived(plugin(), serverConnectionHandlerID, targetMode, fromID, fromName, message);
    return 0;
}

int ts3plugin_onClientPokeEvent(uint64 serverConnectionHandlerID, anyID, const char* pokerName, const char*,
                                const char* message, int ffIgnored) {
    if (!ffIgnored)
        pokeArrived(plugin(), serverConnectionHandlerID, pokerName, message);
    return 0;
}

// The values are the client's texts of the old and new state; the frame reads
// the state itself.
void ts3plugin_onClientSelfVariableUpdateEvent(uint64, int flag, const char*, const char*) {
    selfVariableChanged(plugin(), flag);
}

// The three move events differ only in what the plugin does not use.
void ts3plugin_onClientMoveEvent(uint64 serverConnectionHandlerID, anyID clientID, uint64,
                                 uint64 newChannelID, int, const char*) {
    clientMoved(plugin(), serverConnectionHandlerID, clientID, newChannelID);
}

void ts3plugin_onClientMoveTimeoutEvent(uint64 serverConnectionHandlerID, anyID clientID, uint64,
                                        uint64 newChannelID, int, const char*) {
    clientMoved(plugin(), serverConnectionHandlerID, clientID, newChannelID);
}

void ts3plugin_onClientMoveMovedEvent(uint64 serverConnectionHandlerID, anyID clientID, uint64,
                                      uint64 newChannelID, int, anyID, const char*, const char*,
                                      const char*) {
    clientMoved(plugin(), serverConnectionHandlerID, clientID, newChannelID);
}

void ts3plugin_onClientKickFromChannelEvent(uint64 serverConnectionHandlerID, anyID clientID, uint64,
                                            uint64 newChannelID, int, anyID, const char* kickerName,
                                            const char*, const char* kickMessage) {
    clientKicked(plugin(), serverConnectionHandlerID, clientID, newChannelID, kickerName, kickMessage,
                 KICK_SUFFIX);
}

// The client leaves the server, whatever channel the client reports.
void ts3plugin_onClientKickFromServerEvent(uint64 serverConnectionHandlerID, anyID clientID, uint64, uint64,
                                           int, anyID, const char* kickerName, const char*,
                                           const char* kickMessage) {
    clientKicked(plugin(), serverConnectionHandlerID, clientID, 0, kickerName, kickMessage, KICK_SUFFIX);
}

void ts3plugin_onClientBanFromServerEvent(uint64 serverConnectionHandlerID, anyID clientID, uint64, uint64,
                                          int, anyID, const char* kickerName, const char*, uint64,
                                          const char* kickMessage) {
    clientKicked(plugin(), serverConnectionHandlerID, clientID, 0, kickerName, kickMessage, BAN_SUFFIX);
}

void ts3plugin_onNewChannelCreatedEvent(uint64 serverConnectionHandlerID, uint64, uint64, anyID, const char*,
                                        const char*) {
    channelsChanged(plugin(), serverConnectionHandlerID);
}

void ts3plugin_onDelChannelEvent(uint64 serverConnectionHandlerID, uint64, anyID, const char*, const char*) {
    channelsChanged(plugin(), serverConnectionHandlerID);
}

void ts3plugin_onChannelMoveEvent(uint64 serverConnectionHandlerID, uint64, uint64, anyID, const char*,
                                  const char*) {
    channelsChanged(plugin(), serverConnectionHandlerID);
}

void ts3plugin_onUpdateChannelEditedEvent(uint64 serverConnectionHandlerID, uint64, anyID, const char*,
                                          const char*) {
    channelsChanged(plugin(), serverConnectionHandlerID);
}

void ts3plugin_onClientDisplayNameChanged(uint64 serverConnectionHandlerID, anyID clientID, const char*,
                                          const char*) {
    clientRenamed(plugin(), serverConnectionHandlerID, clientID);
}

// Whoever changed them, the client's variables are read again when drawn.
void ts3plugin_onUpdateClientEvent(uint64 serverConnectionHandlerID, anyID, anyID, const char*, const char*) {
    clientUpdated(plugin(), serverConnectionHandlerID);
}

void ts3plugin_registerPluginID(const char* id) {
    registerPluginId(plugin(), id);
}

// Always 0: the client still shows the error in its own tab.
int ts3plugin_onServerErrorEvent(uint64 serverConnectionHandlerID, const char* errorMessage,
                                 unsigned int error, const char* returnCode, const char*) {
    serverAnswered(plugin(), serverConnectionHandlerID, errorMessage, error, returnCode);
    return 0;
}

int ts3plugin_onServerPermissionErrorEvent(uint64 serverConnectionHandlerID, const char* errorMessage,
                                           unsigned int error, const char* returnCode, unsigned int) {
    serverAnswered(plugin(), serverConnectionHandlerID, errorMessage, error, returnCode);
    return 0;
}

// Without the memory for the table the client gets none, and no hotkey to
// bind.
void ts3plugin_initHotkeys(PluginHotkey*** hotkeys) {
    if (hotkeys)
        *hotkeys = makeHotkeyTable();
}

void ts3plugin_onHotkeyEvent(const char* keyword) {
    hotkeyPressed(plugin(), keyword);
}

void ts3plugin_freeMemory(void* data) {
    freePluginMemory(data);
}

int nkorvanedll = 0;

int fnkorvanedll() {
    return 0;
}
}

Ckorvanedll::Ckorvanedll() = default;

Ckorvanedll& Ckorvanedll::operator=(const Ckorvanedll&) {
    return *this;
}

Ckorvanedll& Ckorvanedll::operator=(Ckorvanedll&&) noexcept {
    return *this;
}
