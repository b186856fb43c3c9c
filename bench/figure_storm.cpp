// Figure 8: a storm of status, move and talk events on two connections, as
// fast as a client could ever send them: what it costs the plugin's memory,
// and how soon the final state is on the display once it is over.
#include <cstdio>

#include "figures.h"
#include "heap.h"

namespace bench {

namespace {

// Status, move and talk events in turn, each on the other of two connections;
// the last three put the channel list of connection 1 (the current one) on the
// display with client 11's name in the title, whatever the events before them
// did.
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

}  // namespace

bool storm(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths) {
    if (!startQuietPlugin(plugin, display))
        return false;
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
    // Whoever the storm left talking on connection 2 stops, so that the title
    // names client 11 alone, whatever event the storm ended on.
    plugin.onTalkStatusChangeEvent(FLOOD_HANDLERS[1], 0, 0, FLOOD_TALKER[1]);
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
        std::printf("   shown     the final state was not on the display within 2 minutes      %s\n",
                    verdict("shown", false));
    }
    std::printf(
        "   The heap is the peak above idle over the storm, beside the peak of its first\n"
        "   second; shown is the frame that brought the final state (the channel list of\n"
        "   connection 1 under client 11's name) after the last export returned, and renders\n"
        "   those whose client calls came after it, the one under way included.\n\n");
    return true;
}

}  // namespace bench
