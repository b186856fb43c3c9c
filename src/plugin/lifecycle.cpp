#include "plugin/lifecycle.h"

#include <cstdio>

#include "host/host_calls.h"
#include "plugin/events.h"
#include "plugin/plugin.h"
#include "plugin/plugin_thread.h"
#include "ui/overlay.h"
#include "ui/screens.h"
#include "ui/talkers.h"

namespace {

const char16_t APPLET_NAME[] = u"Korvane Teamspeak Display";
const char START_TITLE[] = "TS3 LCD Display";

// Narrow output only: on glibc a stream once used for wide output refuses
// narrow output, and the shutdown line must still get through.
void writeStandardOutput(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

// Status 2 already shows the channel list here, unlike at start-up.
ScreenId screenForStatus(int status) {
    return statusShowsChannelList(status) ? screen::ChannelClientList : screen::Help;
}

}  // namespace

void setHostFunctions(Plugin& p, const TS3Functions& funcs) {
    // A thread still ending after a shutdown reads the table until it is gone;
    // that thread itself gets nothing new to call.
    if (waitForPluginThread(p))
        p.host = funcs;
}

int initPlugin(Plugin& p) {
    if (!waitForPluginThread(p))
        return 1;
    {
        std::lock_guard<std::mutex> hold(p.lock);
        bindLcd(p.lcd, APPLET_NAME, lcd::TYPE_COLOR);
        if (!lcdIsConnected(p.lcd, lcd::TYPE_COLOR)) {
            writeStandardOutput("hardware not found\n");
            return 1;
        }
        // Memory running out while drawing leaves the first screen unfinished;
        // the plugin still starts, and the next redraw mends it.
        try {
            drawTitle(p, START_TITLE, colour::titleRed);
            // A start after a shutdown may meet another server or a new own ID,
            // and stops sent while the plugin was off never arrived.
            forgetConnection(p.ui);
            p.talkers.clear();

            int status = 0;
            if (host::connectionStatus(p.host, host::currentHandler(p.host), &status) != host::ERROR_OK)
                showMessage(p, "Error", "Could not get current connection status", "");
            else
                p.ui.screen = status > host::STATUS_CONNECTED ? screen::ChannelClientList : screen::Help;

            p.ui.overlayLines = 0;
            renderScreen(p);
        } catch (...) {
        }
    }
    // A thread that cannot start leaves the plugin without buttons and events;
    // the client could do nothing about it, so start-up still succeeds.
    startPluginThread(p);
    return 0;
}

void shutdownPlugin(Plugin& p) {
    std::printf("PLUGIN: shutdown\n");
    std::fflush(stdout);
    // On the plugin thread itself the display goes down as that thread's last act.
    if (!stopPluginThread(p))
        return;
    std::lock_guard<std::mutex> hold(p.lock);
    lcdShutdown(p.lcd);
}

// Only the tab the user looks at is drawn. Which one that is, the client is
// asked when the event is applied: the user may have switched tabs since it
// was sent. A shown message stays below the channel list; only what was
// learnt about the connection is taken again, since a reconnect brings a new
// own client ID. Nobody talks on a connection that is gone, whichever tab it
// is on, and no stop will come for its talkers.
void connectStatusChanged(Plugin& p, uint64 handler, int newStatus) {
    if (handler == host::currentHandler(p.host)) {
        forgetConnection(p.ui);
        p.ui.screen = screenForStatus(newStatus);
        renderScreen(p);
    }
    if (newStatus == host::STATUS_DISCONNECTED && forgetTalkers(p.talkers, handler))
        updateTalkerTitle(p);
}

// The new tab is the one the client names current now; a switch queued behind
// this one draws again. Help and the channel list follow the new tab's status,
// so a tab that connected in the background shows its list and a tab without a
// server shows Help; the other screens stay and show the new tab's content.
// A status the client cannot tell counts as no connection.
void currentConnectionChanged(Plugin& p, uint64) {
    forgetConnection(p.ui);
    if (p.ui.screen == screen::Help || p.ui.screen == screen::ChannelClientList) {
        int status = host::STATUS_DISCONNECTED;
        if (host::connectionStatus(p.host, host::currentHandler(p.host), &status) != host::ERROR_OK)
            status = host::STATUS_DISCONNECTED;
        p.ui.screen = screenForStatus(status);
    }
    renderScreen(p);
}
