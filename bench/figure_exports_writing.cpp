// Figure 15: the event exports while the plugin thread writes the settings
// file 10 times a second, beside the same exports with nothing written: no
// export waits on a write. One plugin takes both, in spans of half a second
// by turns, so a machine busier in one part of the run weighs on both alike.
// The changes are made as a user makes them, with OK on a row of the Settings
// screen, and each write is seen in the file itself, so the figure cannot
// pass with nothing written.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "export_load.h"
#include "figures.h"
#include "settings_folder.h"

#include "settings/settings_file.h"
#include "settings/settings_text.h"
#include "view/menu.h"
#include "view/screen_draw.h"
#include "view/settings_screen.h"

namespace bench {

namespace {

// Figure 1's text load, not its status one: a status event takes the display
// off the Settings screen. Up, which figure 1 holds, is not held: it would
// walk the selector off its row. The Settings screen asks the client
// nothing, so the client's delay would change nothing either.
// The row stepped is one the exports do not depend on, and its four values
// tell up to three writes between two looks at the file apart. A press of
// the stand-in is down for one look of the plugin thread and up for the
// next, so presses held up behind a slow write still come 60 ms apart, and
// two looks at the file 100 ms apart see two writes at most.
constexpr SettingsRow STEPPED = SettingsRow::MessageStay;
constexpr Clock::duration CHANGE_PERIOD = 100ms;
constexpr Clock::duration SPAN = 500ms;

struct WriteRun {
    // By the span they fell in.
    std::vector<double> quietUs;
    std::vector<double> writingUs;
    int changes = 0;
    int writesSeen = 0;
    // What the file reads after the run, and what the changes made should
    // leave there. The row itself is not looked at: the messages cover it.
    settings::Settings fileReads;
    bool fileRead = false;
    settings::Settings expected;
    // What the plugin told the user in the chat tab: why a write failed.
    std::vector<std::string> told;
};

// One press, and the frame it brings: `text` selected on `line`.
bool pressUntil(const standin::Display& display, int button, int line, const std::string& text) {
    display.press(button);
    return display.waitUntil([&] { return visibleText(display, line) == selectorRow(true, text); }, 2s);
}

// As a user gets there: the Menu, down to its Settings entry, OK, down to the
// row. The Menu's rows all fit on the display, each on its own line.
bool openSettingsRow(const standin::Display& display) {
    if (!pressUntil(display, lcd::BUTTON_MENU, 0, MENU_ENTRIES[0].label))
        return false;
    int entry = 0;
    while (MENU_ENTRIES[entry].action != MenuAction::ShowSettings) {
        ++entry;
        if (!pressUntil(display, lcd::BUTTON_DOWN, entry, MENU_ENTRIES[entry].label))
            return false;
    }
    const settings::Settings shown;
    const auto rowText = [&](int row) { return settingsRowText(shown, static_cast<SettingsRow>(row)); };
    if (!pressUntil(display, lcd::BUTTON_OK, 0, rowText(0)))
        return false;
    for (int row = 1; row <= static_cast<int>(STEPPED); ++row)
        if (!pressUntil(display, lcd::BUTTON_DOWN, row, rowText(row)))
            return false;
    return true;
}

bool exportsBesideWrites(const PluginModule& plugin, const standin::Display& display, int events,
                         WriteRun& run) {
    const std::filesystem::path folder = freshSettingsFolder();
    if (folder.empty())
        return false;
    if (!startPlugin(plugin, display, configPath(folder))) {
        removeSettingsFolder(folder);
        return false;
    }
    quietStandins(display);
    if (!openSettingsRow(display)) {
        std::fprintf(stderr, "korvane_bench: the Settings screen did not open on the row stepped\n");
        stopPlugin(plugin);
        removeSettingsFolder(folder);
        return false;
    }
    settings::MessageStay written = run.expected.stay;
    // The writes since the last look, as steps from the value it saw.
    const auto countWrites = [&] {
        std::string bytes;
        std::vector<std::string> warnings;
        if (!readSettingsFile(folder, bytes))
            return;
        const settings::MessageStay now = settings::readSettingsText(bytes, warnings).stay;
        for (; written != now; written = settings::nextStay(written))
            ++run.writesSeen;
    };
    const std::string text = makeLongText(ASCII_TEXT, KIB);
    const int changeEvery = static_cast<int>(CHANGE_PERIOD / EVENT_PERIOD);
    const int spanEvents = static_cast<int>(SPAN / EVENT_PERIOD);
    run.quietUs.reserve(static_cast<std::size_t>(events / 2 + spanEvents));
    run.writingUs.reserve(static_cast<std::size_t>(events / 2 + spanEvents));
    paced(events, false, [&](int i) {
        const bool writing = i / spanEvents % 2 == 1;
        (writing ? run.writingUs : run.quietUs).push_back(timedExportLoad(plugin, Load::Text, i, text));
        if (i % changeEvery != 0)
            return;
        // Looked at in both spans alike, so that the looks are no difference
        // between them. A change made at the start of its 100 ms is written
        // within them, and so within its span, unless the disk holds it up.
        countWrites();
        if (writing) {
            display.press(lcd::BUTTON_OK);
            stepSetting(run.expected, static_cast<std::int32_t>(STEPPED));
            ++run.changes;
        }
    });
    // Presses wait their turn behind a slow write; the pass that sees the
    // last one writes before the next pass begins.
    display.waitUntil([&] { return display.comingQueries(lcd::BUTTON_OK) == 0; }, 10s);
    nextPassBegins(display);
    nextPassBegins(display);
    countWrites();
    run.told = clientstandin::chatTab();
    stopPlugin(plugin);

    settings::SettingsFile file;
    std::vector<std::string> warnings;
    run.fileReads = settings::loadSettings(configPath(folder).c_str(), file, warnings);
    run.fileRead = warnings.empty();
    removeSettingsFolder(folder);
    return true;
}

}  // namespace

bool exportsWhileWriting(const PluginModule& plugin, const standin::Display& display,
                         const Lengths& lengths) {
    // As many exports of each kind as figure 1 times.
    const int events = 2 * static_cast<int>(lengths.flood / EVENT_PERIOD);
    WriteRun run;
    if (!exportsBesideWrites(plugin, display, events, run))
        return false;

    figure("15. Event exports while the settings are written 10 times a second");
    std::printf(
        "   1,000 private text messages of 1 KiB a second on the Settings screen, the settings file\n"
        "   in a temporary config folder; in half-second spans by turns, none pressed or OK on\n"
        "   \"%s\" 10 times a second, each change written whole by the plugin\n"
        "   thread (figure 13: what a write costs); %zu and %zu exports\n",
        settingsRowText(settings::Settings{}, STEPPED).c_str(), run.quietUs.size(), run.writingUs.size());
    std::printf("   %-9s %12s %12s\n", "", "no writes", "writes");
    const auto row = [&](const char* label, double fraction) {
        printBeside("", label, percentile(run.quietUs, fraction), percentile(run.writingUs, fraction),
                    "with writes", "", true);
    };
    row("median", 0.5);
    row("p99", 0.99);
    // A waiting export would wait for a whole write, which takes far longer
    // than either allowance; spans by turns under the same load differ by
    // less.
    const double quietTail = percentile(run.quietUs, 0.999);
    const double writingTail = percentile(run.writingUs, 0.999);
    printBeside("", "p99.9", quietTail, writingTail, "with writes", "<= 1.5x no writes or +5 us",
                writingTail <= std::max(1.5 * quietTail, quietTail + 5));
    printBeside("", "worst", largest(run.quietUs), largest(run.writingUs), "with writes", "", true);
    const std::string note = unresolved(run.writingUs.size(), {0.99, 0.999});
    if (!note.empty())
        std::printf("   %s\n", note.c_str());
    const std::string each = "one a change (" + std::to_string(run.changes) + ")";
    printCount("writes", static_cast<std::size_t>(run.writesSeen), each.c_str(),
               run.changes > 0 && run.writesSeen == run.changes);
    if (!run.told.empty())
        std::printf("   %zu lines in the chat tab, the last: %s\n", run.told.size(), run.told.back().c_str());
    if (!run.fileRead || run.fileReads != run.expected)
        std::printf("   NOT WRITTEN: the file does not read back as the last change\n");
    std::printf("\n");
    return true;
}

}  // namespace bench
