// The developers' display emulator: runs the plugin module against the client
// and display stand-ins, as the client would, and prints the display after
// start-up and after each step given on the command line; on request it also
// draws each of those displays as a picture, or runs live on the terminal.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    "  talker in the title, a message at the bottom, then the Message Log. The tour is\n";
// The tour's own steps come next, then the steps and the keys.
const char USAGE_OPTIONS[] =
    "options:\n"
    "  --plain      print colours as numbers (the default when not on a terminal)\n"
    "  --colour     print in terminal colours (the default on a terminal)\n"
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
// title, a message and the Message Log without knowing the steps.
constexpr int TOUR_STATUS = host::STATUS_ESTABLISHED;
// The backslash in the private message is doubled, so the step holds a backslash and an n instead
// of a line break, and tourCommand() can print it on one line as a user would type it.
const std::vector<std::string> TOUR = {
    "talk:Ava \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80",
    "text:Marek:Raid at [b]nine[/b], plan: [URL]https://raid.example/plan[/URL]",
    "quiet:Ava \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80",
    "press:ok",
    "private:Zoë:Count me in!\\nBringing snacks\\nand a spare headset",
    "press:menu",
    "press:down",
    "press:down",
    "press:ok",
};
// Live mode starts where there is something to see.
constexpr int LIVE_STATUS = host::STATUS_ESTABLISHED;

// As one would type it, a step with spaces in quotes; lines that would grow
// past `width` bytes are broken and the next one starts with `indent`.
std::string tourCommand(std::size_t width, const std::string& indent) {
    std::string command = indent + "--status " + std::to_string(TOUR_STATUS);
    std::size_t lineStart = 0;
    for (const std::string& step : TOUR) {
        const std::string word = step.find(' ') == std::string::npos ? step : "\"" + step + "\"";
        // The 1 is the space before the word. With width 80, a line of 60 bytes takes a word of 19
        // (60 + 1 + 19 = 80) and breaks before one of 20. A word longer than the width is not
        // split; it gets a line to itself. With SIZE_MAX the test cannot hold, so the whole tour
        // stays on one line.
        if (command.size() - lineStart + 1 + word.size() > width) {
            // Taken before the break is appended: the + 1 skips the newline, so lineStart points
            // at the indent and the indent counts towards the width.
            lineStart = command.size() + 1;
            command += "\n" + indent + word;
        } else {
            command += " " + word;
        }
    }
    return command;
}

void printUsage(std::FILE* out) {
    std::fprintf(out, "%s%s\n%s%s%s%s", USAGE_HEAD, tourCommand(80, "    ").c_str(), demo::STEP_HELP,
                 USAGE_OPTIONS, live::KEYS_USAGE, USAGE_EXAMPLE);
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

// The answer is the exit code to stop with, or -1 to go on.
int parse(int argc, char** argv, Options& options) {
    // Set before the arguments are read, so that --plain and --colour override it; the last of
    // them wins.
    options.ansi = isatty(STDOUT_FILENO) != 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return 0;
        } else if (arg == "--plain") {
            options.ansi = false;
        } else if (arg == "--colour" || arg == "--color") {
            options.ansi = true;
        } else if (arg == "--status" && i + 1 < argc) {
            // An option that takes a value but stands last fails the i + 1 test and ends up in the
            // unknown option branch below. atoi() turns text that is no number into 0.
            options.status = std::atoi(argv[++i]);
            options.statusGiven = true;
        } else if (arg == "--display" && i + 1 < argc) {
            const std::string displays = argv[++i];
            options.colour = displays == "colour" || displays == "color" || displays == "both";
            options.mono = displays == "mono" || displays == "both";
            if (!options.colour && !options.mono) {
                std::fprintf(stderr, "korvane_display: --display takes colour, mono or both\n");
                return 2;
            }
        } else if (arg == "--png" && i + 1 < argc) {
            options.pictures = argv[++i];
        } else if (arg == "--live") {
            options.live = true;
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "korvane_display: unknown option '%s'\n", arg.c_str());
            printUsage(stderr);
            return 2;
        } else {
            options.steps.push_back(arg);
        }
    }
    // Checked after the loop so that the place of --live among the arguments does not matter. Keys
    // come from stdin and the drawing goes to stdout, so both have to be terminals.
    if (options.live && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) {
        std::fprintf(stderr, "korvane_display: --live needs a terminal\n");
        return 2;
    }
    if (options.live && !options.statusGiven)
        options.status = LIVE_STATUS;
    // --png, --display and the colour options do not count as a scene of one's own: with only
    // those given, the tour still runs.
    if (!options.live && options.steps.empty() && !options.statusGiven) {
        options.status = TOUR_STATUS;
        options.steps = TOUR;
        std::printf("no steps given, so the tour (see --help): %s\n\n", tourCommand(SIZE_MAX, "").c_str());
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

// Index 0 is start-up, where step is ignored. Index 4 with press:ok prints under "after press:ok:"
// and writes 004-press-ok.png and, for the monochrome display, 004-press-ok-mono.png. The first
// picture that cannot be written ends the call with false, which main() turns into exit code 1.
bool record(const Output& out, const standin::Display& display, std::size_t index, const std::string& step) {
    if (out.print)
        show(display, index == 0 ? "after start-up:" : "after " + step + ":", out.ansi, out.colour, out.mono);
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

// Exit codes: 2 for bad arguments, a step that is unknown or refused, and fonts or modules that
// cannot be loaded; 1 when the plugin refuses to start or does not answer, or a picture cannot be
// written; 0 otherwise. The renderer is opened before the plugin is started, so a missing font is
// reported early.
int main(int argc, char** argv) {
    Options options;
    const int stop = parse(argc, argv, options);
    if (stop >= 0)
        return stop;

    Output out;
    out.print = !options.live;
    out.ansi = options.ansi;
    out.colour = options.colour;
    out.mono = options.mono;
    if (!options.pictures.empty()) {
        std::string error;
        // The result is not looked at, since the directory may exist already. One that could not
        // be made shows up as a write error at the first picture.
        mkdir(options.pictures.c_str(), 0777);
        out.pictures = options.pictures;
        out.renderer = picture::openRenderer(error);
        if (!out.renderer) {
            std::fprintf(stderr, "korvane_display: %s\n", error.c_str());
            return 2;
        }
    }

    standin::Display display;
    const clientstandin::PluginModule& plugin = clientstandin::pluginModule();
    if (!display.loaded() || !plugin.error.empty()) {
        std::fprintf(stderr, "korvane_display: %s%s\n", display.error().c_str(), plugin.error.c_str());
        return 2;
    }
    // The displays, the client's model and the library path are all in place before the plugin is
    // registered and started, so init() already meets the chosen scene.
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
    setenv("KORVANE_LCD_LIBRARY", standin::Display::path(standin::Variant::Full).c_str(), 1);

    // As the client does: the ID once the module is loaded, then the table.
    plugin.registerPluginID("korvane-display-demo");
    plugin.setFunctionPointers(clientstandin::functionTable());
    if (plugin.init() != 0) {
        std::fprintf(stderr, "korvane_display: the plugin refused to start\n");
        return 1;
    }

    int result = record(out, display, 0, "") ? 0 : 1;
    // Stops at the first step that fails, whose outcome sets the exit code. Pictures use i + 1
    // because start-up took index 0.
    for (std::size_t i = 0; result == 0 && i < options.steps.size(); ++i) {
        const std::string& step = options.steps[i];
        const demo::Result done = demo::runStep(demo, step);
        if (done.outcome == demo::Outcome::Unknown) {
            std::fprintf(stderr, "korvane_display: unknown step '%s'\n", step.c_str());
            printUsage(stderr);
            result = 2;
        } else if (done.outcome == demo::Outcome::Refused) {
            std::fprintf(stderr, "korvane_display: %s: %s\n", step.c_str(), done.reason.c_str());
            result = 2;
        } else if (done.outcome == demo::Outcome::NoAnswer) {
            std::fprintf(stderr, "korvane_display: the plugin did not answer '%s'\n", step.c_str());
            result = 1;
        } else if (!record(out, display, i + 1, step)) {
            result = 1;
        }
    }
    // Reached whether the steps succeeded or not; a null renderer is accepted. Live mode draws no
    // pictures, so the renderer can go before live::run().
    picture::closeRenderer(out.renderer);
    // live::run() shuts the plugin down itself, so this path leaves before the shutdown() below
    // and the plugin gets one call either way. A failed step keeps live mode from starting.
    if (result == 0 && options.live)
        return live::run(demo);
    plugin.shutdown();
    return result;
}
