// Figure 10: what a long message text costs: the one pass over it before the
// export takes the lock, the export itself, and what the model holds for it.
#include <cstdio>
#include <cstring>

#include "figures.h"
#include "heap.h"

#include "messages/message_lines.h"
#include "messages/message_log.h"
#include "model/model.h"
#include "plugin/events.h"
#include "plugin/plugin_state.h"
#include "view/layout.h"

namespace bench {

namespace {

// Swaps the final character for one of the kind's two endings, the first on even calls and the
// second on odd ones, so two exports in a row never pass the same ending unless the two are equal.
// Every call cuts the width of kind.character, so an ending of another width would change the size
// and leave part of itself behind at the next call. The text must hold at least one character.
void markExport(std::string& text, const TextKind& kind, std::size_t call) {
    const std::size_t width = std::strlen(kind.character);
    text.replace(text.size() - width, width, kind.last[call % 2]);
}

// What the compiler must not see through: the text is read anew each time.
void opaque(const void* p) {
    // Emits no instruction. The pointer counts as used and all memory as possibly changed, so a
    // result handed in has to be computed and a text handed in can't be assumed unchanged since
    // the last round.
    asm volatile("" : : "r"(p) : "memory");
}

// The text's last display line.
// The overlay shows a text of more than six lines as its first five and an
// ellipsis.
std::string lastLine(const std::string& text, const TextKind& kind) {
    // Rounds up, so a part line counts as one: with 30 bytes to a line, 61 bytes make 3 lines.
    const std::size_t lines = (text.size() + kind.lineBytes - 1) / kind.lineBytes;
    if (lines > 6)
        return "\u2026";
    // A remainder of 0 means the last line is full, not empty: at 30 bytes to a line, 70 bytes end
    // in a line of 10 and 60 bytes in one of 30. An empty text has no last line and would make
    // substr throw.
    const std::size_t rest = text.size() % kind.lineBytes;
    return text.substr(text.size() - (rest == 0 ? kind.lineBytes : rest));
}

struct LongText {
    // Points at one of the shared text kinds; not owned.
    const TextKind* kind;
    std::size_t bytes;
    // Rounds of each timing loop: strlen, cut and export alike.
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

// Works by differences in the live heap, so nothing else may allocate or free meanwhile. The model
// is this function's own, not the running plugin's.
HeldBytes messageMemory(const std::string& sender, const std::string& text) {
    HeldBytes held;
    PluginState p;
    p.model.accepting = true;
    // Read once the state is built, so what the empty record itself holds is left out.
    const long long before = heap::live.load();
    heap::watchFromHere();
    messageArrived(p, sender.c_str(), text.c_str(), textMessageSuffix(host::TARGET_MODE_CLIENT));
    held.peak = heap::stopWatching() - before;
    // Has to be read before the reset below: the drop between the two readings is the shown
    // message's share.
    const long long both = heap::live.load() - before;
    p.model.message.reset();
    held.logged = heap::live.load() - before + static_cast<long long>(sizeof(LogEntryRef));
    // The slots lie inside the record, which was there before the first reading, so they are added
    // by hand. If the heap grew by 500 bytes and 200 remain after the reset, then with 8-byte
    // slots the log entry counts 208 and the message 300 + 8 = 308.
    held.message = both - (held.logged - static_cast<long long>(sizeof(LogEntryRef))) +
                   static_cast<long long>(sizeof(MessageRef));
    return held;
}

}  // namespace

bool longMessageTexts(const PluginModule& plugin, const standin::Display& display, const Lengths& lengths) {
    const std::size_t longest = static_cast<std::size_t>(lengths.longTextCalls);
    // The calls shrink as the texts grow: a longTextCalls of 3 gives 300 rounds at 1 KiB, 30 at 1
    // MiB and 3 at 200 MiB.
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
            // Read while the kept text is still alive, so freeing it at the end of the round is
            // not timed.
            const Clock::time_point after = Clock::now();
            opaque(&kept);
            cutUs.push_back(toMicroseconds(after - before));
        }
        // Taken before this case's plugin starts, so that nothing its thread allocates is counted.
        const HeldBytes held = messageMemory(sender, text);

        if (!startQuietPlugin(plugin, display))
            return false;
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
            // The clock is read before the wait for the display, so this is the time inside the
            // export alone. It is stored even when the text then fails to show, which ends the
            // loop.
            exportUs.push_back(toMicroseconds(Clock::now() - before));
            shown = display.waitUntil([&] { return visibleText(display, LAST_LINE) == expected; }, 10s);
        }
        stopPlugin(plugin);

        const bool bounded = held.message < 2048 && held.logged < 2048;
        // One case over the limit fails the verdict for the whole figure. The peak is printed but
        // not judged.
        allHeld = allHeld && bounded;
        // Names the kept results by kind and size, in whole MiB from 1 MiB up and in KiB below;
        // kind and size together differ for every case, so no two share a key.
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
        "   message, log B for its log entry (each its heap and its %zu-byte slot). Only what\n"
        "   the first seven lines show is kept, and the cut stops there.\n\n",
        verdict("shown B and log B", allHeld), sizeof(MessageRef));
    return true;
}

}  // namespace bench
