// The channel tree: each channel followed by its sub-channels, siblings in
// their order, from places that come in any order and may be wrong in every
// way a client's answers can be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "client/client_standin.h"
#include "host/host_calls.h"
#include "model/channel_tree.h"

namespace {

ChannelPlace at(uint64 id, uint64 parent, uint64 order) {
    return {id, parent, order, true};
}

// A channel whose lookups failed; what it holds must not matter.
ChannelPlace lost(uint64 id) {
    return {id, 5, 5, false};
}

// "1 .2 ..3 4": the IDs in order, a dot per level of depth.
std::string shape(const std::vector<TreeChannel>& tree) {
    std::string text;
    for (const TreeChannel& channel : tree) {
        if (!text.empty())
            text += ' ';
        text += std::string(static_cast<std::size_t>(std::max(channel.depth, 0)), '.') +
                std::to_string(channel.id);
    }
    return text;
}

struct TreeCase {
    const char* name;
    std::vector<ChannelPlace> places;  // in the list's order
    const char* tree;
};

TEST(ChannelTree, GoodTreesComeOutDepthFirstWhateverTheListOrder) {
    const TreeCase cases[] = {
        {"nothing", {}, ""},
        {"one level, listed backwards", {at(3, 0, 2), at(2, 0, 1), at(1, 0, 0)}, "1 2 3"},
        {"two levels of sub-channels, shuffled",
         {at(4, 2, 3), at(6, 0, 1), at(2, 1, 0), at(5, 1, 2), at(1, 0, 0), at(3, 2, 0)},
         "1 .2 ..3 ..4 .5 6"},
        {"sub-channels of the last root channel",
         {at(2, 0, 0), at(9, 8, 0), at(8, 2, 0), at(7, 0, 2)},
         "2 .8 ..9 7"},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shape(buildChannelTree(c.places)), c.tree);
    }
}

// What cannot be placed goes after its siblings in the list's order (at the
// root level when its parent is of no use), and still brings along what is
// shown below it and what sits below it.
TEST(ChannelTree, BrokenTreesKeepEveryChannelOnce) {
    const TreeCase cases[] = {
        {"a failed lookup in the middle of a chain, listed after what follows it",
         {at(3, 0, 2), lost(2), at(1, 0, 0)},
         "1 2 3"},
        {"every lookup failed", {lost(3), lost(1), lost(2)}, "3 1 2"},
        {"a channel with a failed lookup keeps its sub-channels",
         {lost(1), at(2, 1, 0), at(3, 0, 0)},
         "3 1 .2"},
        {"an order that names a channel of another parent",
         {at(1, 0, 0), at(2, 1, 0), at(3, 0, 2), at(4, 0, 1)},
         "1 .2 4 3"},
        {"an order that names a channel not in the list", {at(1, 0, 0), at(2, 0, 99), at(3, 0, 1)}, "1 3 2"},
        {"a channel shown below itself", {at(1, 0, 1), at(2, 0, 0)}, "2 1"},
        {"two channels claim the same place: the first in the list keeps it",
         {at(1, 0, 0), at(3, 0, 1), at(2, 0, 1), at(4, 0, 2)},
         "1 3 2 4"},
        {"two firsts among siblings", {at(3, 0, 2), at(2, 0, 0), at(1, 0, 0)}, "2 3 1"},
        {"no first among siblings: a loop of orders", {at(1, 0, 2), at(2, 0, 3), at(3, 0, 1)}, "1 3 2"},
        {"a loop of orders beside a good chain",
         {at(5, 0, 0), at(2, 0, 3), at(3, 0, 2), at(6, 0, 5)},
         "5 6 2 3"},
        {"a parent not in the list", {at(1, 0, 0), at(2, 99, 0), at(3, 1, 0)}, "1 .3 2"},
        {"a channel that is its own parent", {at(1, 1, 0), at(2, 0, 0)}, "2 1"},
        {"a loop of parents, with a sub-channel hanging below it",
         {at(1, 2, 0), at(2, 1, 0), at(3, 1, 0), at(4, 0, 0)},
         "4 1 .3 2"},
        {"a loop of parents takes no place among the root's channels",
         {at(1, 2, 0), at(2, 1, 0), at(4, 0, 0), at(5, 0, 4)},
         "4 5 1 2"},
        {"a repeated ID and the root's ID 0", {at(1, 0, 0), at(0, 0, 0), at(2, 0, 1), at(1, 0, 2)}, "1 2"},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shape(buildChannelTree(c.places)), c.tree);
    }
}

// Random answers, many of them wrong: every channel comes out once, at the
// root level or right below the channel it names as its parent.
TEST(ChannelTree, RandomPlacesKeepEveryChannelOnceBelowItsParent) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 2000; ++round) {
        const int count = std::uniform_int_distribution<int>(0, 40)(random);
        // IDs from a small range, so places name each other (and repeat) often.
        std::uniform_int_distribution<uint64> id(0, 48);
        std::vector<ChannelPlace> places;
        for (int i = 0; i < count; ++i) {
            const bool known = std::uniform_int_distribution<int>(0, 9)(random) != 0;
            places.push_back({id(random) + 1, id(random) % 3 == 0 ? 0 : id(random), id(random), known});
        }
        SCOPED_TRACE("round " + std::to_string(round));

        const std::vector<TreeChannel> tree = buildChannelTree(places);
        std::unordered_map<uint64, const ChannelPlace*> first;
        for (const ChannelPlace& place : places)
            first.emplace(place.id, &place);
        ASSERT_EQ(tree.size(), first.size());
        std::unordered_set<uint64> seen;
        // The channel last seen at each depth, so a sub-channel's parent is the one at depth - 1.
        std::vector<uint64> path;
        for (const TreeChannel& channel : tree) {
            ASSERT_TRUE(first.count(channel.id)) << channel.id;
            ASSERT_TRUE(seen.insert(channel.id).second) << channel.id;
            ASSERT_LE(channel.depth, static_cast<int>(path.size()));
            const ChannelPlace& place = *first[channel.id];
            if (channel.depth > 0) {
                EXPECT_TRUE(place.known);
                EXPECT_EQ(place.parent, path[channel.depth - 1]) << channel.id;
            }
            if (place.known && place.parent == 0) {
                EXPECT_EQ(channel.depth, 0) << channel.id;
            }
            path.resize(channel.depth);
            path.push_back(channel.id);
        }
    }
}

// Ten thousand channels, nested as deep as they go and side by side listed
// backwards: no recursion to run out of, and no pass over the channels per
// channel.
TEST(ChannelTree, TenThousandChannels) {
    constexpr uint64 COUNT = 10000;
    std::vector<ChannelPlace> nested;
    std::vector<ChannelPlace> flat;
    for (uint64 id = COUNT; id >= 1; --id) {
        nested.push_back(at(id, id - 1, 0));
        flat.push_back(at(id, 0, id - 1));
    }
    const std::vector<TreeChannel> deep = buildChannelTree(nested);
    const std::vector<TreeChannel> wide = buildChannelTree(flat);
    ASSERT_EQ(deep.size(), COUNT);
    ASSERT_EQ(wide.size(), COUNT);
    for (uint64 i = 0; i < COUNT; ++i) {
        ASSERT_EQ(deep[i].id, i + 1);
        ASSERT_EQ(deep[i].depth, static_cast<int>(i));
        ASSERT_EQ(wide[i].id, i + 1);
        ASSERT_EQ(wide[i].depth, 0);
    }
}

class ChannelTreeFromClient : public ::testing::Test {
  protected:
    static constexpr uint64 HANDLER = 1;

    void SetUp() override {
        clientstandin::reset();
        ASSERT_TRUE(clientstandin::addConnection(HANDLER, host::STATUS_ESTABLISHED, 1));
        table = clientstandin::functionTable();
    }
    void TearDown() override {
        EXPECT_EQ(clientstandin::accountingProblems(), "");
        clientstandin::reset();
    }

    std::vector<TreeChannel> treeFromClient() {
        host::ClientMemory<uint64> channels(table);
        EXPECT_EQ(host::channelList(table, HANDLER, channels), host::ERROR_OK);
        return buildChannelTree(readChannelPlaces(table, HANDLER, channels.get()));
    }

    TS3Functions table{};
};

// Siblings keep the order they were added in, however the client lists them
// and wherever they were added between channels of other parents.
TEST_F(ChannelTreeFromClient, ShowsSiblingsInTheOrderTheyWereAdded) {
    const struct {
        uint64 id;
        uint64 parent;
    } added[] = {{1, 0}, {2, 1}, {7, 0}, {3, 2}, {5, 1}, {4, 2}, {8, 0}, {6, 5}};
    for (const auto& channel : added) {
        ASSERT_TRUE(clientstandin::addChannel(HANDLER, channel.id, "Channel"));
        ASSERT_TRUE(clientstandin::setChannelParent(HANDLER, channel.id, channel.parent));
    }
    EXPECT_EQ(shape(treeFromClient()), "1 .2 ..3 ..4 .5 ..6 7 8");
    ASSERT_TRUE(clientstandin::setChannelListOrder(HANDLER, {6, 8, 4, 2, 7, 1, 5, 3}));
    EXPECT_EQ(shape(treeFromClient()), "1 .2 ..3 ..4 .5 ..6 7 8");
    // A channel moved to another parent goes last among its new siblings.
    ASSERT_TRUE(clientstandin::setChannelParent(HANDLER, 2, 7));
    EXPECT_EQ(shape(treeFromClient()), "1 .5 ..6 7 .2 ..3 ..4 8");
}

// Two calls per channel, parent then order, even when the first fails; a
// channel with either lookup failed is not known.
TEST_F(ChannelTreeFromClient, ReadsTwoLookupsPerChannel) {
    ASSERT_TRUE(clientstandin::addChannels(HANDLER, 4, 10));
    ASSERT_TRUE(clientstandin::setChannelParent(HANDLER, 11, 10));
    host::ClientMemory<uint64> channels(table);
    ASSERT_EQ(host::channelList(table, HANDLER, channels), host::ERROR_OK);
    clientstandin::clearCalls();
    // The first channel's order and the second's parent fail.
    clientstandin::failMember(host::getChannelVariableAsUInt64, clientstandin::ERROR_INJECTED, 1);
    clientstandin::failCall(3);
    const std::vector<ChannelPlace> places = readChannelPlaces(table, HANDLER, channels.get());

    const auto calls = clientstandin::calls();
    ASSERT_EQ(calls.size(), 8u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].member,
                  i % 2 == 0 ? host::getParentChannelOfChannel : host::getChannelVariableAsUInt64);
        EXPECT_EQ(calls[i].args[0], 10 + i / 2);
    }
    ASSERT_EQ(places.size(), 4u);
    const bool known[] = {false, false, true, true};
    for (std::size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(places[i].id, 10 + i);
        EXPECT_EQ(places[i].known, known[i]);
    }
    EXPECT_EQ(places[3].parent, 0u);
    EXPECT_EQ(places[3].order, 12u);
    EXPECT_TRUE(readChannelPlaces(table, HANDLER, nullptr).empty());
}

}  // namespace
