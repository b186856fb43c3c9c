#include <algorithm>
#include <string>
#include <vector>

#include "host/host_calls.h"
#include "ui/channels.h"
#include "ui/overlay.h"
#include "ui/plugin_state.h"
#include "ui/screens.h"
#include "ui/text.h"

namespace {

const char MOVE_ERROR[] = "    ERROR    ";
constexpr int MOVE_ERROR_LINE = 4;

std::int32_t countChannels(const uint64* channels) {
    std::int32_t count = 0;
    for (const uint64* channel = channels; channel && *channel != 0; ++channel)
        ++count;
    return count;
}

struct ChannelRow {
    uint64 id;
    std::string name;
};

// The rows of the page, read before anything is drawn, so the selector can be
// kept on a row that is really drawn. A channel whose name cannot be read
// (one deleted since the list was taken, say) takes no row.
std::vector<ChannelRow> readPage(PluginState& p, uint64 handler, const uint64* channels) {
    std::vector<ChannelRow> rows;
    const std::int64_t first = std::int64_t{p.ui.channelPage} * CHANNELS_PER_PAGE;
    const uint64* channel = channels;
    for (std::int64_t index = 0; channel && *channel != 0 && index < first; ++index)
        ++channel;
    for (; channel && *channel != 0 && rows.size() < std::size_t{CHANNELS_PER_PAGE}; ++channel) {
        host::ClientMemory<char> name(p.host);
        if (host::channelName(p.host, handler, *channel, name) != host::ERROR_OK)
            continue;
        rows.push_back({*channel, name.get() ? name.get() : ""});
    }
    return rows;
}

}  // namespace

std::int32_t channelPageCount(std::int32_t channelCount) {
    if (channelCount <= 0)
        return 1;
    return (channelCount + CHANNELS_PER_PAGE - 1) / CHANNELS_PER_PAGE;
}

void selectPreviousChannel(UiState& ui) {
    if (ui.selector > 0) {
        --ui.selector;
    } else if (ui.channelPage > 0) {
        --ui.channelPage;
        ui.selector = CHANNELS_PER_PAGE - 1;
    }
}

// Within a page Down stops at the last counted channel; from the last row it
// goes on to the next page while there is one.
void selectNextChannel(UiState& ui) {
    if (ui.selector < CHANNELS_PER_PAGE - 1) {
        const std::int64_t next = std::int64_t{ui.channelPage} * CHANNELS_PER_PAGE + ui.selector + 1;
        if (next < ui.channelCount)
            ++ui.selector;
    } else if (ui.channelPage + 1 < channelPageCount(ui.channelCount)) {
        ++ui.channelPage;
        ui.selector = 0;
    }
}

// Channels come and go between two drawings, so every drawing counts them
// again and brings the page within the count and the selector onto a row it
// draws: the page never lies beyond the last one, and only a drawn channel is
// highlighted and recorded. A page whose rows reach a shown message ends it.
void drawMoveChannels(PluginState& p) {
    // What an earlier drawing highlighted may be gone, or not on the display.
    p.ui.selectedChannelId = 0;
    const uint64 handler = host::currentHandler(p.host);
    host::ClientMemory<uint64> channels(p.host);
    if (host::channelList(p.host, handler, channels) != host::ERROR_OK)
        return;
    p.ui.channelCount = countChannels(channels.get());
    p.ui.channelPage = std::clamp(p.ui.channelPage, 0, channelPageCount(p.ui.channelCount) - 1);
    const std::vector<ChannelRow> rows = readPage(p, handler, channels.get());
    const std::int32_t lastRow = std::max<std::int32_t>(0, static_cast<std::int32_t>(rows.size()) - 1);
    p.ui.selector = std::clamp(p.ui.selector, 0, lastRow);

    p.ui.storedTitle = "Move (Page " + numberText(p.ui.channelPage + 1) + "/" +
                       numberText(channelPageCount(p.ui.channelCount)) + ")";
    drawTitle(p, p.ui.storedTitle, colour::titleRed);
    lcdUpdate(p.lcd);
    claimLines(p, static_cast<int>(rows.size()));
    clearFreeLines(p);

    int row = 0;
    for (const ChannelRow& channel : rows) {
        const bool highlighted = row == p.ui.selector;
        if (highlighted)
            p.ui.selectedChannelId = channel.id;
        drawLine(p, row, (highlighted ? " > " : "   ") + channel.name, colour::listBlue);
        lcdUpdate(p.lcd);
        ++row;
    }
}

// The redraw that follows blanks line 4 again unless a message of three or
// more lines keeps it, so the error stays at most until the next redraw.
void requestChannelMove(PluginState& p) {
    // With no channel highlighted there is nowhere to go, and with no own ID
    // nobody to move: such a request could only fail, so none is sent.
    if (p.ui.selectedChannelId != 0) {
        const uint64 handler = host::currentHandler(p.host);
        const anyID own = ownClientIdFor(p, handler);
        if (own != 0 && host::requestMove(p.host, handler, own, p.ui.selectedChannelId) == host::ERROR_OK)
            return;
    }
    clearFreeLines(p);
    drawLine(p, MOVE_ERROR_LINE, MOVE_ERROR, colour::white);
    lcdUpdate(p.lcd);
}
