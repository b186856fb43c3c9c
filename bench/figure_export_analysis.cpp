// Figure 9: where an export's time goes, under figure 1's load, on the module
// with counters (so each sample can tell whether its export woke the thread):
// samples apart by whether the export woke the sleeping plugin thread, the
// exporting thread's involuntary context switches and page faults during
// exports, and the longest the plugin thread held the model's lock; with the
// two threads left to the scheduler, pinned to two CPUs, and pinned to one,
// which shows what a woken thread taking the exporter's CPU costs.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "export_load.h"
#include "figures.h"

namespace bench {

namespace {

// One run's samples, split by whether the export woke the plugin thread. The switches and faults
// are sums over exports, while blocked counts the exports that had at least one voluntary switch,
// however many they had.
struct ExportAnalysis {
    std::vector<double> wokeUs;
    std::vector<double> quietUs;
    long long wokeSwitches = 0;
    long long quietSwitches = 0;
    long long blocked = 0;
    long long faults = 0;
    double pluginHoldUs = 0;
    double exportHoldUs = 0;
    std::uint64_t holds = 0;
    std::uint64_t longHolds = 0;
    // The slowest exports, with what their counters saw.
    std::vector<std::pair<double, std::string>> slowest;
};

// Apart puts the exporting thread on CPU 0 and the plugin thread on CPU 1; Together puts both on
// CPU 0.
enum class Placement { Free, Apart, Together };

// Runs the plugin once under the load and fills a, which must come in empty as samples and sums
// are added to it. Answers false only when the plugin does not start.
bool analyseExports(const Modules& modules, const standin::Display& display, int events, Placement placement,
                    bool clientLock, ExportAnalysis& a) {
    const PluginModule& plugin = modules.counting;
    bench_stats::Counters& counters = *modules.counters;
    // Taken before the start, so that startedThread can tell the plugin's thread from those
    // already there.
    const std::vector<long> before = benchsystem::threadIds();
    if (!startPlugin(plugin, display))
        return false;
    const long pluginThread = startedThread(before);
    setLoad(display, clientLock);
    // Pinned only once the plugin runs: on Linux a new thread inherits the CPU mask of the one
    // that starts it, so pinning this thread earlier would confine the plugin thread too.
    if (placement != Placement::Free) {
        benchsystem::pinCurrentThread(0);
        benchsystem::pinThread(pluginThread, placement == Placement::Apart ? 1 : 0);
    }
    // Zeroed after the start and the pinning, so that lock holds from the plugin's start do not
    // enter the longest hold.
    zeroCounters(counters);
    paced(events, clientLock, [&](int i) {
        // The system's counters are read outside the two clock readings, so their cost is not in
        // the export's time. A switch that falls between a counter reading and a clock reading is
        // still charged to the export.
        benchsystem::ThreadCounters countersBefore{};
        benchsystem::threadCounters(countersBefore);
        const std::uint64_t wakes = counters.exportWakes.load();
        const Clock::time_point started = Clock::now();
        plugin.onConnectStatusChangeEvent(HANDLER, loadStatus(i), 0);
        const double us = toMicroseconds(Clock::now() - started);
        // An export counts as waking if exportWakes moved while it ran, which is why the module
        // with counters is needed.
        const bool woke = counters.exportWakes.load() != wakes;
        benchsystem::ThreadCounters countersAfter{};
        benchsystem::threadCounters(countersAfter);
        const long long involuntary = countersAfter.involuntarySwitches - countersBefore.involuntarySwitches;
        const long long voluntary = countersAfter.voluntarySwitches - countersBefore.voluntarySwitches;
        (woke ? a.wokeUs : a.quietUs).push_back(us);
        (woke ? a.wokeSwitches : a.quietSwitches) += involuntary;
        a.blocked += voluntary > 0 ? 1 : 0;
        a.faults += countersAfter.pageFaults - countersBefore.pageFaults;
        // Only exports over 5 us keep a description, such as ", woke, preempted" for one that woke
        // the thread and lost its CPU.
        if (us > 5) {
            char seen[64];
            std::snprintf(seen, sizeof seen, "%s%s%s", woke ? ", woke" : "", voluntary > 0 ? ", blocked" : "",
                          involuntary > 0 ? ", preempted" : "");
            a.slowest.emplace_back(us, seen);
        }
    });
    // Read while the load is still on, before endLoad and stopPlugin, so the holds of the shutdown
    // are left out.
    a.pluginHoldUs = static_cast<double>(counters.longestPluginHoldNs.load()) / 1000.0;
    a.exportHoldUs = static_cast<double>(counters.longestOtherHoldNs.load()) / 1000.0;
    a.holds = counters.pluginHolds.load();
    a.longHolds = counters.longPluginHolds.load();

    // Undone after every run, as the next may be a Free one: "locked" follows "one", and its
    // plugin thread would otherwise inherit CPU 0 alone.
    benchsystem::pinCurrentThread(-1);
    endLoad(display);
    stopPlugin(plugin);
    return true;
}

void printSplit(const std::string& placement, const char* which, const std::vector<double>& us,
                long long switches) {
    const std::string note = unresolved(us.size(), {0.99});
    std::printf("      %-8s %6zu  median %8.3f us  p99 %8.3f us  worst %8.3f us  switches %lld%s%s\n", which,
                us.size(), percentile(us, 0.5), percentile(us, 0.99), largest(us), switches,
                note.empty() ? "" : "  ", note.c_str());
    // Figures are kept under names made of the run's key and the group, as in "free woke median".
    const std::string prefix = placement + " " + which;
    keep(prefix + " count", static_cast<double>(us.size()), "");
    keep(prefix + " median", percentile(us, 0.5), "us");
    keep(prefix + " p99", percentile(us, 0.99), "us");
    keep(prefix + " worst", largest(us), "us");
    keep(prefix + " switches", static_cast<double>(switches), "");
}

}  // namespace

bool exportAnalysis(const Modules& modules, const standin::Display& display, const Lengths& lengths) {
    benchsystem::ThreadCounters unused{};
    const bool counted = benchsystem::threadCounters(unused);
    // The CPUs are counted before the trial pin, since natively cpuCount reads the calling
    // thread's own mask and would answer 1 once it is pinned. The next line undoes the trial.
    const bool pinnable = benchsystem::cpuCount() >= 2 && benchsystem::pinCurrentThread(0);
    benchsystem::pinCurrentThread(-1);
    figure("9. Where an export's time goes (the module with counters, figure 1's load)");
    if (!counted)
        std::printf("   (context switches and page faults are counted natively only)\n");
    // Half as many events as figure 1 sends per run: a flood of 10 s at one event per 1 ms gives
    // 10000 / 2 = 5000.
    const int events = static_cast<int>(lengths.flood / EVENT_PERIOD / 2);
    const struct {
        Placement placement;
        bool clientLock;
        const char* name;
        const char* key;
    } runs[] = {
        {Placement::Free, false, "threads left to the scheduler", "free"},
        {Placement::Apart, false, "pinned to two CPUs", "apart"},
        {Placement::Together, false, "pinned to one CPU", "one"},
        {Placement::Free, true, "client holding its lock, threads left to the scheduler", "locked"},
        {Placement::Apart, true, "client holding its lock, pinned to two CPUs", "locked apart"},
    };
    bool holdsMet = true;
    for (const auto& run : runs) {
        // Without two CPUs or working pinning, only the two runs left to the scheduler take place,
        // and the verdict at the end rests on those.
        if (run.placement != Placement::Free && !pinnable)
            continue;
        ExportAnalysis a;
        if (!analyseExports(modules, display, events, run.placement, run.clientLock, a))
            return false;
        std::printf("   %s: %d status exports, %zu woke the plugin thread\n", run.name, events,
                    a.wokeUs.size());
        const std::string key = run.key;
        printSplit(key, "woke", a.wokeUs, a.wokeSwitches);
        printSplit(key, "did not", a.quietUs, a.quietSwitches);
        std::printf(
            "      page faults in exports %lld; exports that blocked %lld; longest hold of the model's\n"
            "      lock: plugin thread %.3f us (%llu of %llu holds over %.0f us), exports %.3f us\n",
            a.faults, a.blocked, a.pluginHoldUs, static_cast<unsigned long long>(a.longHolds),
            static_cast<unsigned long long>(a.holds), static_cast<double>(bench_stats::LONG_HOLD_NS) / 1000.0,
            a.exportHoldUs);
        // Sorting through reverse iterators puts the largest times first; the three slowest are
        // printed, or fewer if fewer passed 5 us.
        std::sort(a.slowest.rbegin(), a.slowest.rend());
        for (std::size_t i = 0; i < std::min<std::size_t>(a.slowest.size(), 3); ++i)
            std::printf("      slow: %.1f us%s\n", a.slowest[i].first, a.slowest[i].second.c_str());
        keep(key + " blocked", static_cast<double>(a.blocked), "");
        keep(key + " faults", static_cast<double>(a.faults), "");
        keep(key + " plugin hold", a.pluginHoldUs, "us");
        keep(key + " export hold", a.exportHoldUs, "us");
        keep(key + " long holds", static_cast<double>(a.longHolds), "");
        // Only the plugin thread's hold is judged; the exports' hold is printed and kept without a
        // limit.
        holdsMet = holdsMet && a.pluginHoldUs <= 5;
    }
    std::printf(
        "   target: the plugin thread holds the model's lock <= 5 us in every run      %s\n"
        "   switches: involuntary context switches of the exporting thread during those exports\n\n",
        verdict("plugin hold", holdsMet));
    return true;
}

}  // namespace bench
