#include <string>

#include "host/host_calls.h"
#include "ui/channels.h"
#include "ui/overlay.h"
#include "ui/plugin_state.h"
#include "ui/screens.h"
#include "ui/text.h"

anyID ownClientIdFor(PluginState& p, uint64 handler) {
    if (p.ui.ownClientId == 0 || p.ui.ownClientHandler != handler) {
        // A failed lookup leaves 0, so the next drawing asks again.
        anyID id = 0;
        host::clientID(p.host, handler, &id);
        p.ui.ownClientId = id;
        p.ui.ownClientHandler = handler;
    }
    return p.ui.ownClientId;
}

// A move on a tab in the background says nothing about the list shown.
void clientMoved(PluginState& p, uint64 handler) {
    if (p.ui.screen == screen::ChannelClientList && handler == host::currentHandler(p.host))
        drawChannelClientList(p, handler);
}

// Rows stop above a shown message and never reach line 7, but the header
// counts every client of the channel, the user included. Without the user's
// channel the screen is still shown, empty, since the buttons already act on
// it.
void drawChannelClientList(PluginState& p, uint64 handler) {
    p.ui.storedTitle = "--";
    drawTitle(p, p.ui.storedTitle, colour::titleRed);

    const anyID own = ownClientIdFor(p, handler);
    uint64 channel = 0;
    host::ClientMemory<anyID> clients(p.host);
    if (host::channelOfClient(p.host, handler, own, &channel) != host::ERROR_OK ||
        host::channelClientList(p.host, handler, channel, clients) != host::ERROR_OK) {
        clearFreeLines(p);
        return;
    }

    // The header's line 0 is the only one that can meet a message.
    claimLines(p, 1);
    clearFreeLines(p);
    int count = 0;
    int line = 1;
    for (const anyID* client = clients.get(); client && *client != 0; ++client) {
        ++count;
        if (line >= LAST_LINE - p.ui.overlayLines || *client == own)
            continue;
        char name[host::DISPLAY_NAME_BUFFER];
        if (host::displayName(p.host, handler, *client, name) != host::ERROR_OK)
            continue;
        drawLine(p, line, std::string("   ") + name, colour::listBlue);
        lcdUpdate(p.lcd);
        ++line;
    }

    host::ClientMemory<char> channelName(p.host);
    if (host::channelName(p.host, handler, channel, channelName) != host::ERROR_OK)
        return;
    std::string header = channelName.get() ? channelName.get() : "";
    header += " (" + numberText(count) + ")";
    drawLine(p, 0, header, colour::headerTeal);
    lcdUpdate(p.lcd);
}
