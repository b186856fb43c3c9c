// Figure 7: a flood of text messages and pokes with no pacing: what it costs
// the client's thread and the plugin's memory, how soon the newest shows, and
// whether the log kept the last ten in order.
#include <cstdio>
#include <thread>

#include "figures.h"
#include "heap.h"

#include "messages/message_lines.h"
#include "messages/message_log.h"
#include "plugin/plugin_thread.h"

namespace bench {

namespace {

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

}  // namespace

bool messageFlood(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths) {
    if (!startQuietPlugin(plugin, display))
        return false;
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
    printValue("p99.9", percentile(returnUs, 0.999), "us", unresolved(returnUs.size(), {0.999}));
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
        std::printf("   visible   the newest message was not shown within 10 s              %s\n",
                    verdict("visible", false));
    std::printf("   %-9s %10s %-4s  target %-26s %s\n", "log", pages == LOG_ENTRIES ? "yes" : "no", "",
                "the last ten, in order", verdict("log", pages == LOG_ENTRIES));
    std::printf(
        "   The heap is every byte the process held through operator new at its peak, from\n"
        "   the first export to the newest message on the display, less what it held between\n"
        "   passes before: %lld allocations in the flood, the plugin's copies of the texts\n"
        "   among them. The log was read back page by page from View Messages (%d of %d\n"
        "   pages as expected).\n\n",
        allocations, pages, LOG_ENTRIES);
    return true;
}

}  // namespace bench
