// What every figure of the benchmark stands on: how long a run is, the units
// and percentiles, the rows a figure prints (each target's verdict counted for
// the run's summary, each value kept for --report), the displays plugged in,
// and the plugin module started and stopped against the stand-ins.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "bench_system.h"
#include "report.h"

#include "client/client_standin.h"
#include "client/plugin_module.h"
#include "display/display_control.h"
#include "host/host_calls.h"
#include "lcd/lcd_api.h"
#include "platform/bench_stats.h"

namespace bench {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using clientstandin::PluginModule;

constexpr uint64 HANDLER = 1;
constexpr anyID OWN_ID = 1;
// Clients in the user's channel, the user included, and channels on the server.
constexpr std::size_t CROWD = 10000;

// How long each figure runs; the quick lengths only show that the figures work.
struct Lengths {
    const char* name;
    Clock::duration flood;
    int wakeSamples;
    Clock::duration idle;
    int shutdownCycles;
    int redraws;
    int messages;
    // Exports of a long text, for its longest length; ten times as many for
    // each shorter one.
    int longTextCalls;
    Clock::duration storm;
    // Repeats of each action whose frame is looked at.
    int frameActions;
    int treeBuilds;
    int settingsWrites;
};

double toMicroseconds(Clock::duration d);
double toMilliseconds(Clock::duration d);
long long nowNs();

// Nearest rank, so a reported percentile is always a value that was measured.
double percentile(std::vector<double> values, double fraction);
double largest(const std::vector<double>& values);
double mean(const std::vector<double>& values);
// A tail percentile tells something only from 1 / (1 - fraction) samples on;
// below that it is the largest sample under another name. Empty when every
// one of the fractions is resolved, else e.g. "(p99.9 not resolved: 500 samples)".
std::string unresolved(std::size_t samples, std::initializer_list<double> fractions);

// A figure's title, which its rows are kept and judged under.
void figure(const char* title);
void keep(const std::string& label, double value, const char* unit);
// A target's verdict on a row, counted for the summary: "ok" or "MISSED".
const char* verdict(const std::string& row, bool met);
void printRow(const char* label, double value, const char* unit, const char* target, bool met);
void printValue(const char* label, double value, const char* unit, const std::string& note = {});
void printCount(const char* label, std::size_t value, const char* target, bool met);
void printNativeOnly(const char* label);
// Two timings side by side, in microseconds, kept as `key + label` and that
// followed by `secondName`; a target, if any, is counted under `key + label`.
void printBeside(const std::string& key, const char* label, double first, double second,
                 const char* secondName, const char* target, bool met);
// The run's last line: the figures printed, the targets met and missed, and
// which were missed.
void printSummary();
const std::vector<Reported>& keptRows();

// The displays plugged in when a figure starts its plugin. Figures 1, 8 and 11
// run once for each set, their titles naming it, so a monochrome display, or
// both at once, is held to the colour display's targets; the others run with
// the colour display alone. The monochrome display's buttons stand in for the
// colour ones it maps them to (input/mono_buttons.h).
struct Displays {
    const char* label;
    bool colour;
    bool mono;

    int up() const { return colour ? lcd::BUTTON_UP : lcd::MONO_BUTTON_2; }
    int down() const { return colour ? lcd::BUTTON_DOWN : lcd::MONO_BUTTON_3; }
    // The first button a pass reads.
    int firstRead() const { return colour ? lcd::BUTTON_OK : lcd::MONO_BUTTON_1; }
};

extern Displays plugged;
bool forEachDisplays(const std::function<bool()>& run);

// Shutdown announces itself on standard output each time; fifty of those lines
// would bury the figures.
template <typename Fn>
void withoutPluginOutput(Fn fn) {
    const int saved = benchsystem::hideStandardOutput();
    fn();
    benchsystem::restoreStandardOutput(saved);
}

// The module users get, and the variant with counters.
struct Modules {
    const PluginModule& plugin;
    PluginModule counting;
    bench_stats::Counters* counters = nullptr;
};

std::string countingModulePath();
void zeroCounters(bench_stats::Counters& c);

// Each figure gets a plugin fresh from start-up, so a held button or a
// message from one figure cannot leak into the next. Without a config folder
// the plugin neither reads nor writes a settings file.
bool startPlugin(const PluginModule& plugin, const standin::Display& display,
                 const std::string& configFolder = {});
// Started so, with the stand-ins' logs off, for a figure that reads neither.
bool startQuietPlugin(const PluginModule& plugin, const standin::Display& display);
void stopPlugin(const PluginModule& plugin);
void quietStandins(const standin::Display& display);

std::string visibleText(const standin::Display& display, int line);
std::string visibleTitle(const standin::Display& display);
std::string visibleMono(const standin::Display& display, int line);

// Once a pass has begun after `from`, whatever a change before it called for
// is on the display: a pass renders before it reads the buttons.
bool passBegins(const standin::Display& display, long long from, Clock::duration timeout = 2s);
bool nextPassBegins(const standin::Display& display);

// The plugin's own thread, the one that start-up added.
long startedThread(std::vector<long> before);

// The user's channel on connection 1, with a few others in it.
constexpr uint64 LOBBY = 1;
constexpr anyID LOBBY_TALKER = OWN_ID + 1;

// After start-up: the connection is established and its list is shown.
bool showLobby(const PluginModule& plugin, const standin::Display& display);

// The client stand-in keeps a few hundred of the blocks given back to it for
// a while, to catch a second free of one. That is memory of its own, which
// fills up over the first few hundred frames (the first second or more of a
// storm) and then stays: it is brought to that size before idle is taken, so
// the heap figures show the plugin's memory, not the stand-in's filling.
void fillStandinQuarantine();

// Message texts of n bytes made of one character: ASCII, CJK (three bytes,
// two columns) or a narrow four-byte letter, which makes the longest lines.
// The last character tells one export from the next.
struct TextKind {
    const char* name;
    const char* character;
    // Two characters of the same length and width to end the text with.
    const char* last[2];
    std::size_t lineBytes;
};

extern const TextKind ASCII_TEXT;
extern const TextKind CJK_TEXT;
extern const TextKind WIDEST_TEXT;

constexpr std::size_t KIB = 1024;
constexpr std::size_t MIB = 1024 * KIB;

std::string makeLongText(const TextKind& kind, std::size_t bytes);

// A figure that timed a redraw stopping at its first failure would look good
// and mean nothing, so what the last redraw left on the display is checked.
void reportShown(const char* what, const std::string& shown, const std::string& expected);
void reportAccounting();

}  // namespace bench
