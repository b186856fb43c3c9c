// The developers' display emulator: runs the plugin module against the client
// and display stand-ins, as the client would, and prints the display after
// start-up and after each step given on the command line; on request it also
// draws each of those displays as a picture, or runs live on the terminal.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "demo.h"
#include "live.h"
#include "picture.h"

namespace {

const char USAGE_HEAD[] =
    "usage: korvane_display [--plain | --colour] [--display colour|mono|both] [--status N]\n"
    "                       [--png DIR] [--live] [STEP...]\n"
    "  Loads korvanedll as the client does, with the stand-in client and the\n"
    "  stand-in display, and prints the display after start-up and after each step.\n"
    "  The client has two server tabs. Tab 1, Lounge, is at connection status N\n"
    "  (default 0: disconnected; 4 with --live), a community server: nineteen\n"
    "  channels in a tree with spacers (three pages of Move Channels), you (\"You\")\n"
    "  in Lobby with Zoë, Marek, Aiko and Ava 👩‍🚀. Tab 2, Night Owls,\n"
    "  is connected: four channels, you in Guild Hall with Хельга, 美咲 and Oskar.\n"
    "  Tab 1 is the current one.\n"
    "  With neither steps nor --status nor --live it runs a short tour instead: a\n"
    "  talker in the title, a message at the bottom, then the Message Log, and a\n"
    "  hotkey back to the list. On the colour display the tour is\n";
// The tours' own steps come next, then the steps and the keys.
const char USAGE_OPTIONS[] =
    "options:\n"
    "  --plain      print colours as numbers (the default when not on a terminal)\n"
    "  --colour     print in terminal colours (the default on a terminal)\n"
    "  --status N   tab 1's connection status, 0 to 4\n"
    "  --display D  the displays plugged in: colour (the default), mono (the\n"
    "               monochrome one, four lines and four buttons) or both\n"
    "  --png DIR    also draw the display as DIR/NNN-STEP.png (320 x 240) after\n"
    "               start-up (000-start-up.png) and after each step; the\n"
    "               monochrome one as NNN-STEP-mono.png (160 x 43, three times)\n"
    "  --live       after the steps, show the display live on this terminal and\n"
    "               take keys for its buttons and the servers (below)\n";
const char USAGE_EXAMPLE[] =
    "example: korvane_display --status 4 press:right press:down press:down press:ok\n";

// What runs when no step and no status is given: enough to see the talker
// title, a message and the Message Log without knowing the steps, on the
// displays plugged in: with both, either set of buttons acts on the same
// screens, so the tour takes turns.
constexpr int TOUR_STATUS = host::STATUS_ESTABLISHED;
const char* const AVA = "Ava \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80";
const char* const MAREK_TEXT = "text:Marek:Raid at [b]nine[/b], plan: [URL]https://raid.example/plan[/URL]";
const char* const ZOE_TEXT = "private:Zoë:Count me in!\\nBringing snacks\\nand a spare headset";

struct Tour {
    const char* displays;
    std::vector<std::string> steps;
};
const Tour TOURS[] = {
    {"colour",
     {std::string("talk:") + AVA, MAREK_TEXT, std::string("quiet:") + AVA, "press:ok", ZOE_TEXT, "press:menu",
      "press:down", "press:down", "press:ok", "hotkey:cancel"}},
    {"mono",
     {std::string("talk:") + AVA, MAREK_TEXT, std::string("quiet:") + AVA, "press:4", ZOE_TEXT, "press:1",
      "press:3", "press:3", "press:4", "hotkey:cancel"}},
    {"both",
     {std::string("talk:") + AVA, MAREK_TEXT, std::string("quiet:") + AVA, "press:ok", ZOE_TEXT, "press:1",
      "press:down", "press:3", "press:ok", "hotkey:cancel"}},
};

const Tour& tourFor(bool colour, bool mono) {
    return TOURS[colour && mono ? 2 : mono ? 1 : 0];
}

// Live mode starts where there is something to see.
constexpr int LIVE_STATUS = host::STATUS_ESTABLISHED;

// As one would type it, a step with spaces in quotes; lines that would grow
// past `width` bytes are broken and the next one starts with `indent`.
std::string tourCommand(const Tour& tour, std::size_t width, const std::string& indent) {
    std::string command = indent;
    if (std::string(tour.displays) != "colour")
        command += std::string("--display ") + tour.displays + " ";
    command += "--status " + std::to_string(TOUR_STATUS);
    std::size_t lineStart = 0;
    for (const std::string& step : tour.steps) {
        const std::string word = step.find(' ') == std::string::npos ? step : "\"" + step + "\"";
        if (command.size() - lineStart + 1 + word.size() > width) {
            lineStart = command.size() + 1;
            command += "\n" + indent + word;
        } else {
            command += " " + word;
        }
    }
    return command;
}

void printUsage(std::FILE* out) {
    std::fprintf(out, "%s%s\n  with --display mono:\n%s\n  and with --display both:\n%s\n%s%s%s%s",
                 USAGE_HEAD, tourCommand(TOURS[0], 80, "    ").c_str(),
                 tourCommand(TOURS[1], 80, "    ").c_str(), tourCommand(TOURS[2], 80, "    ").c_str(),
                 demo::STEP_HELP, USAGE_OPTIONS, live::KEYS_USAGE, USAGE_EXAMPLE);
}

// What is wrong with the command line is said first, on one line that
// names what would be right; the usage is one --help away.
int badArguments(const std::string& problem) {
    std::fprintf(stderr, "korvane_display: %s (--help shows the usage)\n", problem.c_str());
    return 2;
}

void show(const standin::Display& display, const std::string& caption, bool ansi, bool colour, bool mono) {
    std::printf("%s\n%s%s\n", caption.c_str(), colour ? display.render(ansi).c_str() : "",
                mono ? display.renderMono().c_str() : "");
    // stdout is fully buffered when it goes to a file or pipe; flushing keeps each display ahead
    // of the stderr message a later step may cause.
    std::fflush(stdout);
}

// NNN-STEP.png, the step's letters and digits kept and the rest made dashes,
// so that the names sort in step order and say what they show.
std::string pictureName(std::size_t index, const std::string& step, const char* suffix) {
    char number[16];
    std::snprintf(number, sizeof number, "%03zu-", index);
    std::string name = number;
    for (char c : step) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // A run of other bytes becomes one dash, and one right after the number is dropped because
        // a dash is there already. Step 4, press:ok, becomes 004-press-ok. A non-ASCII letter is
        // several bytes, none of them kept, so Zoë gives Zo and a dash.
        if (keep)
            name += c;
        else if (name.back() != '-')
            name += '-';
        // Four characters for a three-digit number and its dash, then at most 32 from the step, so
        // long messages do not make long file names.
        if (name.size() >= 4 + 32)
            break;
    }
    // The digits in front stop this loop even when the step had nothing to keep; such a name is
    // the bare number.
    while (name.back() == '-')
        name.pop_back();
    return name + suffix + ".png";
}

struct Options {
    bool ansi = false;
    int status = host::STATUS_DISCONNECTED;
    // Kept apart from status because 0 is a real status: --status 0 has to suppress the tour and
    // the live default just as --status 4 does.
    bool statusGiven = false;
    bool live = false;
    bool colour = true;
    bool mono = false;
    std::string pictures;
    std::vector<std::string> steps;
};

const char* const OPTION_NAMES = "--plain --colour --display --status --png --live --help";

// The answer is the exit code to stop with, or -1 to go on. Nothing runs
// before every option has been read and found good.
int parse(int argc, char** argv, Options& options) {
    options.ansi = isatty(STDOUT_FILENO) != 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool valued = arg == "--status" || arg == "--display" || arg == "--png";
        if (valued && i + 1 >= argc)
            return badArguments(arg + " needs a value");
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return 0;
        } else if (arg == "--plain") {
            options.ansi = false;
        } else if (arg == "--colour" || arg == "--color") {
            options.ansi = true;
        } else if (arg == "--status") {
            const std::string value = argv[++i];
            const std::optional<int> status =
                demo::numberIn(value, host::STATUS_DISCONNECTED, host::STATUS_ESTABLISHED);
            if (!status)
                return badArguments("--status takes a connection status from 0 to 4, not '" + value + "'");
            options.status = *status;
            options.statusGiven = true;
        } else if (arg == "--display") {
            const std::string displays = argv[++i];
            options.colour = displays == "colour" || displays == "color" || displays == "both";
            options.mono = displays == "mono" || displays == "both";
            if (!options.colour && !options.mono)
                return badArguments("--display takes colour, mono or both, not '" + displays + "'");
        } else if (arg == "--png") {
            options.pictures = argv[++i];
        } else if (arg == "--live") {
            options.live = true;
        } else if (arg.rfind("--", 0) == 0) {
            return badArguments("unknown option '" + arg + "'; the options are " + OPTION_NAMES);
        } else {
            options.steps.push_back(arg);
        }
    }
    if (options.live && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) {
        std::fprintf(stderr, "korvane_display: --live needs a terminal\n");
        return 2;
    }
    if (options.live && !options.statusGiven)
        options.status = LIVE_STATUS;
    if (!options.live && options.steps.empty() && !options.statusGiven) {
        const Tour& tour = tourFor(options.colour, options.mono);
        options.status = TOUR_STATUS;
        options.steps = tour.steps;
        std::printf("no steps given, so the tour (see --help): %s\n\n",
                    tourCommand(tour, SIZE_MAX, "").c_str());
    }
    return -1;
}

// Off the terminal in live mode: the steps set the scene, the live view shows it.
struct Output {
    bool print = true;
    bool ansi = false;
    bool colour = true;
    bool mono = false;
    picture::Renderer* renderer = nullptr;
    std::string pictures;
};

// `shown` is what the step read back off the display, said in the caption.
bool record(const Output& out, const standin::Display& display, std::size_t index, const std::string& step,
            const std::string& shown = "") {
    if (out.print)
        show(display,
             index == 0      ? "after start-up:"
             : shown.empty() ? "after " + step + ":"
                             : "after " + step + ", now \"" + shown + "\":",
             out.ansi, out.colour, out.mono);
    if (!out.renderer)
        return true;
    std::string error;
    const std::string name = index == 0 ? "start-up" : step;
    if (out.colour && !picture::writePng(*out.renderer, display,
                                         out.pictures + "/" + pictureName(index, name, ""), error)) {
        std::fprintf(stderr, "korvane_display: %s\n", error.c_str());
        return false;
    }
    if (out.mono && !picture::writeMonoPng(*out.renderer, display,
                                           out.pictures + "/" + pictureName(index, name, "-mono"), error)) {
        std::fprintf(stderr, "korvane_display: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const int stop = parse(argc, argv, options);
    if (stop >= 0)
        return stop;

    standin::Display display;
    const clientstandin::PluginModule& plugin = clientstandin::pluginModule();
    if (!display.loaded() || !plugin.error.empty()) {
        std::fprintf(stderr, "korvane_display: %s%s\n", display.error().c_str(), plugin.error.c_str());
        return 2;
    }
    display.reset();
    display.setConnected(options.colour);
    display.setMonoConnected(options.mono);
    clientstandin::reset();
    demo::Demo demo;
    demo.plugin = &plugin;
    demo.display = &display;
    demo.colour = options.colour;
    demo.mono = options.mono;
    demo::seed(demo, options.status);
    // The table is the same before start-up as after, where the client asks
    // for it: the steps are checked before anything runs.
    demo::takeHotkeys(demo);
    for (const std::string& step : options.steps) {
        const std::string problem = demo::checkStep(demo, step);
        if (!problem.empty())
            return badArguments(problem);
    }

    Output out;
    out.print = !options.live;
    out.ansi = options.ansi;
    out.colour = options.colour;
    out.mono = options.mono;
    if (!options.pictures.empty()) {
        std::string error;
        mkdir(options.pictures.c_str(), 0777);
        out.pictures = options.pictures;
        out.renderer = picture::openRenderer(error);
        if (!out.renderer) {
            std::fprintf(stderr, "korvane_display: %s\n", error.c_str());
            return 2;
        }
    }
    setenv("KORVANE_LCD_LIBRARY", standin::Display::path(standin::Variant::Full).c_str(), 1);

    // As the client does: the ID once the module is loaded, then the table.
    plugin.registerPluginID("korvane-display-demo");
    plugin.setFunctionPointers(clientstandin::functionTable());
    if (plugin.init() != 0) {
        std::fprintf(stderr, "korvane_display: the plugin refused to start\n");
        return 1;
    }

    int result = record(out, display, 0, "") ? 0 : 1;
    for (std::size_t i = 0; result == 0 && i < options.steps.size(); ++i) {
        const std::string& step = options.steps[i];
        const demo::Result done = demo::runStep(demo, step);
        if (done.outcome == demo::Outcome::Unknown || done.outcome == demo::Outcome::Refused) {
            std::fprintf(stderr, "korvane_display: %s: %s\n", step.c_str(), done.reason.c_str());
            result = 2;
        } else if (done.outcome == demo::Outcome::NoAnswer) {
            std::fprintf(stderr, "korvane_display: the plugin did not answer '%s'\n", step.c_str());
            result = 1;
        } else if (!record(out, display, i + 1, step, done.shown)) {
            result = 1;
        }
    }
    picture::closeRenderer(out.renderer);
    if (result == 0 && options.live)
        return live::run(demo);
    plugin.shutdown();
    return result;
}
