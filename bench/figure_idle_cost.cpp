// Figure 3: what the idle plugin thread costs, on the module with counters,
// which counts every return from a sleep; its counters cost nothing a thread
// that wakes 33 times a second would notice.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "figures.h"

namespace bench {

namespace {

// The floor of the idle cost: a thread of this program's own that does
// nothing but sleep 30 ms at a time, the plugin thread's rhythm, over as long
// a window. Its CPU time is what the system charges for the wake-ups alone.
double sleepingThreadCpuMsPerSecond(std::chrono::milliseconds window) {
    const std::vector<long> before = benchsystem::threadIds();
    std::atomic<bool> done{false};
    std::atomic<bool> started{false};
    std::thread sleeper([&] {
        started = true;
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
    });
    while (!started)
        std::this_thread::yield();
    const long id = startedThread(before);
    const long long cpuBefore = id < 0 ? -1 : benchsystem::threadCpuNs(id);
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(window);
    const long long cpuAfter = id < 0 ? -1 : benchsystem::threadCpuNs(id);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    done = true;
    sleeper.join();
    if (cpuBefore < 0 || cpuAfter < 0)
        return -1;
    return static_cast<double>(cpuAfter - cpuBefore) / 1e6 / seconds;
}

}  // namespace

bool idleCost(const Modules& modules, const standin::Display& display, const Lengths& lengths) {
    const PluginModule& plugin = modules.counting;
    const std::vector<long> before = benchsystem::threadIds();
    if (!startQuietPlugin(plugin, display))
        return false;
    const long pluginThread = startedThread(before);
    const auto cpuNs = [&] { return pluginThread < 0 ? -1 : benchsystem::threadCpuNs(pluginThread); };

    // The window opens and closes as a pass begins, so it holds whole pauses
    // and the count is not off by one; the start-up frame lies before it.
    nextPassBegins(display);
    const long long passesBefore = display.queries(lcd::BUTTON_OK);
    const std::uint64_t wakesBefore = modules.counters->threadWakes.load();
    const std::uint64_t rendersBefore = modules.counters->renders.load();
    const long long writesBefore = display.count(standin::CallKind::Update) +
                                   display.count(standin::CallKind::SetText) +
                                   display.count(standin::CallKind::SetTitle);
    const long long cpuBefore = cpuNs();
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(lengths.idle);
    nextPassBegins(display);
    const long long passes = display.queries(lcd::BUTTON_OK) - passesBefore;
    const std::uint64_t wakes = modules.counters->threadWakes.load() - wakesBefore;
    const std::uint64_t renders = modules.counters->renders.load() - rendersBefore;
    const long long writes = display.count(standin::CallKind::Update) +
                             display.count(standin::CallKind::SetText) +
                             display.count(standin::CallKind::SetTitle) - writesBefore;
    const long long cpuAfter = cpuNs();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    stopPlugin(plugin);

    const double wakeups = static_cast<double>(wakes) / seconds;
    figure("3. Idle cost (the plugin thread, on the module with counters)");
    std::printf("   over %.1f s on Help, nothing happening\n", seconds);
    printRow("wake-ups", wakeups, "/s", "<= 40 /s", wakeups <= 40);
    printValue("passes", static_cast<double>(passes) / seconds, "/s");
    printCount("renders", renders, "0", renders == 0);
    printCount("lcd writes", static_cast<std::size_t>(writes), "0", writes == 0);
    if (cpuBefore >= 0 && cpuAfter >= 0) {
        const double cpuMsPerSecond = static_cast<double>(cpuAfter - cpuBefore) / 1e6 / seconds;
        printRow("CPU", cpuMsPerSecond, "ms/s", "<= 1 ms/s", cpuMsPerSecond <= 1.0);
        const double floor =
            sleepingThreadCpuMsPerSecond(std::chrono::duration_cast<std::chrono::milliseconds>(lengths.idle));
        if (floor >= 0)
            printValue("floor", floor, "ms/s (a thread that only sleeps 30 ms at a time)");
    } else {
        printNativeOnly("CPU");
    }
    std::printf("\n");
    return true;
}

}  // namespace bench
