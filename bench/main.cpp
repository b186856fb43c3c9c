// Timing figures of the plugin module, loaded as the client loads it and driven
// through the client and display stand-ins: how long an event export keeps the
// client's thread while the plugin thread is busy, beside the same event
// applied to a record of this program's own in the same run; how soon an idle
// plugin thread brings an event onto the display, what the idle thread costs,
// how long shutdown takes, what floods of messages and storms of other events
// cost the client's thread and the plugin's memory, what a long message text
// costs, what the display is given per frame, what writing the settings
// file after a change costs, and what the exports cost while it is written.
// The channel-scale and channel-tree figures call the renderer and the tree
// directly on a fresh plugin record instead, so a redraw is timed alone,
// without the thread's pauses. What cannot be seen from outside (the plugin
// thread's wake-ups, its hold of the model's lock, the exports that woke it)
// comes from korvanedll_bench, a build of the same module with the counters of
// platform/bench_stats.h; every other figure runs the module users get.
// A missed target is printed, not failed: the figures are read by a person who
// knows what else the machine was doing. The same program builds for Windows;
// --report and --compare put the two runs side by side (see bench.sh).
// Each figure is a file of its own (figure_*.cpp) over the harness; this file
// reads the arguments and runs the figures in order.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "figures.h"
#include "harness.h"
#include "report.h"

#include "loader/module.h"

namespace {

using namespace bench;

const char USAGE[] =
    "usage: korvane_bench [--quick] [--only N] [--report FILE]\n"
    "       korvane_bench --compare A B\n"
    "  Loads korvanedll as the client does, with the stand-in client and display,\n"
    "  and prints its figures, each with its target and ok or MISSED, and last a\n"
    "  summary of the targets met and missed.\n"
    "  --quick          shorter runs, enough to see that everything works\n"
    "  --only N         figure N alone\n"
    "  --report FILE    also writes the figures to FILE, one per line\n"
    "  --compare A B    prints two such files (native, Windows) side by side\n";

constexpr Lengths FULL{"full", 10s, 1000, 5s, 50, 500, 100000, 10, 10s, 20, 20, 200};
constexpr Lengths QUICK{"quick", 500ms, 100, 1s, 10, 50, 10000, 2, 2s, 2, 3, 20};

int usageError(const std::string& problem) {
    std::fprintf(stderr, "korvane_bench: %s\n%s", problem.c_str(), USAGE);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Lengths lengths = FULL;
    const char* only = nullptr;
    std::string reportPath;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            lengths = QUICK;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--report") == 0 && i + 1 < argc) {
            reportPath = argv[++i];
        } else if (std::strcmp(argv[i], "--compare") == 0 && i + 2 < argc) {
            return compareReports(argv[i + 1], argv[i + 2]);
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        } else {
            return usageError(std::string("unknown option '") + argv[i] + "'");
        }
    }

    standin::Display display;
    Modules modules{clientstandin::pluginModule(), clientstandin::loadPluginModule(countingModulePath())};
    // A fixed seed, so two runs spread their waits alike and differ only in timing.
    std::mt19937 random(20240501u);
    const PluginModule& plugin = modules.plugin;
    // In the order they print; the channel-scale run prints figures 5 and 6,
    // the export figures 1, 1b and 1c.
    const struct {
        int first;
        int last;
        std::function<bool()> run;
    } figures[] = {
        {1, 1,
         [&] {
             return forEachDisplays([&] { return eventExportTime(modules, display, lengths); }) &&
                    modelLockHolds(modules, display, lengths);
         }},
        {2, 2, [&] { return idleWakeLatency(plugin, display, lengths, random); }},
        {3, 3, [&] { return idleCost(modules, display, lengths); }},
        {4, 4, [&] { return shutdownLatency(plugin, display, lengths, random); }},
        {5, 6, [&] { return channelScale(display, lengths); }},
        {7, 7, [&] { return messageFlood(plugin, display, lengths); }},
        {8, 8, [&] { return forEachDisplays([&] { return storm(plugin, display, lengths); }); }},
        {9, 9, [&] { return exportAnalysis(modules, display, lengths); }},
        {10, 10, [&] { return longMessageTexts(plugin, display, lengths); }},
        {11, 11, [&] { return forEachDisplays([&] { return framesGiven(plugin, display, lengths); }); }},
        {12, 12, [&] { return channelTree(display, lengths, random); }},
        {13, 13, [&] { return settingsWrite(lengths); }},
        {14, 14, [&] { return clientMarks(lengths); }},
        {15, 15, [&] { return exportsWhileWriting(plugin, display, lengths); }},
    };
    const int lastFigure = figures[std::size(figures) - 1].last;
    char* end = nullptr;
    const long onlyFigure = only ? std::strtol(only, &end, 10) : 0;
    if (only && (*end != '\0' || onlyFigure < 1 || onlyFigure > lastFigure))
        return usageError("no figure " + std::string(only) + " (1 to " + std::to_string(lastFigure) + ")");

    if (void* counting = standin::loadModule(countingModulePath()))
        modules.counters = reinterpret_cast<bench_stats::Counters* (*)()>(
            standin::moduleSymbol(counting, "korvane_bench_stats"))();
    if (!display.loaded() || !modules.plugin.error.empty() || !modules.counting.error.empty() ||
        !modules.counters) {
        std::fprintf(stderr, "korvane_bench: %s%s%s%s\n", display.error().c_str(),
                     modules.plugin.error.c_str(), modules.counting.error.c_str(),
                     modules.counters ? "" : " (no counters in korvanedll_bench)");
        return 2;
    }
    benchsystem::setLcdLibrarySetting(standin::Display::path(standin::Variant::Full));

    std::printf("korvane_bench (%s run, %s)\n\n", lengths.name, benchsystem::systemName());
    std::fflush(stdout);
    for (const auto& f : figures) {
        if ((onlyFigure == 0 || (onlyFigure >= f.first && onlyFigure <= f.last)) && !f.run())
            return 1;
        std::fflush(stdout);
    }
    printSummary();
    if (!reportPath.empty() && !writeReport(reportPath, keptRows())) {
        std::fprintf(stderr, "korvane_bench: cannot write %s\n", reportPath.c_str());
        return 1;
    }
    return 0;
}
