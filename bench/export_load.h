// Figure 1's load, which figures 1c and 9 put on the plugin too: events at
// 1,000 a second while the plugin thread is busy, as every event calls for a
// frame whose client calls take 1 ms each, and every pass draws the screen
// again for the held Up. A client that holds its own lock while it delivers
// keeps the plugin thread waiting in its calls as well.
#pragma once

#include <string>
#include <thread>

#include "harness.h"

namespace bench {

constexpr Clock::duration EVENT_PERIOD = 1ms;
// The rest are status 3, which picks the Channel Client List.
constexpr int HELP_EVERY = 20;

// What the exports carry: a connection status, or a text message of 1 KiB,
// which the export cuts into display lines and copies what it keeps.
enum class Load { Status, Text };

int loadStatus(int i);
extern const char LOAD_SENDER[];

// One export of the load, through the module's export, as the client calls it.
void exportLoad(const PluginModule& plugin, Load load, int i, const std::string& text);
// The same, answering how long the client's thread was kept, in microseconds.
double timedExportLoad(const PluginModule& plugin, Load load, int i, const std::string& text);

void setLoad(const standin::Display& display, bool clientLock);
void endLoad(const standin::Display& display);

// Paced against the start, not the last event, so a late wake-up is made up
// for instead of stretching the run.
template <typename Sample>
void paced(int events, bool clientLock, Sample sample) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < events; ++i) {
        std::this_thread::sleep_until(start + i * EVENT_PERIOD);
        if (clientLock)
            clientstandin::deliver([&] { sample(i); });
        else
            sample(i);
    }
}

}  // namespace bench
