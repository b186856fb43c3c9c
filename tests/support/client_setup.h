// Shapes of the client stand-in that many tests start from: who sits in
// which channel, and the marks the client keeps for them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"

namespace testsupport {

// A client as a test seats it.
struct Seat {
    anyID id;
    std::string name;
};

// The clients join the channel in this order, which is the order its list
// shows them in.
inline ::testing::AssertionResult addClientsTo(uint64 handler, uint64 channel,
                                               const std::vector<Seat>& clients) {
    for (const Seat& client : clients) {
        if (!clientstandin::addClient(handler, client.id, client.name, channel))
            return ::testing::AssertionFailure()
                   << "client " << client.id << " (" << client.name << ") could not join channel " << channel
                   << " of connection " << handler;
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult addChannelWith(uint64 handler, uint64 channel, const std::string& name,
                                                 const std::vector<Seat>& clients) {
    if (!clientstandin::addChannel(handler, channel, name))
        return ::testing::AssertionFailure()
               << "connection " << handler << " has no room for channel " << channel;
    return addClientsTo(handler, channel, clients);
}

// Lobby with the user, "Me", first and `others` after it.
inline ::testing::AssertionResult addLobby(uint64 handler, anyID own, uint64 lobby,
                                           const std::vector<Seat>& others = {}) {
    std::vector<Seat> clients{{own, "Me"}};
    clients.insert(clients.end(), others.begin(), others.end());
    return addChannelWith(handler, lobby, "Lobby", clients);
}

// A server tab the user is not looking at: the user and Bo in Hall.
inline ::testing::AssertionResult addHallTab(uint64 handler, anyID own, uint64 hall, anyID bo) {
    if (!clientstandin::addConnection(handler, host::STATUS_ESTABLISHED, own))
        return ::testing::AssertionFailure() << "the client has connection " << handler << " already";
    return addChannelWith(handler, hall, "Hall", {{own, "Me"}, {bo, "Bo"}});
}

// What the client's own tree shows beside a client, 0 or 1 each.
struct Marks {
    int microphone;
    int speakers;
    int away;
};

// The user's own, as its self variables.
inline ::testing::AssertionResult setOwnMarks(uint64 handler, const Marks& marks) {
    if (clientstandin::setSelfVariable(handler, host::CLIENT_INPUT_MUTED, marks.microphone) &&
        clientstandin::setSelfVariable(handler, host::CLIENT_OUTPUT_MUTED, marks.speakers) &&
        clientstandin::setSelfVariable(handler, host::CLIENT_AWAY, marks.away))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "connection " << handler << " keeps no self variables";
}

// Another client's, as the client's variables of it.
inline ::testing::AssertionResult setClientMarks(uint64 handler, anyID client, const Marks& marks) {
    if (clientstandin::setClientVariable(handler, client, host::CLIENT_INPUT_MUTED, marks.microphone) &&
        clientstandin::setClientVariable(handler, client, host::CLIENT_OUTPUT_MUTED, marks.speakers) &&
        clientstandin::setClientVariable(handler, client, host::CLIENT_AWAY, marks.away))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "connection " << handler << " has no client " << client;
}

}  // namespace testsupport
