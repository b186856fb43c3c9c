#include "client/community_server.h"

#include <optional>
#include <vector>

namespace clientstandin {

namespace {

constexpr int RETAIN_VISIBILITY = 1;
constexpr int LEAVE_VISIBILITY = 2;
// Names the invoker, with ID 0, in channel events, and stands in for a kicker the model doesn't
// know.
const char* const SERVER_NAME = "Server";

struct SeedChannel {
    uint64 id;
    const char* name;
    uint64 parent;
};

// Siblings in the tree's order; the stand-in shows each below the one added
// before it under the same parent.
const SeedChannel CHANNELS[] = {
    {community::HEADING, "[cspacer0]Welcome to the Lounge", 0},
    {community::LOBBY, "Lobby", 0},
    {community::GAMING, "Gaming", 0},
    {community::SQUAD_A, "Squad A", community::GAMING},
    {community::TACTICS, "Tactics", community::SQUAD_A},
    {community::SQUAD_B, "Squad B", community::GAMING},
    {community::RULE, "[*spacer1]-=", 0},
    {community::MUSIC, "Music", 0},
    {community::RIGHT_SPACER, "[rspacer2]Members", 0},
    {community::MEMBERS, "Members Only", 0},
    {community::FULL, "Full House", 0},
    {community::BLANK_SPACER, "[spacer3]", 0},
    {community::AFK, "AFK", 0},
};

// An ID of 0 names no client, so it yields "Server" too.
std::string kickerName(uint64 handler, anyID kickerId) {
    return clientName(handler, kickerId).value_or(SERVER_NAME);
}

}  // namespace

// Needs a connection that exists and has no channels yet: a taken ID stops the loop, and an extra
// channel would make setChannelListOrder refuse the list. On false, whatever was added before the
// failure stays in the model.
bool seedCommunityServer(uint64 handler, const std::string& ownName) {
    std::vector<uint64> listed;
    for (const SeedChannel& channel : CHANNELS) {
        // Setting the parent works the derived orders out again: Squad B follows Squad A, its
        // previous sibling under Gaming, although Tactics was added between them.
        if (!addChannel(handler, channel.id, channel.name) ||
            !setChannelParent(handler, channel.id, channel.parent))
            return false;
        listed.push_back(channel.id);
    }
    // The client's own order: by ID from the back, which is not the tree's.
    std::vector<uint64> handedOut(listed.rbegin(), listed.rend());
    // 0 when the connection has no own client; the lobby then stays empty and seeding still
    // succeeds.
    const anyID own = ownClientId(handler).value_or(0);
    return setChannelListOrder(handler, handedOut) &&
           setMoveRefusal(handler, community::MEMBERS, SERVER_ERROR_CHANNEL_PASSWORD,
                          "invalid channel password") &&
           setMoveRefusal(handler, community::FULL, SERVER_ERROR_CHANNEL_FULL, "channel maxclient reached") &&
           (own == 0 || addClient(handler, own, ownName, community::LOBBY));
}

// Takes the whole queue first, so an answer to a request the plugin makes from inside one of these
// events waits for the next call. Returns how many were delivered, 0 when none waited.
std::size_t deliverServerAnswers(const PluginModule& plugin) {
    const std::vector<ServerAnswer> answers = takeServerAnswers();
    for (const ServerAnswer& answer : answers) {
        // One deliver per answer, so in locking mode the client lock is released between two
        // events.
        deliver([&] {
            if (answer.permission)
                plugin.onServerPermissionErrorEvent(answer.handler, answer.message.c_str(), answer.error,
                                                    answer.returnCode.c_str(), 0);
            else
                plugin.onServerErrorEvent(answer.handler, answer.message.c_str(), answer.error,
                                          answer.returnCode.c_str(), "");
        });
    }
    return answers.size();
}

bool kickFromChannel(const PluginModule& plugin, uint64 handler, anyID clientId, uint64 toChannel,
                     anyID kickerId, const std::string& reason) {
    // Read before the move, since afterwards the model only knows the new channel.
    const std::optional<uint64> from = channelOfClient(handler, clientId);
    if (!from || !moveClient(handler, clientId, toChannel))
        return false;
    const std::string kicker = kickerName(handler, kickerId);
    deliver([&] {
        plugin.onClientKickFromChannelEvent(handler, clientId, *from, toChannel, RETAIN_VISIBILITY, kickerId,
                                            kicker.c_str(), "", reason.c_str());
    });
    return true;
}

namespace {

// The user's connection ends with the user; anyone else just goes.
template <typename Tell>
bool leaveServer(const PluginModule& plugin, uint64 handler, anyID clientId, Tell tell) {
    const std::optional<uint64> from = channelOfClient(handler, clientId);
    if (!from)
        return false;
    // Another client is removed before its event, but the user stays in the model and connected
    // during theirs, so the plugin can still query the connection there.
    const bool isUser = ownClientId(handler) == clientId;
    if (!isUser)
        removeClient(handler, clientId);
    deliver([&] { tell(*from); });
    if (isUser) {
        // The status changes before its event, so a plugin that asks from inside it already gets
        // STATUS_DISCONNECTED.
        setConnectionStatus(handler, host::STATUS_DISCONNECTED);
        deliver([&] { plugin.onConnectStatusChangeEvent(handler, host::STATUS_DISCONNECTED, 0); });
    }
    return true;
}

}  // namespace

bool kickFromServer(const PluginModule& plugin, uint64 handler, anyID clientId, anyID kickerId,
                    const std::string& reason) {
    // Looked up before leaveServer removes the client: if a client other than the user is its own
    // kicker, its name would be gone by the time the event runs.
    const std::string kicker = kickerName(handler, kickerId);
    return leaveServer(plugin, handler, clientId, [&](uint64 from) {
        plugin.onClientKickFromServerEvent(handler, clientId, from, 0, LEAVE_VISIBILITY, kickerId,
                                           kicker.c_str(), "", reason.c_str());
    });
}

// The duration only travels in the event; nothing is kept in the model, so the same ID can be
// added again at once.
bool banFromServer(const PluginModule& plugin, uint64 handler, anyID clientId, anyID kickerId,
                   const std::string& reason, uint64 seconds) {
    const std::string kicker = kickerName(handler, kickerId);
    return leaveServer(plugin, handler, clientId, [&](uint64 from) {
        plugin.onClientBanFromServerEvent(handler, clientId, from, 0, LEAVE_VISIBILITY, kickerId,
                                          kicker.c_str(), "", seconds, reason.c_str());
    });
}

bool renameClientAndTell(const PluginModule& plugin, uint64 handler, anyID clientId,
                         const std::string& name) {
    if (!renameClient(handler, clientId, name))
        return false;
    deliver([&] { plugin.onClientDisplayNameChanged(handler, clientId, name.c_str(), ""); });
    return true;
}

bool setClientVariableAndTell(const PluginModule& plugin, uint64 handler, anyID clientId, std::size_t flag,
                              int value) {
    if (!setClientVariable(handler, clientId, flag, value))
        return false;
    const std::string name = clientName(handler, clientId).value_or("");
    // The client is named as its own invoker, as when someone mutes themselves.
    deliver([&] { plugin.onUpdateClientEvent(handler, clientId, clientId, name.c_str(), ""); });
    return true;
}

bool renameChannelAndTell(const PluginModule& plugin, uint64 handler, uint64 channelId,
                          const std::string& name) {
    if (!renameChannel(handler, channelId, name))
        return false;
    // The event doesn't carry the new name, so the plugin has to ask for it and the rename must
    // come first.
    deliver([&] { plugin.onUpdateChannelEditedEvent(handler, channelId, 0, SERVER_NAME, ""); });
    return true;
}

bool createChannelAndTell(const PluginModule& plugin, uint64 handler, uint64 channelId,
                          const std::string& name, uint64 parent) {
    // Between the two calls the channel sits at the root; the event waits until its parent is set.
    if (!addChannel(handler, channelId, name) || !setChannelParent(handler, channelId, parent))
        return false;
    deliver([&] { plugin.onNewChannelCreatedEvent(handler, channelId, parent, 0, SERVER_NAME, ""); });
    return true;
}

bool deleteChannelAndTell(const PluginModule& plugin, uint64 handler, uint64 channelId) {
    if (!removeChannel(handler, channelId))
        return false;
    // The channel's clients left the model with it and get no events of their own; its
    // sub-channels still name it as their parent.
    deliver([&] { plugin.onDelChannelEvent(handler, channelId, 0, SERVER_NAME, ""); });
    return true;
}

bool moveChannelAndTell(const PluginModule& plugin, uint64 handler, uint64 channelId, uint64 parent) {
    if (!setChannelParent(handler, channelId, parent))
        return false;
    deliver([&] { plugin.onChannelMoveEvent(handler, channelId, parent, 0, SERVER_NAME, ""); });
    return true;
}

}  // namespace clientstandin
