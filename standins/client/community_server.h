// The stand-in set up as a typical community server, and the server's doings
// a client reports through events of their own: kicks, bans, renames, channel
// changes and the answers to requests. Each control changes the model first,
// then delivers the event to the plugin module (through deliver, so locking
// mode holds), as the client does.
#pragma once

#include <cstddef>
#include <string>

#include "client/client_standin.h"
#include "client/plugin_module.h"

namespace clientstandin {

// Error codes the demo server answers a refused move with (any non-zero
// value is a refusal; these are only names for the stand-in's own).
constexpr unsigned int SERVER_ERROR_CHANNEL_PASSWORD = 0x0305;
constexpr unsigned int SERVER_ERROR_CHANNEL_FULL = 0x0307;

// The channels of the community server, by ID. Root level, in the tree's
// order: a centred spacer heading, Lobby (the user's, where people land),
// Gaming (with Squad A, Squad B, and Squad A's Tactics two levels down), a
// repeated rule, Music, a right-aligned spacer, a members-only channel with a
// password, a full one, a plain spacer with no text, AFK. getChannelList hands
// them out in another order, as a real client does.
namespace community {
constexpr uint64 HEADING = 10;
constexpr uint64 LOBBY = 11;
constexpr uint64 GAMING = 12;
constexpr uint64 SQUAD_A = 13;
constexpr uint64 TACTICS = 14;
constexpr uint64 SQUAD_B = 15;
constexpr uint64 RULE = 16;
constexpr uint64 MUSIC = 17;
constexpr uint64 RIGHT_SPACER = 18;
constexpr uint64 MEMBERS = 19;
constexpr uint64 FULL = 20;
constexpr uint64 BLANK_SPACER = 21;
constexpr uint64 AFK = 22;
}  // namespace community

// Adds the channels above to a connection that has none, the user (with the
// connection's own ID, named `ownName`) in Lobby; moves into MEMBERS and FULL
// are refused by the server. False when a channel could not be added.
bool seedCommunityServer(uint64 handler, const std::string& ownName);

// Delivers the answers the server owes, oldest first, each through the error
// event (or the permission error event) with its return code. Returns how
// many were delivered.
std::size_t deliverServerAnswers(const PluginModule& plugin);

// The client is moved to `toChannel` by the kicker (a client on the server)
// and the plugin told, with the reason.
bool kickFromChannel(const PluginModule& plugin, uint64 handler, anyID clientId, uint64 toChannel,
                     anyID kickerId, const std::string& reason);
// The client leaves the server. For the user the connection ends too, and
// the plugin is told of that after the kick, as the client does.
bool kickFromServer(const PluginModule& plugin, uint64 handler, anyID clientId, anyID kickerId,
                    const std::string& reason);
bool banFromServer(const PluginModule& plugin, uint64 handler, anyID clientId, anyID kickerId,
                   const std::string& reason, uint64 seconds);

bool renameClientAndTell(const PluginModule& plugin, uint64 handler, anyID clientId, const std::string& name);
// The client mutes or unmutes its microphone or speakers, or goes away or
// comes back (a flag of clientVariable), itself the invoker.
bool setClientVariableAndTell(const PluginModule& plugin, uint64 handler, anyID clientId, std::size_t flag,
                              int value);
bool renameChannelAndTell(const PluginModule& plugin, uint64 handler, uint64 channelId,
                          const std::string& name);
// A channel is made the last of its parent's children.
bool createChannelAndTell(const PluginModule& plugin, uint64 handler, uint64 channelId,
                          const std::string& name, uint64 parent);
bool deleteChannelAndTell(const PluginModule& plugin, uint64 handler, uint64 channelId);
bool moveChannelAndTell(const PluginModule& plugin, uint64 handler, uint64 channelId, uint64 parent);

}  // namespace clientstandin
