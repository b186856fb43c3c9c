// The plugin's calls into the client's table: a table the client left short
// answers as failed calls, and a display name always comes back terminated.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/client_standin.h"
#include "host/host_calls.h"

namespace {

TEST(HostCallsTest, AnEmptyTableAnswersEveryCallAsFailed) {
    const TS3Functions empty{};
    int status = 7;
    anyID id = 7;
    uint64 channel = 7;
    host::ClientMemory<char> name(empty);
    host::ClientMemory<uint64> channels(empty);
    host::ClientMemory<anyID> clients(empty);
    char displayName[host::DISPLAY_NAME_BUFFER] = "stale";

    EXPECT_EQ(host::currentHandler(empty), 0u);
    EXPECT_NE(host::connectionStatus(empty, 1, &status), host::ERROR_OK);
    EXPECT_NE(host::clientID(empty, 1, &id), host::ERROR_OK);
    EXPECT_NE(host::selfVariable(empty, 1, host::CLIENT_INPUT_MUTED, &status), host::ERROR_OK);
    EXPECT_NE(host::setSelfVariable(empty, 1, host::CLIENT_INPUT_MUTED, 1), host::ERROR_OK);
    EXPECT_NE(host::channelOfClient(empty, 1, 2, &channel), host::ERROR_OK);
    EXPECT_NE(host::channelName(empty, 1, 2, name), host::ERROR_OK);
    EXPECT_NE(host::channelList(empty, 1, channels), host::ERROR_OK);
    EXPECT_NE(host::channelClientList(empty, 1, 2, clients), host::ERROR_OK);
    EXPECT_NE(host::requestMove(empty, 1, 2, 3), host::ERROR_OK);
    EXPECT_NE(host::displayName(empty, 1, 2, displayName), host::ERROR_OK);
    EXPECT_STREQ(displayName, "");
    host::release(empty, &status);

    // Nothing was written through the out-parameters.
    EXPECT_EQ(status, 7);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(channel, 7u);
    EXPECT_EQ(name.get(), nullptr);
    EXPECT_EQ(channels.get(), nullptr);
    EXPECT_EQ(clients.get(), nullptr);
}

// What the client hands out goes back once when the holder goes, and a failed
// call leaves the holder with nothing to give back.
TEST(HostCallsTest, ClientMemoryIsGivenBackOnceAndOnlyWhenHandedOut) {
    clientstandin::reset();
    clientstandin::addConnection(1, host::STATUS_ESTABLISHED, 1);
    clientstandin::addChannel(1, 10, "Lobby");
    clientstandin::addClient(1, 1, "me", 10);
    const TS3Functions table = clientstandin::functionTable();
    {
        host::ClientMemory<uint64> channels(table);
        host::ClientMemory<anyID> clients(table);
        host::ClientMemory<char> name(table);
        ASSERT_EQ(host::channelList(table, 1, channels), host::ERROR_OK);
        ASSERT_EQ(host::channelClientList(table, 1, 10, clients), host::ERROR_OK);
        ASSERT_EQ(host::channelName(table, 1, 10, name), host::ERROR_OK);
        EXPECT_EQ(channels.get()[0], 10u);
        EXPECT_EQ(clients.get()[0], 1u);
        EXPECT_STREQ(name.get(), "Lobby");
        EXPECT_EQ(clientstandin::outstanding(), 3u);

        // A second answer into the same holder gives the first one back.
        ASSERT_EQ(host::channelName(table, 1, 10, name), host::ERROR_OK);
        EXPECT_EQ(clientstandin::outstanding(), 3u);

        clientstandin::failMember(host::getChannelList);
        host::ClientMemory<uint64> failed(table);
        EXPECT_NE(host::channelList(table, 1, failed), host::ERROR_OK);
        EXPECT_EQ(failed.get(), nullptr);
    }
    EXPECT_EQ(clientstandin::handedOut(), 4u);
    EXPECT_EQ(clientstandin::accountingProblems(), "");
    clientstandin::reset();
}

TEST(HostCallsTest, ADisplayNameThatFillsTheBufferIsCutAndTerminated) {
    clientstandin::reset();
    clientstandin::addConnection(1, host::STATUS_ESTABLISHED, 1);
    clientstandin::addChannel(1, 10, "Lobby");
    const std::string longName(600, 'x');
    clientstandin::addClient(1, 2, longName, 10);
    clientstandin::setUnterminatedNames(true);
    const TS3Functions table = clientstandin::functionTable();

    char buffer[host::DISPLAY_NAME_BUFFER];
    std::memset(buffer, 'y', sizeof buffer);
    EXPECT_EQ(host::displayName(table, 1, 2, buffer), host::ERROR_OK);
    EXPECT_EQ(std::string(buffer), longName.substr(0, host::DISPLAY_NAME_BUFFER - 1));

    // The request the client saw asked for the whole buffer.
    const auto calls = clientstandin::calls(host::getClientDisplayName);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[1], host::DISPLAY_NAME_BUFFER);
    clientstandin::reset();
}

TEST(HostCallsTest, TheMovePassesAnEmptyPasswordAndNoReturnCode) {
    clientstandin::reset();
    clientstandin::addConnection(1, host::STATUS_ESTABLISHED, 1);
    clientstandin::addChannel(1, 10, "Lobby");
    clientstandin::addChannel(1, 11, "Games");
    clientstandin::addClient(1, 1, "me", 10);
    const TS3Functions table = clientstandin::functionTable();

    EXPECT_EQ(host::requestMove(table, 1, 1, 11), host::ERROR_OK);
    const auto calls = clientstandin::calls(host::requestClientMove);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, std::optional<std::string>(""));
    EXPECT_EQ(calls[0].returnCode, std::nullopt);
    EXPECT_EQ(clientstandin::channelOfClient(1, 1), std::optional<uint64>(11));
    clientstandin::reset();
}

}  // namespace
