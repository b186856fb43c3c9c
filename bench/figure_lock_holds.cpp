// Figure 1c: figure 1's load again, status events and texts in turn, on the
// module with counters: how long the plugin thread keeps the model's lock,
// which every export needs, while it settles, snapshots and writes back.
#include <cstdint>
#include <cstdio>

#include "export_load.h"
#include "figures.h"

namespace bench {

// Returns false only when the plugin does not start; a hold over the limit is printed as a missed
// target and still returns true.
bool modelLockHolds(const Modules& modules, const standin::Display& display, const Lengths& lengths) {
    const PluginModule& plugin = modules.counting;
    if (!startPlugin(plugin, display))
        return false;
    setLoad(display, false);
    const std::string text = makeLongText(ASCII_TEXT, KIB);
    // Half as many events as the flood length has periods: with a 10 s flood and a 1 ms period,
    // 5,000, split evenly between the two kinds.
    const int events = static_cast<int>(lengths.flood / EVENT_PERIOD / 2);
    // Zeroed only once the plugin is up and the load is set: a longest hold is a maximum, so one
    // left from start-up could not be subtracted afterwards.
    zeroCounters(*modules.counters);
    const Clock::time_point start = Clock::now();
    paced(events, false, [&](int i) { exportLoad(plugin, i % 2 == 0 ? Load::Status : Load::Text, i, text); });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // A reference to live counters, so the values are copied out here, before ending the load and
    // stopping the plugin can add to them.
    const bench_stats::Counters& c = *modules.counters;
    const double pluginHoldUs = static_cast<double>(c.longestPluginHoldNs.load()) / 1000.0;
    const double exportHoldUs = static_cast<double>(c.longestOtherHoldNs.load()) / 1000.0;
    const double renders = static_cast<double>(c.renders.load()) / seconds;
    const double wakes = static_cast<double>(c.exportWakes.load());
    const std::uint64_t holds = c.pluginHolds.load();
    const std::uint64_t longHolds = c.longPluginHolds.load();
    endLoad(display);
    stopPlugin(plugin);

    figure("1c. The model's lock under figure 1's load (the module with counters)");
    std::printf("   %d events in %.1f s, connection statuses and 1 KiB texts in turn\n", events, seconds);
    // Judged on the single longest hold, so one of 5,200 ns (5.2 us) misses the target however
    // short the rest were; the next row tells how many were long.
    printRow("plugin hold", pluginHoldUs, "us", "<= 5 us (longest)", pluginHoldUs <= 5);
    std::printf("   %-11s %10llu of %llu holds by the plugin thread over %.0f us\n", "long holds",
                static_cast<unsigned long long>(longHolds), static_cast<unsigned long long>(holds),
                static_cast<double>(bench_stats::LONG_HOLD_NS) / 1000.0);
    keep("long holds", static_cast<double>(longHolds), "");
    printValue("export hold", exportHoldUs, "us (longest)");
    printValue("renders", renders, "/s");
    printValue("woken", wakes, "times by an export");
    std::printf("\n");
    return true;
}

}  // namespace bench
