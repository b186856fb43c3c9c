// The plugin's calls into the client's table: a table the client left short
// answers as failed calls, and a display name always comes back terminated.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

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
    EXPECT_NE(host::flushSelfUpdates(empty, 1, "code"), host::ERROR_OK);
    EXPECT_NE(host::clientVariable(empty, 1, 2, host::CLIENT_AWAY, &status), host::ERROR_OK);
    EXPECT_NE(host::channelOfClient(empty, 1, 2, &channel), host::ERROR_OK);
    EXPECT_NE(host::channelName(empty, 1, 2, name), host::ERROR_OK);
    EXPECT_NE(host::channelList(empty, 1, channels), host::ERROR_OK);
    EXPECT_NE(host::channelClientList(empty, 1, 2, clients), host::ERROR_OK);
    EXPECT_NE(host::requestMove(empty, 1, 2, 3), host::ERROR_OK);
    EXPECT_NE(host::displayName(empty, 1, 2, displayName), host::ERROR_OK);
    EXPECT_STREQ(displayName, "");
    char configPath[host::CONFIG_PATH_BUFFER] = "stale";
    EXPECT_FALSE(host::configPath(empty, configPath));
    EXPECT_STREQ(configPath, "");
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

// A client that hands out its own blocks while it answers, and on failure
// still writes a pointer through the result; freeMemory notes what it gets.
namespace handing {
char name[] = "Lobby";
uint64 channels[] = {10, 0};
anyID clients[] = {1, 0};
char scribbledName[] = "stale";
uint64 scribbledChannels[] = {99, 0};
anyID scribbledClients[] = {99, 0};
bool failing = false;
std::vector<void*> freed;

template <typename T>
unsigned int answer(T** result, T* handed, T* scribbled) {
    *result = failing ? scribbled : handed;
    return failing ? 5 : host::ERROR_OK;
}
unsigned int channelName(uint64, uint64, std::size_t, char** result) {
    return answer(result, name, scribbledName);
}
unsigned int channelList(uint64, uint64** result) {
    return answer(result, channels, scribbledChannels);
}
unsigned int channelClientList(uint64, uint64, anyID** result) {
    return answer(result, clients, scribbledClients);
}
unsigned int freeMemory(void* pointer) {
    freed.push_back(pointer);
    return host::ERROR_OK;
}
}  // namespace handing

// What a holder held after a successful call into it, then after a failed one;
// the holder goes last.
template <typename T, typename Call>
std::vector<void*> fillThenFail(const TS3Functions& table, Call call) {
    host::ClientMemory<T> held(table);
    std::vector<void*> seen;
    handing::failing = false;
    EXPECT_EQ(call(held), host::ERROR_OK);
    seen.push_back(held.get());
    handing::failing = true;
    EXPECT_EQ(call(held), 5u);
    seen.push_back(held.get());
    EXPECT_TRUE(handing::freed.empty()) << "given back while the holder lives";
    return seen;
}

// A failed call into a holder that already holds an answer keeps that answer,
// to be given back once when the holder goes, and never gives back what the
// client wrote while failing: that is no block the client handed out.
TEST(HostCallsTest, AFailedCallKeepsWhatTheHolderHeldAndFreesNothingOfItsOwn) {
    TS3Functions table{};
    table.members[host::getChannelVariableAsString] =
        reinterpret_cast<AnyFunction>(static_cast<host::GetChannelVariableAsStringFn>(handing::channelName));
    table.members[host::getChannelList] =
        reinterpret_cast<AnyFunction>(static_cast<host::GetChannelListFn>(handing::channelList));
    table.members[host::getChannelClientList] =
        reinterpret_cast<AnyFunction>(static_cast<host::GetChannelClientListFn>(handing::channelClientList));
    table.members[host::freeMemory] =
        reinterpret_cast<AnyFunction>(static_cast<host::FreeMemoryFn>(handing::freeMemory));

    using Lookup = std::function<std::vector<void*>()>;
    const struct {
        const char* name;
        Lookup lookup;
        void* handed;
    } cases[] = {
        {"channel name",
         [&] {
             return fillThenFail<char>(table,
                                       [&](auto& held) { return host::channelName(table, 1, 10, held); });
         },
         handing::name},
        {"channel list",
         [&] {
             return fillThenFail<uint64>(table,
                                         [&](auto& held) { return host::channelList(table, 1, held); });
         },
         handing::channels},
        {"channel client list",
         [&] {
             return fillThenFail<anyID>(
                 table, [&](auto& held) { return host::channelClientList(table, 1, 10, held); });
         },
         handing::clients},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handing::freed.clear();
        EXPECT_EQ(c.lookup(), (std::vector<void*>{c.handed, c.handed}));
        EXPECT_EQ(handing::freed, std::vector<void*>{c.handed});
    }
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

// A client that fails yet writes through the result, which the plugin must not take for an answer.
unsigned int scribbleParent(uint64, uint64, uint64* result) {
    *result = 99;
    return 5;
}
unsigned int scribbleOrder(uint64, uint64, std::size_t, uint64* result) {
    *result = 99;
    return 5;
}

// Where a channel sits in the tree: the client's answer on success, and on
// any failure the result as it was.
TEST(HostCallsTest, TreeLookupsWriteOnlyWhatTheClientAnswered) {
    clientstandin::reset();
    clientstandin::addConnection(1, host::STATUS_ESTABLISHED, 1);
    clientstandin::addChannel(1, 10, "Lobby");
    clientstandin::addChannel(1, 11, "Games");
    clientstandin::addChannel(1, 12, "Music");
    ASSERT_TRUE(clientstandin::setChannelParent(1, 12, 10));
    ASSERT_TRUE(clientstandin::setChannelParent(1, 11, 10));
    const TS3Functions standin = clientstandin::functionTable();
    const TS3Functions empty{};
    TS3Functions scribbling{};
    scribbling.members[host::getParentChannelOfChannel] =
        reinterpret_cast<AnyFunction>(static_cast<host::GetParentChannelOfChannelFn>(scribbleParent));
    scribbling.members[host::getChannelVariableAsUInt64] =
        reinterpret_cast<AnyFunction>(static_cast<host::GetChannelVariableAsUInt64Fn>(scribbleOrder));

    using Lookup = unsigned int (*)(const TS3Functions&, uint64, uint64, uint64*);
    struct Case {
        const char* name;
        Lookup lookup;
        const TS3Functions* table;
        uint64 channel;
        unsigned int error;
        uint64 result;
    };
    const Case cases[] = {
        {"parent of a sub-channel", host::parentChannel, &standin, 11, host::ERROR_OK, 10},
        {"parent at the root", host::parentChannel, &standin, 10, host::ERROR_OK, 0},
        {"parent of an unknown channel", host::parentChannel, &standin, 77,
         clientstandin::ERROR_UNKNOWN_CHANNEL, 7},
        {"parent, member missing", host::parentChannel, &empty, 11, host::ERROR_MEMBER_MISSING, 7},
        {"parent, failed and written", host::parentChannel, &scribbling, 11, 5, 7},
        // 12 was added after 11 and is under the same parent, so it is shown below it.
        {"order below a sibling", host::channelOrder, &standin, 12, host::ERROR_OK, 11},
        {"order first of its siblings", host::channelOrder, &standin, 11, host::ERROR_OK, 0},
        {"order of an unknown channel", host::channelOrder, &standin, 77,
         clientstandin::ERROR_UNKNOWN_CHANNEL, 7},
        {"order, member missing", host::channelOrder, &empty, 11, host::ERROR_MEMBER_MISSING, 7},
        {"order, failed and written", host::channelOrder, &scribbling, 11, 5, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64 result = 7;
        EXPECT_EQ(c.lookup(*c.table, 1, c.channel, &result), c.error);
        EXPECT_EQ(result, c.result);
    }

    // The order is asked for by its flag, and the client saw every channel asked about.
    const auto orders = clientstandin::calls(host::getChannelVariableAsUInt64);
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[0].args[0], 12u);
    EXPECT_EQ(orders[0].args[1], host::CHANNEL_ORDER);
    EXPECT_EQ(clientstandin::calls(host::getParentChannelOfChannel).size(), 3u);
    clientstandin::reset();
}

// The stand-in answers only the order among the channel's integer variables,
// fails like every member, and hands the list out in the order it is told.
TEST(HostCallsTest, StandInTreeAnswers) {
    clientstandin::reset();
    clientstandin::addConnection(1, host::STATUS_ESTABLISHED, 1);
    clientstandin::addChannels(1, 3, 10);
    const TS3Functions table = clientstandin::functionTable();
    auto orderFn =
        reinterpret_cast<host::GetChannelVariableAsUInt64Fn>(table.members[host::getChannelVariableAsUInt64]);
    uint64 result = 7;
    EXPECT_EQ(orderFn(1, 11, host::CHANNEL_NAME, &result), clientstandin::ERROR_UNKNOWN_FLAG);
    EXPECT_EQ(orderFn(1, 11, host::CHANNEL_ORDER, nullptr), clientstandin::ERROR_NULL_ARGUMENT);
    EXPECT_EQ(result, 7u);

    // An order set by hand is answered as it stands, however wrong; nullopt derives it again.
    ASSERT_TRUE(clientstandin::setChannelOrder(1, 11, 99));
    EXPECT_EQ(host::channelOrder(table, 1, 11, &result), host::ERROR_OK);
    EXPECT_EQ(result, 99u);
    ASSERT_TRUE(clientstandin::setChannelOrder(1, 11, std::nullopt));
    EXPECT_EQ(host::channelOrder(table, 1, 11, &result), host::ERROR_OK);
    EXPECT_EQ(result, 10u);
    // Removing a channel closes the gap it leaves among its siblings.
    ASSERT_TRUE(clientstandin::removeChannel(1, 11));
    EXPECT_EQ(host::channelOrder(table, 1, 12, &result), host::ERROR_OK);
    EXPECT_EQ(result, 10u);
    EXPECT_FALSE(clientstandin::setChannelParent(1, 11, 0));
    EXPECT_FALSE(clientstandin::setChannelOrder(1, 11, 0));

    clientstandin::failMember(host::getParentChannelOfChannel, clientstandin::ERROR_INJECTED, 1);
    result = 7;
    EXPECT_EQ(host::parentChannel(table, 1, 10, &result), clientstandin::ERROR_INJECTED);
    EXPECT_EQ(host::parentChannel(table, 1, 10, &result), host::ERROR_OK);
    EXPECT_EQ(result, 0u);
    clientstandin::setConnectionStatus(1, host::STATUS_DISCONNECTED);
    EXPECT_EQ(host::parentChannel(table, 1, 10, &result), clientstandin::ERROR_NOT_CONNECTED);
    EXPECT_EQ(host::channelOrder(table, 1, 10, &result), clientstandin::ERROR_NOT_CONNECTED);
    clientstandin::setConnectionStatus(1, host::STATUS_ESTABLISHED);

    // Only the connection's channels, each once, make a list order.
    EXPECT_FALSE(clientstandin::setChannelListOrder(1, {12}));
    EXPECT_FALSE(clientstandin::setChannelListOrder(1, {12, 12}));
    EXPECT_FALSE(clientstandin::setChannelListOrder(1, {12, 77}));
    ASSERT_TRUE(clientstandin::setChannelListOrder(1, {12, 10}));
    clientstandin::addChannel(1, 13, "Late");
    {
        host::ClientMemory<uint64> channels(table);
        ASSERT_EQ(host::channelList(table, 1, channels), host::ERROR_OK);
        EXPECT_EQ(std::vector<uint64>(channels.get(), channels.get() + 4),
                  (std::vector<uint64>{12, 10, 13, 0}));
    }
    EXPECT_EQ(clientstandin::accountingProblems(), "");
    clientstandin::reset();
}

}  // namespace
