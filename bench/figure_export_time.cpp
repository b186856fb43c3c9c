// Figures 1 and 1b: how long an event export keeps the client's thread while
// the plugin thread is busy, each export timed beside its floor.
#include <cstdio>

#include "export_load.h"
#include "figures.h"

#include "messages/message_log.h"
#include "plugin/events.h"
#include "plugin/plugin_state.h"

namespace bench {

namespace {

// The floor of an export's time: the same event applied to a record of this
// program's own (the plugin's code, linked in), which no thread reads or
// sleeps on, so its lock is never contended and no one is woken; timed right
// after each export, so both see the same machine.
struct Floor {
    PluginState record;
    // Set by hand, as this record never goes through startPlugin.
    Floor() { record.model.accepting = true; }

    // Applies event i with the same status or text as the export just timed, but calls the event
    // code directly instead of through the module's exports.
    double apply(Load load, int i, const std::string& text) {
        const Clock::time_point before = Clock::now();
        if (load == Load::Status)
            connectStatusChanged(record, HANDLER, loadStatus(i));
        else
            messageArrived(record, LOAD_SENDER, text.c_str(), textMessageSuffix(host::TARGET_MODE_CLIENT));
        return toMicroseconds(Clock::now() - before);
    }
};

// The two vectors run in step: entry i of each is the same event, first exported, then applied to
// the floor's record. passes counts the display's queries for Up during the run.
struct ExportTimes {
    std::vector<double> exportUs;
    std::vector<double> floorUs;
    long long passes = 0;
    double seconds = 0;
};

void printExportTimes(const ExportTimes& t, const std::string& key) {
    // The target judges the export alone; the floor is shown for comparison. Each percentile is
    // taken over its own samples, so the two numbers in a row need not come from the same event.
    const auto row = [&](const char* label, double fraction, const char* target, double most) {
        const double exportUs = percentile(t.exportUs, fraction);
        printBeside(key, label, exportUs, percentile(t.floorUs, fraction), "floor", target, exportUs <= most);
    };
    std::printf("   %-9s %12s %12s\n", "", "export", "floor");
    row("median", 0.5, "<= 0.3 us", 0.3);
    row("p99", 0.99, "<= 2 us", 2);
    row("p99.9", 0.999, "<= 5 us", 5);
    row("p99.99", 0.9999, "", 0);
    // The worst case is judged against the floor, since a pause of the machine can strike either:
    // with a floor's worst of 30 us, the export may take up to 50 us.
    printBeside(key, "worst", largest(t.exportUs), largest(t.floorUs), "floor", "<= floor's worst + 20 us",
                largest(t.exportUs) <= largest(t.floorUs) + 20);
    const std::string note = unresolved(t.exportUs.size(), {0.99, 0.999, 0.9999});
    if (!note.empty())
        std::printf("   %s\n", note.c_str());
}

// One run from start to stop of the plugin, with the samples put into times. Answers false, with
// times untouched, when the plugin does not start.
bool exportTimesUnderLoad(const PluginModule& plugin, const standin::Display& display, int events, Load load,
                          bool clientLock, ExportTimes& times) {
    if (!startPlugin(plugin, display))
        return false;
    setLoad(display, clientLock);
    // The display's count is not zeroed here, so the run's passes are the difference from this
    // reading.
    const long long passesBefore = display.queries(plugged.up());
    const std::string text = makeLongText(ASCII_TEXT, KIB);
    Floor floor;
    // Reserved ahead, so that no vector grows and copies its samples while the events are being
    // paced.
    times.exportUs.reserve(static_cast<std::size_t>(events));
    times.floorUs.reserve(static_cast<std::size_t>(events));
    const Clock::time_point start = Clock::now();
    paced(events, clientLock, [&](int i) {
        times.exportUs.push_back(timedExportLoad(plugin, load, i, text));
        times.floorUs.push_back(floor.apply(load, i, text));
    });
    times.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Read before endLoad lets go of Up, so it covers the loaded stretch that seconds measures.
    times.passes = display.queries(plugged.up()) - passesBefore;
    endLoad(display);
    stopPlugin(plugin);
    return true;
}

}  // namespace

bool eventExportTime(const Modules& modules, const standin::Display& display, const Lengths& lengths) {
    // A flood of 10 s gives 10000 events for each of the first two runs and 5000 for the one with
    // the client's lock.
    const int events = static_cast<int>(lengths.flood / EVENT_PERIOD);
    ExportTimes status;
    ExportTimes text;
    ExportTimes locked;
    // All three runs are measured before anything is printed, and the first that fails ends the
    // figure with no report.
    if (!exportTimesUnderLoad(modules.plugin, display, events, Load::Status, false, status) ||
        !exportTimesUnderLoad(modules.plugin, display, events, Load::Text, false, text) ||
        !exportTimesUnderLoad(modules.plugin, display, events / 2, Load::Status, true, locked))
        return false;

    figure("1. Event export return time, plugin thread busy");
    std::printf(
        "   1,000 events a second, stand-in client 1 ms per call, Up held on the display; beside\n"
        "   each export, the floor: the same event applied to a record of this program's own\n"
        "   that no thread reads, timed right after it\n"
        "   %d connection-status events in %.1f s (1 in %d status 0, the rest status 3; %.2f\n"
        "   looks at the buttons a second, about 33 expected)\n",
        events, status.seconds, HELP_EVERY, static_cast<double>(status.passes) / status.seconds);
    printExportTimes(status, "status ");
    std::printf("   %d text messages of 1 KiB in %.1f s (%.2f button passes a second)\n", events,
                text.seconds, static_cast<double>(text.passes) / text.seconds);
    printExportTimes(text, "text ");
    figure("1b. The same status events, the client holding its own lock while it delivers");
    std::printf("   %d events in %.1f s (%.2f button passes a second)\n", events / 2, locked.seconds,
                static_cast<double>(locked.passes) / locked.seconds);
    printExportTimes(locked, "");
    std::printf("\n");
    return true;
}

}  // namespace bench
