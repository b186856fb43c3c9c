#include "plugin/exports.h"

#include <new>

#include "messages/message_log.h"
#include "plugin/lifecycle.h"
#include "plugin/plugin.h"
#include "plugin/plugin_thread.h"

#ifndef KORVANE_AUTHOR
#define KORVANE_AUTHOR "Korvane developers"
#endif

namespace {

// Never destroyed: the client may unload the module or end the process with
// the thread record still in place, and tearing it down then would abort.
// Built in place, so that no export can fail for want of memory to hold it.
Plugin& plugin() {
    alignas(Plugin) static unsigned char storage[sizeof(Plugin)];
    static Plugin* instance = new (storage) Plugin;
    return *instance;
}

// The three move events differ only in what the plugin does not use.
void clientMoveEvent(uint64 handler) {
    Event event{EventKind::ClientMove};
    event.handler = handler;
    enqueueEvent(plugin(), std::move(event));
}

// What the display can show of the texts is copied now, the client's
// pointers being valid only during its call. Without the memory for a copy the
// message is lost, and the client still gets its answer.
void messageArrived(const char* sender, const char* text, const char* suffix) {
    try {
        enqueueEvent(plugin(), messageEvent(sender, text, suffix));
    } catch (...) {
    }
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
    Event event{EventKind::ConnectStatusChange};
    event.handler = serverConnectionHandlerID;
    event.status = newStatus;
    enqueueEvent(plugin(), std::move(event));
}

void ts3plugin_currentServerConnectionChanged(uint64 serverConnectionHandlerID) {
    enqueueEvent(plugin(), Event{EventKind::CurrentConnectionChange, serverConnectionHandlerID});
}

void ts3plugin_onTalkStatusChangeEvent(uint64 serverConnectionHandlerID, int status, int, anyID clientID) {
    Event event{EventKind::TalkStatusChange};
    event.handler = serverConnectionHandlerID;
    event.status = status;
    event.clientId = clientID;
    enqueueEvent(plugin(), std::move(event));
}

int ts3plugin_onTextMessageEvent(uint64, anyID targetMode, anyID, anyID, const char* fromName, const char*,
                                 const char* message, int ffIgnored) {
    if (!ffIgnored)
        messageArrived(fromName, message, textMessageSuffix(targetMode));
    return 0;
}

int ts3plugin_onClientPokeEvent(uint64, anyID, const char* pokerName, const char*, const char* message,
                                int ffIgnored) {
    if (!ffIgnored)
        messageArrived(pokerName, message, POKE_SUFFIX);
    return 0;
}

void ts3plugin_onClientMoveEvent(uint64 serverConnectionHandlerID, anyID, uint64, uint64, int, const char*) {
    clientMoveEvent(serverConnectionHandlerID);
}

void ts3plugin_onClientMoveTimeoutEvent(uint64 serverConnectionHandlerID, anyID, uint64, uint64, int,
                                        const char*) {
    clientMoveEvent(serverConnectionHandlerID);
}

void ts3plugin_onClientMoveMovedEvent(uint64 serverConnectionHandlerID, anyID, uint64, uint64, int, anyID,
                                      const char*, const char*, const char*) {
    clientMoveEvent(serverConnectionHandlerID);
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
