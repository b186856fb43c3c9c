/*
 * Keeps the plugin thread busy and hands it single events to time. setLoad slows client calls to 1
 * ms and holds Up, endLoad takes back the delay, the locking mode and Up, and in between
 * exportLoad sends event i, which timedExportLoad wraps in two clock readings.
 */
#include "export_load.h"

namespace bench {

int loadStatus(int i) {
    // With HELP_EVERY at 20, events 0, 20 and 40 are disconnections.
    return i % HELP_EVERY == 0 ? host::STATUS_DISCONNECTED : host::STATUS_ESTABLISHING;
}

const char LOAD_SENDER[] = "Sender";

void exportLoad(const PluginModule& plugin, Load load, int i, const std::string& text) {
    if (load == Load::Status)
        plugin.onConnectStatusChangeEvent(HANDLER, loadStatus(i), 0);
    else
        plugin.onTextMessageEvent(HANDLER, host::TARGET_MODE_CLIENT, OWN_ID, 2, LOAD_SENDER, "sender-uid",
                                  text.c_str(), 0);
}

double timedExportLoad(const PluginModule& plugin, Load load, int i, const std::string& text) {
    const Clock::time_point before = Clock::now();
    exportLoad(plugin, load, i, text);
    return toMicroseconds(Clock::now() - before);
}

void setLoad(const standin::Display& display, bool clientLock) {
    quietStandins(display);
    clientstandin::setCallDelay(1ms);
    clientstandin::setLockingMode(clientLock);
    display.hold(plugged.up(), true);
}

void endLoad(const standin::Display& display) {
    clientstandin::setLockingMode(false);
    clientstandin::setCallDelay(0us);
    display.hold(plugged.up(), false);
}

}  // namespace bench
