// What the module exports: the functions the client calls, and the three items
// of the project template the module has always carried.
#pragma once

#include "host/host_functions.h"

#ifdef _WIN32
// exports.cpp includes this header, so its definitions are exported without repeating the
// attribute.
#define KORVANE_EXPORT __declspec(dllexport)
#else
// Keeps the symbol visible even when the module is built with hidden visibility as the default.
#define KORVANE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// The text is a literal that lives as long as the module is loaded; the client must not free it.
KORVANE_EXPORT const char* ts3plugin_name();
KORVANE_EXPORT const char* ts3plugin_version();
// The client loads only plugins whose number fits its own plugin interface, so the 26 returned and
// the signatures below have to change together.
KORVANE_EXPORT int ts3plugin_apiVersion();
KORVANE_EXPORT const char* ts3plugin_author();
KORVANE_EXPORT const char* ts3plugin_description();
// The table comes by value and is handed to setHostFunctions. The client calls this before
// ts3plugin_init, so start-up can already use the functions.
KORVANE_EXPORT void ts3plugin_setFunctionPointers(const struct TS3Functions funcs);
// Gives initPlugin's result, or 1 when it throws. The client takes 0 as success, so an exception
// counts as a failed start.
KORVANE_EXPORT int ts3plugin_init();
KORVANE_EXPORT void ts3plugin_shutdown();

// errorNumber is not passed on: a connection lost through an error is judged by newStatus alone.
KORVANE_EXPORT void ts3plugin_onConnectStatusChangeEvent(uint64 serverConnectionHandlerID, int newStatus,
                                                         unsigned int errorNumber);
KORVANE_EXPORT void ts3plugin_currentServerConnectionChanged(uint64 serverConnectionHandlerID);
// Any nonzero isReceivedWhisper counts as a whisper.
KORVANE_EXPORT void ts3plugin_onTalkStatusChangeEvent(uint64 serverConnectionHandlerID, int status,
                                                      int isReceivedWhisper, anyID clientID);
// A message with ffIgnored set is dropped before a posting is built. The result is 0 either way,
// which lets the client handle the message as usual.
KORVANE_EXPORT int ts3plugin_onTextMessageEvent(uint64 serverConnectionHandlerID, anyID targetMode,
                                                anyID toID, anyID fromID, const char* fromName,
                                                const char* fromUniqueIdentifier, const char* message,
                                                int ffIgnored);
// Returns 0 like the text message event. fromClientID is not passed on, so a poke, unlike a chat
// message, is not matched against a sender.
KORVANE_EXPORT int ts3plugin_onClientPokeEvent(uint64 serverConnectionHandlerID, anyID fromClientID,
                                               const char* pokerName, const char* pokerUniqueIdentity,
                                               const char* message, int ffIgnored);
// Only the destination counts: a move from channel 5 to 9 goes on as 9, and the 5 is dropped here.
KORVANE_EXPORT void ts3plugin_onClientMoveEvent(uint64 serverConnectionHandlerID, anyID clientID,
                                                uint64 oldChannelID, uint64 newChannelID, int visibility,
                                                const char* moveMessage);
// Passes on newChannelID as reported, where the server kick and ban put in 0 themselves.
KORVANE_EXPORT void ts3plugin_onClientMoveTimeoutEvent(uint64 serverConnectionHandlerID, anyID clientID,
                                                       uint64 oldChannelID, uint64 newChannelID,
                                                       int visibility, const char* timeoutMessage);
// The mover's name and message are dropped, so being moved by somebody posts no message, unlike
// being kicked.
KORVANE_EXPORT void ts3plugin_onClientMoveMovedEvent(uint64 serverConnectionHandlerID, anyID clientID,
                                                     uint64 oldChannelID, uint64 newChannelID, int visibility,
                                                     anyID moverID, const char* moverName,
                                                     const char* moverUniqueIdentifier,
                                                     const char* moveMessage);
// Only the flag goes on, not even the connection, so the change is noted without saying which
// server it came from.
KORVANE_EXPORT void ts3plugin_onClientSelfVariableUpdateEvent(uint64 serverConnectionHandlerID, int flag,
                                                              const char* oldValue, const char* newValue);
// Keeps the reported channel. While that is not 0, clientKicked gives makePosting 0 instead of the
// connection, so the kick does not count as the end of the connection.
KORVANE_EXPORT void ts3plugin_onClientKickFromChannelEvent(uint64 serverConnectionHandlerID, anyID clientID,
                                                           uint64 oldChannelID, uint64 newChannelID,
                                                           int visibility, anyID kickerID,
                                                           const char* kickerName,
                                                           const char* kickerUniqueIdentifier,
                                                           const char* kickMessage);
// Ignores newChannelID and passes 0, which makes clientKicked name the connection to makePosting
// as ending.
KORVANE_EXPORT void ts3plugin_onClientKickFromServerEvent(uint64 serverConnectionHandlerID, anyID clientID,
                                                          uint64 oldChannelID, uint64 newChannelID,
                                                          int visibility, anyID kickerID,
                                                          const char* kickerName,
                                                          const char* kickerUniqueIdentifier,
                                                          const char* kickMessage);
// Differs from the server kick only in its tag, BAN_SUFFIX. `time` is not passed on.
KORVANE_EXPORT void ts3plugin_onClientBanFromServerEvent(uint64 serverConnectionHandlerID, anyID clientID,
                                                         uint64 oldChannelID, uint64 newChannelID,
                                                         int visibility, anyID kickerID,
                                                         const char* kickerName,
                                                         const char* kickerUniqueIdentifier, uint64 time,
                                                         const char* kickMessage);
// This and the three channel events below pass on only the connection; which channel changed, and
// how, is dropped, as the tree is worked out anew.
KORVANE_EXPORT void ts3plugin_onNewChannelCreatedEvent(uint64 serverConnectionHandlerID, uint64 channelID,
                                                       uint64 channelParentID, anyID invokerID,
                                                       const char* invokerName,
                                                       const char* invokerUniqueIdentifier);
KORVANE_EXPORT void ts3plugin_onDelChannelEvent(uint64 serverConnectionHandlerID, uint64 channelID,
                                                anyID invokerID, const char* invokerName,
                                                const char* invokerUniqueIdentifier);
KORVANE_EXPORT void ts3plugin_onChannelMoveEvent(uint64 serverConnectionHandlerID, uint64 channelID,
                                                 uint64 newChannelParentID, anyID invokerID,
                                                 const char* invokerName,
                                                 const char* invokerUniqueIdentifier);
KORVANE_EXPORT void ts3plugin_onUpdateChannelEditedEvent(uint64 serverConnectionHandlerID, uint64 channelID,
                                                         anyID invokerID, const char* invokerName,
                                                         const char* invokerUniqueIdentifier);
// The new name is not passed on, only the client's ID, so whatever draws the name has to look it
// up.
KORVANE_EXPORT void ts3plugin_onClientDisplayNameChanged(uint64 serverConnectionHandlerID, anyID clientID,
                                                         const char* displayName,
                                                         const char* uniqueClientIdentifier);
KORVANE_EXPORT void ts3plugin_onUpdateClientEvent(uint64 serverConnectionHandlerID, anyID clientID,
                                                  anyID invokerID, const char* invokerName,
                                                  const char* invokerUniqueIdentifier);
KORVANE_EXPORT void ts3plugin_registerPluginID(const char* id);
// Success arrives here too, with error ERROR_OK, so that the plugin can forget the return code it
// sent.
KORVANE_EXPORT int ts3plugin_onServerErrorEvent(uint64 serverConnectionHandlerID, const char* errorMessage,
                                                unsigned int error, const char* returnCode,
                                                const char* extraMessage);
// Ends in the same serverAnswered as the event above; failedPermissionID is dropped, and
// errorMessage alone gives the reason.
KORVANE_EXPORT int ts3plugin_onServerPermissionErrorEvent(uint64 serverConnectionHandlerID,
                                                          const char* errorMessage, unsigned int error,
                                                          const char* returnCode,
                                                          unsigned int failedPermissionID);

// The hotkeys the plugin offers, called by the client after start-up: the
// client hands the table's entries and array back through freeMemory.
KORVANE_EXPORT void ts3plugin_initHotkeys(struct PluginHotkey*** hotkeys);
// The keyword is matched as text by hotkeyNamed, so it must know the same keywords as the table
// from ts3plugin_initHotkeys.
KORVANE_EXPORT void ts3plugin_onHotkeyEvent(const char* keyword);
// Memory the plugin allocated has to come back here, since client and module may use different
// runtime heaps.
KORVANE_EXPORT void ts3plugin_freeMemory(void* data);

KORVANE_EXPORT extern int nkorvanedll;
KORVANE_EXPORT int fnkorvanedll();
}

// Exporting the class exports its members as well, under mangled C++ names, as it stands outside
// the extern "C" block. It has no data members, so copying and assigning carry nothing over.
class KORVANE_EXPORT Ckorvanedll {
  public:
    // Has to be declared: the copy constructor declared below suppresses the implicit default one.
    Ckorvanedll();
    // Has to be spelled out, since declaring a move assignment would otherwise delete the implicit
    // copy constructor. There is no move constructor, so constructing from a temporary copies.
    Ckorvanedll(const Ckorvanedll&) = default;
    Ckorvanedll& operator=(const Ckorvanedll& other);
    Ckorvanedll& operator=(Ckorvanedll&& other) noexcept;
};
