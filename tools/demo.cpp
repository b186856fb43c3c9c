#include "demo.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include "client/community_server.h"
#include "lcd/lcd_api.h"
#include "view/menu.h"
#include "view/settings_screen.h"

namespace demo {

const char* const OWN_NAME = "You";
const anyID OWN_ID = 1;

const char* const STEP_HELP =
    "steps (they act on the current server tab):\n"
    "  status:N     the client reports connection status N (0-4)\n"
    "  press:NAME   press a display button: ok left right cancel menu up down on\n"
    "               the colour display, 1 2 3 4 on the monochrome one\n"
    "               (a move the plugin asks for is made and reported back)\n"
    "  hold:NAME:MS hold a display button down for MS milliseconds (1-60000)\n"
    "  wait:MS      wait MS milliseconds (1-60000) while the plugin goes on by\n"
    "               itself: a message whose stay is over ends\n"
    "  hotkey:NAME  press the client's hotkey korvane_NAME, as the user bound it:\n"
    "               menu up down left right ok cancel do what that colour\n"
    "               button does, whichever displays are plugged in; clear ends\n"
    "               the message shown; log opens the Message Log on the newest\n"
    "               message; away is the away toggle\n"
    "  settings     open the Settings screen as you would: Menu, Up or Down to\n"
    "               Settings, OK (with the monochrome display alone, the client's\n"
    "               hotkeys for those buttons); nothing when it is shown already\n"
    "  setting:NAME open Settings unless it is shown, move to the row NAME and\n"
    "               press OK, which steps its value on; the row's new text is\n"
    "               reported. NAME: private channel server pokes (the messages\n"
    "               of each kind), stay (Messages stay), tabs (Other tabs)\n"
    "  mutemic      you mute (or unmute) your microphone in the client\n"
    "  mutespeakers you mute (or unmute) your speakers in the client\n"
    "  away         you go away (or come back) in the client\n"
    "  micoff:NAME  client NAME mutes (or unmutes) its microphone\n"
    "  spkoff:NAME  client NAME mutes (or unmutes) its speakers\n"
    "  goaway:NAME  client NAME goes away (or comes back)\n"
    "  tab:N        switch to server tab N (1 or 2)\n"
    "  join:NAME    a new client NAME joins your channel\n"
    "  leave:NAME   client NAME leaves the server\n"
    "  newchannel:NAME\n"
    "               a channel NAME is created at the end of the channel list\n"
    "  delchannel:NAME\n"
    "               channel NAME is deleted; whoever is in it goes to the first\n"
    "               channel (not your own channel, nor the first one)\n"
    "  talk:NAME    client NAME starts talking\n"
    "  whisper:NAME client NAME, in any channel, starts whispering to you\n"
    "               (quiet:NAME stops it)\n"
    "  quiet:NAME   client NAME stops talking\n"
    "  text:NAME:MESSAGE\n"
    "               client NAME sends MESSAGE to your channel\n"
    "  private:NAME:MESSAGE\n"
    "               client NAME sends MESSAGE to you alone\n"
    "  poke:NAME:MESSAGE\n"
    "               client NAME pokes you with MESSAGE\n"
    "  kick:NAME    a moderator kicks NAME from the channel into the first one\n"
    "  kickme       a moderator kicks you from your channel into the first one\n"
    "  ban:NAME     a moderator bans NAME (you too) from the server\n"
    "  rename:OLD:NEW\n"
    "               client OLD is now called NEW\n"
    "  renamechannel:OLD:NEW\n"
    "               channel OLD is now called NEW\n"
    "               (all but status, press, hold, wait, hotkey, settings,\n"
    "               setting, mutemic, mutespeakers, away and tab need a\n"
    "               connection, status 1-4, and NAME on the server; MESSAGE may\n"
    "               hold colons, its BBCode shows as the client shows it, and \\n\n"
    "               starts a new line)\n"
    "  On tab 1, Members Only has a password and Full House is full: the\n"
    "  client sends a move there on, and the server refuses it a moment later.\n";

namespace {

using clientstandin::PluginModule;

constexpr int ENTER_VISIBILITY = 0;
constexpr int RETAIN_VISIBILITY = 1;
constexpr int LEAVE_VISIBILITY = 2;
constexpr int TALKING = 1;
constexpr int NOT_TALKING = 0;
constexpr anyID PRIVATE_MESSAGE = 1;
constexpr anyID CHANNEL_MESSAGE = 2;
constexpr auto ANSWER_TIMEOUT = std::chrono::seconds(2);
// What the plugin's hotkey keywords begin with, and a hotkey step leaves out.
const char* const HOTKEY_PREFIX = "korvane_";

struct SeedChannel {
    const char* name;
    std::vector<const char*> clients;
    // The channel it is a sub-channel of; null at the top.
    const char* parent = nullptr;
};

struct SeedServer {
    const char* name;
    std::vector<SeedChannel> channels;
};

// The first tab, a community server: Lobby comes first and holds the user, as
// on a server one has just joined, with Ava, whose name ends in an emoji
// sequence (woman, zero-width joiner, rocket); Gaming has squads two levels deep, spacers
// of every kind divide the tree, and two channels refuse whoever tries to
// join (a password, a full one). The client lists the sub-channels last, as
// they were made last; the tree puts them under their parents. The second tab
// is smaller, flat, with the user further down, and names in other scripts.
const SeedServer SERVERS[] = {
    {"Lounge",
     {
         {"Lobby", {"You", "Zoë", "Marek", "Aiko", "Ava \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80"}},
         {"Gaming", {"Jonas", "Priya", "Kenji", "Lea", "Ömer", "Dario", "Sven"}},
         {"[*spacer0]-=", {}},
         {"Music", {"Sam"}},
         {"Study Room", {}},
         {"Movie Night", {"Ingrid", "Luca"}},
         {"Café", {}},
         {"Streaming", {"Noor"}},
         {"[cspacer1]Members", {}},
         {"Members Only", {}},
         {"Full House", {"Vera", "Wim"}},
         {"[rspacer2]Away", {}},
         {"Off Topic", {"Tobi", "Mod"}},
         {"Quiet Corner", {}},
         {"[spacer3]", {}},
         {"AFK", {"Björn"}},
         {"Squad A", {}, "Gaming"},
         {"Squad B", {}, "Gaming"},
         {"Raid Team", {}, "Squad A"},
     }},
    {"Night Owls",
     {
         {"Welcome", {"Rafael"}},
         {"Guild Hall", {"You", "Хельга", "美咲", "Oskar"}},
         {"Dungeon", {"Иван", "Kai"}},
         {"Tavern", {}},
     }},
};

const char* const PASSWORD_CHANNEL = "Members Only";
const char* const FULL_CHANNEL = "Full House";
// Who kicks and bans, when on the server; else the server itself.
const char* const MODERATOR = "Mod";

// The second tab is connected whatever the first one's status: a second
// server one is already on.
constexpr int SECOND_TAB_STATUS = host::STATUS_ESTABLISHED;

long long drawings(const standin::Display& display) {
    return display.count(standin::CallKind::SetTitle) + display.count(standin::CallKind::SetText) +
           display.count(standin::CallKind::MonoSetText);
}

// Every pass begins by looking at both displays, whichever are plugged in.
long long passesBegun(const standin::Display& display) {
    return display.count(standin::CallKind::IsConnected) / 2;
}

// Events are served only in the pauses between button passes, and an event is
// applied whole within one, so a pass that begins after an event has started
// drawing begins after it has ended. Nothing but the steps draws: a redraw
// starts with the title, a talker writes the title, a message writes lines. An
// event that draws nothing has been served once the second pass after it has
// begun.
bool sendEvent(const standin::Display& display, const std::function<void()>& send) {
    const long long drawn = drawings(display);
    const long long passes = passesBegun(display);
    send();
    bool drew = false;
    if (!display.waitUntil(
            [&] {
                drew = drawings(display) > drawn;
                return drew || passesBegun(display) >= passes + 2;
            },
            ANSWER_TIMEOUT))
        return false;
    if (!drew)
        return true;
    const long long seen = passesBegun(display);
    return display.waitUntil([&] { return passesBegun(display) > seen; }, ANSWER_TIMEOUT);
}

Result answered(bool served) {
    return served ? Result{} : Result{Outcome::NoAnswer, "", ""};
}

Result refused(const std::string& reason) {
    return Result{Outcome::Refused, reason, ""};
}

std::string quoted(const std::string& name) {
    return "'" + name + "'";
}

// The name of a client or channel found by ID; "" when there is none.
template <typename Id>
std::string nameOf(const std::map<std::string, Id>& names, Id id) {
    for (const auto& [name, known] : names)
        if (known == id)
            return name;
    return "";
}

Result sendStatus(Demo& demo, Server& server, int status) {
    clientstandin::setConnectionStatus(server.handler, status);
    server.status = status;
    // A connection that ends takes its voices with it.
    if (status == host::STATUS_DISCONNECTED)
        server.talkers.clear();
    return answered(sendEvent(*demo.display,
                              [&] { demo.plugin->onConnectStatusChangeEvent(server.handler, status, 0); }));
}

// The client tells the plugin which tab the user looks at, if the plugin
// wants to know; either way the client's current tab is the new one.
Result switchTab(Demo& demo, int tab) {
    demo.current = static_cast<std::size_t>(tab - 1);
    const uint64 handler = demo.servers[demo.current].handler;
    clientstandin::setCurrentHandler(handler);
    if (!demo.plugin->currentServerConnectionChanged)
        return Result{};
    return answered(sendEvent(*demo.display, [&] { demo.plugin->currentServerConnectionChanged(handler); }));
}

std::optional<Result> needConnection(const Server& server) {
    if (server.status == host::STATUS_DISCONNECTED)
        return refused("you are not connected");
    return std::nullopt;
}

Result join(Demo& demo, Server& server, const std::string& name) {
    if (auto refusal = needConnection(server))
        return *refusal;
    const std::optional<uint64> channel = clientstandin::channelOfClient(server.handler, OWN_ID);
    if (!channel)
        return refused("you are in no channel");
    if (server.clients.count(name))
        return refused(quoted(name) + " is on the server already");
    const anyID id = server.nextClientId++;
    clientstandin::addClient(server.handler, id, name, *channel);
    server.clients[name] = id;
    return answered(sendEvent(*demo.display, [&] {
        demo.plugin->onClientMoveEvent(server.handler, id, 0, *channel, ENTER_VISIBILITY, "");
    }));
}

// Talking and messages come only from someone on the server.
std::optional<anyID> someone(const Server& server, const std::string& name, std::optional<Result>& refusal) {
    refusal = needConnection(server);
    if (refusal)
        return std::nullopt;
    auto found = server.clients.find(name);
    if (found == server.clients.end()) {
        refusal = refused("nobody named " + quoted(name) + " is on the server");
        return std::nullopt;
    }
    return found->second;
}

void forgetTalker(Server& server, const std::string& name) {
    for (auto it = server.talkers.begin(); it != server.talkers.end();) {
        it = *it == name ? server.talkers.erase(it) : it + 1;
    }
}

Result leave(Demo& demo, Server& server, const std::string& name) {
    std::optional<Result> refusal;
    const std::optional<anyID> id = someone(server, name, refusal);
    if (!id)
        return *refusal;
    if (*id == OWN_ID)
        return refused("that is you; status:0 disconnects");
    const uint64 channel = clientstandin::channelOfClient(server.handler, *id).value_or(0);
    clientstandin::removeClient(server.handler, *id);
    server.clients.erase(name);
    forgetTalker(server, name);
    return answered(sendEvent(*demo.display, [&] {
        demo.plugin->onClientMoveEvent(server.handler, *id, channel, 0, LEAVE_VISIBILITY, "");
    }));
}

Result newChannel(Demo& demo, Server& server, const std::string& name) {
    if (auto refusal = needConnection(server))
        return *refusal;
    if (server.channels.count(name))
        return refused("there is a channel " + quoted(name) + " already");
    const uint64 id = server.nextChannelId++;
    clientstandin::addChannel(server.handler, id, name);
    server.channels[name] = id;
    return answered(sendEvent(*demo.display, [&] {
        demo.plugin->onNewChannelCreatedEvent(server.handler, id, 0, 0, "Server", "");
    }));
}

// As on a real server, the first channel is where people land and cannot go,
// and whoever is in a deleted channel is moved there first. Deleting the
// user's own channel is refused rather than moving the user without a word.
Result deleteChannel(Demo& demo, Server& server, const std::string& name) {
    if (auto refusal = needConnection(server))
        return *refusal;
    auto found = server.channels.find(name);
    if (found == server.channels.end())
        return refused("there is no channel " + quoted(name));
    const uint64 id = found->second;
    if (id == server.defaultChannel)
        return refused("the first channel is where people land; it stays");
    if (clientstandin::channelOfClient(server.handler, OWN_ID) == id)
        return refused("you are in it; move to another channel first");
    for (anyID client : clientstandin::clientsInChannel(server.handler, id)) {
        clientstandin::moveClient(server.handler, client, server.defaultChannel);
        if (!sendEvent(*demo.display, [&] {
                demo.plugin->onClientMoveEvent(server.handler, client, id, server.defaultChannel,
                                               RETAIN_VISIBILITY, "");
            }))
            return answered(false);
    }
    clientstandin::removeChannel(server.handler, id);
    server.channels.erase(found);
    return answered(sendEvent(*demo.display,
                              [&] { demo.plugin->onDelChannelEvent(server.handler, id, 0, "Server", ""); }));
}

// A whisper is a voice the client tells the plugin is meant for the user
// alone; it may come from any channel.
Result talk(Demo& demo, Server& server, const std::string& name, int status, bool whisper = false) {
    std::optional<Result> refusal;
    const std::optional<anyID> id = someone(server, name, refusal);
    if (!id)
        return *refusal;
    if (whisper && *id == OWN_ID)
        return refused("that is you; you hear no whisper of your own");
    forgetTalker(server, name);
    if (status == TALKING)
        server.talkers.push_back(name);
    return answered(sendEvent(*demo.display, [&] {
        demo.plugin->onTalkStatusChangeEvent(server.handler, status, whisper ? 1 : 0, *id);
    }));
}

// The step's value is NAME:MESSAGE; the message runs to the end, colons and
// all, and a typed \n in it is a line break, which a command line cannot hold
// as easily.
bool splitMessage(const std::string& value, std::string& name, std::string& message) {
    const std::size_t colon = value.find(':');
    if (colon == 0 || colon == std::string::npos)
        return false;
    name = value.substr(0, colon);
    message.clear();
    for (std::size_t i = colon + 1; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
            message += '\n';
            ++i;
        } else {
            message += value[i];
        }
    }
    return true;
}

Result sendText(Demo& demo, Server& server, anyID targetMode, const std::string& name,
                const std::string& message) {
    std::optional<Result> refusal;
    const std::optional<anyID> from = someone(server, name, refusal);
    if (!from)
        return *refusal;
    // The plugin reads only the target mode, not whom the message was for.
    const anyID to = targetMode == PRIVATE_MESSAGE ? OWN_ID : 0;
    return answered(sendEvent(*demo.display, [&] {
        demo.plugin->onTextMessageEvent(server.handler, targetMode, to, *from, name.c_str(), "",
                                        message.c_str(), 0);
    }));
}

Result poke(Demo& demo, Server& server, const std::string& name, const std::string& message) {
    std::optional<Result> refusal;
    const std::optional<anyID> from = someone(server, name, refusal);
    if (!from)
        return *refusal;
    return answered(sendEvent(*demo.display, [&] {
        demo.plugin->onClientPokeEvent(server.handler, *from, name.c_str(), "", message.c_str(), 0);
    }));
}

// A press is seen down by one look and up by the next; the look after that
// begins once the press's actions are over.
bool press(const standin::Display& display, int mask, int looks = 1) {
    display.press(mask, looks);
    const auto timeout = ANSWER_TIMEOUT + looks * std::chrono::milliseconds(30);
    if (!display.waitUntil([&] { return display.comingQueries(mask) == 0; }, timeout))
        return false;
    const long long passes = passesBegun(display);
    return display.waitUntil([&] { return passesBegun(display) > passes; }, ANSWER_TIMEOUT);
}

// The client's own switches, mute and away: flipped in the client, which
// tells the plugin.
Result muteFromClient(Demo& demo, Server& server, std::size_t flag) {
    const int muted = clientstandin::selfVariable(server.handler, flag).value_or(0);
    bool known = false;
    const bool served = sendEvent(*demo.display, [&] {
        known = clientstandin::muteFromClient(*demo.plugin, server.handler, flag, muted == 0 ? 1 : 0);
    });
    if (!known)
        return refused("the client has no such switch");
    return answered(served);
}

// Someone else mutes or goes away in their own client, or undoes it: the
// user's client hears of it and tells the plugin.
Result toggleClient(Demo& demo, Server& server, const std::string& name, std::size_t flag) {
    std::optional<Result> refusal;
    const std::optional<anyID> id = someone(server, name, refusal);
    if (!id)
        return *refusal;
    if (*id == OWN_ID)
        return refused("that is you; mutemic, mutespeakers and away are your own switches");
    const int now = clientstandin::clientVariable(server.handler, *id, flag).value_or(0);
    return answered(sendEvent(*demo.display, [&] {
        clientstandin::setClientVariableAndTell(*demo.plugin, server.handler, *id, flag, now == 0 ? 1 : 0);
    }));
}

// The stand-in makes a move at once when asked, on the tab the plugin names;
// the client then reports it with a move event, which the plugin follows as
// any other, and the server answers the request a moment later (a refusal
// when the channel does not let the user in).
Result actAndReportMove(Demo& demo, Server& server, const std::function<bool()>& act) {
    const std::optional<uint64> from = clientstandin::channelOfClient(server.handler, OWN_ID);
    if (!act())
        return answered(false);
    const std::optional<uint64> to = clientstandin::channelOfClient(server.handler, OWN_ID);
    if (to && to != from && !sendEvent(*demo.display, [&] {
            demo.plugin->onClientMoveEvent(server.handler, OWN_ID, from.value_or(0), *to, RETAIN_VISIBILITY,
                                           "");
        }))
        return answered(false);
    return answered(sendEvent(*demo.display, [&] { clientstandin::deliverServerAnswers(*demo.plugin); }));
}

Result pressAndReportMove(Demo& demo, Server& server, int mask, int looks = 1) {
    return actAndReportMove(demo, server, [&] { return press(*demo.display, mask, looks); });
}

// The client calls the plugin's hotkey export on its own thread, as for any
// event.
bool sendHotkey(Demo& demo, const std::string& name) {
    std::string keyword;
    for (const std::string& offered : demo.hotkeys) {
        if (hotkeyStepName(offered) == name)
            keyword = offered;
    }
    return sendEvent(*demo.display, [&] { demo.plugin->onHotkeyEvent(keyword.c_str()); });
}

// OK's hotkey may ask for a move as the button does.
Result pressHotkey(Demo& demo, Server& server, const std::string& name) {
    return actAndReportMove(demo, server, [&] { return sendHotkey(demo, name); });
}

anyID moderatorOf(const Server& server) {
    auto found = server.clients.find(MODERATOR);
    return found == server.clients.end() ? 0 : found->second;
}

const char* const KICK_REASON = "Please keep it down";
const char* const KICKME_REASON = "Take a break";
const char* const BAN_REASON = "Breaking the rules";

// As on a real server, a kick from a channel sends the client to the first
// channel, so nobody is kicked from the first channel itself.
Result kickFromChannel(Demo& demo, Server& server, anyID id, const std::string& name, const char* reason) {
    const std::optional<uint64> channel = clientstandin::channelOfClient(server.handler, id);
    if (channel == server.defaultChannel)
        return refused(quoted(name) + " is in the first channel, where kicks send people");
    return answered(sendEvent(*demo.display, [&] {
        clientstandin::kickFromChannel(*demo.plugin, server.handler, id, server.defaultChannel,
                                       moderatorOf(server), reason);
    }));
}

Result kick(Demo& demo, Server& server, const std::string& name) {
    std::optional<Result> refusal;
    const std::optional<anyID> id = someone(server, name, refusal);
    if (!id)
        return *refusal;
    if (*id == OWN_ID)
        return refused("that is you; kickme kicks you");
    return kickFromChannel(demo, server, *id, name, KICK_REASON);
}

Result kickMe(Demo& demo, Server& server) {
    if (auto refusal = needConnection(server))
        return *refusal;
    return kickFromChannel(demo, server, OWN_ID, OWN_NAME, KICKME_REASON);
}

// Banning the user ends the connection: the client then reports it.
Result ban(Demo& demo, Server& server, const std::string& name) {
    std::optional<Result> refusal;
    const std::optional<anyID> id = someone(server, name, refusal);
    if (!id)
        return *refusal;
    if (*id == OWN_ID) {
        server.status = host::STATUS_DISCONNECTED;
        server.talkers.clear();
    } else {
        server.clients.erase(name);
        forgetTalker(server, name);
    }
    return answered(sendEvent(*demo.display, [&] {
        clientstandin::banFromServer(*demo.plugin, server.handler, *id, moderatorOf(server), BAN_REASON,
                                     3600);
    }));
}

// The step's value is OLD:NEW; a new name that is taken is refused.
Result rename(Demo& demo, Server& server, const std::string& value, bool channel) {
    if (auto refusal = needConnection(server))
        return *refusal;
    const std::size_t colon = value.find(':');
    const std::string old = value.substr(0, colon);
    const std::string now = value.substr(colon + 1);
    if (channel) {
        auto found = server.channels.find(old);
        if (found == server.channels.end())
            return refused("there is no channel " + quoted(old));
        if (server.channels.count(now))
            return refused("there is a channel " + quoted(now) + " already");
        const uint64 id = found->second;
        server.channels.erase(found);
        server.channels[now] = id;
        return answered(sendEvent(*demo.display, [&] {
            clientstandin::renameChannelAndTell(*demo.plugin, server.handler, id, now);
        }));
    }
    auto found = server.clients.find(old);
    if (found == server.clients.end())
        return refused("nobody named " + quoted(old) + " is on the server");
    if (server.clients.count(now))
        return refused(quoted(now) + " is on the server already");
    const anyID id = found->second;
    server.clients.erase(found);
    server.clients[now] = id;
    for (std::string& talker : server.talkers) {
        if (talker == old)
            talker = now;
    }
    return answered(sendEvent(
        *demo.display, [&] { clientstandin::renameClientAndTell(*demo.plugin, server.handler, id, now); }));
}

// Every step as --help writes it; a form without a colon takes no value.
struct StepKind {
    const char* name;
    const char* form;
};
const StepKind STEP_KINDS[] = {
    {"status", "status:N"},
    {"press", "press:NAME"},
    {"hold", "hold:NAME:MS"},
    {"wait", "wait:MS"},
    {"hotkey", "hotkey:NAME"},
    {"settings", "settings"},
    {"setting", "setting:NAME"},
    {"mutemic", "mutemic"},
    {"mutespeakers", "mutespeakers"},
    {"away", "away"},
    {"micoff", "micoff:NAME"},
    {"spkoff", "spkoff:NAME"},
    {"goaway", "goaway:NAME"},
    {"tab", "tab:N"},
    {"join", "join:NAME"},
    {"leave", "leave:NAME"},
    {"newchannel", "newchannel:NAME"},
    {"delchannel", "delchannel:NAME"},
    {"talk", "talk:NAME"},
    {"whisper", "whisper:NAME"},
    {"quiet", "quiet:NAME"},
    {"text", "text:NAME:MESSAGE"},
    {"private", "private:NAME:MESSAGE"},
    {"poke", "poke:NAME:MESSAGE"},
    {"kick", "kick:NAME"},
    {"kickme", "kickme"},
    {"ban", "ban:NAME"},
    {"rename", "rename:OLD:NEW"},
    {"renamechannel", "renamechannel:OLD:NEW"},
};

struct Button {
    const char* name;
    int mask;
};
// The colour display's seven, then the monochrome display's four, left to
// right, by number.
const Button BUTTONS[] = {
    {"ok", lcd::BUTTON_OK},         {"left", lcd::BUTTON_LEFT}, {"right", lcd::BUTTON_RIGHT},
    {"cancel", lcd::BUTTON_CANCEL}, {"menu", lcd::BUTTON_MENU}, {"up", lcd::BUTTON_UP},
    {"down", lcd::BUTTON_DOWN},     {"1", lcd::MONO_BUTTON_1},  {"2", lcd::MONO_BUTTON_2},
    {"3", lcd::MONO_BUTTON_3},      {"4", lcd::MONO_BUTTON_4},
};
// The longest a hold or a wait lasts.
constexpr int LONGEST_MS = 60000;

const Button* buttonNamed(const std::string& name) {
    for (const Button& button : BUTTONS) {
        if (name == button.name)
            return &button;
    }
    return nullptr;
}

bool isMono(const Button& button) {
    return button.mask <= lcd::MONO_BUTTON_4;
}

std::string joinedNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : " ") + name;
    return out;
}

std::string buttonNames(bool mono) {
    std::vector<std::string> names;
    for (const Button& button : BUTTONS) {
        if (isMono(button) == mono)
            names.push_back(button.name);
    }
    return joinedNames(names);
}

// The button step's NAME: one that exists, on a display plugged in.
std::string checkButton(const Demo& demo, const std::string& step, const std::string& name) {
    const Button* button = buttonNamed(name);
    if (!button)
        return "unknown button '" + name + "' in '" + step + "'; the buttons are " + buttonNames(false) +
               " on the colour display, " + buttonNames(true) + " on the monochrome one";
    if (isMono(*button) ? demo.mono : demo.colour)
        return "";
    if (isMono(*button))
        return "'" + step + "': no monochrome display is plugged in (see --display)";
    return "'" + step +
           "': no colour display is plugged in (see --display); the monochrome one's buttons are " +
           buttonNames(true) + ", and hotkey:" + button->name + " does what the " + button->name +
           " button does";
}

std::string checkHotkey(const Demo& demo, const std::string& step, const std::string& name) {
    std::vector<std::string> names;
    for (const std::string& keyword : demo.hotkeys) {
        if (hotkeyStepName(keyword) == name)
            return "";
        names.push_back(hotkeyStepName(keyword));
    }
    if (names.empty())
        return "'" + step + "': the plugin offers no hotkeys";
    return "unknown hotkey '" + name + "' in '" + step + "'; the hotkeys are " + joinedNames(names);
}

// NAME:REST with a NAME, and a REST unless it may be empty.
bool twoParts(const std::string& value, bool restMayBeEmpty) {
    const std::size_t colon = value.find(':');
    return colon != 0 && colon != std::string::npos && (restMayBeEmpty || colon + 1 < value.size());
}

// The rows of the Settings screen a setting step names.
struct SettingName {
    const char* name;
    SettingsRow row;
};
const SettingName SETTING_NAMES[] = {
    {"private", SettingsRow::PrivateMessages}, {"channel", SettingsRow::ChannelMessages},
    {"server", SettingsRow::ServerMessages},   {"pokes", SettingsRow::Pokes},
    {"stay", SettingsRow::MessageStay},        {"tabs", SettingsRow::OtherTabs},
};

std::optional<SettingsRow> settingNamed(const std::string& name) {
    for (const SettingName& setting : SETTING_NAMES) {
        if (name == setting.name)
            return setting.row;
    }
    return std::nullopt;
}

std::string settingNames() {
    std::vector<std::string> names;
    for (const SettingName& setting : SETTING_NAMES)
        names.push_back(setting.name);
    return joinedNames(names);
}

// What a user reads to find their way: a row of a list, its selector mark
// apart from its text.
struct ShownRow {
    bool selected = false;
    std::string text;
};

ShownRow shownRow(const std::string& line, const std::string& mark) {
    const std::string blank(mark.size(), ' ');
    if (line.rfind(mark, 0) == 0)
        return ShownRow{true, line.substr(mark.size())};
    if (line.rfind(blank, 0) == 0)
        return ShownRow{false, line.substr(blank.size())};
    return ShownRow{false, line};
}

// The rows of the display the user looks at: the colour one's lines when it
// is plugged in, else the monochrome one's below its title.
std::vector<ShownRow> shownRows(const Demo& demo) {
    std::vector<ShownRow> rows;
    if (demo.colour) {
        for (int line = 0; line < lcd::LINE_COUNT; ++line)
            rows.push_back(shownRow(standin::toUtf8(demo.display->visible(line).text), " > "));
    } else {
        for (int line = 1; line < lcd::MONO_LINE_COUNT; ++line)
            rows.push_back(shownRow(standin::toUtf8(demo.display->visibleMono(line)), "> "));
    }
    return rows;
}

// A Settings row begins with its name, whatever its value: the defaults'
// text up to its colon.
bool showsSetting(const std::string& text, SettingsRow row) {
    const std::string full = settingsRowText(settings::Settings{}, row);
    return text.rfind(full.substr(0, full.find(':') + 1), 0) == 0;
}

// The Settings row the selector is on, when the display shows the Settings
// screen's rows.
std::optional<std::int32_t> selectedSetting(const Demo& demo) {
    for (const ShownRow& shown : shownRows(demo)) {
        if (!shown.selected)
            continue;
        for (std::int32_t row = 0; row < SETTINGS_ROWS; ++row) {
            if (showsSetting(shown.text, static_cast<SettingsRow>(row)))
                return row;
        }
    }
    return std::nullopt;
}

std::optional<std::int32_t> selectedMenuEntry(const Demo& demo) {
    for (const ShownRow& shown : shownRows(demo)) {
        if (!shown.selected)
            continue;
        for (std::int32_t entry = 0; entry < MENU_ROWS; ++entry) {
            if (shown.text == (demo.colour ? MENU_ENTRIES[entry].label : MENU_ENTRIES[entry].monoLabel))
                return entry;
        }
    }
    return std::nullopt;
}

bool anySelected(const Demo& demo) {
    for (const ShownRow& shown : shownRows(demo)) {
        if (shown.selected)
            return true;
    }
    return false;
}

// A colour button as a user presses it: the button, or with the monochrome
// display alone the client's hotkey that does what it does. On the Menu and
// the Settings screen neither asks for a move.
Result useButton(Demo& demo, const std::string& name) {
    if (demo.colour)
        return answered(press(*demo.display, buttonNamed(name)->mask));
    const std::string problem = checkHotkey(demo, "hotkey:" + name, name);
    if (!problem.empty())
        return refused(problem);
    return answered(sendHotkey(demo, name));
}

Result moveSelector(Demo& demo, std::int32_t from, std::int32_t to) {
    for (; from != to; from += from < to ? 1 : -1) {
        Result moved = useButton(demo, from < to ? "down" : "up");
        if (moved.outcome != Outcome::Done)
            return moved;
    }
    return Result{};
}

// As a user opens it: the Menu, which opens on its first entry from any
// other screen, then Up or Down to Settings, and OK, which opens it on its
// first row. `row` is then the row the selector is on. Where the rows cannot
// be read (a message over the monochrome display's) Up as far as it goes
// finds the first entry.
Result openSettings(Demo& demo, std::int32_t& row) {
    if (const std::optional<std::int32_t> shown = selectedSetting(demo)) {
        row = *shown;
        return Result{};
    }
    Result done = useButton(demo, "menu");
    if (done.outcome != Outcome::Done)
        return done;
    std::int32_t entry = 0;
    if (const std::optional<std::int32_t> shown = selectedMenuEntry(demo))
        entry = *shown;
    else
        done = moveSelector(demo, MENU_ROWS - 1, 0);
    std::int32_t settingsEntry = 0;
    while (MENU_ENTRIES[settingsEntry].action != MenuAction::ShowSettings)
        ++settingsEntry;
    if (done.outcome == Outcome::Done)
        done = moveSelector(demo, entry, settingsEntry);
    if (done.outcome == Outcome::Done)
        done = useButton(demo, "ok");
    if (done.outcome != Outcome::Done)
        return done;
    row = 0;
    if (!selectedSetting(demo) && (demo.colour || anySelected(demo)))
        return refused("the Settings screen did not open");
    return Result{};
}

// The row's text as the display shows it now; "" when a message hides it.
std::string settingShown(const Demo& demo, SettingsRow row) {
    for (const ShownRow& shown : shownRows(demo)) {
        if (showsSetting(shown.text, row))
            return shown.text;
    }
    return "";
}

Result stepSetting(Demo& demo, SettingsRow row) {
    std::int32_t at = 0;
    Result done = openSettings(demo, at);
    if (done.outcome == Outcome::Done)
        done = moveSelector(demo, at, static_cast<std::int32_t>(row));
    if (done.outcome == Outcome::Done)
        done = useButton(demo, "ok");
    if (done.outcome == Outcome::Done)
        done.shown = settingShown(demo, row);
    return done;
}

// The value of a step that takes one, checked for what it must be.
std::string checkValue(const Demo& demo, const StepKind& kind, const std::string& step,
                       const std::string& value) {
    const std::string name = kind.name;
    if (name == "status" && !numberIn(value, host::STATUS_DISCONNECTED, host::STATUS_ESTABLISHED))
        return "'" + step + "': N is a connection status from 0 to 4";
    if (name == "tab" && !numberIn(value, 1, static_cast<int>(demo.servers.size())))
        return "'" + step + "': there are tabs 1 to " + std::to_string(demo.servers.size());
    if (name == "press")
        return checkButton(demo, step, value);
    if (name == "hold") {
        const std::size_t colon = value.find(':');
        if (colon == std::string::npos || !numberIn(value.substr(colon + 1), 1, LONGEST_MS))
            return "'" + step + "': a hold step is hold:NAME:MS, MS from 1 to " + std::to_string(LONGEST_MS);
        return checkButton(demo, step, value.substr(0, colon));
    }
    if (name == "wait" && !numberIn(value, 1, LONGEST_MS))
        return "'" + step + "': a wait step is wait:MS, MS from 1 to " + std::to_string(LONGEST_MS);
    if (name == "setting" && !settingNamed(value))
        return "unknown setting '" + value + "' in '" + step + "'; the settings are " + settingNames();
    if (name == "hotkey")
        return checkHotkey(demo, step, value);
    if ((name == "text" || name == "private" || name == "poke") && !twoParts(value, true))
        return "'" + step + "': a message step is " + kind.form;
    if ((name == "rename" || name == "renamechannel") && !twoParts(value, false))
        return "'" + step + "': a rename step is " + kind.form;
    return "";
}

}  // namespace

void seed(Demo& demo, int status) {
    demo.servers.clear();
    uint64 handler = 1;
    for (const SeedServer& seedServer : SERVERS) {
        Server server;
        server.handler = handler++;
        server.name = seedServer.name;
        server.status = demo.servers.empty() ? status : SECOND_TAB_STATUS;
        server.nextClientId = OWN_ID + 1;
        server.nextChannelId = 1;
        clientstandin::addConnection(server.handler, server.status, OWN_ID);
        for (const SeedChannel& channel : seedServer.channels) {
            const uint64 channelId = server.nextChannelId++;
            clientstandin::addChannel(server.handler, channelId, channel.name);
            if (channel.parent)
                clientstandin::setChannelParent(server.handler, channelId,
                                                server.channels.at(channel.parent));
            server.channels[channel.name] = channelId;
            for (const char* name : channel.clients) {
                const anyID id = std::string(name) == OWN_NAME ? OWN_ID : server.nextClientId++;
                clientstandin::addClient(server.handler, id, name, channelId);
                server.clients[name] = id;
            }
        }
        server.defaultChannel = 1;
        if (auto locked = server.channels.find(PASSWORD_CHANNEL); locked != server.channels.end())
            clientstandin::setMoveRefusal(server.handler, locked->second,
                                          clientstandin::SERVER_ERROR_CHANNEL_PASSWORD,
                                          "invalid channel password");
        if (auto full = server.channels.find(FULL_CHANNEL); full != server.channels.end())
            clientstandin::setMoveRefusal(server.handler, full->second,
                                          clientstandin::SERVER_ERROR_CHANNEL_FULL,
                                          "channel maxclient reached");
        demo.servers.push_back(std::move(server));
    }
    demo.current = 0;
    clientstandin::setCurrentHandler(demo.servers[0].handler);
}

Server& currentServer(Demo& demo) {
    return demo.servers[demo.current];
}

std::vector<std::string> channelMates(Demo& demo) {
    Server& server = currentServer(demo);
    std::vector<std::string> names;
    const std::optional<uint64> channel = clientstandin::channelOfClient(server.handler, OWN_ID);
    if (!channel || server.status == host::STATUS_DISCONNECTED)
        return names;
    for (anyID id : clientstandin::clientsInChannel(server.handler, *channel)) {
        if (id != OWN_ID)
            names.push_back(nameOf(server.clients, id));
    }
    return names;
}

std::vector<std::string> kickable(Demo& demo) {
    Server& server = currentServer(demo);
    std::vector<std::string> names;
    if (server.status == host::STATUS_DISCONNECTED)
        return names;
    for (const auto& [name, id] : server.clients) {
        const std::optional<uint64> channel = clientstandin::channelOfClient(server.handler, id);
        if (id != OWN_ID && channel && *channel != server.defaultChannel)
            names.push_back(name);
    }
    return names;
}

std::vector<std::string> outsiders(Demo& demo) {
    Server& server = currentServer(demo);
    std::vector<std::string> names;
    const std::optional<uint64> own = clientstandin::channelOfClient(server.handler, OWN_ID);
    if (server.status == host::STATUS_DISCONNECTED)
        return names;
    for (const auto& [name, id] : server.clients) {
        const std::optional<uint64> channel = clientstandin::channelOfClient(server.handler, id);
        if (id != OWN_ID && channel && channel != own)
            names.push_back(name);
    }
    return names;
}

std::string ownChannel(Demo& demo) {
    Server& server = currentServer(demo);
    const std::optional<uint64> channel = clientstandin::channelOfClient(server.handler, OWN_ID);
    return channel ? nameOf(server.channels, *channel) : "";
}

std::optional<int> numberIn(const std::string& text, int low, int high) {
    // More digits than any range here would overflow.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int number = std::atoi(text.c_str());
    if (number < low || number > high)
        return std::nullopt;
    return number;
}

void takeHotkeys(Demo& demo) {
    demo.hotkeys.clear();
    for (const clientstandin::OfferedHotkey& hotkey : clientstandin::offeredHotkeys(*demo.plugin))
        demo.hotkeys.push_back(hotkey.keyword);
}

std::string hotkeyStepName(const std::string& keyword) {
    const std::string prefix = HOTKEY_PREFIX;
    return keyword.rfind(prefix, 0) == 0 ? keyword.substr(prefix.size()) : keyword;
}

std::string checkStep(const Demo& demo, const std::string& step) {
    const std::size_t colon = step.find(':');
    const std::string name = step.substr(0, colon);
    const StepKind* kind = nullptr;
    std::vector<std::string> forms;
    for (const StepKind& known : STEP_KINDS) {
        if (name == known.name)
            kind = &known;
        forms.push_back(known.form);
    }
    if (!kind)
        return "unknown step '" + step + "'; the steps are " + joinedNames(forms) +
               " (--help says what each does)";
    if (!std::strchr(kind->form, ':'))
        return colon == std::string::npos ? "" : "'" + step + "': " + name + " takes no value";
    if (colon == std::string::npos || colon + 1 == step.size())
        return "'" + step + "' needs a value: " + kind->form;
    return checkValue(demo, *kind, step, step.substr(colon + 1));
}

// Checked first, so what follows may take the step's form for granted.
Result runStep(Demo& demo, const std::string& step) {
    const std::string problem = checkStep(demo, step);
    if (!problem.empty())
        return Result{Outcome::Unknown, problem, ""};
    if (step == "mutemic")
        return muteFromClient(demo, currentServer(demo), host::CLIENT_INPUT_MUTED);
    if (step == "mutespeakers")
        return muteFromClient(demo, currentServer(demo), host::CLIENT_OUTPUT_MUTED);
    if (step == "away")
        return muteFromClient(demo, currentServer(demo), host::CLIENT_AWAY);
    if (step == "kickme")
        return kickMe(demo, currentServer(demo));
    if (step == "settings") {
        std::int32_t row = 0;
        return openSettings(demo, row);
    }
    const std::size_t colon = step.find(':');
    const std::string kind = step.substr(0, colon);
    const std::string value = step.substr(colon + 1);
    Server& server = currentServer(demo);
    if (kind == "status")
        return sendStatus(demo, server, std::atoi(value.c_str()));
    if (kind == "press")
        return pressAndReportMove(demo, server, buttonNamed(value)->mask);
    if (kind == "hold") {
        const std::size_t second = value.find(':');
        const int ms = std::atoi(value.c_str() + second + 1);
        // As the plugin looks at the buttons: every 30 ms.
        const int looks = std::max(1, (ms + 29) / 30);
        return pressAndReportMove(demo, server, buttonNamed(value.substr(0, second))->mask, looks);
    }
    if (kind == "wait") {
        // The plugin goes on by itself meanwhile, on its own thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(value.c_str())));
        return Result{};
    }
    if (kind == "hotkey")
        return pressHotkey(demo, server, value);
    if (kind == "setting")
        return stepSetting(demo, *settingNamed(value));
    if (kind == "tab")
        return switchTab(demo, std::atoi(value.c_str()));
    if (kind == "join")
        return join(demo, server, value);
    if (kind == "leave")
        return leave(demo, server, value);
    if (kind == "newchannel")
        return newChannel(demo, server, value);
    if (kind == "delchannel")
        return deleteChannel(demo, server, value);
    if (kind == "talk")
        return talk(demo, server, value, TALKING);
    if (kind == "whisper")
        return talk(demo, server, value, TALKING, true);
    if (kind == "quiet")
        return talk(demo, server, value, NOT_TALKING);
    if (kind == "kick")
        return kick(demo, server, value);
    if (kind == "ban")
        return ban(demo, server, value);
    if (kind == "rename" || kind == "renamechannel")
        return rename(demo, server, value, kind == "renamechannel");
    if (kind == "micoff")
        return toggleClient(demo, server, value, host::CLIENT_INPUT_MUTED);
    if (kind == "spkoff")
        return toggleClient(demo, server, value, host::CLIENT_OUTPUT_MUTED);
    if (kind == "goaway")
        return toggleClient(demo, server, value, host::CLIENT_AWAY);
    std::string name;
    std::string message;
    splitMessage(value, name, message);
    if (kind == "text")
        return sendText(demo, server, CHANNEL_MESSAGE, name, message);
    if (kind == "private")
        return sendText(demo, server, PRIVATE_MESSAGE, name, message);
    return poke(demo, server, name, message);
}

}  // namespace demo
