// Figure 4: how long shutdown takes, from anywhere in the plugin thread's
// pause or the pass after it.
#include <cstdio>
#include <thread>

#include "figures.h"

namespace bench {

bool shutdownLatency(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths,
                     std::mt19937& random) {
    std::uniform_int_distribution<int> waitUs(0, 250000);
    std::vector<double> shutdownMs;
    for (int i = 0; i < lengths.shutdownCycles; ++i) {
        if (!startQuietPlugin(plugin, display))
            return false;
        // Anywhere in the 250 ms pause, or in the pass after it.
        std::this_thread::sleep_for(std::chrono::microseconds(waitUs(random)));
        Clock::duration took{};
        withoutPluginOutput([&] {
            const Clock::time_point before = Clock::now();
            plugin.shutdown();
            took = Clock::now() - before;
        });
        shutdownMs.push_back(toMilliseconds(took));
    }

    figure("4. Shutdown latency");
    std::printf("   %d cycles of start-up, a random wait of 0-250 ms, shutdown\n", lengths.shutdownCycles);
    printRow("median", percentile(shutdownMs, 0.5), "ms", "<= 5 ms", percentile(shutdownMs, 0.5) <= 5);
    printValue("max", largest(shutdownMs), "ms");
    std::printf("\n");
    return true;
}

}  // namespace bench
