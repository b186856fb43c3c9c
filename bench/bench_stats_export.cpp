// The one export the module variant adds: its counters, for the benchmark
// that loaded it.
#include "platform/bench_stats.h"
#include "plugin/exports.h"

extern "C" KORVANE_EXPORT bench_stats::Counters* korvane_bench_stats() {
    return &bench_stats::counters;
}
