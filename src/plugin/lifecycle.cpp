#include "plugin/lifecycle.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/host_calls.h"
#include "model/change.h"
#include "model/events.h"
#include "model/settle.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "plugin/plugin.h"
#include "plugin/plugin_thread.h"

namespace {

const char16_t APPLET_NAME[] = u"Korvane Teamspeak Display";

// Narrow output only: on glibc a stream once used for wide output refuses
// narrow output, and the shutdown line must still get through.
void writeStandardOutput(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

// Where the user looks when the display stays dark: the client's log and the
// chat tab. The plugin's standard output the client shows nowhere.
const char LOG_CHANNEL[] = "Korvane Display";
const char SETTING_MISSING[] =
    "Korvane Display stays dark: the keyboard's LCD software is not installed (its registry entry is "
    "missing). Install or repair Logitech's LCD software, then enable the plugin again.";
const char NOT_LOADABLE[] =
    "Korvane Display stays dark: the display library of the keyboard's LCD software could not be loaded. "
    "Repair or reinstall Logitech's LCD software, then enable the plugin again.";
const char NO_DISPLAY_YET[] =
    "Korvane Display: no keyboard display is connected yet. It will show on one as soon as one is "
    "plugged in.";

// Each warning in the client's log only: they are about a file the user
// edits, not about the display, and the chat tab is for what needs acting on.
settings::Settings readSettings(Plugin& p) {
    std::vector<std::string> warnings;
    p.settingsFile = settings::SettingsFile{};
    settings::Settings chosen;
    try {
        chosen = settings::loadSettings(p.host, p.settingsFile, warnings);
    } catch (...) {
        // Without the memory to read it the file is not written over either.
        p.settingsFile = settings::SettingsFile{};
        p.settingsFile.written = chosen;
    }
    p.settingsTried = p.settingsFile.written;
    for (const std::string& warning : warnings)
        host::writeClientLog(p.host, warning.c_str(), host::LOG_WARNING, LOG_CHANNEL, 0);
    return chosen;
}

// Start-up's: a shutdown from inside the first call leaves the second unmade.
void tellUser(Plugin& p, const char* text) {
    host::writeClientLog(p.host, text, host::LOG_WARNING, LOG_CHANNEL, 0);
    if (p.starting)
        host::printToCurrentTab(p.host, text);
}

// The display library is the user's, and may throw; a library that does is
// treated as one that cannot be loaded. Its init's answer is not examined: a
// library that refuses may still drive a display. Either kind of display is
// served from the start when connected, or from the pass that finds it.
LcdLoad bindDisplay(Plugin& p, bool& connected) {
    HoldDisplay lock(p);
    DisplayState& d = p.display;
    try {
        LcdLoad load = loadLcd(d.lcd, APPLET_NAME, lcd::TYPE_BOTH);
        // Without LogiLcdIsConnected no display could ever be found: such a
        // library is of no use, as one that cannot be loaded.
        if (load != LcdLoad::SettingMissing && !d.lcd.isConnected)
            load = LcdLoad::NotLoadable;
        if (load != LcdLoad::SettingMissing && load != LcdLoad::NotLoadable) {
            d.presenter = Presenter{};
            d.presenter.connected = lcdIsConnected(d.lcd, lcd::TYPE_COLOR);
            d.monoPresenter = MonoPresenter{};
            d.monoPresenter.connected = lcdIsConnected(d.lcd, lcd::TYPE_MONO);
            connected = d.presenter.connected || d.monoPresenter.connected;
            return load;
        }
        d.lcd = LcdBinding{};
        return load;
    } catch (...) {
    }
    d.lcd = LcdBinding{};
    return LcdLoad::NotLoadable;
}

// Events are dropped from here on, and the talkers' room goes back: a
// plugin not started holds no memory for it.
void endAccepting(Plugin& p) {
    TalkerList gone;
    changeModel(p.model, Accept::Always, [&](Model& m, Released&) { stopAccepting(m, gone); });
}

// A start-up that a shutdown from inside one of its calls ended: the client
// hears nothing more from it, and the display, when that call was the
// display's, is shut down as start-up's last act.
int endStartUpCutShort(Plugin& p) {
    endAccepting(p);
    HoldDisplay display(p);
    if (p.ownEnd.pending && p.ownEnd.shutdownDisplay)
        p.ownEnd.shutdownDisplay();
    p.ownEnd = {};
    return 1;
}

// Events that the client delivers from inside start-up's own client calls are
// applied: the model accepts them before the first call. The first frame is
// pushed whole before the thread starts.
int startUp(Plugin& p, TalkerList& room) {
    bool connected = false;
    const LcdLoad load = bindDisplay(p, connected);
    if (!p.starting)
        return endStartUpCutShort(p);
    if (load == LcdLoad::SettingMissing || load == LcdLoad::NotLoadable) {
        writeStandardOutput("hardware not found\n");
        tellUser(p, load == LcdLoad::SettingMissing ? SETTING_MISSING : NOT_LOADABLE);
        p.starting = false;
        return 1;
    }
    const settings::Settings chosen = readSettings(p);
    if (!p.starting)
        return endStartUpCutShort(p);
    changeModel(p.model, Accept::Always, [&](Model& m, Released&) {
        m.settings = chosen;
        startAccepting(m, room);
    });

    // A shutdown from inside one of these calls ends start-up there.
    if (!connected)
        tellUser(p, NO_DISPLAY_YET);
    const uint64 current = p.starting ? host::currentHandler(p.host) : 0;
    int status = 0;
    const bool known = p.starting && host::connectionStatus(p.host, current, &status) == host::ERROR_OK;
    if (!p.starting)
        return endStartUpCutShort(p);
    if (!known)
        showOwnMessage(p, ERROR_SENDER, "Could not get current connection status");
    // Not a screen drawing over a message: the error stays below the screen.
    if (known)
        changeModel(p.model, Accept::Always, [&](Model& m, Released&) {
            m.ui.screen = screenForStatus(status, StatusSource::StartUp);
        });
    // Memory running out while rendering leaves the first frame unpushed; the
    // plugin still starts, and the next change renders afresh.
    try {
        refreshDisplay(p, true);
    } catch (...) {
    }
    if (!p.starting.exchange(false))
        return endStartUpCutShort(p);
    p.started = true;
    // A thread that cannot start leaves the plugin without buttons and events;
    // the client could do nothing about it, so start-up still succeeds.
    startPluginThread(p);
    return 0;
}

}  // namespace

void setHostFunctions(Plugin& p, const TS3Functions& funcs) {
    // The table of a start that stands is kept: its thread may be reading it.
    if (p.started || p.starting)
        return;
    // A thread still ending after a shutdown reads the table until it is gone;
    // that thread itself gets nothing new to call.
    if (waitForPluginThread(p))
        p.host = funcs;
}

int initPlugin(Plugin& p) {
    // The first start stands, also for a start-up called from inside its own
    // calls or those of its thread.
    if (p.started || p.starting)
        return 0;
    if (!waitForPluginThread(p))
        return 1;
    // Before anything is started, so that memory running out leaves nothing
    // to undo.
    TalkerList room;
    room.reserve(TALKERS_KEPT);
    p.running = 1;
    p.starting = true;
    try {
        return startUp(p, room);
    } catch (...) {
        // A client or display library that throws ends start-up there.
        p.starting = false;
        endAccepting(p);
        throw;
    }
}

void shutdownPlugin(Plugin& p) {
    std::printf("PLUGIN: shutdown\n");
    std::fflush(stdout);
    p.started = false;
    p.starting = false;
    // On the plugin thread itself the display goes down as that thread's last act.
    const bool ended = stopPluginThread(p);
    endAccepting(p);
    if (!ended)
        return;
    // From inside one of start-up's display calls, with the display's lock
    // held: the display goes down as start-up's last act.
    if (holdsDisplay(p)) {
        p.ownEnd.pending = true;
        p.ownEnd.shutdownDisplay = p.display.lcd.shutdown;
        p.display.lcd = LcdBinding{};
        return;
    }
    // A start-up that started no thread wrote nothing since.
    forgetSettingsFile(p);
    HoldDisplay display(p);
    lcdShutdown(p.display.lcd);
    // Nothing reaches the display after this, whoever is still running.
    p.display.lcd = LcdBinding{};
}

// Moved out rather than assigned: an empty string assigned keeps the room it
// had, which the record, outliving the module, would keep for good.
void forgetSettingsFile(Plugin& p) {
    const settings::SettingsFile gone = std::move(p.settingsFile);
    p.settingsFile = settings::SettingsFile{};
}

void writeSettingsIfChanged(Plugin& p) {
    settings::Settings chosen;
    changeModel(p.model, Accept::Always, [&](Model& m, Released&) { chosen = m.settings; });
    if (chosen == p.settingsFile.written || chosen == p.settingsTried)
        return;
    p.settingsTried = chosen;
    std::string message;
    settings::SaveResult result = settings::SaveResult::FailedAgain;
    try {
        result = settings::saveSettings(p.settingsFile, chosen, message);
    } catch (...) {
    }
    if (result != settings::SaveResult::Failed)
        return;
    host::writeClientLog(p.host, message.c_str(), host::LOG_WARNING, LOG_CHANNEL, 0);
    host::printToCurrentTab(p.host, message.c_str());
}
