// Figure 12: the channel tree of a server of 10,000 channels: 100 at the root,
// each with 99 sub-channels, which the client hands out in an order of its
// own. Read and built on this thread from the client stand-in, as a drawing
// would.
#include <algorithm>
#include <cstdio>

#include "figures.h"

#include "model/channel_tree.h"

namespace bench {

namespace {

constexpr std::size_t TREE_ROOTS = 100;
// One is taken off for the root itself: 10000 / 100 - 1 = 99, so 100 roots with 99 children each
// make up CROWD exactly. CROWD must stay a multiple of TREE_ROOTS for that.
constexpr std::size_t TREE_CHILDREN = CROWD / TREE_ROOTS - 1;

// Channels 1 to 100 are roots, with parent 0; the rest go to the roots in runs of 99. Channel 101
// gives 0 / 99 + 1 = 1, channel 199 gives 98 / 99 + 1 = 1, and channel 200 gives 99 / 99 + 1 = 2.
uint64 treeParent(uint64 channel) {
    return channel <= TREE_ROOTS ? 0 : (channel - TREE_ROOTS - 1) / TREE_CHILDREN + 1;
}

bool shapeTree(std::mt19937& random) {
    if (!clientstandin::addChannels(HANDLER, CROWD, 1))
        return false;
    std::vector<uint64> order;
    for (uint64 channel = 1; channel <= CROWD; ++channel) {
        if (treeParent(channel) != 0 &&
            !clientstandin::setChannelParent(HANDLER, channel, treeParent(channel)))
            return false;
        order.push_back(channel);
    }
    // Only the order of the handed-out list is shuffled, after the parents are set, so the tree to
    // expect stays the same whatever the random state.
    std::shuffle(order.begin(), order.end(), random);
    return clientstandin::setChannelListOrder(HANDLER, order);
}

// Depth first, siblings in the order they were added.
bool isTheTree(const std::vector<TreeChannel>& tree) {
    // The loops below visit 100 * (1 + 99) entries without a bounds check, so the size has to
    // match first.
    if (tree.size() != CROWD)
        return false;
    std::size_t at = 0;
    for (uint64 root = 1; root <= TREE_ROOTS; ++root) {
        if (tree[at].id != root || tree[at].depth != 0)
            return false;
        ++at;
        for (std::size_t child = 0; child < TREE_CHILDREN; ++child, ++at) {
            // The inverse of treeParent: root 2, child 0 expects 100 + 1 + 1 * 99 + 0 = 200.
            if (tree[at].id != TREE_ROOTS + 1 + (root - 1) * TREE_CHILDREN + child || tree[at].depth != 1)
                return false;
        }
    }
    return true;
}

}  // namespace

bool channelTree(const standin::Display& display, const Lengths& lengths, std::mt19937& random) {
    display.reset();
    clientstandin::reset();
    quietStandins(display);
    clientstandin::addConnection(HANDLER, host::STATUS_ESTABLISHED, OWN_ID);
    clientstandin::setCurrentHandler(HANDLER);
    if (!shapeTree(random)) {
        std::fprintf(stderr, "korvane_bench: the stand-in client refused the tree\n");
        return false;
    }
    const TS3Functions table = clientstandin::functionTable();
    std::vector<double> listUs;
    std::vector<double> readUs;
    std::vector<double> buildUs;
    std::size_t calls = 0;
    bool right = true;
    const int members[] = {host::getChannelList, host::getParentChannelOfChannel,
                           host::getChannelVariableAsUInt64};
    for (int i = 0; i < lengths.treeBuilds; ++i) {
        std::size_t before = 0;
        for (int member : members)
            before += clientstandin::callCount(member);
        const Clock::time_point start = Clock::now();
        host::ClientMemory<uint64> channels(table);
        host::channelList(table, HANDLER, channels);
        const Clock::time_point listed = Clock::now();
        const std::vector<ChannelPlace> places = readChannelPlaces(table, HANDLER, channels.get());
        const Clock::time_point read = Clock::now();
        const std::vector<TreeChannel> tree = buildChannelTree(places);
        const Clock::time_point built = Clock::now();
        std::size_t after = 0;
        for (int member : members)
            after += clientstandin::callCount(member);
        calls = std::max(calls, after - before);
        listUs.push_back(toMicroseconds(listed - start));
        readUs.push_back(toMicroseconds(read - listed));
        buildUs.push_back(toMicroseconds(built - read));
        // Checked after the last clock reading, so the check costs the figures nothing; one wrong
        // tree keeps this false for the remaining builds.
        right = right && isTheTree(tree);
    }

    figure("12. The channel tree of 10000 channels");
    std::printf(
        "   %d builds of a tree of %zu root channels with %zu sub-channels each, handed out\n"
        "   shuffled: the list, the places (parent and order of each channel, from the\n"
        "   stand-in client), then the tree; medians\n",
        lengths.treeBuilds, TREE_ROOTS, TREE_CHILDREN);
    printCount("calls", calls, "2 per channel and the list", calls == 2 * CROWD + 1);
    printValue("list", percentile(listUs, 0.5) / 1000.0, "ms");
    printValue("places", percentile(readUs, 0.5) / 1000.0, "ms");
    printValue("tree", percentile(buildUs, 0.5) / 1000.0, "ms");
    // The sum of the three medians, not the median of whole builds.
    printValue("total",
               (percentile(listUs, 0.5) + percentile(readUs, 0.5) + percentile(buildUs, 0.5)) / 1000.0, "ms");
    // A wrong tree is told in the report only; the answer false is for a refused server.
    if (!right)
        std::printf("   NOT BUILT: the tree is not the server's\n");
    reportAccounting();
    std::printf("\n");
    return true;
}

}  // namespace bench
