// The developers' display emulator: runs the plugin module against the client
// and display stand-ins, as the client would, and prints the display after
// start-up and after each step given on the command line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "client/plugin_module.h"
#include "display/display_control.h"
#include "lcd/lcd_api.h"

namespace {

const char USAGE[] =
    "usage: korvane_display [--plain | --colour] [--status N] [STEP...]\n"
    "  Loads korvanedll as the client does, with the stand-in client at connection\n"
    "  status N (default 0: disconnected) and the stand-in display, and prints the\n"
    "  display after start-up and after each step.\n"
    "steps:\n"
    "  status:N     the client reports connection status N (0-4)\n"
    "  press:NAME   press a display button: ok left right cancel menu up down\n"
    "  --plain      print colours as numbers (the default when not on a terminal)\n"
    "  --colour     print in terminal colours (the default on a terminal)\n";

const std::map<std::string, int> BUTTONS = {
    {"ok", lcd::BUTTON_OK},         {"left", lcd::BUTTON_LEFT}, {"right", lcd::BUTTON_RIGHT},
    {"cancel", lcd::BUTTON_CANCEL}, {"menu", lcd::BUTTON_MENU}, {"up", lcd::BUTTON_UP},
    {"down", lcd::BUTTON_DOWN},
};

constexpr uint64 HANDLER = 1;

void show(const standin::Display& display, const std::string& caption, bool ansi) {
    std::printf("%s\n%s\n", caption.c_str(), display.render(ansi).c_str());
    std::fflush(stdout);
}

// A status event is applied on the plugin thread; the display settles once the
// redraw it causes has reached the display.
bool sendStatus(const clientstandin::PluginModule& plugin, const standin::Display& display, int status) {
    const long long updates = display.count(standin::CallKind::Update);
    const std::size_t handlerCalls = clientstandin::callCount(host::getCurrentServerConnectionHandlerID);
    clientstandin::setConnectionStatus(HANDLER, status);
    plugin.onConnectStatusChangeEvent(HANDLER, status, 0);
    return display.waitUntil(
        [&] {
            return display.count(standin::CallKind::Update) > updates ||
                   clientstandin::callCount(host::getCurrentServerConnectionHandlerID) > handlerCalls;
        },
        std::chrono::seconds(2));
}

// The pass that sees a press has finished once the next pass reads its first
// button.
bool press(const standin::Display& display, int mask) {
    display.press(mask);
    const long long before = display.queries(mask);
    if (!display.waitUntil([&] { return display.queries(mask) > before; }, std::chrono::seconds(2)))
        return false;
    const long long ok = display.queries(lcd::BUTTON_OK);
    return display.waitUntil([&] { return display.queries(lcd::BUTTON_OK) > ok; }, std::chrono::seconds(2));
}

}  // namespace

int main(int argc, char** argv) {
    bool ansi = isatty(STDOUT_FILENO) != 0;
    int status = host::STATUS_DISCONNECTED;
    std::vector<std::string> steps;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (arg == "--plain") {
            ansi = false;
        } else if (arg == "--colour" || arg == "--color") {
            ansi = true;
        } else if (arg == "--status" && i + 1 < argc) {
            status = std::atoi(argv[++i]);
        } else {
            steps.push_back(arg);
        }
    }

    standin::Display display;
    const clientstandin::PluginModule& plugin = clientstandin::pluginModule();
    if (!display.loaded() || !plugin.error.empty()) {
        std::fprintf(stderr, "korvane_display: %s%s\n", display.error().c_str(), plugin.error.c_str());
        return 2;
    }
    display.reset();
    clientstandin::reset();
    clientstandin::addConnection(HANDLER, status, 1);
    clientstandin::setCurrentHandler(HANDLER);
    setenv("KORVANE_LCD_LIBRARY", standin::Display::path(standin::Variant::Full).c_str(), 1);

    plugin.setFunctionPointers(clientstandin::functionTable());
    if (plugin.init() != 0) {
        std::fprintf(stderr, "korvane_display: the plugin refused to start\n");
        return 1;
    }
    show(display, "after start-up:", ansi);

    int result = 0;
    for (const std::string& step : steps) {
        bool done = false;
        if (step.rfind("status:", 0) == 0) {
            done = sendStatus(plugin, display, std::atoi(step.c_str() + 7));
        } else if (step.rfind("press:", 0) == 0 && BUTTONS.count(step.substr(6))) {
            done = press(display, BUTTONS.at(step.substr(6)));
        } else {
            std::fprintf(stderr, "korvane_display: unknown step '%s'\n%s", step.c_str(), USAGE);
            result = 2;
            break;
        }
        if (!done) {
            std::fprintf(stderr, "korvane_display: the plugin did not answer '%s'\n", step.c_str());
            result = 1;
            break;
        }
        show(display, "after " + step + ":", ansi);
    }

    plugin.shutdown();
    return result;
}
