// The emulator's demo: two server tabs the stand-in client is connected to,
// and the steps that make them act (someone talks, writes, joins; a channel
// comes or goes; the user presses a display button or switches tabs). The
// step runner, the tour and the live mode all go through runStep, so a step
// means the same thing wherever it is typed.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "client/plugin_module.h"
#include "display/display_control.h"

namespace demo {

struct Server {
    uint64 handler = 0;
    std::string name;
    int status = 0;
    // Names are unique on a server, so a step can name a client or a channel.
    std::map<std::string, anyID> clients;
    std::map<std::string, uint64> channels;
    anyID nextClientId = 0;
    uint64 nextChannelId = 0;
    uint64 defaultChannel = 0;
    // Who is talking, newest last, as the client has told the plugin.
    std::vector<std::string> talkers;
};

struct Demo {
    const clientstandin::PluginModule* plugin = nullptr;
    const standin::Display* display = nullptr;
    std::vector<Server> servers;
    std::size_t current = 0;
    // The displays plugged in: the colour one, the monochrome one or both.
    bool colour = true;
    bool mono = false;
    // The hotkeys the plugin offers, by keyword, as the client took them
    // from its table.
    std::vector<std::string> hotkeys;
};

// The user's own name and client ID on every server.
extern const char* const OWN_NAME;
extern const anyID OWN_ID;

// What `--help` prints for the steps, one line or more each.
extern const char* const STEP_HELP;

// Fills the stand-in client's model: the first tab at connection status
// `status`, the second one connected, the first one current.
void seed(Demo& demo, int status);

Server& currentServer(Demo& demo);

// The number written in digits alone, as a person types one, when it lies
// from `low` to `high`; none for anything else (a sign, a space, a letter).
std::optional<int> numberIn(const std::string& text, int low, int high);

// Asks the plugin for its hotkeys, as the client does.
void takeHotkeys(Demo& demo);
// The name a hotkey step gives the keyword: the keyword without the
// plugin's prefix ("korvane_log" is hotkey:log).
std::string hotkeyStepName(const std::string& keyword);

// What is wrong with the step as written, whatever the servers are doing:
// an unknown step, button or hotkey (with the names there are), a number out
// of its range, a value of the wrong form, a button of a display not plugged
// in. "" when nothing is.
std::string checkStep(const Demo& demo, const std::string& step);

enum class Outcome {
    Done,
    Unknown,   // not a step, or a malformed one; `reason` says what checkStep found
    Refused,   // a step that cannot be carried out now; `reason` says why
    NoAnswer,  // the plugin did not answer in time
};

struct Result {
    Outcome outcome = Outcome::Done;
    std::string reason;
    // What a step that reads the display back found, for the user: the row a
    // setting step changed, as the display shows it now. Empty for the rest.
    std::string shown;
};

Result runStep(Demo& demo, const std::string& step);

// Who else is in the user's channel on the current tab, in joining order.
std::vector<std::string> channelMates(Demo& demo);
// Who on the current tab is outside the first channel, where a kick sends
// them, the user left out; "" ownChannel when the user is in none.
std::vector<std::string> kickable(Demo& demo);
// Who on the current tab is in a channel other than the user's, in the
// order of their names.
std::vector<std::string> outsiders(Demo& demo);
std::string ownChannel(Demo& demo);

}  // namespace demo
