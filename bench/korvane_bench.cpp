// Timing figures of the plugin module, loaded as the client loads it and driven
// through the client and display stand-ins: how long an event export keeps the
// client's thread while the plugin thread is busy, beside the same event
// applied to a record of this program's own in the same run; how soon an idle
// plugin thread brings an event onto the display, what the idle thread costs,
// how long shutdown takes, what floods of messages and storms of other events
// cost the client's thread and the plugin's memory, what a long message text
// costs, and what the display is given per frame.
// The channel-scale and channel-tree figures call the renderer and the tree
// directly on a fresh plugin record instead, so a redraw is timed alone,
// without the thread's pauses. What cannot be seen from outside (the plugin
// thread's wake-ups, its hold of the model's lock, the exports that woke it)
// comes from korvanedll_bench, a build of the same module with the counters of
// ui/bench_stats.h; every other figure runs the module users get.
// A missed target is printed, not failed: the figures are read by a person who
// knows what else the machine was doing. The same program builds for Windows;
// --report and --compare put the two runs side by side (see bench.sh).
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_system.h"

#include "client/client_standin.h"
#include "client/plugin_module.h"
#include "display/display_control.h"
#include "host/host_calls.h"
#include "lcd/lcd_api.h"
#include "lcd/lcd_binding.h"
#include "messages/message_lines.h"
#include "messages/message_log.h"
#include "model/channel_tree.h"
#include "model/settle.h"
#include "platform/bench_stats.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "plugin/plugin.h"
#include "plugin/plugin_state.h"
#include "plugin/plugin_thread.h"
#include "support/module.h"
#include "view/channel_client_list.h"
#include "view/move_channels.h"
#include "view/overlay.h"
#include "view/render.h"
#include "view/screen_draw.h"

// Heap in use, counted by the global allocation functions below. Natively the
// plugin module takes its memory through the same operator new: the
// executable comes first in the dynamic symbol lookup, so its definition
// interposes on libstdc++'s for the loaded plugin and stand-ins too (the
// Windows DLL has an allocator of its own, so there the heap figures are
// left out). Every
// allocation is counted as it happens, so no short peak slips between samples,
// and the stand-ins' few bytes make the figure an upper bound for the plugin.
// Sizes are the allocator's usable sizes, taken alike on allocation and release.
namespace {
namespace heap {

std::atomic<long long> live{0};
std::atomic<long long> peak{0};
std::atomic<long long> allocations{0};
// The peak is followed only while a figure watches it.
std::atomic<bool> watching{false};

void* allocate(std::size_t size) noexcept {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block)
        return nullptr;
    const long long bytes = static_cast<long long>(benchsystem::blockSize(block));
    const long long now = live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (watching.load(std::memory_order_relaxed)) {
        long long seen = peak.load(std::memory_order_relaxed);
        while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
        }
    }
    return block;
}

void release(void* block) noexcept {
    if (!block)
        return;
    live.fetch_sub(static_cast<long long>(benchsystem::blockSize(block)), std::memory_order_relaxed);
    std::free(block);
}

void watchFromHere() {
    peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed);
    watching.store(true, std::memory_order_relaxed);
}

long long stopWatching() {
    watching.store(false, std::memory_order_relaxed);
    return peak.load(std::memory_order_relaxed);
}

}  // namespace heap
}  // namespace

void* operator new(std::size_t size) {
    if (void* block = heap::allocate(size))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    if (void* block = heap::allocate(size))
        return block;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return heap::allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return heap::allocate(size);
}

void operator delete(void* block) noexcept {
    heap::release(block);
}

void operator delete[](void* block) noexcept {
    heap::release(block);
}

void operator delete(void* block, std::size_t) noexcept {
    heap::release(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    heap::release(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    heap::release(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    heap::release(block);
}

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using clientstandin::PluginModule;

const char USAGE[] =
    "usage: korvane_bench [--quick]\n"
    "  Loads korvanedll as the client does, with the stand-in client and display,\n"
    "  and prints its figures, each with its target and ok or MISSED.\n"
    "  --quick          shorter runs, enough to see that everything works\n"
    "  --only N         figure N alone\n"
    "  --report FILE    also writes the figures to FILE, one per line\n"
    "  --compare A B    prints two such files (native, Windows) side by side\n";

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
};

constexpr Lengths FULL{"full", 10s, 1000, 5s, 50, 500, 100000, 10, 10s, 20, 20};
constexpr Lengths QUICK{"quick", 500ms, 100, 1s, 10, 50, 10000, 2, 2s, 2, 3};

constexpr Clock::duration EVENT_PERIOD = 1ms;
// The rest are status 3, which picks the Channel Client List.
constexpr int HELP_EVERY = 20;

double toMicroseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double toMilliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Nearest rank, so a reported percentile is always a value that was measured.
double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    std::size_t rank = static_cast<std::size_t>(fraction * static_cast<double>(values.size()) + 0.999999);
    rank = std::clamp<std::size_t>(rank, 1, values.size());
    return values[rank - 1];
}

double largest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double mean(const std::vector<double>& values) {
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

// Every row printed, kept for --report.
struct Reported {
    std::string figure;
    std::string row;
    double value;
    std::string unit;
};
std::vector<Reported> reported;
std::string currentFigure;

// The displays plugged in when a figure starts its plugin. Figures 1, 8 and 11
// run once for each set, their titles naming it, so a monochrome display, or
// both at once, is held to the colour display's targets; the others run with
// the colour display alone. The monochrome display's buttons stand in for the
// colour ones it maps them to (ui/mono_buttons.h).
struct Displays {
    const char* label;
    bool colour;
    bool mono;

    int up() const { return colour ? lcd::BUTTON_UP : lcd::MONO_BUTTON_2; }
    int down() const { return colour ? lcd::BUTTON_DOWN : lcd::MONO_BUTTON_3; }
    // The first button a pass reads.
    int firstRead() const { return colour ? lcd::BUTTON_OK : lcd::MONO_BUTTON_1; }
};

constexpr Displays COLOUR_ALONE{"", true, false};
constexpr Displays EACH_DISPLAYS[] = {
    {"colour display", true, false},
    {"monochrome display", false, true},
    {"colour and monochrome displays", true, true},
};
Displays plugged = COLOUR_ALONE;

bool forEachDisplays(const std::function<bool()>& run) {
    bool ran = true;
    for (const Displays& displays : EACH_DISPLAYS) {
        plugged = displays;
        ran = run();
        if (!ran)
            break;
    }
    plugged = COLOUR_ALONE;
    return ran;
}

void figure(const char* title) {
    currentFigure = title;
    if (*plugged.label)
        currentFigure = currentFigure + " [" + plugged.label + "]";
    std::printf("%s\n", currentFigure.c_str());
}

void keep(const std::string& label, double value, const char* unit) {
    reported.push_back(Reported{currentFigure, label, value, unit});
}

void printRow(const char* label, double value, const char* unit, const char* target, bool met) {
    std::printf("   %-11s %10.3f %-4s  target %-26s %s\n", label, value, unit, target, met ? "ok" : "MISSED");
    keep(label, value, unit);
}

void printValue(const char* label, double value, const char* unit) {
    std::printf("   %-11s %10.3f %s\n", label, value, unit);
    keep(label, value, unit);
}

void printCount(const char* label, std::size_t value, const char* target, bool met) {
    std::printf("   %-11s %10zu %-4s  target %-26s %s\n", label, value, "", target, met ? "ok" : "MISSED");
    keep(label, static_cast<double>(value), "");
}

void printNativeOnly(const char* label) {
    std::printf("   %-11s %10s       (native only)\n", label, "-");
}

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

std::string countingModulePath() {
    return standin::joinPath(standin::executableDirectory(),
                             std::string("korvanedll_bench") + KORVANE_MODULE_SUFFIX);
}

void zeroCounters(bench_stats::Counters& c) {
    c.threadWakes = 0;
    c.exportWakes = 0;
    c.renders = 0;
    c.longestPluginHoldNs = 0;
    c.longestOtherHoldNs = 0;
    c.pluginHolds = 0;
    c.longPluginHolds = 0;
}

// Each figure gets a plugin fresh from start-up, so a held button or a
// message from one figure cannot leak into the next.
bool startPlugin(const PluginModule& plugin, const standin::Display& display) {
    display.reset();
    display.setConnected(plugged.colour);
    display.setMonoConnected(plugged.mono);
    clientstandin::reset();
    clientstandin::addConnection(HANDLER, host::STATUS_DISCONNECTED, OWN_ID);
    clientstandin::setCurrentHandler(HANDLER);
    plugin.setFunctionPointers(clientstandin::functionTable());
    int started = 1;
    withoutPluginOutput([&] { started = plugin.init(); });
    if (started != 0) {
        std::fprintf(stderr, "korvane_bench: the plugin refused to start\n");
        return false;
    }
    return true;
}

void stopPlugin(const PluginModule& plugin) {
    withoutPluginOutput([&] { plugin.shutdown(); });
}

void quietStandins(const standin::Display& display) {
    display.setLogging(false);
    clientstandin::setCallLogging(false);
}

std::string visibleText(const standin::Display& display, int line) {
    return standin::toUtf8(display.visible(line).text);
}

std::string visibleTitle(const standin::Display& display) {
    return standin::toUtf8(display.visibleTitle().text);
}

std::string visibleMono(const standin::Display& display, int line) {
    return standin::toUtf8(display.visibleMono(line));
}

// Once a pass has begun after `from`, whatever a change before it called for
// is on the display: a pass renders before it reads the buttons.
bool passBegins(const standin::Display& display, long long from, Clock::duration timeout = 2s) {
    return display.waitUntil([&] { return display.queries(plugged.firstRead()) > from; },
                             std::chrono::duration_cast<std::chrono::milliseconds>(timeout));
}

bool nextPassBegins(const standin::Display& display) {
    return passBegins(display, display.queries(plugged.firstRead()));
}

// The plugin's own thread, the one that start-up added.
long startedThread(std::vector<long> before) {
    std::vector<long> started;
    std::vector<long> after = benchsystem::threadIds();
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(started));
    return started.size() == 1 ? started[0] : -1;
}

// The user's channel on connection 1, with a few others in it.
constexpr uint64 LOBBY = 1;
constexpr std::size_t LOBBY_OTHERS = 5;
constexpr anyID LOBBY_TALKER = OWN_ID + 1;

bool fillLobby() {
    return clientstandin::setConnectionStatus(HANDLER, host::STATUS_ESTABLISHED) &&
           clientstandin::addChannel(HANDLER, LOBBY, "Lobby") &&
           clientstandin::addClients(HANDLER, LOBBY, LOBBY_OTHERS, OWN_ID + 1) &&
           clientstandin::addClient(HANDLER, OWN_ID, "You", LOBBY);
}

std::string lobbyHeader(std::size_t clients = LOBBY_OTHERS + 1) {
    return "Lobby (" + std::to_string(clients) + ")";
}

// After start-up: the connection is established and its list is shown.
bool showLobby(const PluginModule& plugin, const standin::Display& display) {
    if (!fillLobby()) {
        std::fprintf(stderr, "korvane_bench: the stand-in client refused the channel\n");
        return false;
    }
    plugin.onConnectStatusChangeEvent(HANDLER, host::STATUS_ESTABLISHED, 0);
    // The monochrome display shows the header as its title.
    const auto shown = [&] {
        return (!plugged.colour || visibleText(display, 0) == lobbyHeader()) &&
               (!plugged.mono || visibleMono(display, 0) == lobbyHeader());
    };
    if (!display.waitUntil(shown, 2s)) {
        std::fprintf(stderr, "korvane_bench: the Channel Client List was not drawn\n");
        return false;
    }
    return true;
}

// The client stand-in keeps a few hundred of the blocks given back to it for
// a while, to catch a second free of one. That is memory of its own, which
// fills up over the first few hundred frames (the first second or more of a
// storm) and then stays: it is brought to that size before idle is taken, so
// the heap figures show the plugin's memory, not the stand-in's filling.
void fillStandinQuarantine() {
    const TS3Functions table = clientstandin::functionTable();
    for (int i = 0; i < 4096; ++i) {
        host::ClientMemory<uint64> channels(table);
        host::channelList(table, HANDLER, channels);
    }
}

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

const TextKind ASCII_TEXT{"ascii", "m", {"a", "b"}, 29};
const TextKind CJK_TEXT{"cjk", "\xE4\xBD\xA0", {"\xE5\xA5\xBD", "\xE5\x90\xA7"}, 42};  // 你; 好, 吧
const TextKind WIDEST_TEXT{"4-byte", "\xF0\x9D\x90\x80", {"\xF0\x9D\x90\x81", "\xF0\x9D\x90\x82"}, 116};

constexpr std::size_t KIB = 1024;
constexpr std::size_t MIB = 1024 * KIB;

std::string makeLongText(const TextKind& kind, std::size_t bytes) {
    const std::size_t width = std::strlen(kind.character);
    std::string text;
    text.reserve(bytes);
    while (text.size() + width <= bytes)
        text += kind.character;
    return text;
}

void markExport(std::string& text, const TextKind& kind, std::size_t call) {
    const std::size_t width = std::strlen(kind.character);
    text.replace(text.size() - width, width, kind.last[call % 2]);
}

// What the compiler must not see through: the text is read anew each time.
void opaque(const void* p) {
    asm volatile("" : : "r"(p) : "memory");
}

// What figure 1's exports carry: a connection status, or a text message of
// 1 KiB, which the export cuts into display lines and copies what it keeps.
enum class Load { Status, Text };

int loadStatus(int i) {
    return i % HELP_EVERY == 0 ? host::STATUS_DISCONNECTED : host::STATUS_ESTABLISHING;
}

const char LOAD_SENDER[] = "Sender";

// One export of the load, through the module's export, as the client calls it.
void exportLoad(const PluginModule& plugin, Load load, int i, const std::string& text) {
    if (load == Load::Status)
        plugin.onConnectStatusChangeEvent(HANDLER, loadStatus(i), 0);
    else
        plugin.onTextMessageEvent(HANDLER, host::TARGET_MODE_CLIENT, OWN_ID, 2, LOAD_SENDER, "sender-uid",
                                  text.c_str(), 0);
}

// The floor of an export's time: the same event applied to a record of this
// program's own (the plugin's code, linked in), which no thread reads or
// sleeps on, so its lock is never contended and no one is woken; timed right
// after each export, so both see the same machine.
struct Floor {
    PluginState record;
    Floor() { record.model.accepting = true; }

    double apply(Load load, int i, const std::string& text) {
        const Clock::time_point before = Clock::now();
        if (load == Load::Status)
            connectStatusChanged(record, HANDLER, loadStatus(i));
        else
            messageArrived(record, LOAD_SENDER, text.c_str(), textMessageSuffix(host::TARGET_MODE_CLIENT));
        return toMicroseconds(Clock::now() - before);
    }
};

struct ExportTimes {
    std::vector<double> exportUs;
    std::vector<double> floorUs;
    long long passes = 0;
    double seconds = 0;
};

void printBeside(const char* label, double exportUs, double floorUs, const char* target, bool met,
                 const std::string& key) {
    std::printf("   %-9s %9.3f us %9.3f us   %s%-26s %s\n", label, exportUs, floorUs,
                *target ? "target " : "", target, *target ? (met ? "ok" : "MISSED") : "");
    keep(key + label, exportUs, "us");
    keep(key + label + " floor", floorUs, "us");
}

void printExportTimes(const ExportTimes& t, const std::string& key) {
    const auto at = [](const std::vector<double>& v, double f) { return percentile(v, f); };
    std::printf("   %-9s %12s %12s\n", "", "export", "floor");
    printBeside("median", at(t.exportUs, 0.5), at(t.floorUs, 0.5), "<= 0.3 us", at(t.exportUs, 0.5) <= 0.3,
                key);
    printBeside("p99", at(t.exportUs, 0.99), at(t.floorUs, 0.99), "<= 2 us", at(t.exportUs, 0.99) <= 2, key);
    printBeside("p99.9", at(t.exportUs, 0.999), at(t.floorUs, 0.999), "<= 5 us", at(t.exportUs, 0.999) <= 5,
                key);
    printBeside("p99.99", at(t.exportUs, 0.9999), at(t.floorUs, 0.9999), "", true, key);
    printBeside("worst", largest(t.exportUs), largest(t.floorUs), "<= floor's worst + 20 us",
                largest(t.exportUs) <= largest(t.floorUs) + 20, key);
}

// Figure 1's load: the plugin thread is busy, as every event calls for a frame
// whose client calls take 1 ms each, and every pass draws the screen again
// for the held Up. A client that holds its own lock while it delivers keeps
// the plugin thread waiting in its calls as well.
void setLoad(const standin::Display& display, bool clientLock) {
    quietStandins(display);
    clientstandin::setCallDelay(1ms);
    clientstandin::setLockingMode(clientLock);
    display.hold(plugged.up(), true);
}

void endLoad(const standin::Display& display) {
    clientstandin::setLockingMode(false);
    clientstandin::setCallDelay(0us);
    display.hold(plugged.up(), false);
}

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

bool exportTimesUnderLoad(const PluginModule& plugin, const standin::Display& display, int events, Load load,
                          bool clientLock, ExportTimes& times) {
    if (!startPlugin(plugin, display))
        return false;
    setLoad(display, clientLock);
    const long long passesBefore = display.queries(plugged.up());
    const std::string text = makeLongText(ASCII_TEXT, KIB);
    Floor floor;
    times.exportUs.reserve(static_cast<std::size_t>(events));
    times.floorUs.reserve(static_cast<std::size_t>(events));
    const Clock::time_point start = Clock::now();
    paced(events, clientLock, [&](int i) {
        const Clock::time_point before = Clock::now();
        exportLoad(plugin, load, i, text);
        times.exportUs.push_back(toMicroseconds(Clock::now() - before));
        times.floorUs.push_back(floor.apply(load, i, text));
    });
    times.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    times.passes = display.queries(plugged.up()) - passesBefore;
    endLoad(display);
    stopPlugin(plugin);
    return true;
}

bool eventExportTime(const Modules& modules, const standin::Display& display, const Lengths& lengths) {
    const int events = static_cast<int>(lengths.flood / EVENT_PERIOD);
    ExportTimes status;
    ExportTimes text;
    ExportTimes locked;
    if (!exportTimesUnderLoad(modules.plugin, display, events, Load::Status, false, status) ||
        !exportTimesUnderLoad(modules.plugin, display, events, Load::Text, false, text) ||
        !exportTimesUnderLoad(modules.plugin, display, events / 2, Load::Status, true, locked))
        return false;

    figure("1. Event export return time, plugin thread busy");
    std::printf(
        "   1,000 events a second, stand-in client 1 ms per call, Up held on the display; beside\n"
        "   each export, the floor: the same event applied to a record of this program's own\n"
        "   that no thread reads, timed right after it\n"
        "   %d connection-status events in %.1f s (1 in %d status 0, the rest status 3; %.2f\n"
        "   looks at the buttons a second, about 33 expected)\n",
        events, status.seconds, HELP_EVERY, static_cast<double>(status.passes) / status.seconds);
    printExportTimes(status, "status ");
    std::printf("   %d text messages of 1 KiB in %.1f s (%.2f button passes a second)\n", events,
                text.seconds, static_cast<double>(text.passes) / text.seconds);
    printExportTimes(text, "text ");
    figure("1b. The same status events, the client holding its own lock while it delivers");
    std::printf("   %d events in %.1f s (%.2f button passes a second)\n", events / 2, locked.seconds,
                static_cast<double>(locked.passes) / locked.seconds);
    printExportTimes(locked, "");
    std::printf("\n");
    return true;
}

// Figure 1's load again, status events and texts in turn, on the module with
// counters: how long the plugin thread keeps the model's lock, which every
// export needs, while it settles, snapshots and writes back.
bool modelLockHolds(const Modules& modules, const standin::Display& display, const Lengths& lengths) {
    const PluginModule& plugin = modules.counting;
    if (!startPlugin(plugin, display))
        return false;
    setLoad(display, false);
    const std::string text = makeLongText(ASCII_TEXT, KIB);
    const int events = static_cast<int>(lengths.flood / EVENT_PERIOD / 2);
    zeroCounters(*modules.counters);
    const Clock::time_point start = Clock::now();
    paced(events, false, [&](int i) { exportLoad(plugin, i % 2 == 0 ? Load::Status : Load::Text, i, text); });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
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
    printValue("p99", percentile(latencyUs, 0.99) / 1000.0, "ms");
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

// On the module with counters, which counts every return from a sleep; its
// counters cost nothing a thread that wakes 33 times a second would notice.
bool idleCost(const Modules& modules, const standin::Display& display, const Lengths& lengths) {
    const PluginModule& plugin = modules.counting;
    const std::vector<long> before = benchsystem::threadIds();
    if (!startPlugin(plugin, display))
        return false;
    quietStandins(display);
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

bool shutdownLatency(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths,
                     std::mt19937& random) {
    std::uniform_int_distribution<int> waitUs(0, 250000);
    std::vector<double> shutdownMs;
    for (int i = 0; i < lengths.shutdownCycles; ++i) {
        if (!startPlugin(plugin, display))
            return false;
        quietStandins(display);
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

// Bound as the plugin binds itself, to the one display the stand-in shows and
// the client stand-in's table, but with no plugin thread: nothing else draws.
bool bindFreshRecord(Plugin& p) {
    void* module = standin::loadModule(standin::Display::path(standin::Variant::Full));
    if (!module) {
        std::fprintf(stderr, "korvane_bench: %s\n", standin::lastModuleError().c_str());
        return false;
    }
    bindLcdEntryPoints(p.display.lcd, module);
    p.host = clientstandin::functionTable();
    return true;
}

struct RedrawCosts {
    std::vector<double> us;
    // Calls of the member in the redraw that made the most.
    std::size_t mostAsked = 0;
};

template <typename Redraw>
RedrawCosts measureRedraws(int redraws, int member, Redraw redraw) {
    RedrawCosts costs;
    costs.us.reserve(static_cast<std::size_t>(redraws));
    for (int i = 0; i < redraws; ++i) {
        const std::size_t asked = clientstandin::callCount(member);
        const Clock::time_point before = Clock::now();
        redraw(i);
        costs.us.push_back(toMicroseconds(Clock::now() - before));
        costs.mostAsked = std::max(costs.mostAsked, clientstandin::callCount(member) - asked);
    }
    return costs;
}

// A figure that timed a redraw stopping at its first failure would look good
// and mean nothing, so what the last redraw left on the display is checked.
void reportShown(const char* what, const std::string& shown, const std::string& expected) {
    if (shown != expected)
        std::printf("   NOT DRAWN: the %s reads '%s', expected '%s'\n", what, shown.c_str(),
                    expected.c_str());
}

void reportAccounting() {
    const std::string problems = clientstandin::accountingProblems();
    if (!problems.empty())
        std::printf("   client memory: %s\n", problems.c_str());
}

// A whole frame rendered, as a screen drawing (a button action) would, and
// presented: only its first presentation writes to the display.
void redrawWhole(Plugin& p) {
    {
        std::lock_guard<ModelLock> hold(p.model.lock);
        redrawScreen(p.model);
    }
    refreshDisplay(p, true);
}

bool channelScale(const standin::Display& display, const Lengths& lengths) {
    display.reset();
    clientstandin::reset();
    quietStandins(display);
    clientstandin::addConnection(HANDLER, host::STATUS_ESTABLISHED, OWN_ID);
    clientstandin::setCurrentHandler(HANDLER);
    // The user joined last, so each redraw walks the whole channel to count it.
    if (!clientstandin::addChannels(HANDLER, CROWD, 1) ||
        !clientstandin::addClients(HANDLER, 1, CROWD - 1, OWN_ID + 1) ||
        !clientstandin::addClient(HANDLER, OWN_ID, "You", 1)) {
        std::fprintf(stderr, "korvane_bench: the stand-in client refused the server\n");
        return false;
    }
    Plugin p;
    if (!bindFreshRecord(p))
        return false;

    p.model.ui.screen = screen::ChannelClientList;
    const RedrawCosts list =
        measureRedraws(lengths.redraws, host::getClientDisplayName, [&](int) { redrawWhole(p); });
    figure("5. Channel Client List of a channel holding 10000 clients, the user last");
    std::printf(
        "   %d frames rendered whole and presented; the times include the stand-in client\n"
        "   copying the list each time\n",
        lengths.redraws);
    printCount("names", list.mostAsked, "<= 6 display names/frame", list.mostAsked <= 6);
    printValue("median", percentile(list.us, 0.5), "us per frame");
    printValue("max", largest(list.us), "us per frame");
    reportShown("header", visibleText(display, 0), "Channel 1 (" + std::to_string(CROWD) + ")");
    reportAccounting();
    std::printf("\n");

    // Pages from the first to the last, evenly spread, each with another row
    // highlighted.
    const std::int32_t pages = static_cast<std::int32_t>(CROWD / CHANNELS_PER_PAGE);
    p.model.ui.screen = screen::MoveChannels;
    const RedrawCosts move = measureRedraws(lengths.redraws, host::getChannelVariableAsString, [&](int i) {
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            p.model.ui.channelPage =
                static_cast<std::int32_t>(std::int64_t{i} * (pages - 1) / std::max(lengths.redraws - 1, 1));
            p.model.ui.selector = i % CHANNELS_PER_PAGE;
        }
        redrawWhole(p);
    });
    figure("6. Move Channels on a server of 10000 channels");
    std::printf(
        "   %d frames of pages 1 to %d, rendered whole and presented; the times include the\n"
        "   stand-in client copying the channel list each time\n",
        lengths.redraws, pages);
    printCount("names", move.mostAsked, "<= 8 channel names/frame", move.mostAsked <= 8);
    printValue("median", percentile(move.us, 0.5), "us per frame");
    printValue("max", largest(move.us), "us per frame");
    reportShown("title", visibleTitle(display),
                "Move (Page " + std::to_string(pages) + "/" + std::to_string(pages) + ")");
    reportAccounting();
    std::printf("\n");
    return true;
}

// Message texts of 30 to 145 bytes: at most five display lines, so a whole
// message shows both under the Channel Client List and on its log page, and
// what the display shows can be checked against all of it.
constexpr std::size_t SHORTEST_MESSAGE = 30;
constexpr std::size_t LONGEST_MESSAGE = 145;

// Distinct and numbered, with lengths spread over the whole range. Written
// into the caller's buffer, so the flood itself allocates nothing outside the
// module.
struct FloodMessage {
    char sender[32];
    char text[LONGEST_MESSAGE + 1];
    anyID targetMode;
    bool poke;
};

void makeFloodMessage(FloodMessage& m, int i) {
    std::snprintf(m.sender, sizeof m.sender, "Sender %d", i % 50);
    const std::size_t length =
        SHORTEST_MESSAGE + static_cast<std::size_t>(i) * 37 % (LONGEST_MESSAGE - SHORTEST_MESSAGE + 1);
    int written = std::snprintf(m.text, sizeof m.text, "Message %07d: ", i);
    for (std::size_t j = static_cast<std::size_t>(written); j < length; ++j)
        m.text[j] = static_cast<char>('a' + (j + static_cast<std::size_t>(i)) % 26);
    m.text[length] = '\0';
    m.poke = i % 5 == 4;
    m.targetMode = static_cast<anyID>(1 + i % 3);
}

std::string floodHeader(const FloodMessage& m) {
    return std::string(m.sender) + (m.poke ? POKE_SUFFIX : textMessageSuffix(m.targetMode));
}

// The text's pieces from the given line down, one display line each.
bool showsPieces(const standin::Display& display, int firstLine, const std::string& text) {
    for (std::size_t offset = 0; offset < text.size(); offset += MESSAGE_LINE_COLUMNS) {
        const int line = firstLine + static_cast<int>(offset / MESSAGE_LINE_COLUMNS);
        if (visibleText(display, line) != text.substr(offset, MESSAGE_LINE_COLUMNS))
            return false;
    }
    return true;
}

// Below a screen a message of k lines has its header on line 7 - k.
bool showsAtTheBottom(const standin::Display& display, const FloodMessage& m) {
    const std::string text = m.text;
    const int lines = static_cast<int>((text.size() + MESSAGE_LINE_COLUMNS - 1) / MESSAGE_LINE_COLUMNS);
    return visibleText(display, 7 - lines) == floodHeader(m) && showsPieces(display, 8 - lines, text);
}

// Once a pass has begun after what the press brings appeared, the pass that
// drew it is over and the screen is whole.
bool pressAndWait(const standin::Display& display, int button, int presses,
                  const std::function<bool()>& shown) {
    for (int i = 0; i < presses; ++i) {
        const long long seen = display.queries(button);
        display.press(button);
        // Seen down, then up at the next look: one press.
        if (!display.waitUntil([&] { return display.queries(button) > seen + 1; }, 5s))
            return false;
    }
    return display.waitUntil(shown, 5s);
}

// Through the display, as the user would: View Messages from the Menu, then Up
// from the newest page to the oldest. Counts the pages that show the message
// expected there.
int pagesShowingTheLastTen(const standin::Display& display, int messages) {
    const auto page = [&](int position) {
        return [&display, position] {
            return visibleText(display, 1) ==
                   "Message: " + std::to_string(position) + " / " + std::to_string(LOG_ENTRIES);
        };
    };
    if (!pressAndWait(display, lcd::BUTTON_MENU, 1,
                      [&] { return standin::toUtf8(display.visibleTitle().text) == "Menu"; }) ||
        !pressAndWait(display, lcd::BUTTON_DOWN, 2,
                      [&] { return visibleText(display, 2) == " > View Messages"; }) ||
        !pressAndWait(display, lcd::BUTTON_OK, 1, page(LOG_ENTRIES)))
        return 0;
    int matching = 0;
    for (int position = LOG_ENTRIES; position >= 1; --position) {
        if (position < LOG_ENTRIES && !pressAndWait(display, lcd::BUTTON_UP, 1, page(position)))
            break;
        FloodMessage expected{};
        makeFloodMessage(expected, messages - 1 - (LOG_ENTRIES - position));
        if (visibleText(display, 2) == floodHeader(expected) && showsPieces(display, 3, expected.text))
            ++matching;
    }
    return matching;
}

bool messageFlood(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths) {
    if (!startPlugin(plugin, display))
        return false;
    quietStandins(display);
    // The Channel Client List keeps a message below its rows, so the newest
    // one stays visible while Up draws the list again on every pass.
    if (!showLobby(plugin, display)) {
        stopPlugin(plugin);
        return false;
    }
    display.hold(lcd::BUTTON_UP, true);
    const auto nextPassEnds = [&] {
        const long long seen = display.queries(lcd::BUTTON_DOWN);
        return display.waitUntil([&] { return display.queries(lcd::BUTTON_DOWN) > seen; }, 2s);
    };
    if (!nextPassEnds()) {
        std::fprintf(stderr, "korvane_bench: the plugin thread made no button pass\n");
        display.hold(lcd::BUTTON_UP, false);
        stopPlugin(plugin);
        return false;
    }

    // Between passes the plugin thread holds nothing but its model; two passes
    // show what a frame of the list alone takes on top of that.
    fillStandinQuarantine();
    const int messages = lengths.messages;
    std::vector<double> returnUs;
    returnUs.reserve(static_cast<std::size_t>(messages));
    FloodMessage m{};
    const long long idle = heap::live.load();
    heap::watchFromHere();
    nextPassEnds();
    nextPassEnds();
    const long long idlePeak = heap::stopWatching();

    // Even the full flood is over within a pause or two; started just before a
    // pass is due, it has that pass and the pause's serving to contend with.
    nextPassEnds();
    std::this_thread::sleep_until(Clock::now() + PASS_PAUSE - 2ms);
    const long long passesBefore = display.queries(lcd::BUTTON_OK);
    const long long allocationsBefore = heap::allocations.load();
    heap::watchFromHere();
    const Clock::time_point start = Clock::now();
    Clock::time_point lastReturn = start;
    for (int i = 0; i < messages; ++i) {
        makeFloodMessage(m, i);
        const Clock::time_point before = Clock::now();
        if (m.poke)
            plugin.onClientPokeEvent(HANDLER, 2, m.sender, "sender-uid", m.text, 0);
        else
            plugin.onTextMessageEvent(HANDLER, m.targetMode, OWN_ID, 2, m.sender, "sender-uid", m.text, 0);
        lastReturn = Clock::now();
        returnUs.push_back(toMicroseconds(lastReturn - before));
    }
    const long long allocations = heap::allocations.load() - allocationsBefore;
    const long long passes = display.queries(lcd::BUTTON_OK) - passesBefore;
    const bool visible = display.waitUntil([&] { return showsAtTheBottom(display, m); }, 10s);
    const Clock::time_point visibleAt = Clock::now();
    const long long peak = heap::stopWatching();
    const long long retained = heap::live.load() - idle;

    display.hold(lcd::BUTTON_UP, false);
    const int pages = visible ? pagesShowingTheLastTen(display, messages) : 0;
    stopPlugin(plugin);

    const double seconds = std::chrono::duration<double>(lastReturn - start).count();
    const double kib = 1024.0;
    const double heapKib = static_cast<double>(peak - idle) / kib;
    figure("7. Message flood");
    std::printf(
        "   %d text messages and pokes of %zu-%zu bytes, distinct and numbered, in %.2f s\n"
        "   with no pacing, from 2 ms before a button pass was due; Up held on the Channel\n"
        "   Client List, so each pass draws it again (%lld began during the flood); stand-in\n"
        "   call logging off\n",
        messages, SHORTEST_MESSAGE, LONGEST_MESSAGE, seconds, passes);
    printRow("median", percentile(returnUs, 0.5), "us", "<= 5 us", percentile(returnUs, 0.5) <= 5);
    printValue("p99.9", percentile(returnUs, 0.999), "us");
    printValue("max", largest(returnUs), "us");
    if (benchsystem::countsModuleHeap()) {
        printRow("heap", heapKib, "KiB", "<= 1024 KiB above idle", heapKib <= 1024);
        printValue("idle pass", static_cast<double>(idlePeak - idle) / kib, "KiB above idle (a frame alone)");
        printValue("retained", static_cast<double>(retained) / kib, "KiB above idle after the flood");
    } else {
        printNativeOnly("heap");
    }
    if (visible)
        printRow("visible", toMilliseconds(visibleAt - lastReturn), "ms", "<= 100 ms",
                 visibleAt - lastReturn <= 100ms);
    else
        std::printf("   visible   the newest message was not shown within 10 s              MISSED\n");
    std::printf("   %-9s %10s %-4s  target %-26s %s\n", "log", pages == LOG_ENTRIES ? "yes" : "no", "",
                "the last ten, in order", pages == LOG_ENTRIES ? "ok" : "MISSED");
    std::printf(
        "   The heap is every byte the process held through operator new at its peak, from\n"
        "   the first export to the newest message on the display, less what it held between\n"
        "   passes before: %lld allocations in the flood, the plugin's copies of the texts\n"
        "   among them. The log was read back page by page from View Messages (%d of %d\n"
        "   pages as expected).\n\n",
        allocations, pages, LOG_ENTRIES);
    return true;
}

// The text's last display line.
// The overlay shows a text of more than six lines as its first five and an
// ellipsis.
std::string lastLine(const std::string& text, const TextKind& kind) {
    const std::size_t lines = (text.size() + kind.lineBytes - 1) / kind.lineBytes;
    if (lines > 6)
        return "\u2026";
    const std::size_t rest = text.size() % kind.lineBytes;
    return text.substr(text.size() - (rest == 0 ? kind.lineBytes : rest));
}

struct LongText {
    const TextKind* kind;
    std::size_t bytes;
    std::size_t calls;
};

// What a message of the text holds in the model, measured on a fresh record
// with no thread: the most the export held at once, what the model holds for
// the shown message and for its log entry (heap and slot; the log held only
// empty entries before).
struct HeldBytes {
    long long peak = 0;
    long long message = 0;
    long long logged = 0;
};

HeldBytes messageMemory(const std::string& sender, const std::string& text) {
    HeldBytes held;
    PluginState p;
    p.model.accepting = true;
    const long long before = heap::live.load();
    heap::watchFromHere();
    messageArrived(p, sender.c_str(), text.c_str(), textMessageSuffix(host::TARGET_MODE_CLIENT));
    held.peak = heap::stopWatching() - before;
    const long long both = heap::live.load() - before;
    p.model.message.reset();
    held.logged = heap::live.load() - before + static_cast<long long>(sizeof(LogEntryRef));
    held.message = both - (held.logged - static_cast<long long>(sizeof(LogEntryRef))) +
                   static_cast<long long>(sizeof(MessageRef));
    return held;
}

bool longMessageTexts(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths) {
    const std::size_t longest = static_cast<std::size_t>(lengths.longTextCalls);
    const LongText cases[] = {
        {&ASCII_TEXT, KIB, longest * 100},  {&ASCII_TEXT, MIB, longest * 10},
        {&ASCII_TEXT, 200 * MIB, longest},  {&CJK_TEXT, KIB, longest * 100},
        {&CJK_TEXT, MIB, longest * 10},     {&CJK_TEXT, 200 * MIB, longest},
        {&WIDEST_TEXT, KIB, longest * 100}, {&WIDEST_TEXT, MIB, longest * 10},
        {&WIDEST_TEXT, 200 * MIB, longest},
    };
    // Longer than what is kept of a sender's name.
    const std::string sender(200, 's');
    figure("10. Long message texts");
    std::printf(
        "   One text message of n bytes, from a 200-byte sender, through the export of the\n"
        "   running plugin; each export waits for the one before to be shown. The text is\n"
        "   all ASCII, all CJK, or all of a narrow four-byte letter (the most bytes a line\n"
        "   can hold). Medians over the calls given; strlen is a plain strlen over the\n"
        "   same text.\n"
        "   %-6s %9s %5s %11s %9s %11s %8s %8s %8s\n",
        "text", "n", "calls", "strlen us", "cut us", "export us", "peak B", "shown B", "log B");
    bool allHeld = true;
    for (const LongText& c : cases) {
        const TextKind& kind = *c.kind;
        std::string text = makeLongText(kind, c.bytes);

        std::vector<double> strlenUs;
        for (std::size_t i = 0; i < c.calls; ++i) {
            opaque(text.data());
            const Clock::time_point before = Clock::now();
            const std::size_t length = std::strlen(text.c_str());
            const Clock::time_point after = Clock::now();
            opaque(&length);
            strlenUs.push_back(toMicroseconds(after - before));
        }
        std::vector<double> cutUs;
        for (std::size_t i = 0; i < c.calls; ++i) {
            opaque(text.data());
            const Clock::time_point before = Clock::now();
            const KeptText kept = keepText(text.c_str());
            const Clock::time_point after = Clock::now();
            opaque(&kept);
            cutUs.push_back(toMicroseconds(after - before));
        }
        const HeldBytes held = messageMemory(sender, text);

        if (!startPlugin(plugin, display))
            return false;
        quietStandins(display);
        std::vector<double> exportUs;
        std::string expected;
        bool shown = true;
        for (std::size_t i = 0; i < c.calls && shown; ++i) {
            markExport(text, kind, i);
            expected = lastLine(text, kind);
            opaque(text.data());
            const Clock::time_point before = Clock::now();
            plugin.onTextMessageEvent(HANDLER, host::TARGET_MODE_CLIENT, OWN_ID, 2, sender.c_str(),
                                      "sender-uid", text.c_str(), 0);
            exportUs.push_back(toMicroseconds(Clock::now() - before));
            shown = display.waitUntil([&] { return visibleText(display, LAST_LINE) == expected; }, 10s);
        }
        stopPlugin(plugin);

        const bool bounded = held.message < 2048 && held.logged < 2048;
        allHeld = allHeld && bounded;
        const std::string key = std::string(kind.name) + " " +
                                std::to_string(c.bytes >= MIB ? c.bytes / MIB : c.bytes / KIB) +
                                (c.bytes >= MIB ? " MiB" : " KiB");
        keep(key + " cut", percentile(cutUs, 0.5), "us");
        keep(key + " export", percentile(exportUs, 0.5), "us");
        keep(key + " shown", static_cast<double>(held.message), "B");
        std::printf("   %-6s %5zu %-3s %5zu %11.3f %9.3f %11.3f %8lld %8lld %8lld%s\n", kind.name,
                    c.bytes >= MIB ? c.bytes / MIB : c.bytes / KIB, c.bytes >= MIB ? "MiB" : "KiB", c.calls,
                    percentile(strlenUs, 0.5), percentile(cutUs, 0.5), percentile(exportUs, 0.5), held.peak,
                    held.message, held.logged, bounded ? "" : "  MISSED");
        if (!shown)
            reportShown("last line", visibleText(display, LAST_LINE), expected);
    }
    std::printf(
        "   target: shown B and log B < 2048 for every n                           %s\n"
        "   cut us is keepText alone, the one pass over the text the export makes before it\n"
        "   takes the lock; the export also copies the sender, makes the log entry and wakes\n"
        "   the idle plugin thread, most of the 1 KiB figure. peak B is every byte the export\n"
        "   held at once through operator new; shown B is what the model holds for the shown\n"
        "   message, log B for its log entry (each its heap and its %zu-byte slot). Only the\n"
        "   first five and the last eight lines of a text are kept.\n\n",
        allHeld ? "ok" : "MISSED", sizeof(MessageRef));
    return true;
}

// Status, move and talk events in turn, each on the other of two connections,
// as fast as a client could ever send them; the last three put the channel
// list of connection 1 (the current one) on the display with client 11's name
// in the title, whatever the events before them did.
constexpr uint64 FLOOD_HANDLERS[] = {1, 2};
constexpr anyID FLOOD_TALKER[] = {11, 21};
constexpr int FLOOD_RATE = 1000000;

void sendFloodEvent(const PluginModule& plugin, long long i) {
    const int connection = static_cast<int>(i % 2);
    const uint64 handler = FLOOD_HANDLERS[connection];
    const bool even = i / 6 % 2 == 0;
    switch (i / 2 % 3) {
        case 0:
            plugin.onConnectStatusChangeEvent(handler,
                                              even ? host::STATUS_DISCONNECTED : host::STATUS_ESTABLISHED, 0);
            break;
        case 1:
            plugin.onClientMoveEvent(handler, FLOOD_TALKER[connection], 0, 1, 0, "");
            break;
        default:
            plugin.onTalkStatusChangeEvent(handler, even ? host::TALK_STATUS_TALKING : 0, 0,
                                           FLOOD_TALKER[connection]);
            break;
    }
}

bool floodServer() {
    for (int connection = 0; connection < 2; ++connection) {
        const uint64 handler = FLOOD_HANDLERS[connection];
        const uint64 channel = 100 * handler;
        if ((connection > 0 && !clientstandin::addConnection(handler, host::STATUS_ESTABLISHED, OWN_ID)) ||
            !clientstandin::setConnectionStatus(handler, host::STATUS_ESTABLISHED) ||
            !clientstandin::addChannel(handler, channel, connection == 0 ? "Lobby" : "Hall") ||
            !clientstandin::addClient(handler, OWN_ID, "You", channel) ||
            !clientstandin::addClient(handler, FLOOD_TALKER[connection],
                                      "Client " + std::to_string(FLOOD_TALKER[connection]), channel) ||
            !clientstandin::addClients(handler, channel, 2, static_cast<anyID>(FLOOD_TALKER[connection] + 1)))
            return false;
    }
    return true;
}

bool showsFloodEnd(const standin::Display& display) {
    const bool colour = visibleTitle(display) == "Client 11" && visibleText(display, 0) == "Lobby (4)" &&
                        visibleText(display, 1) == "   Client 11" &&
                        visibleText(display, 3) == "   Client 13" && visibleText(display, 4).empty() &&
                        visibleText(display, 7).empty();
    const bool mono = visibleMono(display, 0) == "Client 11" && visibleMono(display, 1) == "* Client 11" &&
                      visibleMono(display, 3) == "  Client 13";
    return (!plugged.colour || colour) && (!plugged.mono || mono);
}

// The client calls answered after the last export, cut into renders: each
// render begins with getCurrentServerConnectionHandlerID, and a first call of
// another member belongs to a render already under way.
struct CallsAfter {
    std::size_t calls = 0;
    std::size_t renders = 0;
};

CallsAfter callsAfter(long long ns) {
    CallsAfter after;
    for (const clientstandin::Call& call : clientstandin::calls()) {
        if (call.returnedNs <= ns)
            continue;
        if (call.member == host::getCurrentServerConnectionHandlerID || after.calls == 0)
            ++after.renders;
        ++after.calls;
    }
    return after;
}

bool storm(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths) {
    if (!startPlugin(plugin, display))
        return false;
    quietStandins(display);
    if (!floodServer()) {
        std::fprintf(stderr, "korvane_bench: the stand-in client refused the servers\n");
        stopPlugin(plugin);
        return false;
    }
    fillStandinQuarantine();
    clientstandin::setCallDelay(1ms);

    const long long events =
        std::chrono::duration_cast<std::chrono::microseconds>(lengths.storm).count() * FLOOD_RATE / 1000000;
    const long long idle = heap::live.load();
    heap::watchFromHere();
    const Clock::time_point start = Clock::now();
    long long late = 0;
    long long peakAtOneSecond = idle;
    for (long long i = 0; i < events; ++i) {
        // Paced against the start; a client this fast has no time to sleep.
        const Clock::time_point due = start + std::chrono::nanoseconds(i * 1000000000LL / FLOOD_RATE);
        Clock::time_point now = Clock::now();
        if (now > due + 1ms)
            ++late;
        while (now < due)
            now = Clock::now();
        if (i == FLOOD_RATE)
            peakAtOneSecond = heap::peak.load();
        sendFloodEvent(plugin, i);
    }
    if (events <= FLOOD_RATE)
        peakAtOneSecond = heap::peak.load();
    // Before the stand-ins' logs take memory of their own.
    const long long peak = heap::stopWatching();
    // The last three events, and what the plugin does after them, are logged.
    clientstandin::clearCalls();
    clientstandin::setCallLogging(true);
    display.setLogging(true);
    plugin.onConnectStatusChangeEvent(FLOOD_HANDLERS[0], host::STATUS_ESTABLISHED, 0);
    plugin.onClientMoveEvent(FLOOD_HANDLERS[0], FLOOD_TALKER[0], 0, 1, 0, "");
    plugin.onTalkStatusChangeEvent(FLOOD_HANDLERS[0], host::TALK_STATUS_TALKING, 0, FLOOD_TALKER[0]);
    const Clock::time_point lastReturn = Clock::now();
    const long long lastReturnNs = nowNs();

    // The final state is there once the display has stopped changing: a
    // button pass draws nothing while no button is down.
    long long updates = display.count(standin::CallKind::Update);
    Clock::time_point lastChange = lastReturn;
    const bool quiet = display.waitUntil(
        [&] {
            const Clock::time_point now = Clock::now();
            if (const long long seen = display.count(standin::CallKind::Update); seen != updates) {
                updates = seen;
                lastChange = now;
            }
            return now - lastChange > 1s && showsFloodEnd(display);
        },
        std::chrono::minutes(2));
    const double seconds = std::chrono::duration<double>(lastReturn - start).count();
    clientstandin::setCallDelay(0us);
    long long lastUpdateNs = 0;
    for (const standin::Call& call : display.calls(false)) {
        if (call.kind == standin::CallKind::Update)
            lastUpdateNs = call.timeNs;
    }
    const CallsAfter after = callsAfter(lastReturnNs);
    stopPlugin(plugin);

    const double kib = 1024.0;
    const double heapKib = static_cast<double>(peak - idle) / kib;
    const double firstSecondKib = static_cast<double>(peakAtOneSecond - idle) / kib;
    const double shownMs = static_cast<double>(lastUpdateNs - lastReturnNs) / 1e6;
    figure("8. Storm: events on two connections");
    std::printf(
        "   %lld events in %.2f s (%.0f a second; %lld more than 1 ms late): status 0 and 4,\n"
        "   moves, and clients 11 (connection 1) and 21 (connection 2) starting and stopping,\n"
        "   in turn on the two connections; stand-in client 1 ms per call\n",
        events + 3, seconds, static_cast<double>(events) / seconds, late);
    if (benchsystem::countsModuleHeap()) {
        printValue("heap at 1 s", firstSecondKib, "KiB above idle (the first second's peak)");
        printRow("heap", heapKib, "KiB", "<= 64 KiB, <= at 1 s", heapKib <= 64 && heapKib <= firstSecondKib);
    } else {
        printNativeOnly("heap");
    }
    if (quiet && lastUpdateNs > 0) {
        printRow("shown", shownMs, "ms", "<= 50 ms after the last", shownMs <= 50);
        printCount("renders", after.renders, "<= 2 after the last", after.renders <= 2);
        printValue("calls", static_cast<double>(after.calls), "client calls after the last");
    } else {
        std::printf("   shown     the final state was not on the display within 2 minutes      MISSED\n");
    }
    std::printf(
        "   The heap is the peak above idle over the storm, beside the peak of its first\n"
        "   second; shown is the frame that brought the final state (the channel list of\n"
        "   connection 1 under client 11's name) after the last export returned, and renders\n"
        "   those whose client calls came after it, the one under way included.\n\n");
    return true;
}

// Where an export's time goes, under figure 1's load, on the module with
// counters (so each sample can tell whether its export woke the thread):
// samples apart by whether the export woke the sleeping plugin thread, the
// exporting thread's involuntary context switches and page faults during
// exports, and the longest the plugin thread held the model's lock; with the
// two threads left to the scheduler, pinned to two CPUs, and pinned to one,
// which shows what a woken thread taking the exporter's CPU costs.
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

enum class Placement { Free, Apart, Together };

bool analyseExports(const Modules& modules, const standin::Display& display, int events, Placement placement,
                    bool clientLock, ExportAnalysis& a) {
    const PluginModule& plugin = modules.counting;
    bench_stats::Counters& counters = *modules.counters;
    const std::vector<long> before = benchsystem::threadIds();
    if (!startPlugin(plugin, display))
        return false;
    const long pluginThread = startedThread(before);
    setLoad(display, clientLock);
    if (placement != Placement::Free) {
        benchsystem::pinCurrentThread(0);
        benchsystem::pinThread(pluginThread, placement == Placement::Apart ? 1 : 0);
    }
    zeroCounters(counters);
    paced(events, clientLock, [&](int i) {
        benchsystem::ThreadCounters countersBefore{};
        benchsystem::threadCounters(countersBefore);
        const std::uint64_t wakes = counters.exportWakes.load();
        const Clock::time_point started = Clock::now();
        plugin.onConnectStatusChangeEvent(HANDLER, loadStatus(i), 0);
        const double us = toMicroseconds(Clock::now() - started);
        const bool woke = counters.exportWakes.load() != wakes;
        benchsystem::ThreadCounters countersAfter{};
        benchsystem::threadCounters(countersAfter);
        const long long involuntary = countersAfter.involuntarySwitches - countersBefore.involuntarySwitches;
        const long long voluntary = countersAfter.voluntarySwitches - countersBefore.voluntarySwitches;
        (woke ? a.wokeUs : a.quietUs).push_back(us);
        (woke ? a.wokeSwitches : a.quietSwitches) += involuntary;
        a.blocked += voluntary > 0 ? 1 : 0;
        a.faults += countersAfter.pageFaults - countersBefore.pageFaults;
        if (us > 5) {
            char seen[64];
            std::snprintf(seen, sizeof seen, "%s%s%s", woke ? ", woke" : "", voluntary > 0 ? ", blocked" : "",
                          involuntary > 0 ? ", preempted" : "");
            a.slowest.emplace_back(us, seen);
        }
    });
    a.pluginHoldUs = static_cast<double>(counters.longestPluginHoldNs.load()) / 1000.0;
    a.exportHoldUs = static_cast<double>(counters.longestOtherHoldNs.load()) / 1000.0;
    a.holds = counters.pluginHolds.load();
    a.longHolds = counters.longPluginHolds.load();

    benchsystem::pinCurrentThread(-1);
    endLoad(display);
    stopPlugin(plugin);
    return true;
}

void printSplit(const std::string& placement, const char* which, const std::vector<double>& us,
                long long switches) {
    std::printf("      %-8s %6zu  median %8.3f us  p99 %8.3f us  worst %8.3f us  switches %lld\n", which,
                us.size(), percentile(us, 0.5), percentile(us, 0.99), largest(us), switches);
    const std::string prefix = placement + " " + which;
    keep(prefix + " count", static_cast<double>(us.size()), "");
    keep(prefix + " median", percentile(us, 0.5), "us");
    keep(prefix + " p99", percentile(us, 0.99), "us");
    keep(prefix + " worst", largest(us), "us");
    keep(prefix + " switches", static_cast<double>(switches), "");
}

bool exportAnalysis(const Modules& modules, const standin::Display& display, const Lengths& lengths) {
    benchsystem::ThreadCounters unused{};
    const bool counted = benchsystem::threadCounters(unused);
    const bool pinnable = benchsystem::cpuCount() >= 2 && benchsystem::pinCurrentThread(0);
    benchsystem::pinCurrentThread(-1);
    figure("9. Where an export's time goes (the module with counters, figure 1's load)");
    if (!counted)
        std::printf("   (context switches and page faults are counted natively only)\n");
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
        std::sort(a.slowest.rbegin(), a.slowest.rend());
        for (std::size_t i = 0; i < std::min<std::size_t>(a.slowest.size(), 3); ++i)
            std::printf("      slow: %.1f us%s\n", a.slowest[i].first, a.slowest[i].second.c_str());
        keep(key + " blocked", static_cast<double>(a.blocked), "");
        keep(key + " faults", static_cast<double>(a.faults), "");
        keep(key + " plugin hold", a.pluginHoldUs, "us");
        keep(key + " export hold", a.exportHoldUs, "us");
        keep(key + " long holds", static_cast<double>(a.longHolds), "");
        holdsMet = holdsMet && a.pluginHoldUs <= 5;
    }
    std::printf(
        "   target: the plugin thread holds the model's lock <= 5 us in every run      %s\n"
        "   switches: involuntary context switches of the exporting thread during those exports\n\n",
        holdsMet ? "ok" : "MISSED");
    return true;
}

// What the display is given per frame, read from the display stand-in's log:
// one LogiLcdUpdate for each action that changes what is shown, none and no
// write for one that does not, and writes of only the lines that changed.
constexpr uint64 BACKGROUND = 2;
constexpr anyID MOVER = 50;
constexpr uint64 MOVER_HOME = 2;
// Channels on connection 1 besides the Lobby: six pages on Move Channels.
constexpr std::size_t OTHER_CHANNELS = 40;

struct Shown {
    standin::Line title;
    std::array<standin::Line, lcd::LINE_COUNT> lines;
    std::array<std::u16string, lcd::MONO_LINE_COUNT> mono;
};

bool sameLine(const standin::Line& a, const standin::Line& b) {
    return a.text == b.text && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

Shown shownNow(const standin::Display& display) {
    Shown shown;
    shown.title = display.visibleTitle();
    for (int line = 0; line < lcd::LINE_COUNT; ++line)
        shown.lines[static_cast<std::size_t>(line)] = display.visible(line);
    for (int line = 0; line < lcd::MONO_LINE_COUNT; ++line)
        shown.mono[static_cast<std::size_t>(line)] = display.visibleMono(line);
    return shown;
}

struct Observed {
    long long updates = 0;
    long long writes = 0;
    // Writes of a title or line that shows the same before and after.
    long long needless = 0;
    // Settlings and renders the action brought (each begins with one call of
    // getCurrentServerConnectionHandlerID).
    std::size_t renders = 0;
    bool finished = true;
};

struct FrameTally {
    long long changingActions = 0;
    long long framesNotOne = 0;
    long long quietCalls = 0;
    std::size_t quietRenders = 0;
    long long needless = 0;
    bool finished = true;
};

// Runs the action and waits until what it calls for is on the display and a
// pass has begun after it, so a second frame for it would have come.
Observed observe(const standin::Display& display, bool changes, const std::function<void()>& action) {
    const Shown before = shownNow(display);
    const std::size_t mark = display.calls(false).size();
    const long long updates = display.count(standin::CallKind::Update);
    const std::size_t renders = clientstandin::callCount(host::getCurrentServerConnectionHandlerID);
    action();
    Observed o;
    if (changes)
        o.finished =
            display.waitUntil([&] { return display.count(standin::CallKind::Update) > updates; }, 2s);
    else
        o.finished = display.waitUntil(
            [&] { return clientstandin::callCount(host::getCurrentServerConnectionHandlerID) > renders; },
            2s);
    o.finished = nextPassBegins(display) && o.finished;
    const Shown after = shownNow(display);
    const std::vector<standin::Call> calls = display.calls(false);
    for (std::size_t c = mark; c < calls.size(); ++c) {
        const standin::Call& call = calls[c];
        if (call.kind == standin::CallKind::Update) {
            ++o.updates;
        } else if (call.kind == standin::CallKind::SetTitle) {
            ++o.writes;
            o.needless += sameLine(before.title, after.title) ? 1 : 0;
        } else if (call.kind == standin::CallKind::SetText && call.arg >= 0 && call.arg < lcd::LINE_COUNT) {
            ++o.writes;
            const std::size_t line = static_cast<std::size_t>(call.arg);
            o.needless += sameLine(before.lines[line], after.lines[line]) ? 1 : 0;
        } else if (call.kind == standin::CallKind::MonoSetText && call.arg >= 0 &&
                   call.arg < lcd::MONO_LINE_COUNT) {
            ++o.writes;
            const std::size_t line = static_cast<std::size_t>(call.arg);
            o.needless += before.mono[line] == after.mono[line] ? 1 : 0;
        }
    }
    o.renders = clientstandin::callCount(host::getCurrentServerConnectionHandlerID) - renders;
    return o;
}

// A changing action's frame: the writes it made.
double tallyChange(FrameTally& tally, const Observed& o) {
    ++tally.changingActions;
    tally.framesNotOne += o.updates == 1 ? 0 : 1;
    tally.needless += o.needless;
    tally.finished = tally.finished && o.finished;
    return static_cast<double>(o.writes);
}

void tallyQuiet(FrameTally& tally, const Observed& o) {
    tally.quietCalls += o.updates + o.writes;
    tally.quietRenders += o.renders;
    tally.finished = tally.finished && o.finished;
}

// Up held for a few passes on a screen it leaves as it is.
void heldUp(const standin::Display& display, FrameTally& tally) {
    tallyQuiet(tally, observe(display, false, [&] {
                   const long long seen = display.queries(plugged.up());
                   display.hold(plugged.up(), true);
                   display.waitUntil([&] { return display.queries(plugged.up()) >= seen + 2; }, 3s);
                   display.hold(plugged.up(), false);
               }));
}

// Updates that came with no write since the one before: frames with nothing
// in them.
long long emptyUpdates(const standin::Display& display) {
    long long empty = 0;
    bool wrote = false;
    for (const standin::Call& call : display.calls(false)) {
        if (call.kind == standin::CallKind::SetText || call.kind == standin::CallKind::SetTitle ||
            call.kind == standin::CallKind::MonoSetText) {
            wrote = true;
        } else if (call.kind == standin::CallKind::Update) {
            empty += wrote ? 0 : 1;
            wrote = false;
        }
    }
    return empty;
}

bool framesGiven(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths) {
    if (!startPlugin(plugin, display))
        return false;
    clientstandin::setCallLogging(false);
    if (!clientstandin::addChannels(HANDLER, OTHER_CHANNELS, 2) ||
        !clientstandin::addClient(HANDLER, MOVER, "Mover", MOVER_HOME) ||
        !clientstandin::addConnection(BACKGROUND, host::STATUS_ESTABLISHED, OWN_ID) ||
        !clientstandin::addChannel(BACKGROUND, 200, "Hall") ||
        !clientstandin::addClient(BACKGROUND, OWN_ID, "You", 200) || !showLobby(plugin, display)) {
        std::fprintf(stderr, "korvane_bench: the stand-in client refused the servers\n");
        stopPlugin(plugin);
        return false;
    }
    nextPassBegins(display);

    const int n = std::max(2, lengths.frameActions / 2 * 2);
    FrameTally tally;
    const auto changes = [&](const std::function<void()>& action) {
        return tallyChange(tally, observe(display, true, action));
    };
    const auto changesNothing = [&](const std::function<void()>& action) {
        tallyQuiet(tally, observe(display, false, action));
    };
    const auto press = [&](int button) { return [&display, button] { display.press(button, 1); }; };

    heldUp(display, tally);
    for (int i = 0; i < n; ++i)
        changesNothing([&] { plugin.onClientMoveEvent(BACKGROUND, 7, 0, 200, 0, ""); });

    std::vector<double> moveWrites;
    for (int i = 0; i < n; ++i) {
        moveWrites.push_back(changes([&] {
            clientstandin::moveClient(HANDLER, MOVER, i % 2 == 0 ? LOBBY : MOVER_HOME);
            plugin.onClientMoveEvent(HANDLER, MOVER, 0, LOBBY, 0, "");
        }));
    }
    std::vector<double> talkWrites;
    for (int i = 0; i < 2 * n; ++i) {
        const bool start = i % 2 == 0;
        const double writes = changes([&] {
            plugin.onTalkStatusChangeEvent(HANDLER, start ? host::TALK_STATUS_TALKING : 0, 0, LOBBY_TALKER);
        });
        if (start)
            talkWrites.push_back(writes);
    }
    std::vector<double> messageWrites;
    for (int i = 0; i < n; ++i) {
        const std::string text = "Message " + std::to_string(i);
        const char* sender = i % 2 == 0 ? "Ann" : "Bob";
        messageWrites.push_back(changes([&] {
            plugin.onTextMessageEvent(HANDLER, host::TARGET_MODE_CLIENT, OWN_ID, 2, sender, "sender-uid",
                                      text.c_str(), 0);
        }));
    }
    // With a message below the list.
    heldUp(display, tally);

    // Move Channels from its first row to the page's last, then over the
    // page's end and back. The page is the one it was left on: the plugin
    // keeps it from one start to the next. The monochrome display has no
    // Right, so there it is opened from the Menu, whose rows the message
    // covers: the selector moves unseen. It pages by three.
    if (plugged.colour) {
        changes(press(lcd::BUTTON_RIGHT));
        for (int row = 1; row < CHANNELS_PER_PAGE; ++row)
            changes(press(lcd::BUTTON_DOWN));
    } else {
        changes(press(lcd::MONO_BUTTON_1));
        changesNothing(press(lcd::MONO_BUTTON_3));
        changes(press(lcd::MONO_BUTTON_4));
        for (int row = 1; row < MONO_ROWS && visibleMono(display, MONO_ROWS).rfind("> ", 0) != 0; ++row)
            changes(press(lcd::MONO_BUTTON_3));
    }
    const Shown walked = shownNow(display);
    std::vector<double> pageWrites;
    for (int i = 0; i < n; ++i)
        pageWrites.push_back(changes(press(i % 2 == 0 ? plugged.down() : plugged.up())));
    const Shown back = shownNow(display);
    const std::string title = plugged.colour ? visibleTitle(display) : visibleMono(display, 0);
    const bool onMoveChannels =
        title.rfind("Move (Page ", 0) == 0 && sameLine(back.title, walked.title) && back.mono == walked.mono;
    const long long empty = emptyUpdates(display);
    stopPlugin(plugin);

    figure("11. What the display is given per frame");
    std::printf(
        "   From the display stand-in's log: %lld actions that change the frame (moves on the\n"
        "   shown list, talk starts and stops, messages, Move Channels rows and page turns),\n"
        "   and Up held on an unchanged list, and moves on a background tab, which change none%s\n",
        tally.changingActions, plugged.colour ? "" : "\n   (and Down on a Menu whose rows a message covers)");
    printCount("not one", static_cast<std::size_t>(tally.framesNotOne), "0 (one update a frame)",
               tally.framesNotOne == 0);
    printCount("empty", static_cast<std::size_t>(empty), "0 updates with no write", empty == 0);
    printCount("unchanged", static_cast<std::size_t>(tally.quietCalls), "0 calls, no frame changed",
               tally.quietCalls == 0);
    printValue("  settled", static_cast<double>(tally.quietRenders), "times for those, by the plugin thread");
    printCount("needless", static_cast<std::size_t>(tally.needless), "0 writes of unchanged lines",
               tally.needless == 0);
    std::printf("   title and text writes per frame, LogiLcdMonoSetText included (mean):\n");
    printValue("talk start", mean(talkWrites), "writes");
    printValue("message", mean(messageWrites), "writes");
    printValue("move", mean(moveWrites), "writes");
    printValue("page turn", mean(pageWrites), "writes");
    if (!tally.finished || !onMoveChannels)
        std::printf("   NOT DRAWN: some action brought no frame or no pass within 2 s%s\n",
                    onMoveChannels ? "" : ", or Move Channels did not come back to its page");
    std::printf("\n");
    return true;
}

// The channel tree of a server of 10,000 channels: 100 at the root, each with
// 99 sub-channels, which the client hands out in an order of its own. Read
// and built on this thread from the client stand-in, as a drawing would.
constexpr std::size_t TREE_ROOTS = 100;
constexpr std::size_t TREE_CHILDREN = CROWD / TREE_ROOTS - 1;

uint64 treeParent(uint64 channel) {
    return channel <= TREE_ROOTS ? 0 : (channel - TREE_ROOTS - 1) / TREE_CHILDREN + 1;
}

bool shapeTree(std::mt19937& random) {
    if (!clientstandin::addChannels(HANDLER, CROWD, 1))
        return false;
    std::vector<uint64> order;
    for (uint64 channel = 1; channel <= CROWD; ++channel) {
        if (treeParent(channel) != 0 &&
            !clientstandin::setChannelParent(HANDLER, channel, treeParent(channel)))
            return false;
        order.push_back(channel);
    }
    std::shuffle(order.begin(), order.end(), random);
    return clientstandin::setChannelListOrder(HANDLER, order);
}

// Depth first, siblings in the order they were added.
bool isTheTree(const std::vector<TreeChannel>& tree) {
    if (tree.size() != CROWD)
        return false;
    std::size_t at = 0;
    for (uint64 root = 1; root <= TREE_ROOTS; ++root) {
        if (tree[at].id != root || tree[at].depth != 0)
            return false;
        ++at;
        for (std::size_t child = 0; child < TREE_CHILDREN; ++child, ++at) {
            if (tree[at].id != TREE_ROOTS + 1 + (root - 1) * TREE_CHILDREN + child || tree[at].depth != 1)
                return false;
        }
    }
    return true;
}

bool channelTree(const standin::Display& display, const Lengths& lengths, std::mt19937& random) {
    display.reset();
    clientstandin::reset();
    quietStandins(display);
    clientstandin::addConnection(HANDLER, host::STATUS_ESTABLISHED, OWN_ID);
    clientstandin::setCurrentHandler(HANDLER);
    if (!shapeTree(random)) {
        std::fprintf(stderr, "korvane_bench: the stand-in client refused the tree\n");
        return false;
    }
    const TS3Functions table = clientstandin::functionTable();
    std::vector<double> listUs;
    std::vector<double> readUs;
    std::vector<double> buildUs;
    std::size_t calls = 0;
    bool right = true;
    const int members[] = {host::getChannelList, host::getParentChannelOfChannel,
                           host::getChannelVariableAsUInt64};
    for (int i = 0; i < lengths.treeBuilds; ++i) {
        std::size_t before = 0;
        for (int member : members)
            before += clientstandin::callCount(member);
        const Clock::time_point start = Clock::now();
        host::ClientMemory<uint64> channels(table);
        host::channelList(table, HANDLER, channels);
        const Clock::time_point listed = Clock::now();
        const std::vector<ChannelPlace> places = readChannelPlaces(table, HANDLER, channels.get());
        const Clock::time_point read = Clock::now();
        const std::vector<TreeChannel> tree = buildChannelTree(places);
        const Clock::time_point built = Clock::now();
        std::size_t after = 0;
        for (int member : members)
            after += clientstandin::callCount(member);
        calls = std::max(calls, after - before);
        listUs.push_back(toMicroseconds(listed - start));
        readUs.push_back(toMicroseconds(read - listed));
        buildUs.push_back(toMicroseconds(built - read));
        right = right && isTheTree(tree);
    }

    figure("12. The channel tree of 10000 channels");
    std::printf(
        "   %d builds of a tree of %zu root channels with %zu sub-channels each, handed out\n"
        "   shuffled: the list, the places (parent and order of each channel, from the\n"
        "   stand-in client), then the tree; medians\n",
        lengths.treeBuilds, TREE_ROOTS, TREE_CHILDREN);
    printCount("calls", calls, "2 per channel and the list", calls == 2 * CROWD + 1);
    printValue("list", percentile(listUs, 0.5) / 1000.0, "ms");
    printValue("places", percentile(readUs, 0.5) / 1000.0, "ms");
    printValue("tree", percentile(buildUs, 0.5) / 1000.0, "ms");
    printValue("total",
               (percentile(listUs, 0.5) + percentile(readUs, 0.5) + percentile(buildUs, 0.5)) / 1000.0, "ms");
    if (!right)
        std::printf("   NOT BUILT: the tree is not the server's\n");
    reportAccounting();
    std::printf("\n");
    return true;
}

// One row per line, tab-separated: figure, row, value, unit.
bool writeReport(const std::string& path) {
    std::ofstream out(path);
    for (const Reported& r : reported)
        out << r.figure << '\t' << r.row << '\t' << r.value << '\t' << r.unit << '\n';
    return static_cast<bool>(out);
}

bool readReport(const std::string& path, std::vector<Reported>& rows) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Reported r;
        std::string value;
        if (std::getline(fields, r.figure, '\t') && std::getline(fields, r.row, '\t') &&
            std::getline(fields, value, '\t')) {
            std::getline(fields, r.unit);
            r.value = std::strtod(value.c_str(), nullptr);
            rows.push_back(r);
        }
    }
    return true;
}

// The native and the Windows run side by side, in the native run's order; a
// row one of them did not measure shows "-".
int compareReports(const std::string& nativePath, const std::string& windowsPath) {
    std::vector<Reported> native;
    std::vector<Reported> windows;
    if (!readReport(nativePath, native) || !readReport(windowsPath, windows)) {
        std::fprintf(stderr, "korvane_bench: cannot read %s or %s\n", nativePath.c_str(),
                     windowsPath.c_str());
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> order;
    std::map<std::pair<std::string, std::string>, std::pair<const Reported*, const Reported*>> rows;
    for (const auto* side : {&native, &windows}) {
        for (const Reported& r : *side) {
            const auto key = std::make_pair(r.figure, r.row);
            auto [found, added] = rows.try_emplace(key);
            if (added)
                order.push_back(key);
            (side == &native ? found->second.first : found->second.second) = &r;
        }
    }
    std::printf(
        "Native and Windows (under Wine) side by side; Wine is not Windows, so the\n"
        "Windows column is indicative.\n");
    std::string figureShown;
    for (const auto& key : order) {
        const auto& [n, w] = rows[key];
        if (key.first != figureShown) {
            figureShown = key.first;
            std::printf("\n%s\n   %-26s %12s %12s\n", figureShown.c_str(), "", "native", "windows");
        }
        const std::string unit = n ? n->unit : w->unit;
        const auto cell = [](const Reported* r) {
            char text[32];
            if (r)
                std::snprintf(text, sizeof text, "%12.3f", r->value);
            else
                std::snprintf(text, sizeof text, "%12s", "-");
            return std::string(text);
        };
        std::printf("   %-26s %s %s  %s\n", key.second.c_str(), cell(n).c_str(), cell(w).c_str(),
                    unit.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Lengths lengths = FULL;
    int only = 0;
    std::string reportPath;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            lengths = QUICK;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--report") == 0 && i + 1 < argc) {
            reportPath = argv[++i];
        } else if (std::strcmp(argv[i], "--compare") == 0 && i + 2 < argc) {
            return compareReports(argv[i + 1], argv[i + 2]);
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "korvane_bench: unknown option '%s'\n%s", argv[i], USAGE);
            return 2;
        }
    }

    standin::Display display;
    Modules modules{clientstandin::pluginModule(), clientstandin::loadPluginModule(countingModulePath())};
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

    // A fixed seed, so two runs spread their waits alike and differ only in timing.
    std::mt19937 random(20240501u);
    std::printf("korvane_bench (%s run, %s)\n\n", lengths.name, benchsystem::systemName());
    std::fflush(stdout);
    const PluginModule& plugin = modules.plugin;
    // By figure number; the channel-scale run prints figures 5 and 6, the
    // export figure 1 and 1b.
    const std::function<bool()> figures[] = {
        [&] {
            return forEachDisplays([&] { return eventExportTime(modules, display, lengths); }) &&
                   modelLockHolds(modules, display, lengths);
        },
        [&] { return idleWakeLatency(plugin, display, lengths, random); },
        [&] { return idleCost(modules, display, lengths); },
        [&] { return shutdownLatency(plugin, display, lengths, random); },
        [&] { return channelScale(display, lengths); },
        [&] { return true; },
        [&] { return messageFlood(plugin, display, lengths); },
        [&] { return forEachDisplays([&] { return storm(plugin, display, lengths); }); },
        [&] { return exportAnalysis(modules, display, lengths); },
        [&] { return longMessageTexts(plugin, display, lengths); },
        [&] { return forEachDisplays([&] { return framesGiven(plugin, display, lengths); }); },
        [&] { return channelTree(display, lengths, random); },
    };
    for (int figure = 1; figure <= static_cast<int>(std::size(figures)); ++figure) {
        if ((only == 0 || only == figure || (only == 6 && figure == 5)) && !figures[figure - 1]())
            return 1;
        std::fflush(stdout);
    }
    if (!reportPath.empty() && !writeReport(reportPath)) {
        std::fprintf(stderr, "korvane_bench: cannot write %s\n", reportPath.c_str());
        return 1;
    }
    return 0;
}
