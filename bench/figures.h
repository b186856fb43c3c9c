// The figures, one file each, by the number they print under. Each prints
// its rows and answers false only when it could not run at all.
#pragma once

#include <random>

#include "harness.h"

namespace bench {

// 1 and 1b: how long an event export keeps the client's thread while the
// plugin thread is busy, beside the same event applied to a record of this
// program's own.
bool eventExportTime(const Modules& modules, const standin::Display& display, const Lengths& lengths);
// 1c: the plugin thread's holds of the model's lock under figure 1's load.
bool modelLockHolds(const Modules& modules, const standin::Display& display, const Lengths& lengths);
// 2: how soon an idle plugin thread brings an event onto the display.
bool idleWakeLatency(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths,
                     std::mt19937& random);
// 3: what the idle plugin thread costs in wake-ups, frames and CPU.
bool idleCost(const Modules& modules, const standin::Display& display, const Lengths& lengths);
// 4: how long shutdown takes.
bool shutdownLatency(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths,
                     std::mt19937& random);
// 5 and 6: redraws of a crowded channel and of a server of many channels.
bool channelScale(const standin::Display& display, const Lengths& lengths);
// 7: a flood of messages: the export's time, the heap, the log kept.
bool messageFlood(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths);
// 8: a storm of other events on two connections: the heap, the last frame.
bool storm(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths);
// 9: where an export's time goes under figure 1's load.
bool exportAnalysis(const Modules& modules, const standin::Display& display, const Lengths& lengths);
// 10: what a long message text costs to export and to keep.
bool longMessageTexts(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths);
// 11: what the display is given per frame.
bool framesGiven(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths);
// 12: reading and building the channel tree of a large server.
bool channelTree(const standin::Display& display, const Lengths& lengths, std::mt19937& random);
// 13: writing the settings file after a change.
bool settingsWrite(const Lengths& lengths);
// 14: the list of a channel of twelve, each row with its client's mark.
bool clientMarks(const Lengths& lengths);
// 15: the event exports while the settings file is written 10 times a second,
// beside the same exports with nothing written.
bool exportsWhileWriting(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths);

}  // namespace bench
