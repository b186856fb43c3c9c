#include <algorithm>
#include <string>
#include <vector>

#include "host/host_calls.h"
#include "ui/screens.h"
#include "ui/text.h"

namespace {

std::int32_t countChannels(const uint64* channels) {
    std::int32_t count = 0;
    for (const uint64* channel = channels; channel && *channel != 0 && count < INT32_MAX; ++channel)
        ++count;
    return count;
}

struct ChannelRow {
    uint64 id;
    std::string name;
};

// The rows of the page. A channel whose name cannot be read (one deleted
// since the list was taken, say) takes no row.
std::vector<ChannelRow> readPage(const TS3Functions& host, uint64 handler, std::int32_t page,
                                 const uint64* channels) {
    std::vector<ChannelRow> rows;
    const std::int64_t first = std::int64_t{page} * CHANNELS_PER_PAGE;
    const uint64* channel = channels;
    for (std::int64_t index = 0; channel && *channel != 0 && index < first; ++index)
        ++channel;
    for (; channel && *channel != 0 && rows.size() < std::size_t{CHANNELS_PER_PAGE}; ++channel) {
        host::ClientMemory<char> name(host);
        if (host::channelName(host, handler, *channel, name) != host::ERROR_OK)
            continue;
        rows.push_back({*channel, name.get() ? name.get() : ""});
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

// The three channels around the highlighted one, by its place in the list.
// The colour page has read most of their names already; only those beyond it
// are asked for, and one that cannot be read takes no row, as there.
void layOutMonoPage(const TS3Functions& host, uint64 handler, const uint64* channels,
                    const std::vector<ChannelRow>& read, uint64 highlighted, std::int32_t channelCount,
                    ScreenDraw& draw) {
    std::int64_t index = 0;
    for (const uint64* channel = channels; highlighted != 0 && *channel != 0 && *channel != highlighted;
         ++channel)
        ++index;
    if (highlighted == 0)
        index = 0;
    draw.monoTitle = monoPageTitle(index, channelCount);
    if (highlighted == 0)
        return;
    const uint64* channel = channels + monoPageStart(index);
    for (int row = 0; row < MONO_ROWS && *channel != 0; ++channel) {
        std::string name;
        const auto known =
            std::find_if(read.begin(), read.end(), [&](const ChannelRow& r) { return r.id == *channel; });
        if (known != read.end()) {
            name = known->name;
        } else {
            host::ClientMemory<char> asked(host);
            if (host::channelName(host, handler, *channel, asked) != host::ERROR_OK)
                continue;
            name = asked.get() ? asked.get() : "";
        }
        draw.monoRows[row++] = markedRow(*channel == highlighted, "> ", name);
    }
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
// highlights nothing.
void renderMoveChannels(const Snapshot& s, const TS3Functions& host, ScreenDraw& draw, Learnt& learnt) {
    learnt.selectedChannelId = 0;
    host::ClientMemory<uint64> channels(host);
    if (host::channelList(host, s.handler, channels) != host::ERROR_OK) {
        // The page is kept for when the list can be read again, but the title
        // never names a page beyond the last one counted (another tab's page,
        // say, on a tab never counted).
        const std::int32_t lastPage = channelPageCount(s.channelCount) - 1;
        draw.title = pageTitle(std::min(s.ui.channelPage, lastPage), s.channelCount);
        draw.monoTitle =
            monoPageTitle(std::int64_t{s.ui.channelPage} * CHANNELS_PER_PAGE + s.ui.selector, s.channelCount);
        return;
    }
    learnt.channelCount = countChannels(channels.get());
    learnt.channelPage = std::clamp(s.ui.channelPage, 0, channelPageCount(learnt.channelCount) - 1);
    const std::vector<ChannelRow> rows = readPage(host, s.handler, learnt.channelPage, channels.get());
    const std::int32_t lastRow = std::max<std::int32_t>(0, static_cast<std::int32_t>(rows.size()) - 1);
    learnt.selector = std::clamp(s.ui.selector, 0, lastRow);

    draw.title = pageTitle(learnt.channelPage, learnt.channelCount);
    draw.claimedLines = static_cast<int>(rows.size());
    int row = 0;
    for (const ChannelRow& channel : rows) {
        const bool highlighted = row == learnt.selector;
        if (highlighted)
            learnt.selectedChannelId = channel.id;
        draw.frame.lines[row] = {(highlighted ? " > " : "   ") + channel.name, colour::listBlue};
        ++row;
    }
    if (draw.mono && channels.get())
        layOutMonoPage(host, s.handler, channels.get(), rows, learnt.selectedChannelId, learnt.channelCount,
                       draw);
    else if (draw.mono)
        draw.monoTitle = monoPageTitle(0, learnt.channelCount);
}
