// Timing figures of the plugin module, loaded as the client loads it and driven
// through the client and display stand-ins: how long an event export keeps the
// client's thread while the plugin thread is busy, beside the bare queue push
// timed in the same run; how soon an idle plugin thread acts on an event, what
// the idle thread costs, how long shutdown takes, what floods of messages and
// of other events cost the client's thread and the plugin's memory, and what a
// long message text costs the export and the memory held for it.
// The two channel-scale figures call the screens directly on a fresh plugin
// record instead, so a redraw is timed alone, without the thread's pauses, and
// so does the last figure, which looks into where an export's time goes.
// A missed target is printed, not failed: the figures are read by a person who
// knows what else the machine was doing. The same program builds for Windows;
// --report and --compare put the two runs side by side (see bench.sh).
#include <algorithm>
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
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_system.h"

#include "client/client_standin.h"
#include "client/plugin_module.h"
#include "display/display_control.h"
#include "lcd/lcd_api.h"
#include "lcd/lcd_binding.h"
#include "messages/message_lines.h"
#include "messages/message_log.h"
#include "plugin/event_queue.h"
#include "plugin/events.h"
#include "plugin/lifecycle.h"
#include "plugin/plugin.h"
#include "plugin/plugin_thread.h"
#include "plugin/queue_lock.h"
#include "support/module.h"
#include "ui/buttons.h"
#include "ui/channels.h"
#include "ui/messages.h"
#include "ui/overlay.h"
#include "ui/screens.h"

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
    Clock::duration eventFlood;
};

constexpr Lengths FULL{"full", 10s, 1000, 5s, 50, 500, 100000, 10, 10s};
constexpr Lengths QUICK{"quick", 1s, 100, 1s, 10, 50, 10000, 2, 1s};

constexpr Clock::duration EVENT_PERIOD = 1ms;
// The rest are status 3, whose redraw asks the client for the current handler.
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

// Every row printed, kept for --report.
struct Reported {
    std::string figure;
    std::string row;
    double value;
    std::string unit;
};
std::vector<Reported> reported;
std::string currentFigure;

void figure(const char* title) {
    currentFigure = title;
    std::printf("%s\n", title);
}

void keep(const char* label, double value, const char* unit) {
    reported.push_back(Reported{currentFigure, label, value, unit});
}

void printRow(const char* label, double value, const char* unit, const char* target, bool met) {
    std::printf("   %-9s %10.3f %-4s  target %-26s %s\n", label, value, unit, target, met ? "ok" : "MISSED");
    keep(label, value, unit);
}

void printValue(const char* label, double value, const char* unit) {
    std::printf("   %-9s %10.3f %s\n", label, value, unit);
    keep(label, value, unit);
}

void printCount(const char* label, std::size_t value, const char* target, bool met) {
    std::printf("   %-9s %10zu %-4s  target %-26s %s\n", label, value, "", target, met ? "ok" : "MISSED");
    keep(label, static_cast<double>(value), "");
}

void printNativeOnly(const char* label) {
    std::printf("   %-9s %10s       (native only)\n", label, "-");
}

void setLibrarySetting(const std::string& path) {
    benchsystem::setLcdLibrarySetting(path);
}

// Shutdown announces itself on standard output each time; fifty of those lines
// would bury the figures.
template <typename Fn>
void withoutPluginOutput(Fn fn) {
    const int saved = benchsystem::hideStandardOutput();
    fn();
    benchsystem::restoreStandardOutput(saved);
}

// Each figure gets a plugin fresh from start-up, so a backlog or a held button
// from one figure cannot leak into the next.
bool startPlugin(const clientstandin::PluginModule& plugin, const standin::Display& display) {
    display.reset();
    clientstandin::reset();
    clientstandin::addConnection(HANDLER, host::STATUS_DISCONNECTED, 1);
    clientstandin::setCurrentHandler(HANDLER);
    plugin.setFunctionPointers(clientstandin::functionTable());
    if (plugin.init() != 0) {
        std::fprintf(stderr, "korvane_bench: the plugin refused to start\n");
        return false;
    }
    return true;
}

void stopPlugin(const clientstandin::PluginModule& plugin) {
    withoutPluginOutput([&] { plugin.shutdown(); });
}

void quietStandins(const standin::Display& display) {
    display.setLogging(false);
    clientstandin::setCallLogging(false);
}

int loadStatus(int i) {
    return i % HELP_EVERY == 0 ? host::STATUS_DISCONNECTED : host::STATUS_ESTABLISHING;
}

// The bare push, the floor of an export's time: what an event export does but
// waking the plugin thread, on a queue and mutex of this program's own, the
// same events in the same order, so it merges as the plugin's queue does.
struct Floor {
    std::mutex mutex;
    PendingEvents events;

    double push(int status) {
        const Clock::time_point before = Clock::now();
        {
            Event event{EventKind::ConnectStatusChange};
            event.handler = HANDLER;
            event.status = status;
            Event dropped{EventKind::Message};
            std::lock_guard<std::mutex> hold(mutex);
            pushEvent(events, std::move(event), dropped);
        }
        return toMicroseconds(Clock::now() - before);
    }
};

struct ExportTimes {
    std::vector<double> exportUs;
    std::vector<double> floorUs;
};

void printBeside(const char* label, double exportUs, double floorUs, const char* target, bool met) {
    std::printf("   %-9s %9.3f us %9.3f us   %s%-26s %s\n", label, exportUs, floorUs,
                *target ? "target " : "", target, *target ? (met ? "ok" : "MISSED") : "");
    keep(label, exportUs, "us");
    keep((std::string(label) + " floor").c_str(), floorUs, "us");
}

void printExportTimes(const ExportTimes& t) {
    const auto at = [](const std::vector<double>& v, double f) { return percentile(v, f); };
    std::printf("   %-9s %12s %12s\n", "", "export", "floor");
    printBeside("median", at(t.exportUs, 0.5), at(t.floorUs, 0.5), "<= 0.3 us", at(t.exportUs, 0.5) <= 0.3);
    printBeside("p99", at(t.exportUs, 0.99), at(t.floorUs, 0.99), "<= 2 us", at(t.exportUs, 0.99) <= 2);
    printBeside("p99.9", at(t.exportUs, 0.999), at(t.floorUs, 0.999), "<= 5 us", at(t.exportUs, 0.999) <= 5);
    printBeside("p99.99", at(t.exportUs, 0.9999), at(t.floorUs, 0.9999), "", true);
    printBeside("worst", largest(t.exportUs), largest(t.floorUs), "<= floor's worst + 20 us",
                largest(t.exportUs) <= largest(t.floorUs) + 20);
}

// Under a steady load the plugin thread is busy: every status 3 asks the slow
// client three times, and every pass redraws for the held Up. A client that
// holds its own lock while it delivers keeps the plugin thread waiting in its
// calls as well.
bool exportTimesUnderLoad(const clientstandin::PluginModule& plugin, const standin::Display& display,
                          int events, bool clientLock, ExportTimes& times, long long& passes,
                          double& seconds) {
    if (!startPlugin(plugin, display))
        return false;
    quietStandins(display);
    clientstandin::setCallDelay(1ms);
    clientstandin::setLockingMode(clientLock);
    display.hold(lcd::BUTTON_UP, true);
    const long long passesBefore = display.queries(lcd::BUTTON_UP);

    Floor floor;
    times.exportUs.reserve(static_cast<std::size_t>(events));
    times.floorUs.reserve(static_cast<std::size_t>(events));
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < events; ++i) {
        // Paced against the start, not the last event, so a late wake-up is made
        // up for instead of stretching the run.
        std::this_thread::sleep_until(start + i * EVENT_PERIOD);
        const int status = loadStatus(i);
        const auto sample = [&] {
            const Clock::time_point before = Clock::now();
            plugin.onConnectStatusChangeEvent(HANDLER, status, 0);
            times.exportUs.push_back(toMicroseconds(Clock::now() - before));
            times.floorUs.push_back(floor.push(status));
        };
        if (clientLock)
            clientstandin::deliver(sample);
        else
            sample();
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    passes = display.queries(lcd::BUTTON_UP) - passesBefore;

    clientstandin::setLockingMode(false);
    clientstandin::setCallDelay(0us);
    display.hold(lcd::BUTTON_UP, false);
    stopPlugin(plugin);
    return true;
}

bool eventExportTime(const clientstandin::PluginModule& plugin, const standin::Display& display,
                     const Lengths& lengths) {
    const int events = static_cast<int>(lengths.flood / EVENT_PERIOD);
    ExportTimes times;
    ExportTimes locked;
    long long passes = 0;
    long long lockedPasses = 0;
    double seconds = 0;
    double lockedSeconds = 0;
    if (!exportTimesUnderLoad(plugin, display, events, false, times, passes, seconds) ||
        !exportTimesUnderLoad(plugin, display, events / 2, true, locked, lockedPasses, lockedSeconds))
        return false;

    figure("1. Event export return time, plugin thread busy");
    std::printf(
        "   %d connection-status events in %.1f s (1 in %d status 0, the rest status 3), stand-in\n"
        "   client 1 ms per call, Up held on the display (%.2f button passes a second, about 4\n"
        "   expected); beside each export, the floor: the bare queue push, timed right after it\n",
        events, seconds, HELP_EVERY, static_cast<double>(passes) / seconds);
    printExportTimes(times);
    figure("1b. The same, the client holding its own lock while it delivers");
    std::printf("   %d events in %.1f s (%.2f button passes a second)\n", events / 2, lockedSeconds,
                static_cast<double>(lockedPasses) / lockedSeconds);
    printExportTimes(locked);
    std::printf("\n");
    return true;
}

bool idleWakeLatency(const clientstandin::PluginModule& plugin, const standin::Display& display,
                     const Lengths& lengths, std::mt19937& random) {
    if (!startPlugin(plugin, display))
        return false;
    clientstandin::setCallLogging(false);
    // Spread over the idle pause, so samples land at every point of it; each
    // rest is longer than the plugin thread stays awake after an event, so
    // every sample finds it asleep and is woken by the export.
    std::uniform_int_distribution<int> restUs(2500, 7500);

    std::vector<double> latencyUs;
    std::vector<double> exportUs;
    int beforeReturn = 0;
    int unanswered = 0;
    for (int i = 0; i < lengths.wakeSamples; ++i) {
        // Keeps the log to this sample's calls, and its first update is the Help
        // redraw's.
        display.reset();
        const Clock::time_point before = Clock::now();
        plugin.onConnectStatusChangeEvent(HANDLER, host::STATUS_DISCONNECTED, 0);
        const long long returnedNs = nowNs();
        exportUs.push_back(toMicroseconds(Clock::now() - before));
        if (!display.waitUntil([&] { return display.count(standin::CallKind::Update) > 0; }, 2s)) {
            ++unanswered;
            continue;
        }
        for (const standin::Call& call : display.calls()) {
            if (call.kind != standin::CallKind::Update)
                continue;
            // The plugin thread can finish the redraw on another core before the
            // export has returned; the client then waited for nothing.
            const long long latency = call.timeNs - returnedNs;
            if (latency < 0)
                ++beforeReturn;
            latencyUs.push_back(static_cast<double>(std::max(latency, 0LL)) / 1000.0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(restUs(random)));
    }
    stopPlugin(plugin);

    figure("2. Idle wake latency: export return to the update that ends the Help redraw");
    std::printf("   %zu samples, plugin thread idle before each\n", latencyUs.size());
    printRow("median", percentile(latencyUs, 0.5) / 1000.0, "ms", "<= 0.1 ms",
             percentile(latencyUs, 0.5) <= 100);
    printValue("p99", percentile(latencyUs, 0.99) / 1000.0, "ms");
    printValue("max", largest(latencyUs) / 1000.0, "ms");
    std::printf("   and what waking the thread cost each export:\n");
    printValue("export", percentile(exportUs, 0.5), "us median");
    printValue("export max", largest(exportUs), "us");
    if (beforeReturn > 0)
        std::printf("   %d of the redraws ended before the export returned (counted as 0)\n", beforeReturn);
    if (unanswered > 0)
        std::printf("   %d of the events brought no redraw within 2 s\n", unanswered);
    std::printf("\n");
    return true;
}

bool idleCost(const clientstandin::PluginModule& plugin, const standin::Display& display,
              const Lengths& lengths) {
    std::vector<long> before = benchsystem::threadIds();
    if (!startPlugin(plugin, display))
        return false;
    quietStandins(display);
    // The plugin's std::thread is out of reach, its id is not.
    std::vector<long> started;
    std::vector<long> after = benchsystem::threadIds();
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(started));
    const long pluginThread = started.size() == 1 ? started[0] : -1;
    const auto cpuNs = [&] { return pluginThread < 0 ? -1 : benchsystem::threadCpuNs(pluginThread); };

    // The window opens and closes as a pass begins, so it holds whole pauses
    // and the count is not off by one; the start-up draw lies before it.
    const auto nextPass = [&] {
        const long long seen = display.queries(lcd::BUTTON_OK);
        display.waitUntil([&] { return display.queries(lcd::BUTTON_OK) > seen; }, 2s);
    };
    nextPass();
    const long long passesBefore = display.queries(lcd::BUTTON_OK);
    const long long cpuBefore = cpuNs();
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(lengths.idle);
    nextPass();
    const long long passes = display.queries(lcd::BUTTON_OK) - passesBefore;
    const long long cpuAfter = cpuNs();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    stopPlugin(plugin);

    const double wakeups = static_cast<double>(passes) / seconds;
    figure("3. Idle cost (CPU time of the plugin thread)");
    std::printf("   over %.1f s\n", seconds);
    printRow("wake-ups", wakeups, "/s", "about 4 /s", wakeups >= 3.5 && wakeups <= 4.5);
    if (cpuBefore >= 0 && cpuAfter >= 0) {
        const double cpuMsPerSecond = static_cast<double>(cpuAfter - cpuBefore) / 1e6 / seconds;
        printRow("CPU", cpuMsPerSecond, "ms/s", "<= 0.6 ms/s", cpuMsPerSecond <= 0.6);
    } else {
        printNativeOnly("CPU");
    }
    std::printf("\n");
    return true;
}

bool shutdownLatency(const clientstandin::PluginModule& plugin, const standin::Display& display,
                     const Lengths& lengths, std::mt19937& random) {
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
    bindLcdEntryPoints(p.lcd, module);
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

    p.ui.screen = screen::ChannelClientList;
    const RedrawCosts list = measureRedraws(lengths.redraws, host::getClientDisplayName,
                                            [&](int) { drawChannelClientList(p, HANDLER); });
    figure("5. Channel Client List of a channel holding 10000 clients, the user last");
    std::printf("   %d redraws; the times include the stand-in client copying the list each time\n",
                lengths.redraws);
    printCount("names", list.mostAsked, "<= 6 display names/redraw", list.mostAsked <= 6);
    printValue("median", percentile(list.us, 0.5), "us per redraw");
    printValue("max", largest(list.us), "us per redraw");
    reportShown("header", standin::toUtf8(display.visible(0).text),
                "Channel 1 (" + std::to_string(CROWD) + ")");
    reportAccounting();
    std::printf("\n");

    // Pages from the first to the last, evenly spread, each with another row
    // highlighted.
    const std::int32_t pages = static_cast<std::int32_t>(CROWD / CHANNELS_PER_PAGE);
    p.ui.screen = screen::MoveChannels;
    const RedrawCosts move = measureRedraws(lengths.redraws, host::getChannelVariableAsString, [&](int i) {
        p.ui.channelPage =
            static_cast<std::int32_t>(std::int64_t{i} * (pages - 1) / std::max(lengths.redraws - 1, 1));
        p.ui.selector = i % CHANNELS_PER_PAGE;
        drawMoveChannels(p);
    });
    figure("6. Move Channels on a server of 10000 channels");
    std::printf(
        "   %d redraws of pages 1 to %d; the times include the stand-in client copying\n"
        "   the channel list each time\n",
        lengths.redraws, pages);
    printCount("names", move.mostAsked, "<= 8 channel names/redraw", move.mostAsked <= 8);
    printValue("median", percentile(move.us, 0.5), "us per redraw");
    printValue("max", largest(move.us), "us per redraw");
    reportShown("title", standin::toUtf8(display.visibleTitle().text),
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
constexpr uint64 LOBBY = 1;
constexpr std::size_t LOBBY_OTHERS = 5;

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

std::string visibleText(const standin::Display& display, int line) {
    return standin::toUtf8(display.visible(line).text);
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
    display.press(button, presses);
    long long passesWhenShown = -1;
    return display.waitUntil(
        [&] {
            if (passesWhenShown < 0 && shown())
                passesWhenShown = display.queries(lcd::BUTTON_OK);
            return passesWhenShown >= 0 && display.queries(lcd::BUTTON_OK) > passesWhenShown;
        },
        5s);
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

bool messageFlood(const clientstandin::PluginModule& plugin, const standin::Display& display,
                  const Lengths& lengths) {
    if (!startPlugin(plugin, display))
        return false;
    quietStandins(display);
    // The Channel Client List keeps a message below its rows, so the newest
    // one stays visible while Up redraws the list on every pass.
    clientstandin::setConnectionStatus(HANDLER, host::STATUS_ESTABLISHED);
    if (!clientstandin::addChannel(HANDLER, LOBBY, "Lobby") ||
        !clientstandin::addClients(HANDLER, LOBBY, LOBBY_OTHERS, OWN_ID + 1) ||
        !clientstandin::addClient(HANDLER, OWN_ID, "You", LOBBY)) {
        std::fprintf(stderr, "korvane_bench: the stand-in client refused the channel\n");
        stopPlugin(plugin);
        return false;
    }
    plugin.onConnectStatusChangeEvent(HANDLER, host::STATUS_ESTABLISHED, 0);
    const std::string lobbyHeader = "Lobby (" + std::to_string(LOBBY_OTHERS + 1) + ")";
    display.hold(lcd::BUTTON_UP, true);
    const auto nextPassEnds = [&] {
        const long long seen = display.queries(lcd::BUTTON_DOWN);
        return display.waitUntil([&] { return display.queries(lcd::BUTTON_DOWN) > seen; }, 2s);
    };
    if (!display.waitUntil([&] { return visibleText(display, 0) == lobbyHeader; }, 2s) || !nextPassEnds()) {
        std::fprintf(stderr, "korvane_bench: the Channel Client List was not drawn\n");
        display.hold(lcd::BUTTON_UP, false);
        stopPlugin(plugin);
        return false;
    }

    // Between passes the plugin thread holds nothing but its state; two passes
    // show what a redraw alone takes on top of that.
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
        "   Client List, so each pass redraws it (%lld began during the flood); stand-in call\n"
        "   logging off\n",
        messages, SHORTEST_MESSAGE, LONGEST_MESSAGE, seconds, passes);
    printRow("median", percentile(returnUs, 0.5), "us", "<= 5 us", percentile(returnUs, 0.5) <= 5);
    printValue("p99.9", percentile(returnUs, 0.999), "us");
    printValue("max", largest(returnUs), "us");
    if (benchsystem::countsModuleHeap()) {
        printRow("heap", heapKib, "KiB", "<= 1024 KiB above idle", heapKib <= 1024);
        printValue("idle pass", static_cast<double>(idlePeak - idle) / kib,
                   "KiB above idle (a redraw alone)");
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

struct LongText {
    const TextKind* kind;
    std::size_t bytes;
    std::size_t calls;
};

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

// The text's last display line.
std::string lastLine(const std::string& text, const TextKind& kind) {
    const std::size_t rest = text.size() % kind.lineBytes;
    return text.substr(text.size() - (rest == 0 ? kind.lineBytes : rest));
}

// What the compiler must not see through: the text is read anew each time.
void opaque(const void* p) {
    asm volatile("" : : "r"(p) : "memory");
}

bool longMessageTexts(const clientstandin::PluginModule& plugin, const standin::Display& display,
                      const Lengths& lengths) {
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
    std::printf(
        "10. Long message texts\n"
        "   One text message of n bytes, from a 200-byte sender, through the export of the\n"
        "   running plugin; each export waits for the one before to be shown. The text is\n"
        "   all ASCII, all CJK, or all of a narrow four-byte letter (the most bytes a line\n"
        "   can hold). Medians over the calls given; strlen is a plain strlen over the\n"
        "   same text.\n"
        "   %-6s %9s %5s %11s %9s %11s %8s %8s %8s\n",
        "text", "n", "calls", "strlen us", "cut us", "export us", "peak B", "queue B", "log B");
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
            const Event event = messageEvent(sender.c_str(), text.c_str(), textMessageSuffix(1));
            const Clock::time_point after = Clock::now();
            opaque(&event);
            cutUs.push_back(toMicroseconds(after - before));
        }

        // The export's own memory, on a fresh record with no thread to take
        // the event: the most it held at once, and what the queued message
        // holds, its slot in the queue included.
        long long peak = 0;
        long long queued = 0;
        long long logged = 0;
        {
            Plugin p;
            p.queue.accepting = true;
            const long long before = heap::live.load();
            heap::watchFromHere();
            Event event = messageEvent(sender.c_str(), text.c_str(), textMessageSuffix(1));
            queued = heap::live.load() - before + static_cast<long long>(sizeof(Event));
            enqueueEvent(p, std::move(event));
            peak = heap::stopWatching() - before;

            // The log entry it becomes, in a log that held only empty entries.
            Event served{EventKind::Message};
            takeEvent(p.queue.events, served);
            const long long beforeLog = heap::live.load();
            recordMessage(p, std::move(served.sender), served.text, served.suffix);
            served = Event{EventKind::Message};
            logged = heap::live.load() - beforeLog + static_cast<long long>(sizeof(LogEntry));
        }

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
            plugin.onTextMessageEvent(HANDLER, 1, OWN_ID, 2, sender.c_str(), "sender-uid", text.c_str(), 0);
            exportUs.push_back(toMicroseconds(Clock::now() - before));
            shown = display.waitUntil([&] { return visibleText(display, LAST_LINE) == expected; }, 10s);
        }
        stopPlugin(plugin);

        const bool held = queued < 2048 && logged < 2048;
        allHeld = allHeld && held;
        std::printf("   %-6s %5zu %-3s %5zu %11.3f %9.3f %11.3f %8lld %8lld %8lld%s\n", kind.name,
                    c.bytes >= MIB ? c.bytes / MIB : c.bytes / KIB, c.bytes >= MIB ? "MiB" : "KiB", c.calls,
                    percentile(strlenUs, 0.5), percentile(cutUs, 0.5), percentile(exportUs, 0.5), peak,
                    queued, logged, held ? "" : "  MISSED");
        if (!shown)
            reportShown("last line", visibleText(display, LAST_LINE), expected);
    }
    std::printf(
        "   target: queue B and log B < 2048 for every n                           %s\n"
        "   cut us is the export's copy of the message alone, on this thread; the export\n"
        "   also queues it and wakes the idle plugin thread, most of the 1 KiB figure.\n"
        "   peak B is every byte the export held at once through operator new; queue B is\n"
        "   what a queued message holds (its heap and its slot, %zu bytes), log B what a\n"
        "   log entry holds (its heap and its slot, %zu bytes). The export reads the text\n"
        "   once, cutting it into display lines as it goes, and copies only the first\n"
        "   five and the last eight lines.\n\n",
        allHeld ? "ok" : "MISSED", sizeof(Event), sizeof(LogEntry));
    return true;
}

// Status, move and talk events in turn, each on the other of two connections,
// as fast as a client could ever send them; the last three put the channel
// list of connection 1 (the current one) on the display with client 11's name
// in the title, whatever the events before them did.
constexpr uint64 FLOOD_HANDLERS[] = {1, 2};
constexpr anyID FLOOD_TALKER[] = {11, 21};
constexpr int FLOOD_RATE = 1000000;

void sendFloodEvent(const clientstandin::PluginModule& plugin, long long i) {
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
    return standin::toUtf8(display.visibleTitle().text) == "Client 11" &&
           visibleText(display, 0) == "Lobby (4)" && visibleText(display, 1) == "   Client 11" &&
           visibleText(display, 3) == "   Client 13" && visibleText(display, 4).empty() &&
           visibleText(display, 7).empty();
}

bool eventFlood(const clientstandin::PluginModule& plugin, const standin::Display& display,
                const Lengths& lengths) {
    if (!startPlugin(plugin, display))
        return false;
    quietStandins(display);
    if (!floodServer()) {
        std::fprintf(stderr, "korvane_bench: the stand-in client refused the servers\n");
        stopPlugin(plugin);
        return false;
    }
    clientstandin::setCallDelay(1ms);

    const long long events =
        std::chrono::duration_cast<std::chrono::microseconds>(lengths.eventFlood).count() * FLOOD_RATE /
        1000000;
    const long long idle = heap::live.load();
    heap::watchFromHere();
    const Clock::time_point start = Clock::now();
    long long late = 0;
    for (long long i = 0; i < events; ++i) {
        // Paced against the start; a client this fast has no time to sleep.
        const Clock::time_point due = start + std::chrono::nanoseconds(i * 1000000000LL / FLOOD_RATE);
        Clock::time_point now = Clock::now();
        if (now > due + 1ms)
            ++late;
        while (now < due)
            now = Clock::now();
        sendFloodEvent(plugin, i);
    }
    plugin.onConnectStatusChangeEvent(FLOOD_HANDLERS[0], host::STATUS_ESTABLISHED, 0);
    plugin.onClientMoveEvent(FLOOD_HANDLERS[0], FLOOD_TALKER[0], 0, 1, 0, "");
    plugin.onTalkStatusChangeEvent(FLOOD_HANDLERS[0], host::TALK_STATUS_TALKING, 0, FLOOD_TALKER[0]);
    const Clock::time_point lastReturn = Clock::now();

    // The final state is there once the display has stopped changing: a
    // button pass draws nothing while no button is down. The check runs after
    // every display call, so it sees each update as it happens.
    long long updates = display.count(standin::CallKind::Update);
    Clock::time_point lastUpdate = lastReturn;
    const bool quiet = display.waitUntil(
        [&] {
            const Clock::time_point now = Clock::now();
            if (const long long seen = display.count(standin::CallKind::Update); seen != updates) {
                updates = seen;
                lastUpdate = now;
            }
            return now - lastUpdate > 1s && showsFloodEnd(display);
        },
        std::chrono::minutes(2));
    const long long peak = heap::stopWatching();
    const double seconds = std::chrono::duration<double>(lastReturn - start).count();
    clientstandin::setCallDelay(0us);
    stopPlugin(plugin);

    const double mib = 1024.0 * 1024.0;
    const double heapMib = static_cast<double>(peak - idle) / mib;
    const double shownMs = toMilliseconds(lastUpdate - lastReturn);
    figure("8. Event flood on two connections");
    std::printf(
        "   %lld events in %.2f s (%.0f a second; %lld more than 1 ms late): status 0 and 4,\n"
        "   moves, and clients 11 (connection 1) and 21 (connection 2) starting and stopping,\n"
        "   in turn on the two connections; stand-in client 1 ms per call\n",
        events + 3, seconds, static_cast<double>(events) / seconds, late);
    if (benchsystem::countsModuleHeap())
        printRow("heap", heapMib, "MiB", "<= 1 MiB above idle", heapMib <= 1.0);
    else
        printNativeOnly("heap");
    if (quiet)
        printRow("shown", shownMs, "ms", "<= 100 ms", shownMs <= 100);
    else
        std::printf("   shown     the final state was not on the display within 2 minutes      MISSED\n");
    std::printf(
        "   The heap is the peak above idle from the first export until the display shows\n"
        "   the final state (the channel list of connection 1 under client 11's name);\n"
        "   shown is the last display update after the last export returned.\n\n");
    return true;
}

// Where an export's time goes, under figure 1's load, on a plugin record of
// this program (so its queue can tell which export woke the thread): samples
// apart by whether the export woke the sleeping plugin thread, the exporting
// thread's involuntary context switches and page faults during exports, and
// the longest the plugin thread held the queue's mutex; with the two threads
// left to the scheduler, pinned to two CPUs, and pinned to one, which shows
// what a woken thread taking the exporter's CPU costs.
struct ExportAnalysis {
    std::vector<double> wokeUs;
    std::vector<double> quietUs;
    long long wokeSwitches = 0;
    long long quietSwitches = 0;
    long long blocked = 0;
    long long faults = 0;
    double longestHoldUs = 0;
    // The slowest exports, with what their counters saw.
    std::vector<std::pair<double, std::string>> slowest;
};

enum class Placement { Free, Apart, Together };

bool analyseExports(const standin::Display& display, int events, Placement placement, bool clientLock,
                    ExportAnalysis& a) {
    display.reset();
    clientstandin::reset();
    clientstandin::addConnection(HANDLER, host::STATUS_DISCONNECTED, 1);
    clientstandin::setCurrentHandler(HANDLER);
    Plugin record;
    record.host = clientstandin::functionTable();
    int started = 1;
    withoutPluginOutput([&] { started = initPlugin(record); });
    if (started != 0) {
        std::fprintf(stderr, "korvane_bench: the plugin record refused to start\n");
        return false;
    }
    quietStandins(display);
    clientstandin::setCallDelay(1ms);
    clientstandin::setLockingMode(clientLock);
    display.hold(lcd::BUTTON_UP, true);
    if (placement != Placement::Free) {
        benchsystem::pinCurrentThread(0);
        benchsystem::pinThread(record.thread, placement == Placement::Apart ? 1 : 0);
    }

    const Clock::time_point start = Clock::now();
    for (int i = 0; i < events; ++i) {
        std::this_thread::sleep_until(start + i * EVENT_PERIOD);
        const int status = loadStatus(i);
        const auto sample = [&] {
            benchsystem::ThreadCounters before{};
            benchsystem::threadCounters(before);
            // What enqueueEvent does, step by step, so a slow export tells
            // which step took its time.
            const Clock::time_point started = Clock::now();
            Event event{EventKind::ConnectStatusChange};
            event.handler = HANDLER;
            event.status = status;
            Event dropped{EventKind::Message};
            Clock::time_point locked;
            Clock::time_point pushed;
            {
                std::lock_guard<QueueLock> queue(record.queue.mutex);
                locked = Clock::now();
                pushEvent(record.queue.events, std::move(event), dropped);
                pushed = Clock::now();
            }
            const Clock::time_point released = Clock::now();
            record.queue.hasEvents.store(true, std::memory_order_relaxed);
            const bool woke = wakeIfSleeping(record.queue);
            const Clock::time_point done = Clock::now();
            const double us = toMicroseconds(done - started);
            benchsystem::ThreadCounters after{};
            benchsystem::threadCounters(after);
            const long long involuntary = after.involuntarySwitches - before.involuntarySwitches;
            const long long voluntary = after.voluntarySwitches - before.voluntarySwitches;
            (woke ? a.wokeUs : a.quietUs).push_back(us);
            (woke ? a.wokeSwitches : a.quietSwitches) += involuntary;
            a.blocked += voluntary > 0 ? 1 : 0;
            a.faults += after.pageFaults - before.pageFaults;
            if (us > 5) {
                char seen[160];
                std::snprintf(seen, sizeof seen, " (lock %.1f, push %.1f, release %.1f, wake %.1f%s%s%s)",
                              toMicroseconds(locked - started), toMicroseconds(pushed - locked),
                              toMicroseconds(released - pushed), toMicroseconds(done - released),
                              woke ? ", woke" : "", voluntary > 0 ? ", blocked" : "",
                              involuntary > 0 ? ", preempted" : "");
                a.slowest.emplace_back(us, seen);
            }
        };
        if (clientLock)
            clientstandin::deliver(sample);
        else
            sample();
    }
    a.longestHoldUs = static_cast<double>(record.queue.stats.longestHoldNs.load()) / 1000.0;

    benchsystem::pinCurrentThread(-1);
    clientstandin::setLockingMode(false);
    clientstandin::setCallDelay(0us);
    display.hold(lcd::BUTTON_UP, false);
    withoutPluginOutput([&] { shutdownPlugin(record); });
    return true;
}

void printSplit(const std::string& placement, const char* which, const std::vector<double>& us,
                long long switches) {
    std::printf("      %-8s %6zu  median %8.3f us  p99 %8.3f us  worst %8.3f us  switches %lld\n", which,
                us.size(), percentile(us, 0.5), percentile(us, 0.99), largest(us), switches);
    const std::string prefix = placement + " " + which;
    keep((prefix + " count").c_str(), static_cast<double>(us.size()), "");
    keep((prefix + " median").c_str(), percentile(us, 0.5), "us");
    keep((prefix + " p99").c_str(), percentile(us, 0.99), "us");
    keep((prefix + " worst").c_str(), largest(us), "us");
    keep((prefix + " switches").c_str(), static_cast<double>(switches), "");
}

bool exportAnalysis(const standin::Display& display, const Lengths& lengths) {
    benchsystem::ThreadCounters unused{};
    const bool counted = benchsystem::threadCounters(unused);
    std::thread probe([] {});
    const bool pinnable = benchsystem::cpuCount() >= 2 && benchsystem::pinThread(probe, 0);
    probe.join();
    figure("9. Where an export's time goes (a plugin record of this program, figure 1's load)");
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
    for (const auto& run : runs) {
        if (run.placement != Placement::Free && !pinnable)
            continue;
        ExportAnalysis a;
        if (!analyseExports(display, events, run.placement, run.clientLock, a))
            return false;
        std::printf("   %s: %d exports, %zu woke the plugin thread\n", run.name, events, a.wokeUs.size());
        const std::string key = run.key;
        printSplit(key, "woke", a.wokeUs, a.wokeSwitches);
        printSplit(key, "did not", a.quietUs, a.quietSwitches);
        std::printf(
            "      page faults in exports %lld; exports that blocked %lld; longest the plugin thread held\n"
            "      the queue's mutex %.3f us\n",
            a.faults, a.blocked, a.longestHoldUs);
        std::sort(a.slowest.rbegin(), a.slowest.rend());
        for (std::size_t i = 0; i < std::min<std::size_t>(a.slowest.size(), 3); ++i)
            std::printf("      slow: %.1f us%s\n", a.slowest[i].first, a.slowest[i].second.c_str());
        keep((key + " blocked").c_str(), static_cast<double>(a.blocked), "");
        keep((key + " faults").c_str(), static_cast<double>(a.faults), "");
        keep((key + " longest hold").c_str(), a.longestHoldUs, "us");
    }
    std::printf("   switches: involuntary context switches of the exporting thread during those exports\n\n");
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
    const clientstandin::PluginModule& plugin = clientstandin::pluginModule();
    if (!display.loaded() || !plugin.error.empty()) {
        std::fprintf(stderr, "korvane_bench: %s%s\n", display.error().c_str(), plugin.error.c_str());
        return 2;
    }
    setLibrarySetting(standin::Display::path(standin::Variant::Full));

    // A fixed seed, so two runs spread their waits alike and differ only in timing.
    std::mt19937 random(20240501u);
    std::printf("korvane_bench (%s run, %s)\n\n", lengths.name, benchsystem::systemName());
    std::fflush(stdout);
    const std::function<bool()> figures[] = {
        [&] { return eventExportTime(plugin, display, lengths); },
        [&] { return idleWakeLatency(plugin, display, lengths, random); },
        [&] { return idleCost(plugin, display, lengths); },
        [&] { return shutdownLatency(plugin, display, lengths, random); },
        [&] { return channelScale(display, lengths); },
        [&] { return true; },
        [&] { return messageFlood(plugin, display, lengths); },
        [&] { return eventFlood(plugin, display, lengths); },
        [&] { return exportAnalysis(display, lengths); },
        [&] { return longMessageTexts(plugin, display, lengths); },
    };
    for (int figure = 1; figure <= static_cast<int>(std::size(figures)); ++figure) {
        // The channel-scale run prints figures 5 and 6.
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
