// Figures 5 and 6: a redraw of a channel of 10,000 clients and of a server of
// 10,000 channels, timed alone: the renderer is called directly on a fresh
// plugin record, without the thread's pauses.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "figures.h"

#include "lcd/lcd_binding.h"
#include "loader/module.h"
#include "model/model.h"
#include "model/ui_state.h"
#include "plugin/frame_loop.h"
#include "plugin/plugin.h"
#include "view/move_channels.h"

namespace bench {

namespace {

// Bound as the plugin binds itself, to the one display the stand-in shows and
// the client stand-in's table, but with no plugin thread: nothing else draws.
bool bindFreshRecord(Plugin& p) {
    void* module = standin::loadModule(standin::Display::path(standin::Variant::Full));
    if (!module) {
        std::fprintf(stderr, "korvane_bench: %s\n", standin::lastModuleError().c_str());
        return false;
    }
    bindLcdEntryPoints(p.display.lcd, module);
    p.host = clientstandin::functionTable();
    return true;
}

struct RedrawCosts {
    std::vector<double> us;
    // Calls of the member in the redraw that made the most.
    std::size_t mostAsked = 0;
};

template <typename Redraw>
RedrawCosts measureRedraws(int redraws, int member, Redraw redraw) {
    RedrawCosts costs;
    costs.us.reserve(static_cast<std::size_t>(redraws));
    for (int i = 0; i < redraws; ++i) {
        const std::size_t asked = clientstandin::callCount(member);
        const Clock::time_point before = Clock::now();
        redraw(i);
        costs.us.push_back(toMicroseconds(Clock::now() - before));
        costs.mostAsked = std::max(costs.mostAsked, clientstandin::callCount(member) - asked);
    }
    return costs;
}

// A whole frame rendered, as a screen drawing (a button action) would, and
// presented: only its first presentation writes to the display.
void redrawWhole(Plugin& p) {
    {
        std::lock_guard<ModelLock> hold(p.model.lock);
        redrawScreen(p.model);
    }
    refreshDisplay(p, true);
}

}  // namespace

bool channelScale(const standin::Display& display, const Lengths& lengths) {
    display.reset();
    clientstandin::reset();
    quietStandins(display);
    clientstandin::addConnection(HANDLER, host::STATUS_ESTABLISHED, OWN_ID);
    clientstandin::setCurrentHandler(HANDLER);
    // The user joined last, so each redraw walks the whole channel to count it.
    if (!clientstandin::addChannels(HANDLER, CROWD, 1) ||
        !clientstandin::addClients(HANDLER, 1, CROWD - 1, OWN_ID + 1) ||
        !clientstandin::addClient(HANDLER, OWN_ID, "You", 1)) {
        std::fprintf(stderr, "korvane_bench: the stand-in client refused the server\n");
        return false;
    }
    Plugin p;
    if (!bindFreshRecord(p))
        return false;

    p.model.ui.screen = screen::ChannelClientList;
    const RedrawCosts list =
        measureRedraws(lengths.redraws, host::getClientDisplayName, [&](int) { redrawWhole(p); });
    figure("5. Channel Client List of a channel holding 10000 clients, the user last");
    std::printf(
        "   %d frames rendered whole and presented; the times include the stand-in client\n"
        "   copying the list each time\n",
        lengths.redraws);
    printCount("names", list.mostAsked, "<= 6 display names/frame", list.mostAsked <= 6);
    printValue("median", percentile(list.us, 0.5), "us per frame");
    printValue("max", largest(list.us), "us per frame");
    reportShown("header", visibleText(display, 0), "Channel 1 (" + std::to_string(CROWD) + ")");
    reportAccounting();
    std::printf("\n");

    // Pages from the first to the last, evenly spread, each with another row
    // highlighted.
    const std::int32_t pages = static_cast<std::int32_t>(CROWD / CHANNELS_PER_PAGE);
    p.model.ui.screen = screen::MoveChannels;
    const RedrawCosts move = measureRedraws(lengths.redraws, host::getChannelVariableAsString, [&](int i) {
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            p.model.ui.channelPage =
                static_cast<std::int32_t>(std::int64_t{i} * (pages - 1) / std::max(lengths.redraws - 1, 1));
            p.model.ui.channelRow = i % CHANNELS_PER_PAGE;
        }
        redrawWhole(p);
    });
    figure("6. Move Channels on a server of 10000 channels");
    std::printf(
        "   %d frames of pages 1 to %d, rendered whole and presented; the times include the\n"
        "   stand-in client copying the channel list each time\n",
        lengths.redraws, pages);
    printCount("names", move.mostAsked, "<= 8 channel names/frame", move.mostAsked <= 8);
    printValue("median", percentile(move.us, 0.5), "us per frame");
    printValue("max", largest(move.us), "us per frame");
    reportShown("title", visibleTitle(display),
                "Move (Page " + std::to_string(pages) + "/" + std::to_string(pages) + ")");
    reportAccounting();
    std::printf("\n");
    return true;
}

}  // namespace bench
