#include "view/move_channels.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/host_calls.h"
#include "messages/message_lines.h"
#include "messages/names.h"
#include "messages/text.h"
#include "view/channel_client_list.h"
#include "view/spacer.h"

namespace {

bool sameList(const std::vector<uint64>& kept, const uint64* channels) {
    std::size_t i = 0;
    for (const uint64* channel = channels; channel && *channel != 0; ++channel, ++i) {
        if (i == kept.size() || kept[i] != *channel)
            return false;
    }
    return i == kept.size();
}

// The tree kept for the tab while no channel event came since and the client
// hands out the list it was built from; else built again, with two calls per
// channel, and learnt.
ChannelTreeRef treeFor(const Snapshot& s, const TS3Functions& host, const uint64* channels, Learnt& learnt) {
    if (s.tree && !s.treeStale && sameList(s.tree->builtFrom, channels))
        return s.tree;
    auto tree = std::make_shared<ChannelTree>();
    for (const uint64* channel = channels; channel && *channel != 0; ++channel)
        tree->builtFrom.push_back(*channel);
    tree->rows = buildChannelTree(readChannelPlaces(host, s.handler, channels));
    learnt.tree = tree;
    return tree;
}

struct ChannelRow {
    uint64 id;
    int depth;
    std::string name;
};

// The rows of the page. A channel whose name cannot be read (one deleted
// since the list was taken, say) takes no row, for this frame.
std::vector<ChannelRow> readPage(const TS3Functions& host, uint64 handler, std::int32_t page,
                                 const std::vector<TreeChannel>& tree, Learnt& learnt) {
    std::vector<ChannelRow> rows;
    const std::size_t first = static_cast<std::size_t>(page) * CHANNELS_PER_PAGE;
    for (std::size_t at = first; at < tree.size() && rows.size() < std::size_t{CHANNELS_PER_PAGE}; ++at) {
        host::ClientMemory<char> name(host);
        if (host::channelName(host, handler, tree[at].id, name) != host::ERROR_OK) {
            learnt.incomplete = true;
            continue;
        }
        rows.push_back({tree[at].id, tree[at].depth, cleanName(name.get())});
    }
    return rows;
}

std::string pageTitle(std::int32_t page, std::int32_t channelCount) {
    return "Move (Page " + numberText(page + 1) + "/" + numberText(channelPageCount(channelCount)) + ")";
}

// The monochrome display pages by three: the page that holds the channel at
// `index` of the list.
std::string monoPageTitle(std::int64_t index, std::int32_t channelCount) {
    const std::int64_t pages =
        channelCount <= 0 ? 1 : (std::int64_t{channelCount} + MONO_ROWS - 1) / MONO_ROWS;
    const std::int64_t page = std::min(monoPageStart(index) / MONO_ROWS, pages - 1);
    return "Move (Page " + std::to_string(page + 1) + "/" + std::to_string(pages) + ")";
}

// The three channels around the highlighted one, by its place in the tree's
// order, laid out as the colour rows are. The colour page has read most of
// their names already; only those beyond it are asked for, and one that
// cannot be read takes no row, as there.
void layOutMonoPage(const TS3Functions& host, uint64 handler, const std::vector<TreeChannel>& order,
                    const std::vector<ChannelRow>& read, uint64 highlighted, std::int32_t channelCount,
                    ScreenDraw& draw, Learnt& learnt) {
    std::int64_t index = 0;
    while (highlighted != 0 && static_cast<std::size_t>(index) < order.size() &&
           order[static_cast<std::size_t>(index)].id != highlighted)
        ++index;
    if (highlighted == 0 || static_cast<std::size_t>(index) == order.size())
        index = 0;
    draw.monoTitle = monoPageTitle(index, channelCount);
    if (highlighted == 0)
        return;
    int row = 0;
    for (std::size_t at = static_cast<std::size_t>(monoPageStart(index));
         row < MONO_ROWS && at < order.size(); ++at) {
        const TreeChannel& channel = order[at];
        std::string name;
        const auto known =
            std::find_if(read.begin(), read.end(), [&](const ChannelRow& r) { return r.id == channel.id; });
        if (known != read.end()) {
            name = known->name;
        } else {
            host::ClientMemory<char> asked(host);
            if (host::channelName(host, handler, channel.id, asked) != host::ERROR_OK) {
                learnt.incomplete = true;
                continue;
            }
            name = asked.get() ? asked.get() : "";
        }
        draw.monoRows[row++] = channelRowText(name, channel.depth, channel.id == highlighted ? "> " : "  ",
                                              lcd::MONO_LINE_COLUMNS);
    }
}

// The channel the user is in, by its place in the tree's order; the tree's
// size when the client cannot tell or the tree does not hold it.
std::size_t ownChannelPlace(const Snapshot& s, const TS3Functions& host,
                            const std::vector<TreeChannel>& order, Learnt& learnt) {
    uint64 own = 0;
    if (host::channelOfClient(host, s.handler, ownClientIdFor(s, host, learnt), &own) != host::ERROR_OK)
        return order.size();
    return static_cast<std::size_t>(
        std::find_if(order.begin(), order.end(), [&](const TreeChannel& c) { return c.id == own; }) -
        order.begin());
}

}  // namespace

std::int32_t channelPageCount(std::int32_t channelCount) {
    if (channelCount <= 0)
        return 1;
    return (channelCount + CHANNELS_PER_PAGE - 1) / CHANNELS_PER_PAGE;
}

// Channels come and go between two drawings, so every drawing counts them
// again and brings the page within the count and the selector onto a row it
// draws: the page never lies beyond the last one, and only a drawn channel is
// highlighted and learnt. Without the list the page is drawn empty and
// highlights nothing. The channels are paged in the tree's order, each row
// indented by its depth, a spacer laid out as the client shows it. Opened
// afresh, the page is the one of the user's own channel, highlighted; page 0,
// row 0 when the client cannot tell where the user is.
void renderMoveChannels(const Snapshot& s, const TS3Functions& host, ScreenDraw& draw, Learnt& learnt) {
    learnt.selectedChannelId = 0;
    std::int32_t page = s.ui.openOnOwnChannel ? 0 : s.ui.channelPage;
    std::int32_t row = s.ui.openOnOwnChannel ? 0 : s.ui.channelRow;
    host::ClientMemory<uint64> channels(host);
    if (host::channelList(host, s.handler, channels) != host::ERROR_OK) {
        // The page is kept for when the list can be read again, but the title
        // never names a page beyond the last one counted (another tab's page,
        // say, on a tab never counted).
        learnt.channelPage = page;
        learnt.channelRow = row;
        const std::int32_t lastPage = channelPageCount(s.channelCount) - 1;
        draw.title = pageTitle(std::min(page, lastPage), s.channelCount);
        draw.monoTitle = monoPageTitle(std::int64_t{page} * CHANNELS_PER_PAGE + row, s.channelCount);
        learnt.incomplete = !withoutServer(s, host);
        return;
    }
    const ChannelTreeRef tree = treeFor(s, host, channels.get(), learnt);
    uint64 opensOn = 0;
    if (s.ui.openOnOwnChannel) {
        const std::size_t own = ownChannelPlace(s, host, tree->rows, learnt);
        if (own < tree->rows.size()) {
            page = static_cast<std::int32_t>(own / CHANNELS_PER_PAGE);
            opensOn = tree->rows[own].id;
        }
    }
    learnt.channelCount = static_cast<std::int32_t>(std::min<std::size_t>(tree->rows.size(), INT32_MAX));
    learnt.channelPage = std::clamp(page, 0, channelPageCount(learnt.channelCount) - 1);
    const std::vector<ChannelRow> rows = readPage(host, s.handler, learnt.channelPage, tree->rows, learnt);
    // The own channel's row among those drawn: a channel before it on the
    // page whose name cannot be read takes none.
    for (std::size_t at = 0; opensOn != 0 && at < rows.size(); ++at) {
        if (rows[at].id == opensOn)
            row = static_cast<std::int32_t>(at);
    }
    const std::int32_t lastRow = std::max<std::int32_t>(0, static_cast<std::int32_t>(rows.size()) - 1);
    learnt.channelRow = std::clamp(row, 0, lastRow);

    draw.title = pageTitle(learnt.channelPage, learnt.channelCount);
    draw.claimedLines = static_cast<int>(rows.size());
    int line = 0;
    for (const ChannelRow& channel : rows) {
        const bool highlighted = line == learnt.channelRow;
        if (highlighted)
            learnt.selectedChannelId = channel.id;
        draw.frame.lines[line] = {
            channelRowText(channel.name, channel.depth, highlighted ? " > " : "   ", MESSAGE_LINE_COLUMNS),
            colour::listBlue};
        ++line;
    }
    if (draw.mono)
        layOutMonoPage(host, s.handler, tree->rows, rows, learnt.selectedChannelId, learnt.channelCount, draw,
                       learnt);
}
