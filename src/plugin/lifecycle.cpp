#include "plugin/lifecycle.h"

#include <cstdio>
#include <mutex>

#include "host/host_calls.h"
#include "plugin/plugin.h"
#include "plugin/plugin_thread.h"
#include "ui/events.h"
#include "ui/render.h"

namespace {

const char16_t APPLET_NAME[] = u"Korvane Teamspeak Display";

// Narrow output only: on glibc a stream once used for wide output refuses
// narrow output, and the shutdown line must still get through.
void writeStandardOutput(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

// A start after a shutdown may meet another server or a new own ID, and stops
// sent while the plugin was off never arrived. The log stays: it lives as
// long as the plugin.
void startAccepting(Plugin& p) {
    std::lock_guard<ModelLock> hold(p.modelLock);
    Model& m = p.model;
    m.accepting = true;
    m.connections = {};
    m.talkers.clear();
    m.message.reset();
    m.tabSwitchPending = false;
    m.statusBeforeSwitch = {};
    m.statusSinceSwitch = {};
    m.pendingChoices = false;
    m.ui.moveError = false;
    m.ui.moveErrorText.reset();
    m.sentRequests = {};
    m.pendingKick = PendingKick{};
}

void stopAccepting(Plugin& p) {
    std::lock_guard<ModelLock> hold(p.modelLock);
    p.model.accepting = false;
}

// The display library is the user's, and may throw; a library that does is
// treated as one without a display.
bool bindDisplay(Plugin& p) {
    std::lock_guard<DisplayMutex> display(p.displayLock);
    try {
        bindLcd(p.lcd, APPLET_NAME, lcd::TYPE_COLOR);
        if (lcdIsConnected(p.lcd, lcd::TYPE_COLOR)) {
            p.presenter = Presenter{};
            return true;
        }
    } catch (...) {
    }
    p.lcd = LcdBinding{};
    return false;
}

}  // namespace

void setHostFunctions(Plugin& p, const TS3Functions& funcs) {
    // A thread still ending after a shutdown reads the table until it is gone;
    // that thread itself gets nothing new to call.
    if (waitForPluginThread(p))
        p.host = funcs;
}

// Events that the client delivers from inside start-up's own client calls are
// applied: the model accepts them before the first call. The first frame is
// pushed whole before the thread starts.
int initPlugin(Plugin& p) {
    if (!waitForPluginThread(p))
        return 1;
    p.starting = true;
    if (!bindDisplay(p)) {
        writeStandardOutput("hardware not found\n");
        p.starting = false;
        return 1;
    }
    startAccepting(p);

    // A shutdown from inside one of these calls ends start-up there: the
    // client hears nothing more from it.
    const uint64 current = host::currentHandler(p.host);
    int status = 0;
    const bool known = p.starting && host::connectionStatus(p.host, current, &status) == host::ERROR_OK;
    if (!p.starting) {
        stopAccepting(p);
        return 1;
    }
    if (!known)
        showOwnMessage(p, "Error", "Could not get current connection status");
    // Not a screen drawing over a message: the error stays below the screen.
    if (known) {
        std::lock_guard<ModelLock> hold(p.modelLock);
        p.model.ui.screen = screenForStatus(status, StatusSource::StartUp);
    }
    // Memory running out while rendering leaves the first frame unpushed; the
    // plugin still starts, and the next change renders afresh.
    try {
        refreshDisplay(p, true);
    } catch (...) {
    }
    if (!p.starting.exchange(false)) {
        // A shutdown came from inside one of the calls above.
        stopAccepting(p);
        return 1;
    }
    // A thread that cannot start leaves the plugin without buttons and events;
    // the client could do nothing about it, so start-up still succeeds.
    startPluginThread(p);
    return 0;
}

void shutdownPlugin(Plugin& p) {
    std::printf("PLUGIN: shutdown\n");
    std::fflush(stdout);
    p.starting = false;
    // On the plugin thread itself the display goes down as that thread's last act.
    if (!stopPluginThread(p))
        return;
    std::lock_guard<DisplayMutex> display(p.displayLock);
    lcdShutdown(p.lcd);
    // Nothing reaches the display after this, whoever is still running.
    p.lcd = LcdBinding{};
}
