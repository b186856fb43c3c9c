// The plugin module loaded as the client loads it: by file, exports by name.
// It stays loaded for the whole test run, so its state carries from one test to
// the next, as it would across one client session.
#pragma once

#include <string>
#include <vector>

#include "plugin/exports.h"

namespace clientstandin {

struct PluginModule {
    decltype(&ts3plugin_name) name = nullptr;
    decltype(&ts3plugin_version) version = nullptr;
    decltype(&ts3plugin_apiVersion) apiVersion = nullptr;
    decltype(&ts3plugin_author) author = nullptr;
    decltype(&ts3plugin_description) description = nullptr;
    decltype(&ts3plugin_setFunctionPointers) setFunctionPointers = nullptr;
    decltype(&ts3plugin_init) init = nullptr;
    decltype(&ts3plugin_shutdown) shutdown = nullptr;
    decltype(&ts3plugin_onConnectStatusChangeEvent) onConnectStatusChangeEvent = nullptr;
    decltype(&ts3plugin_currentServerConnectionChanged) currentServerConnectionChanged = nullptr;
    decltype(&ts3plugin_onTalkStatusChangeEvent) onTalkStatusChangeEvent = nullptr;
    decltype(&ts3plugin_onTextMessageEvent) onTextMessageEvent = nullptr;
    decltype(&ts3plugin_onClientPokeEvent) onClientPokeEvent = nullptr;
    decltype(&ts3plugin_onClientMoveEvent) onClientMoveEvent = nullptr;
    decltype(&ts3plugin_onClientMoveTimeoutEvent) onClientMoveTimeoutEvent = nullptr;
    decltype(&ts3plugin_onClientMoveMovedEvent) onClientMoveMovedEvent = nullptr;
    decltype(&ts3plugin_onClientSelfVariableUpdateEvent) onClientSelfVariableUpdateEvent = nullptr;
    decltype(&fnkorvanedll) fn = nullptr;
    int* n = nullptr;
    decltype(&ts3plugin_onClientKickFromChannelEvent) onClientKickFromChannelEvent = nullptr;
    decltype(&ts3plugin_onClientKickFromServerEvent) onClientKickFromServerEvent = nullptr;
    decltype(&ts3plugin_onClientBanFromServerEvent) onClientBanFromServerEvent = nullptr;
    decltype(&ts3plugin_onNewChannelCreatedEvent) onNewChannelCreatedEvent = nullptr;
    decltype(&ts3plugin_onDelChannelEvent) onDelChannelEvent = nullptr;
    decltype(&ts3plugin_onChannelMoveEvent) onChannelMoveEvent = nullptr;
    decltype(&ts3plugin_onUpdateChannelEditedEvent) onUpdateChannelEditedEvent = nullptr;
    decltype(&ts3plugin_onClientDisplayNameChanged) onClientDisplayNameChanged = nullptr;
    decltype(&ts3plugin_onUpdateClientEvent) onUpdateClientEvent = nullptr;
    decltype(&ts3plugin_registerPluginID) registerPluginID = nullptr;
    decltype(&ts3plugin_onServerErrorEvent) onServerErrorEvent = nullptr;
    decltype(&ts3plugin_onServerPermissionErrorEvent) onServerPermissionErrorEvent = nullptr;
    decltype(&ts3plugin_initHotkeys) initHotkeys = nullptr;
    decltype(&ts3plugin_onHotkeyEvent) onHotkeyEvent = nullptr;
    decltype(&ts3plugin_freeMemory) freeMemory = nullptr;
    // Empty when every export that must be there was found.
    std::string error;
};

std::string pluginModulePath();
// Loaded once; later calls return the same module.
const PluginModule& pluginModule();
// Another build of the plugin, by its path (the benchmark's counting variant).
PluginModule loadPluginModule(const std::string& utf8Path);

// The user mutes or unmutes in the client itself (flag CLIENT_INPUT_MUTED or
// CLIENT_OUTPUT_MUTED), or goes away or comes back (CLIENT_AWAY): the client
// model's own variable changes, then the client tells the module with the
// old and new values as decimal texts, through deliver(). False when the
// connection has no such variable.
bool muteFromClient(const PluginModule& module, uint64 handler, std::size_t flag, int value);

struct OfferedHotkey {
    std::string keyword;
    std::string description;
};
// The hotkeys the module offers, as the client takes them: it asks for the
// table, copies each entry, and hands every entry and then the array back
// through the module's freeMemory.
std::vector<OfferedHotkey> offeredHotkeys(const PluginModule& module);

}  // namespace clientstandin
