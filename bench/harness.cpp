#include "harness.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <numeric>
#include <utility>

#include "loader/module.h"

namespace bench {

namespace {

// Every row printed, kept for --report.
std::vector<Reported> reported;
std::string currentFigure;
// The figure's number and displays, which a missed target is named by.
std::string currentName;
// Distinct leading digits of the titles: 1, 1b and 1c are all kept as one "1", so the summary
// counts them as one figure.
std::vector<std::string> figureNumbers;
int targetsMet = 0;
// By figure, in the order they were missed.
std::vector<std::pair<std::string, std::vector<std::string>>> targetsMissed;
std::size_t missedCount = 0;

constexpr Displays COLOUR_ALONE{"", true, false};
constexpr Displays EACH_DISPLAYS[] = {
    {"colour display", true, false},
    {"monochrome display", false, true},
    {"colour and monochrome displays", true, true},
};

constexpr std::size_t LOBBY_OTHERS = 5;

bool fillLobby() {
    return clientstandin::setConnectionStatus(HANDLER, host::STATUS_ESTABLISHED) &&
           clientstandin::addChannel(HANDLER, LOBBY, "Lobby") &&
           clientstandin::addClients(HANDLER, LOBBY, LOBBY_OTHERS, OWN_ID + 1) &&
           clientstandin::addClient(HANDLER, OWN_ID, "You", LOBBY);
}

std::string lobbyHeader(std::size_t clients = LOBBY_OTHERS + 1) {
    return "Lobby (" + std::to_string(clients) + ")";
}

}  // namespace

Displays plugged = COLOUR_ALONE;

double toMicroseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double toMilliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Adding just under one and cutting off rounds up, yet leaves a whole product where it is: 0.5
    // of 5 values gives 3.499999, rank 3, while 0.5 of 4 gives 2.999999, rank 2.
    std::size_t rank = static_cast<std::size_t>(fraction * static_cast<double>(values.size()) + 0.999999);
    // A fraction of 0 gives rank 0, and rank - 1 would then wrap round to a huge index.
    rank = std::clamp<std::size_t>(rank, 1, values.size());
    return values[rank - 1];
}

double largest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double mean(const std::vector<double>& values) {
    // The seed 0.0 makes the sum a double; a plain 0 would cut every partial sum to an int.
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

std::string unresolved(std::size_t samples, std::initializer_list<double> fractions) {
    std::string names;
    for (double fraction : fractions) {
        const double needed = 1.0 / (1.0 - fraction);
        // The half sample absorbs rounding in the division: for 0.999 about 1000 are needed, so
        // 1000 samples pass and 999 do not.
        if (static_cast<double>(samples) >= needed - 0.5)
            continue;
        char name[16];
        std::snprintf(name, sizeof name, "p%g", fraction * 100);
        names += (names.empty() ? "" : " and ") + std::string(name);
    }
    if (names.empty())
        return names;
    return "(" + names + " not resolved: " + std::to_string(samples) +
           (samples == 1 ? " sample)" : " samples)");
}

void figure(const char* title) {
    currentFigure = title;
    currentName.assign(title, std::strcspn(title, "."));
    if (*plugged.label) {
        currentFigure = currentFigure + " [" + plugged.label + "]";
        currentName = currentName + " [" + plugged.label + "]";
    }
    const std::string number(title, std::strspn(title, "0123456789"));
    if (std::find(figureNumbers.begin(), figureNumbers.end(), number) == figureNumbers.end())
        figureNumbers.push_back(number);
    std::printf("%s\n", currentFigure.c_str());
}

void keep(const std::string& label, double value, const char* unit) {
    reported.push_back(Reported{currentFigure, label, value, unit});
}

// Each call counts, so a row must ask for its verdict exactly once. Only the last entry is
// compared: two misses in a row under 1b share one entry, and a later figure's miss opens the
// next.
const char* verdict(const std::string& row, bool met) {
    if (met) {
        ++targetsMet;
        return "ok";
    }
    if (targetsMissed.empty() || targetsMissed.back().first != currentName)
        targetsMissed.emplace_back(currentName, std::vector<std::string>{});
    targetsMissed.back().second.push_back(row);
    ++missedCount;
    return "MISSED";
}

void printRow(const char* label, double value, const char* unit, const char* target, bool met) {
    std::printf("   %-11s %10.3f %-4s  target %-26s %s\n", label, value, unit, target, verdict(label, met));
    keep(label, value, unit);
}

void printValue(const char* label, double value, const char* unit, const std::string& note) {
    std::printf("   %-11s %10.3f %s%s%s\n", label, value, unit, note.empty() ? "" : " ", note.c_str());
    keep(label, value, unit);
}

void printCount(const char* label, std::size_t value, const char* target, bool met) {
    std::printf("   %-11s %10zu %-4s  target %-26s %s\n", label, value, "", target, verdict(label, met));
    keep(label, static_cast<double>(value), "");
}

void printNativeOnly(const char* label) {
    std::printf("   %-11s %10s       (native only)\n", label, "-");
}

void printBeside(const std::string& key, const char* label, double first, double second,
                 const char* secondName, const char* target, bool met) {
    // Without a target no verdict is asked for, so the counts stay as they are and met is ignored.
    // The key is kept but not printed: "status " and "p99" print p99 and keep "status p99".
    std::printf("   %-9s %9.3f us %9.3f us   %s%-26s %s\n", label, first, second, *target ? "target " : "",
                target, *target ? verdict(key + label, met) : "");
    keep(key + label, first, "us");
    keep(key + label + " " + secondName, second, "us");
}

void printSummary() {
    std::printf("summary: %zu figure%s, %d target%s met, %zu missed", figureNumbers.size(),
                figureNumbers.size() == 1 ? "" : "s", targetsMet, targetsMet == 1 ? "" : "s", missedCount);
    // A colon leads to the first figure and a semicolon to each later one, as in "3 missed: 1b
    // p99, worst; 7 heap". With no miss the line ends after the count.
    const char* between = ": ";
    for (const auto& [name, rows] : targetsMissed) {
        std::printf("%s%s", between, name.c_str());
        for (std::size_t i = 0; i < rows.size(); ++i)
            std::printf("%s%s", i == 0 ? " " : ", ", rows[i].c_str());
        between = "; ";
    }
    std::printf("\n");
}

const std::vector<Reported>& keptRows() {
    return reported;
}

// Ends at the first run that fails and answers false. Either way the colour display alone is
// plugged in again, which the figures after it count on.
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

bool startPlugin(const PluginModule& plugin, const standin::Display& display,
                 const std::string& configFolder) {
    display.reset();
    display.setConnected(plugged.colour);
    display.setMonoConnected(plugged.mono);
    clientstandin::reset();
    clientstandin::setConfigPath(configFolder);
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

bool startQuietPlugin(const PluginModule& plugin, const standin::Display& display) {
    if (!startPlugin(plugin, display))
        return false;
    quietStandins(display);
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

// `from` is an earlier count of looks at the first button, not a time: with 41, the wait ends when
// the count reaches 42. The timeout is cut to whole milliseconds, and false means it ran out.
bool passBegins(const standin::Display& display, long long from, Clock::duration timeout) {
    return display.waitUntil([&] { return display.queries(plugged.firstRead()) > from; },
                             std::chrono::duration_cast<std::chrono::milliseconds>(timeout));
}

bool nextPassBegins(const standin::Display& display) {
    return passBegins(display, display.queries(plugged.firstRead()));
}

// `before` has to be taken ahead of start-up. Threads that ended since are ignored, and -1 comes
// back unless exactly one is new: {10, 11} then {10, 11, 15} gives 15, but a further 16 gives -1.
long startedThread(std::vector<long> before) {
    std::vector<long> started;
    std::vector<long> after = benchsystem::threadIds();
    // set_difference needs both lists sorted.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(started));
    return started.size() == 1 ? started[0] : -1;
}

bool showLobby(const PluginModule& plugin, const standin::Display& display) {
    // The channel is filled before the event is sent, so it is there when the plugin answers the
    // event by drawing.
    if (!fillLobby()) {
        std::fprintf(stderr, "korvane_bench: the stand-in client refused the channel\n");
        return false;
    }
    plugin.onConnectStatusChangeEvent(HANDLER, host::STATUS_ESTABLISHED, 0);
    // The monochrome display shows the header as its title.
    const auto shown = [&] {
        // A display that is not plugged in counts as shown; one that is has to read the full
        // header, "Lobby (6)".
        return (!plugged.colour || visibleText(display, 0) == lobbyHeader()) &&
               (!plugged.mono || visibleMono(display, 0) == lobbyHeader());
    };
    if (!display.waitUntil(shown, 2s)) {
        std::fprintf(stderr, "korvane_bench: the Channel Client List was not drawn\n");
        return false;
    }
    return true;
}

void fillStandinQuarantine() {
    const TS3Functions table = clientstandin::functionTable();
    for (int i = 0; i < 4096; ++i) {
        host::ClientMemory<uint64> channels(table);
        host::channelList(table, HANDLER, channels);
    }
}

// The last number is the bytes of a full display line: 29 one-byte letters, 14 three-byte
// characters of two columns (42), or 29 four-byte letters (116). Both endings have their
// character's byte width, so swapping one in keeps the length.
const TextKind ASCII_TEXT{"ascii", "m", {"a", "b"}, 29};
const TextKind CJK_TEXT{"cjk", "\xE4\xBD\xA0", {"\xE5\xA5\xBD", "\xE5\x90\xA7"}, 42};  // 你; 好, 吧
const TextKind WIDEST_TEXT{"4-byte", "\xF0\x9D\x90\x80", {"\xF0\x9D\x90\x81", "\xF0\x9D\x90\x82"}, 116};

std::string makeLongText(const TextKind& kind, std::size_t bytes) {
    const std::size_t width = std::strlen(kind.character);
    std::string text;
    text.reserve(bytes);
    // Only whole characters are added, so the text can fall short: 1024 bytes of a three-byte
    // character give 341 of them, 1023 bytes. With an empty character the loop would never end.
    while (text.size() + width <= bytes)
        text += kind.character;
    return text;
}

// Prints only on a difference, and does not count as a missed target.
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

}  // namespace bench
