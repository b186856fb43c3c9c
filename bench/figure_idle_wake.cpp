// Figure 2: how soon an idle plugin thread brings an event onto the display,
// and what waking it costs the export.
#include <algorithm>
#include <cstdio>
#include <thread>

#include "figures.h"

namespace bench {

bool idleWakeLatency(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths,
                     std::mt19937& random) {
    if (!startPlugin(plugin, display))
        return false;
    clientstandin::setCallLogging(false);
    if (!showLobby(plugin, display)) {
        stopPlugin(plugin);
        return false;
    }
    // Spread over the idle pause, so samples land at every point of it; each
    // rest is longer than the plugin thread stays awake after a frame, so
    // most samples find it asleep and woken by the export.
    std::uniform_int_distribution<int> restUs(2500, 7500);

    std::vector<double> latencyUs;
    std::vector<double> exportUs;
    int beforeReturn = 0;
    int unanswered = 0;
    for (int i = 0; i < lengths.wakeSamples; ++i) {
        // A talker starting and stopping in turn: the title changes each time.
        const std::size_t mark = display.calls(false).size();
        const long long updates = display.count(standin::CallKind::Update);
        const Clock::time_point before = Clock::now();
        plugin.onTalkStatusChangeEvent(HANDLER, i % 2 == 0 ? host::TALK_STATUS_TALKING : 0, 0, LOBBY_TALKER);
        const long long returnedNs = nowNs();
        exportUs.push_back(toMicroseconds(Clock::now() - before));
        if (!display.waitUntil([&] { return display.count(standin::CallKind::Update) > updates; }, 2s)) {
            ++unanswered;
            continue;
        }
        const std::vector<standin::Call> calls = display.calls(false);
        for (std::size_t c = mark; c < calls.size(); ++c) {
            if (calls[c].kind != standin::CallKind::Update)
                continue;
            // The plugin thread can finish the frame on another core before the
            // export has returned; the client then waited for nothing.
            const long long latency = calls[c].timeNs - returnedNs;
            if (latency < 0)
                ++beforeReturn;
            latencyUs.push_back(static_cast<double>(std::max(latency, 0LL)) / 1000.0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(restUs(random)));
    }
    stopPlugin(plugin);

    figure("2. Idle wake latency: event export return to the update that shows it");
    std::printf("   %zu talk starts and stops on the Channel Client List, plugin thread idle before each\n",
                latencyUs.size());
    printRow("median", percentile(latencyUs, 0.5) / 1000.0, "ms", "<= 0.1 ms",
             percentile(latencyUs, 0.5) <= 100);
    printValue("p99", percentile(latencyUs, 0.99) / 1000.0, "ms", unresolved(latencyUs.size(), {0.99}));
    printValue("max", largest(latencyUs) / 1000.0, "ms");
    std::printf("   and what waking the thread cost each export:\n");
    printValue("export", percentile(exportUs, 0.5), "us median");
    printValue("export max", largest(exportUs), "us");
    if (beforeReturn > 0)
        std::printf("   %d of the frames were shown before the export returned (counted as 0)\n",
                    beforeReturn);
    if (unanswered > 0)
        std::printf("   %d of the events brought no frame within 2 s\n", unanswered);
    std::printf("\n");
    return true;
}

}  // namespace bench
