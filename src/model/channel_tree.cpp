#include "model/channel_tree.h"

#include <cstddef>
#include <unordered_map>
#include <utility>

#include "host/host_calls.h"

namespace {

constexpr int NONE = -1;

// Channels by their index in the list; the root is one past the last.
struct Forest {
    std::vector<int> parent;
    // Sits at the root level only because its own place could not be used: it
    // claims no place among the root's channels.
    std::vector<bool> detached;
};

// A parent chain that comes back to where it started has no way to the root.
// Each channel on such a loop is detached to the root level; those that only
// hang below the loop keep their parent, which now reaches the root.
void detachParentCycles(Forest& forest, int root) {
    enum : char { UNSEEN, ON_PATH, DONE };
    std::vector<char> state(forest.parent.size(), UNSEEN);
    std::vector<int> path;
    std::vector<int> loop;
    for (std::size_t start = 0; start < forest.parent.size(); ++start) {
        int at = static_cast<int>(start);
        while (at != root && state[at] == UNSEEN) {
            state[at] = ON_PATH;
            path.push_back(at);
            at = forest.parent[at];
        }
        if (at != root && state[at] == ON_PATH) {
            loop.clear();
            int member = at;
            do {
                loop.push_back(member);
                member = forest.parent[member];
            } while (member != at);
            for (int cyclic : loop) {
                forest.parent[cyclic] = root;
                forest.detached[cyclic] = true;
            }
        }
        for (int walked : path)
            state[walked] = DONE;
        path.clear();
    }
}

// The list's channels, each once (a later repeat of an ID, and the ID 0,
// dropped), and their index by ID.
struct Channels {
    std::vector<const ChannelPlace*> places;
    std::unordered_map<uint64, int> indexOf;

    int count() const { return static_cast<int>(places.size()); }
    int index(uint64 id) const {
        const auto found = indexOf.find(id);
        return found == indexOf.end() ? NONE : found->second;
    }
};

Channels uniqueChannels(const std::vector<ChannelPlace>& list) {
    Channels channels;
    channels.places.reserve(list.size());
    channels.indexOf.reserve(list.size());
    for (const ChannelPlace& place : list) {
        if (place.id != 0 && channels.indexOf.emplace(place.id, channels.count()).second)
            channels.places.push_back(&place);
    }
    return channels;
}

// Each channel below its parent, or at the root when its parent is unknown,
// not in the list or on a loop of parents.
Forest plantForest(const Channels& channels, int root) {
    const int count = channels.count();
    Forest forest{std::vector<int>(count, root), std::vector<bool>(count, false)};
    for (int i = 0; i < count; ++i) {
        const ChannelPlace& place = *channels.places[i];
        if (!place.known) {
            forest.detached[i] = true;
        } else if (place.parent != 0) {
            const int parent = channels.index(place.parent);
            forest.parent[i] = parent == NONE ? root : parent;
            forest.detached[i] = parent == NONE;
        }
    }
    detachParentCycles(forest, root);
    return forest;
}

// The places among siblings: the head of each parent's children (order 0)
// and the channel shown below each. The first in the list to claim a place
// keeps it; a claim of any other place is no claim.
struct Places {
    std::vector<int> head;
    std::vector<int> below;
    std::vector<bool> claimed;
};

Places claimPlaces(const Channels& channels, const Forest& forest) {
    const int count = channels.count();
    Places places{std::vector<int>(count + 1, NONE), std::vector<int>(count, NONE),
                  std::vector<bool>(count, false)};
    for (int i = 0; i < count; ++i) {
        if (forest.detached[i])
            continue;
        const int parent = forest.parent[i];
        if (channels.places[i]->order == 0) {
            if (places.head[parent] == NONE)
                places.head[parent] = i;
            continue;
        }
        const int above = channels.index(channels.places[i]->order);
        if (above != NONE && above != i && forest.parent[above] == parent && places.below[above] == NONE) {
            places.below[above] = i;
            places.claimed[i] = true;
        }
    }
    return places;
}

// Each parent's children in the order they are shown. After the chain from
// the head, the other chains follow from their first channel, so a channel
// whose own place is lost still brings along those shown below it, whatever
// the list's order; what is left is loops of orders, each cut where the list
// first meets it. A chain ends at the first channel already placed, so none
// is placed twice.
std::vector<std::vector<int>> orderChildren(const Forest& forest, const Places& places) {
    const int count = static_cast<int>(forest.parent.size());
    std::vector<std::vector<int>> children(count + 1);
    for (int i = 0; i < count; ++i)
        children[forest.parent[i]].push_back(i);
    std::vector<bool> placed(count, false);
    std::vector<int> ordered;
    auto follow = [&](int from) {
        for (int at = from; at != NONE && !placed[at]; at = places.below[at]) {
            placed[at] = true;
            ordered.push_back(at);
        }
    };
    for (int parent = 0; parent <= count; ++parent) {
        ordered.clear();
        follow(places.head[parent]);
        for (int sibling : children[parent]) {
            if (!places.claimed[sibling])
                follow(sibling);
        }
        for (int sibling : children[parent])
            follow(sibling);
        children[parent].swap(ordered);
    }
    return children;
}

// Depth first without recursion: a chain of nested channels may be as deep
// as there are channels.
std::vector<TreeChannel> walkDepthFirst(const Channels& channels,
                                        const std::vector<std::vector<int>>& children, int root) {
    std::vector<TreeChannel> tree;
    tree.reserve(channels.places.size());
    std::vector<std::pair<int, int>> stack;
    auto pushChildren = [&](int parent, int depth) {
        const std::vector<int>& siblings = children[parent];
        for (auto it = siblings.rbegin(); it != siblings.rend(); ++it)
            stack.emplace_back(*it, depth);
    };
    pushChildren(root, 0);
    while (!stack.empty()) {
        const auto [at, depth] = stack.back();
        stack.pop_back();
        tree.push_back({channels.places[at]->id, depth});
        pushChildren(at, depth + 1);
    }
    return tree;
}

}  // namespace

std::vector<ChannelPlace> readChannelPlaces(const TS3Functions& table, uint64 handler,
                                            const uint64* channels) {
    std::vector<ChannelPlace> places;
    for (const uint64* channel = channels; channel && *channel != 0; ++channel) {
        ChannelPlace place{*channel, 0, 0, false};
        const unsigned int parentError = host::parentChannel(table, handler, *channel, &place.parent);
        const unsigned int orderError = host::channelOrder(table, handler, *channel, &place.order);
        place.known = parentError == host::ERROR_OK && orderError == host::ERROR_OK;
        places.push_back(place);
    }
    return places;
}

// Every step is a pass over the channels or a lookup by ID, so a server's
// thousands of channels cost no more than a few passes over them.
std::vector<TreeChannel> buildChannelTree(const std::vector<ChannelPlace>& list) {
    const Channels channels = uniqueChannels(list);
    const int root = channels.count();
    const Forest forest = plantForest(channels, root);
    const Places places = claimPlaces(channels, forest);
    return walkDepthFirst(channels, orderChildren(forest, places), root);
}
