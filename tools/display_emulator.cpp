// The developers' display emulator: runs the plugin module against the client
// and display stand-ins, as the client would, and prints the display after
// start-up and after each step given on the command line.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "client/plugin_module.h"
#include "display/display_control.h"
#include "lcd/lcd_api.h"

namespace {

const char USAGE_HEAD[] =
    "usage: korvane_display [--plain | --colour] [--status N] [STEP...]\n"
    "  Loads korvanedll as the client does, with the stand-in client at connection\n"
    "  status N (default 0: disconnected) and the stand-in display, and prints the\n"
    "  display after start-up and after each step. While connected the client is on\n"
    "  a small server: eleven channels (two pages of Move Channels), and you (\"You\")\n"
    "  in Lobby with three others (Zoë, Marek, Aiko).\n"
    "  With neither steps nor --status it runs a short tour instead: a talker in the\n"
    "  title, a message at the bottom, then the Message Log. The tour is\n";
// The tour's own steps come between the two.
const char USAGE_TAIL[] =
    "steps:\n"
    "  status:N     the client reports connection status N (0-4)\n"
    "  press:NAME   press a display button: ok left right cancel menu up down\n"
    "               (a move the plugin asks for is made and reported back)\n"
    "  join:NAME    a new client NAME joins your channel\n"
    "  leave:NAME   client NAME leaves the server\n"
    "  talk:NAME    client NAME starts talking\n"
    "  quiet:NAME   client NAME stops talking\n"
    "  text:NAME:MESSAGE\n"
    "               client NAME sends MESSAGE to your channel\n"
    "  private:NAME:MESSAGE\n"
    "               client NAME sends MESSAGE to you alone\n"
    "  poke:NAME:MESSAGE\n"
    "               client NAME pokes you with MESSAGE\n"
    "               (these five need a connection, status 1-4, and a NAME on the\n"
    "               server; MESSAGE may hold colons)\n"
    "options:\n"
    "  --plain      print colours as numbers (the default when not on a terminal)\n"
    "  --colour     print in terminal colours (the default on a terminal)\n"
    "example: korvane_display --status 4 press:right press:down press:down press:ok\n";

const std::map<std::string, int> BUTTONS = {
    {"ok", lcd::BUTTON_OK},         {"left", lcd::BUTTON_LEFT}, {"right", lcd::BUTTON_RIGHT},
    {"cancel", lcd::BUTTON_CANCEL}, {"menu", lcd::BUTTON_MENU}, {"up", lcd::BUTTON_UP},
    {"down", lcd::BUTTON_DOWN},
};

constexpr uint64 HANDLER = 1;
constexpr anyID OWN_ID = 1;
constexpr int ENTER_VISIBILITY = 0;
constexpr int RETAIN_VISIBILITY = 1;
constexpr int LEAVE_VISIBILITY = 2;
constexpr int TALKING = 1;
constexpr int NOT_TALKING = 0;
constexpr anyID PRIVATE_MESSAGE = 1;
constexpr anyID CHANNEL_MESSAGE = 2;
constexpr auto ANSWER_TIMEOUT = std::chrono::seconds(2);

// What runs when no step and no status is given: enough to see the talker
// title, a message and the Message Log without knowing the steps.
constexpr int TOUR_STATUS = host::STATUS_ESTABLISHED;
const std::vector<std::string> TOUR = {
    "talk:Zoë",   "text:Marek:Raid at nine, who's in?",
    "quiet:Zoë",  "press:ok",
    "press:menu", "press:down",
    "press:down", "press:ok",
};

// As one would type it, a step with spaces in quotes; lines that would grow
// past `width` bytes are broken and the next one starts with `indent`.
std::string tourCommand(std::size_t width, const std::string& indent) {
    std::string command = indent + "--status " + std::to_string(TOUR_STATUS);
    std::size_t lineStart = 0;
    for (const std::string& step : TOUR) {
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
    std::fprintf(out, "%s%s\n%s", USAGE_HEAD, tourCommand(80, "    ").c_str(), USAGE_TAIL);
}

struct SeedChannel {
    const char* name;
    std::vector<const char*> clients;
};

// Lobby comes first and holds the user, as on a server one has just joined.
const std::vector<SeedChannel> SERVER = {
    {"Lobby", {"You", "Zoë", "Marek", "Aiko"}},
    {"Gaming", {"Jonas", "Priya", "Kenji", "Lea", "Ömer", "Dario", "Sven"}},
    {"Music", {"Sam"}},
    {"Study Room", {}},
    {"Movie Night", {"Ingrid", "Luca"}},
    {"Café", {}},
    {"Streaming", {"Noor"}},
    {"Raid Team", {}},
    {"Off Topic", {"Tobi"}},
    {"Quiet Corner", {}},
    {"AFK", {"Björn"}},
};

// Names are unique on this server, so a step can name a client.
struct Server {
    std::map<std::string, anyID> clients;
    anyID nextId = OWN_ID;
    int status = host::STATUS_DISCONNECTED;
};

// The model always holds the server; while the status is 0 the stand-in
// answers as a tab without one.
void seedServer(Server& server) {
    uint64 channelId = 1;
    for (const SeedChannel& channel : SERVER) {
        clientstandin::addChannel(HANDLER, channelId, channel.name);
        for (const char* name : channel.clients) {
            clientstandin::addClient(HANDLER, server.nextId, name, channelId);
            server.clients[name] = server.nextId++;
        }
        ++channelId;
    }
}

void show(const standin::Display& display, const std::string& caption, bool ansi) {
    std::printf("%s\n%s\n", caption.c_str(), display.render(ansi).c_str());
    std::fflush(stdout);
}

long long drawings(const standin::Display& display) {
    return display.count(standin::CallKind::SetTitle) + display.count(standin::CallKind::SetText);
}

// Events are served only in the pauses between button passes, and an event is
// applied whole within one, so a pass that begins after an event has started
// drawing begins after it has ended. Nothing but the steps draws: a redraw
// starts with the title, a talker writes the title, a message writes lines. An
// event that draws nothing has been served once the second pass after it has
// begun.
bool sendEvent(const standin::Display& display, const std::function<void()>& send) {
    const long long drawn = drawings(display);
    const long long passes = display.queries(lcd::BUTTON_OK);
    send();
    bool drew = false;
    if (!display.waitUntil(
            [&] {
                drew = drawings(display) > drawn;
                return drew || display.queries(lcd::BUTTON_OK) >= passes + 2;
            },
            ANSWER_TIMEOUT))
        return false;
    if (!drew)
        return true;
    const long long seen = display.queries(lcd::BUTTON_OK);
    return display.waitUntil([&] { return display.queries(lcd::BUTTON_OK) > seen; }, ANSWER_TIMEOUT);
}

bool sendStatus(const clientstandin::PluginModule& plugin, const standin::Display& display, Server& server,
                int status) {
    clientstandin::setConnectionStatus(HANDLER, status);
    server.status = status;
    return sendEvent(display, [&] { plugin.onConnectStatusChangeEvent(HANDLER, status, 0); });
}

// A step that names a client wrongly is refused before anything is sent: the
// answer is false and `refusal` says why.
bool join(const clientstandin::PluginModule& plugin, const standin::Display& display, Server& server,
          const std::string& name, std::string& refusal) {
    const std::optional<uint64> channel = clientstandin::channelOfClient(HANDLER, OWN_ID);
    if (!channel) {
        refusal = "you are in no channel";
        return false;
    }
    if (server.clients.count(name)) {
        refusal = "'" + name + "' is on the server already";
        return false;
    }
    const anyID id = server.nextId++;
    clientstandin::addClient(HANDLER, id, name, *channel);
    server.clients[name] = id;
    return sendEvent(display,
                     [&] { plugin.onClientMoveEvent(HANDLER, id, 0, *channel, ENTER_VISIBILITY, ""); });
}

bool leave(const clientstandin::PluginModule& plugin, const standin::Display& display, Server& server,
           const std::string& name, std::string& refusal) {
    auto found = server.clients.find(name);
    if (found == server.clients.end()) {
        refusal = "nobody named '" + name + "' is on the server";
        return false;
    }
    const anyID id = found->second;
    const uint64 channel = clientstandin::channelOfClient(HANDLER, id).value_or(0);
    clientstandin::removeClient(HANDLER, id);
    server.clients.erase(found);
    return sendEvent(display,
                     [&] { plugin.onClientMoveEvent(HANDLER, id, channel, 0, LEAVE_VISIBILITY, ""); });
}

// Talking and messages come only from someone on the server one is on.
std::optional<anyID> speaker(const Server& server, const std::string& name, std::string& refusal) {
    if (server.status == host::STATUS_DISCONNECTED) {
        refusal = "you are not connected";
        return std::nullopt;
    }
    auto found = server.clients.find(name);
    if (found == server.clients.end()) {
        refusal = "nobody named '" + name + "' is on the server";
        return std::nullopt;
    }
    return found->second;
}

bool talk(const clientstandin::PluginModule& plugin, const standin::Display& display, const Server& server,
          const std::string& name, int status, std::string& refusal) {
    const std::optional<anyID> id = speaker(server, name, refusal);
    if (!id)
        return false;
    return sendEvent(display, [&] { plugin.onTalkStatusChangeEvent(HANDLER, status, 0, *id); });
}

// The step's value is NAME:MESSAGE; the message runs to the end, colons and all.
bool splitMessage(const std::string& value, std::string& name, std::string& message) {
    const std::size_t colon = value.find(':');
    if (colon == 0 || colon == std::string::npos)
        return false;
    name = value.substr(0, colon);
    message = value.substr(colon + 1);
    return true;
}

bool sendText(const clientstandin::PluginModule& plugin, const standin::Display& display,
              const Server& server, anyID targetMode, const std::string& name, const std::string& message,
              std::string& refusal) {
    const std::optional<anyID> from = speaker(server, name, refusal);
    if (!from)
        return false;
    // The plugin reads only the target mode, not whom the message was for.
    const anyID to = targetMode == PRIVATE_MESSAGE ? OWN_ID : 0;
    return sendEvent(display, [&] {
        plugin.onTextMessageEvent(HANDLER, targetMode, to, *from, name.c_str(), "", message.c_str(), 0);
    });
}

bool poke(const clientstandin::PluginModule& plugin, const standin::Display& display, const Server& server,
          const std::string& name, const std::string& message, std::string& refusal) {
    const std::optional<anyID> from = speaker(server, name, refusal);
    if (!from)
        return false;
    return sendEvent(display,
                     [&] { plugin.onClientPokeEvent(HANDLER, *from, name.c_str(), "", message.c_str(), 0); });
}

// The pass that sees a press has finished once the next pass reads its first
// button.
bool press(const standin::Display& display, int mask) {
    display.press(mask);
    const long long before = display.queries(mask);
    if (!display.waitUntil([&] { return display.queries(mask) > before; }, ANSWER_TIMEOUT))
        return false;
    const long long ok = display.queries(lcd::BUTTON_OK);
    return display.waitUntil([&] { return display.queries(lcd::BUTTON_OK) > ok; }, ANSWER_TIMEOUT);
}

// The stand-in makes a move at once when asked; the client then reports it
// with a move event, which the plugin follows as any other.
bool pressAndReportMove(const clientstandin::PluginModule& plugin, const standin::Display& display,
                        int mask) {
    const std::optional<uint64> from = clientstandin::channelOfClient(HANDLER, OWN_ID);
    if (!press(display, mask))
        return false;
    const std::optional<uint64> to = clientstandin::channelOfClient(HANDLER, OWN_ID);
    if (!to || to == from)
        return true;
    return sendEvent(display, [&] {
        plugin.onClientMoveEvent(HANDLER, OWN_ID, from.value_or(0), *to, RETAIN_VISIBILITY, "");
    });
}

}  // namespace

int main(int argc, char** argv) {
    bool ansi = isatty(STDOUT_FILENO) != 0;
    int status = host::STATUS_DISCONNECTED;
    bool statusGiven = false;
    std::vector<std::string> steps;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return 0;
        } else if (arg == "--plain") {
            ansi = false;
        } else if (arg == "--colour" || arg == "--color") {
            ansi = true;
        } else if (arg == "--status" && i + 1 < argc) {
            status = std::atoi(argv[++i]);
            statusGiven = true;
        } else {
            steps.push_back(arg);
        }
    }

    if (steps.empty() && !statusGiven) {
        status = TOUR_STATUS;
        steps = TOUR;
        std::printf("no steps given, so the tour (see --help): %s\n\n", tourCommand(SIZE_MAX, "").c_str());
    }

    standin::Display display;
    const clientstandin::PluginModule& plugin = clientstandin::pluginModule();
    if (!display.loaded() || !plugin.error.empty()) {
        std::fprintf(stderr, "korvane_display: %s%s\n", display.error().c_str(), plugin.error.c_str());
        return 2;
    }
    display.reset();
    clientstandin::reset();
    clientstandin::addConnection(HANDLER, status, OWN_ID);
    clientstandin::setCurrentHandler(HANDLER);
    Server server;
    server.status = status;
    seedServer(server);
    setenv("KORVANE_LCD_LIBRARY", standin::Display::path(standin::Variant::Full).c_str(), 1);

    plugin.setFunctionPointers(clientstandin::functionTable());
    if (plugin.init() != 0) {
        std::fprintf(stderr, "korvane_display: the plugin refused to start\n");
        return 1;
    }
    show(display, "after start-up:", ansi);

    int result = 0;
    for (const std::string& step : steps) {
        const std::size_t colon = step.find(':');
        const std::string kind = step.substr(0, colon);
        const std::string value = colon == std::string::npos ? "" : step.substr(colon + 1);
        bool known = !value.empty();
        bool done = false;
        std::string refusal;
        std::string name;
        std::string message;
        if (known && kind == "status") {
            done = sendStatus(plugin, display, server, std::atoi(value.c_str()));
        } else if (known && kind == "press" && BUTTONS.count(value)) {
            done = pressAndReportMove(plugin, display, BUTTONS.at(value));
        } else if (known && kind == "join") {
            done = join(plugin, display, server, value, refusal);
        } else if (known && kind == "leave") {
            done = leave(plugin, display, server, value, refusal);
        } else if (known && kind == "talk") {
            done = talk(plugin, display, server, value, TALKING, refusal);
        } else if (known && kind == "quiet") {
            done = talk(plugin, display, server, value, NOT_TALKING, refusal);
        } else if (known && (kind == "text" || kind == "private" || kind == "poke") &&
                   !splitMessage(value, name, message)) {
            refusal = "a message step is " + kind + ":NAME:MESSAGE";
        } else if (known && kind == "text") {
            done = sendText(plugin, display, server, CHANNEL_MESSAGE, name, message, refusal);
        } else if (known && kind == "private") {
            done = sendText(plugin, display, server, PRIVATE_MESSAGE, name, message, refusal);
        } else if (known && kind == "poke") {
            done = poke(plugin, display, server, name, message, refusal);
        } else {
            known = false;
        }
        if (!known) {
            std::fprintf(stderr, "korvane_display: unknown step '%s'\n", step.c_str());
            printUsage(stderr);
            result = 2;
            break;
        }
        if (!refusal.empty()) {
            std::fprintf(stderr, "korvane_display: %s: %s\n", step.c_str(), refusal.c_str());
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
