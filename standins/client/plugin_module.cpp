/*
 * Loads a plugin library, looks up its exports by name into a PluginModule, then plays the
 * client's part towards them. Loading collects the missing names in error, so a caller checks that
 * before using the pointers. With a loaded module, muteFromClient changes the client model and
 * then reports it through deliver, and offeredHotkeys copies out a table and gives it back.
 */
#include "client/plugin_module.h"

#include <algorithm>
#include <optional>
#include <string>

#include "client/client_standin.h"
#include "loader/module.h"

namespace clientstandin {

namespace {

// N comes from the array type, so the search stops at the first NUL or at the array's end. A text
// that fills all N bytes without a terminator is copied whole.
template <std::size_t N>
std::string boundedText(const char (&text)[N]) {
    return std::string(text, std::find(text, text + N, '\0'));
}

// Fn is deduced from the field, so the symbol is cast to the type the header declares. A failed
// lookup leaves the field null and adds the name: two misses, a and b, read "missing export: a,
// b".
template <typename Fn>
void resolve(void* module, const char* name, Fn& target, std::string& error) {
    target = reinterpret_cast<Fn>(standin::moduleSymbol(module, name));
    if (!target)
        error += std::string(error.empty() ? "missing export: " : ", ") + name;
}

}  // namespace

PluginModule loadPluginModule(const std::string& utf8Path) {
    PluginModule m;
    void* module = standin::loadModule(utf8Path);
    // Without a library the other fields stay null. Past this point a missing export does not stop
    // the loading; the rest are still looked up.
    if (!module) {
        m.error = "cannot load " + utf8Path + ": " + standin::lastModuleError();
        return m;
    }
    resolve(module, "ts3plugin_name", m.name, m.error);
    resolve(module, "ts3plugin_version", m.version, m.error);
    resolve(module, "ts3plugin_apiVersion", m.apiVersion, m.error);
    resolve(module, "ts3plugin_author", m.author, m.error);
    resolve(module, "ts3plugin_description", m.description, m.error);
    resolve(module, "ts3plugin_setFunctionPointers", m.setFunctionPointers, m.error);
    resolve(module, "ts3plugin_init", m.init, m.error);
    resolve(module, "ts3plugin_shutdown", m.shutdown, m.error);
    resolve(module, "ts3plugin_onConnectStatusChangeEvent", m.onConnectStatusChangeEvent, m.error);
    resolve(module, "ts3plugin_currentServerConnectionChanged", m.currentServerConnectionChanged, m.error);
    resolve(module, "ts3plugin_onTalkStatusChangeEvent", m.onTalkStatusChangeEvent, m.error);
    resolve(module, "ts3plugin_onTextMessageEvent", m.onTextMessageEvent, m.error);
    resolve(module, "ts3plugin_onClientPokeEvent", m.onClientPokeEvent, m.error);
    resolve(module, "ts3plugin_onClientMoveEvent", m.onClientMoveEvent, m.error);
    resolve(module, "ts3plugin_onClientMoveTimeoutEvent", m.onClientMoveTimeoutEvent, m.error);
    resolve(module, "ts3plugin_onClientMoveMovedEvent", m.onClientMoveMovedEvent, m.error);
    resolve(module, "ts3plugin_onClientSelfVariableUpdateEvent", m.onClientSelfVariableUpdateEvent, m.error);
    resolve(module, "fnkorvanedll", m.fn, m.error);
    resolve(module, "nkorvanedll", m.n, m.error);
    resolve(module, "ts3plugin_onClientKickFromChannelEvent", m.onClientKickFromChannelEvent, m.error);
    resolve(module, "ts3plugin_onClientKickFromServerEvent", m.onClientKickFromServerEvent, m.error);
    resolve(module, "ts3plugin_onClientBanFromServerEvent", m.onClientBanFromServerEvent, m.error);
    resolve(module, "ts3plugin_onNewChannelCreatedEvent", m.onNewChannelCreatedEvent, m.error);
    resolve(module, "ts3plugin_onDelChannelEvent", m.onDelChannelEvent, m.error);
    resolve(module, "ts3plugin_onChannelMoveEvent", m.onChannelMoveEvent, m.error);
    resolve(module, "ts3plugin_onUpdateChannelEditedEvent", m.onUpdateChannelEditedEvent, m.error);
    resolve(module, "ts3plugin_onClientDisplayNameChanged", m.onClientDisplayNameChanged, m.error);
    resolve(module, "ts3plugin_onUpdateClientEvent", m.onUpdateClientEvent, m.error);
    resolve(module, "ts3plugin_registerPluginID", m.registerPluginID, m.error);
    resolve(module, "ts3plugin_onServerErrorEvent", m.onServerErrorEvent, m.error);
    resolve(module, "ts3plugin_onServerPermissionErrorEvent", m.onServerPermissionErrorEvent, m.error);
    resolve(module, "ts3plugin_initHotkeys", m.initHotkeys, m.error);
    resolve(module, "ts3plugin_onHotkeyEvent", m.onHotkeyEvent, m.error);
    resolve(module, "ts3plugin_freeMemory", m.freeMemory, m.error);
    return m;
}

std::string pluginModulePath() {
    return standin::joinPath(standin::executableDirectory(),
                             std::string("korvanedll") + KORVANE_MODULE_SUFFIX);
}

const PluginModule& pluginModule() {
    // A failed load is kept too, so later calls return the same error and do not try again.
    static const PluginModule module = loadPluginModule(pluginModulePath());
    return module;
}

bool muteFromClient(const PluginModule& module, uint64 handler, std::size_t flag, int value) {
    // The old value has to be read before the set overwrites it; without one, nothing is set and
    // no event goes out.
    const std::optional<int> old = selfVariable(handler, flag);
    if (!old || !setSelfVariable(handler, flag, value))
        return false;
    // The lambda holds these strings by reference and passes their pointers on, so it has to run
    // before this function returns.
    const std::string before = std::to_string(*old);
    const std::string after = std::to_string(value);
    if (module.onClientSelfVariableUpdateEvent) {
        deliver([&] {
            module.onClientSelfVariableUpdateEvent(handler, static_cast<int>(flag), before.c_str(),
                                                   after.c_str());
        });
    }
    return true;
}

// An entry is read up to its last byte, terminated or not.
std::vector<OfferedHotkey> offeredHotkeys(const PluginModule& module) {
    std::vector<OfferedHotkey> offered;
    PluginHotkey** table = nullptr;
    // Both are needed up front: without freeMemory a table could be taken but not given back.
    if (!module.initHotkeys || !module.freeMemory)
        return offered;
    module.initHotkeys(&table);
    if (!table)
        return offered;
    for (PluginHotkey** entry = table; *entry; ++entry) {
        const PluginHotkey& hotkey = **entry;
        // Copied before the entry is freed, since hotkey refers into that memory.
        offered.push_back({boundedText(hotkey.keyword), boundedText(hotkey.description)});
        module.freeMemory(*entry);
    }
    // The array goes last because the loop still reads its entries from it.
    module.freeMemory(table);
    return offered;
}

}  // namespace clientstandin
