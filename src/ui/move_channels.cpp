#include <string>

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

// The count is taken once per connection. A count taken anew may leave the
// kept page beyond the new server's last one; it then shows that last page.
void countChannelsOnce(UiState& ui, uint64 handler, const uint64* channels) {
    if (ui.channelCountHandler != handler)
        ui.channelCount = 0;
    if (ui.channelCount != 0)
        return;
    ui.channelCount = countChannels(channels);
    ui.channelCountHandler = handler;
    const std::int32_t pages = channelPageCount(ui.channelCount);
    if (ui.channelPage >= pages)
        ui.channelPage = pages - 1;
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

// Rows cover lines 0-7 whatever message is shown. Only the highlighted row of
// a drawn channel records selectedChannelId; otherwise the last one stays.
void drawMoveChannels(PluginState& p) {
    const uint64 handler = host::currentHandler(p.host);
    host::ClientMemory<uint64> channels(p.host);
    if (host::channelList(p.host, handler, channels) != host::ERROR_OK)
        return;
    countChannelsOnce(p.ui, handler, channels.get());

    p.ui.storedTitle = "Move (Page " + numberText(p.ui.channelPage + 1) + "/" +
                       numberText(channelPageCount(p.ui.channelCount)) + ")";
    drawTitle(p, p.ui.storedTitle, colour::titleRed);
    lcdUpdate(p.lcd);
    clearFreeLines(p);

    const std::int64_t first = std::int64_t{p.ui.channelPage} * CHANNELS_PER_PAGE;
    const uint64* channel = channels.get();
    for (std::int64_t index = 0; channel && *channel != 0 && index < first; ++index)
        ++channel;
    int row = 0;
    for (; channel && *channel != 0 && row < CHANNELS_PER_PAGE; ++channel) {
        host::ClientMemory<char> name(p.host);
        if (host::channelName(p.host, handler, *channel, name) != host::ERROR_OK)
            continue;
        if (row == p.ui.selector)
            p.ui.selectedChannelId = *channel;
        std::string text = row == p.ui.selector ? " > " : "   ";
        text += name.get() ? name.get() : "";
        drawLine(p, row, text, colour::listBlue);
        lcdUpdate(p.lcd);
        ++row;
    }
}

// The redraw that follows blanks line 4 again unless a message of three or
// more lines keeps it, so the error stays at most until the next redraw.
void requestChannelMove(PluginState& p) {
    const uint64 handler = host::currentHandler(p.host);
    const anyID own = ownClientIdFor(p, handler);
    // Without the own ID there is nobody to move: a request for client 0
    // could only fail.
    if (own != 0 && host::requestMove(p.host, handler, own, p.ui.selectedChannelId) == host::ERROR_OK)
        return;
    clearFreeLines(p);
    drawLine(p, MOVE_ERROR_LINE, MOVE_ERROR, colour::white);
    lcdUpdate(p.lcd);
}
