/*
 * Runs a curses loop that paints a demo's display on the terminal and turns each key into a step
 * for the demo. run() sets up the terminal, then alternates draw() with a short wait for a key
 * until the quit flag is raised. handleKey() maps a key either straight to a step string or to
 * someoneActs(), which first picks a person or channel; both end in perform(), which runs the step
 * and keeps its outcome as the text for the next draw. One Live object carries this state between
 * passes, and the demo it points to belongs to the caller.
 */
#include "live.h"

#include <curses.h>
#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lcd/lcd_api.h"

namespace live {

const char* const KEYS_USAGE =
    "keys in --live:\n"
    "  the display's buttons\n"
    "    arrow keys      Left, Right, Up, Down\n"
    "    Enter           OK\n"
    "    Backspace, Esc  Cancel\n"
    "    m               Menu\n"
    "    F1 F2 F3 F4     the monochrome display's buttons 1 to 4 (--display)\n"
    "    (with no colour display plugged in, the keys above for its buttons\n"
    "    press the client's hotkeys for them instead)\n"
    "  the client's hotkeys\n"
    "    L  the Message Log on the newest message    C  clear the message\n"
    "    A  the away toggle (as the Menu's Away)\n"
    "  the Settings screen, through the display's buttons (settings, setting:stay)\n"
    "    S  open it    T  step Messages stay on (until OK, 10 s, 30 s, 60 s)\n"
    "  the demo server (the current tab)\n"
    "    t  someone in your channel starts talking   s  the newest talker stops\n"
    "    w  someone in another channel whispers to you\n"
    "    c  a channel message    p  a private message    k  a poke\n"
    "    j  someone joins your channel    l  the last one in it leaves\n"
    "    d  disconnect, and again to reconnect\n"
    "    u  mute your microphone in the client, and again to unmute it\n"
    "    o  mute your speakers in the client, and again to unmute them\n"
    "    a  go away in the client, and again to come back\n"
    "    U O G  the last one in your channel mutes their microphone, their\n"
    "           speakers, or goes away; again to undo it\n"
    "    x  Mod kicks someone outside the first channel    K  Mod kicks you\n"
    "    b  Mod bans the last one in your channel    r  they rename themselves\n"
    "    R  your channel is renamed\n"
    "    Tab  the next server tab    1, 2  server tab 1 or 2\n"
    "    q  quit (the plugin shuts down)\n";

namespace {

// Columns of text inside the box: a full row of the display, with room.
constexpr int BOX_WIDTH = 40;
// Row 0 holds the heading with the tab and server name.
constexpr int BOX_TOP = 1;
// The row right below the colour box: two for the top border and title, one for the rule, the
// lines, one for the bottom border. With 8 lines that is 1 + 2 + 1 + 8 + 1 = 13, and the border
// drawn by draw() is on row 12.
constexpr int STATUS_ROW = BOX_TOP + 2 + 1 + lcd::LINE_COUNT + 1;
constexpr int POLL_MS = 100;

// The short help under the status row. It repeats by hand what KEYS_USAGE says and handleKey()
// does, so a changed key has to be changed in all three.
const char* const KEY_LINES[] = {
    "display  arrows  Enter OK  Esc/Backspace Cancel  m Menu  F1-F4 monochrome 1-4",
    "hotkeys  L Message Log  C clear the message  A away",
    "settings S open Settings  T step Messages stay",
    "server   t talk  w whisper  s stop talking  c channel message  p private  k poke",
    "         j join  l leave  d disconnect/reconnect  u mute mic  o mute speakers",
    "         U O G the last one in your channel: mic, speakers, away (again: undo)",
    "         x kick someone  K kick you  b ban  r rename someone  R rename your channel",
    "         a away/back  Tab, 1, 2 tabs  q quit",
};

// Once perform() echoes the step, these take fitted() through two-column characters and through an
// emoji that is a surrogate pair in UTF-16.
const char* const CHANNEL_TEXTS[] = {
    "Raid at nine, who's in?",
    "Привет! Кто идёт в рейд?",
    "今晚九点开始 🎮",
    "brb, grabbing a coffee ☕",
};
const char* const PRIVATE_TEXTS[] = {
    "Can you hear me?",
    "Count me in",
    "Ты меня слышишь?",
};
const char* const POKE_TEXTS[] = {
    "Still there? The raid starts in five.",
    "Wake up!",
};
// Tried in this order; j takes the first who is not yet among the server's clients.
const char* const JOINERS[] = {"Mia", "Noah", "Лена", "Hiro", "Ana", "Finn"};

struct Live {
    demo::Demo* demo = nullptr;
    // Packed RGB to curses pair number. Entries are never removed, so the size plus one is the
    // next unused number.
    std::map<int, short> pairs;
    std::size_t said = 0;  // turns through the texts and their senders
    std::string last = "press a key; q quits";
    bool quit = false;
};

// N comes from the array itself, so a list can grow without touching the callers. The count may
// run past the end: n = 5 with four texts gives index 1.
template <typename T, std::size_t N>
const T& turn(const T (&items)[N], std::size_t n) {
    return items[n % N];
}

// The index, 0 to 5, of the cube step closest to a component. The strict comparison keeps the
// lower step on a tie: 115 lies 20 from both 95 and 135 and gives 1.
short level(int component) {
    static const int LEVELS[] = {0, 95, 135, 175, 215, 255};
    short best = 0;
    for (short i = 1; i < 6; ++i) {
        if (std::abs(LEVELS[i] - component) < std::abs(LEVELS[best] - component))
            best = i;
    }
    return best;
}

// The nearest colour the terminal has: the 6x6x6 cube of 256-colour
// terminals, else the eight basic colours.
short terminalColour(int red, int green, int blue) {
    // The cube starts at 16, after the terminal's 16 basic colours. For 255, 128, 0 the levels are
    // 5, 2 and 0, so the colour is 16 + 180 + 12 + 0 = 208.
    if (COLORS >= 256)
        return static_cast<short>(16 + 36 * level(red) + 6 * level(green) + level(blue));
    // The basic colours are bit masks in ncurses, so red and green together make yellow: 200, 200,
    // 0 gives 3.
    return static_cast<short>((red > 127 ? COLOR_RED : 0) | (green > 127 ? COLOR_GREEN : 0) |
                              (blue > 127 ? COLOR_BLUE : 0));
}

attr_t colourOf(Live& live, const standin::Line& line) {
    if (!has_colors())
        return A_NORMAL;
    // One integer per colour, so lines of the same colour share a pair instead of using up another
    // at each redraw.
    const int rgb = (line.red << 16) | (line.green << 8) | line.blue;
    auto found = live.pairs.find(rgb);
    if (found == live.pairs.end()) {
        // Numbering starts at 1 because pair 0 is the terminal's default and not ours to define.
        const short pair = static_cast<short>(live.pairs.size() + 1);
        // With the pairs used up, a new colour is drawn plain, while those already in the map keep
        // theirs.
        if (pair >= COLOR_PAIRS)
            return A_NORMAL;
        init_pair(pair, terminalColour(line.red, line.green, line.blue), COLOR_BLACK);
        found = live.pairs.emplace(rgb, pair).first;
    }
    return COLOR_PAIR(found->second);
}

// The row's text as the terminal can show it in `width` columns: control
// characters (the Message Log's tab) as spaces, cut where it would overflow,
// padded with spaces to the full width.
std::wstring fitted(const std::u16string& text, int width) {
    std::wstring out;
    int used = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins the two halves: D83C DFAE becomes 0x10000 + (0x3C << 10) + 0x3AE = 0x1F3AE.
            // The extra step of i passes over the second half, which would otherwise be taken for
            // a stray one.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Half a pair on its own is no character, so the replacement character stands in for
            // it.
            c = 0xFFFD;
        }
        if (c < 0x20 || c == 0x7F)
            c = ' ';
        // The answer depends on the LC_CTYPE locale, which chooseLocale() has set: 2 for most CJK
        // and emoji, 0 for combining marks, -1 for what it cannot print.
        int columns = wcwidth(static_cast<wchar_t>(c));
        if (columns < 0) {
            c = 0xFFFD;
            columns = 1;
        }
        // A two-column character is not split: at 39 of 40 columns it is left out, and the padding
        // fills the last one. This also keeps used from passing width, so the subtraction below
        // cannot go negative.
        if (used + columns > width)
            break;
        out.push_back(static_cast<wchar_t>(c));
        used += columns;
    }
    out.append(static_cast<std::size_t>(width - used), L' ');
    return out;
}

// Fits a text to one full screen row, so a long one is cut instead of wrapping onto the row below.
// 80 columns serve while curses reports no width.
std::wstring wide(const std::string& utf8) {
    return fitted(standin::fromUtf8(utf8), COLS > 0 ? COLS : 80);
}

// A border, a space, the text, a space and a border: 44 columns for a BOX_WIDTH of 40. The colour
// is switched off before the right border so that the frame keeps the terminal's own.
void drawRow(Live& live, int y, const standin::Line& line) {
    mvaddch(y, 0, ACS_VLINE);
    addch(' ');
    const attr_t colour = colourOf(live, line);
    attron(colour);
    addwstr(fitted(line.text, BOX_WIDTH).c_str());
    attroff(colour);
    addch(' ');
    addch(ACS_VLINE);
}

void drawRule(int y, chtype left, chtype right, int x = 0, int width = BOX_WIDTH) {
    mvaddch(y, x, left);
    // hline leaves the cursor where it was, so the right corner is placed by its own column. For
    // width 40 at x = 0 the line covers columns 1 to 42 and the corner is at 43, as in drawRow().
    hline(ACS_HLINE, width + 2);
    mvaddch(y, x + width + 3, right);
}

// The monochrome display's four lines in a box of their own at column `x`,
// in the terminal's own colour: it has none.
void drawMonoBox(const standin::Display& display, int x) {
    const int width = lcd::MONO_LINE_COLUMNS + 2;
    drawRule(BOX_TOP, ACS_ULCORNER, ACS_URCORNER, x, width);
    for (int line = 0; line < lcd::MONO_LINE_COUNT; ++line) {
        const int y = BOX_TOP + 1 + line;
        mvaddch(y, x, ACS_VLINE);
        addch(' ');
        addwstr(fitted(display.visibleMono(line), width).c_str());
        addch(' ');
        addch(ACS_VLINE);
    }
    drawRule(BOX_TOP + 1 + lcd::MONO_LINE_COUNT, ACS_LLCORNER, ACS_LRCORNER, x, width);
}

const char* statusWord(int status) {
    switch (status) {
        case host::STATUS_DISCONNECTED:
            return "disconnected";
        case host::STATUS_CONNECTING:
            return "connecting";
        case host::STATUS_CONNECTED:
            return "connected";
        case host::STATUS_ESTABLISHING:
            return "establishing";
        // Any status not named above reads as established.
        default:
            return "established";
    }
}

std::string listed(const std::vector<std::string>& names) {
    if (names.empty())
        return "nobody";
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

std::string muteState(uint64 handler, std::size_t flag, const char* what) {
    const std::optional<int> muted = clientstandin::selfVariable(handler, flag);
    // No value counts as not muted.
    return std::string(what) + (muted.value_or(0) ? " muted" : " on");
}

void draw(Live& live) {
    demo::Demo& demo = *live.demo;
    const demo::Server& server = demo::currentServer(demo);
    // Empties only curses' own copy of the screen; refresh() then sends just the cells that
    // differ, so repainting everything at each pass does not flicker.
    erase();
    mvaddwstr(0, 0,
              wide("Korvane Display, live   tab " + std::to_string(demo.current + 1) + " of " +
                   std::to_string(demo.servers.size()) + ": " + server.name + " (" +
                   statusWord(server.status) + ")")
                  .c_str());
    if (demo.colour) {
        drawRule(BOX_TOP, ACS_ULCORNER, ACS_URCORNER);
        drawRow(live, BOX_TOP + 1, demo.display->visibleTitle());
        drawRule(BOX_TOP + 2, ACS_LTEE, ACS_RTEE);
        for (int line = 0; line < lcd::LINE_COUNT; ++line)
            drawRow(live, BOX_TOP + 3 + line, demo.display->visible(line));
        drawRule(BOX_TOP + 3 + lcd::LINE_COUNT, ACS_LLCORNER, ACS_LRCORNER);
    }
    // The colour box takes columns 0 to 43, so the monochrome one starts at 46 beside it, or at
    // the left edge when alone.
    if (demo.mono)
        drawMonoBox(*demo.display, demo.colour ? BOX_WIDTH + 6 : 0);
    mvaddwstr(
        STATUS_ROW, 0,
        wide("talking: " + listed(server.talkers) + "   " +
             muteState(server.handler, host::CLIENT_INPUT_MUTED, "microphone") + "   " +
             muteState(server.handler, host::CLIENT_OUTPUT_MUTED, "speakers") + "   you " +
             (clientstandin::selfVariable(server.handler, host::CLIENT_AWAY).value_or(0) ? "away" : "here"))
            .c_str());
    int row = STATUS_ROW + 2;
    for (const char* keys : KEY_LINES)
        mvaddwstr(row++, 0, wide(keys).c_str());
    // The loop leaves row just past the last key line; one more keeps a blank row between.
    mvaddwstr(row + 1, 0, wide("> " + live.last).c_str());
    refresh();
}

// Steps are text, a verb with its arguments after colons. Each known outcome replaces live.last,
// so the bottom row tells what the latest key did.
void perform(Live& live, const std::string& step) {
    const demo::Result result = demo::runStep(*live.demo, step);
    switch (result.outcome) {
        case demo::Outcome::Done:
            live.last = result.shown.empty() ? step : step + ": " + result.shown;
            break;
        case demo::Outcome::Refused:
            live.last = step + ": " + result.reason;
            break;
        case demo::Outcome::Unknown:
            live.last = result.reason;
            break;
        case demo::Outcome::NoAnswer:
            live.last = step + ": the plugin did not answer";
            break;
    }
}

// The server's keys pick whom the step is about, then run it as a step.
void someoneActs(Live& live, wint_t key) {
    demo::Demo& demo = *live.demo;
    demo::Server& server = demo::currentServer(demo);
    const std::vector<std::string> mates = demo::channelMates(demo);
    if (key == 'd') {
        // Every state but disconnected, connecting included, counts as something to disconnect
        // from.
        perform(live, server.status == host::STATUS_DISCONNECTED ? "status:4" : "status:0");
        return;
    }
    if (key == 'j') {
        for (const char* name : JOINERS) {
            if (!server.clients.count(name)) {
                perform(live, std::string("join:") + name);
                return;
            }
        }
        live.last = "everyone who could join is here";
        return;
    }
    if (key == 'x') {
        const std::vector<std::string> names = demo::kickable(demo);
        if (names.empty())
            live.last = "nobody is outside the first channel";
        else
            perform(live, "kick:" + names[live.said++ % names.size()]);
        return;
    }
    if (key == 'K') {
        perform(live, "kickme");
        return;
    }
    if (key == 'w') {
        const std::vector<std::string> names = demo::outsiders(demo);
        for (const std::string& name : names) {
            // Outsiders already talking are passed over, so pressing w again moves on to the next
            // one.
            if (std::find(server.talkers.begin(), server.talkers.end(), name) == server.talkers.end()) {
                perform(live, "whisper:" + name);
                return;
            }
        }
        live.last = names.empty() ? "nobody is outside your channel" : "everyone outside your channel talks";
        return;
    }
    if (key == 'R') {
        const std::string channel = demo::ownChannel(demo);
        if (channel.empty())
            live.last = "you are in no channel";
        else
            perform(live, "renamechannel:" + channel + ":" + channel + " (busy)");
        return;
    }
    if (key == 's') {
        if (server.talkers.empty())
            live.last = "nobody is talking";
        else
            perform(live, "quiet:" + server.talkers.back());
        return;
    }
    // The keys above work without company. Those below take mates.back() or a remainder by
    // mates.size(), which need at least one name, so this check has to stay ahead of them.
    if (mates.empty()) {
        live.last = server.status == host::STATUS_DISCONNECTED ? "you are not connected"
                                                               : "nobody else is in your channel";
        return;
    }
    if (key == 'l') {
        perform(live, "leave:" + mates.back());
        return;
    }
    if (key == 'b') {
        perform(live, "ban:" + mates.back());
        return;
    }
    if (key == 'r') {
        perform(live, "rename:" + mates.back() + ":" + mates.back() + " (away)");
        return;
    }
    if (key == 'U' || key == 'O' || key == 'G') {
        // The step names no new state, only the person: O with Ana last in the channel gives
        // spkoff:Ana each time.
        const char* step = key == 'U' ? "micoff:" : key == 'O' ? "spkoff:" : "goaway:";
        perform(live, step + mates.back());
        return;
    }
    if (key == 't') {
        for (const std::string& name : mates) {
            bool talking = false;
            for (const std::string& talker : server.talkers)
                talking = talking || talker == name;
            if (!talking) {
                perform(live, "talk:" + name);
                return;
            }
        }
        live.last = "everyone in your channel is talking";
        return;
    }
    // The sender is chosen before the counter moves, so sender and text turn on the same number:
    // at 5 with three mates, c takes mates[2] and the second channel text.
    const std::string& sender = mates[live.said % mates.size()];
    const std::size_t n = live.said++;
    if (key == 'c')
        perform(live, "text:" + sender + ":" + turn(CHANNEL_TEXTS, n));
    else if (key == 'p')
        perform(live, "private:" + sender + ":" + turn(PRIVATE_TEXTS, n));
    else if (key == 'k')
        perform(live, "poke:" + sender + ":" + turn(POKE_TEXTS, n));
}

// A colour button's key: the button, or without the colour display the
// client's hotkey that does what it does.
void colourButton(Live& live, const char* name) {
    perform(live, std::string(live.demo->colour ? "press:" : "hotkey:") + name);
}

void handleKey(Live& live, int kind, wint_t key) {
    // Function keys and characters share a number range and are told apart by kind alone: ncurses'
    // KEY_LEFT is 260, which as a character is Ą.
    if (kind == KEY_CODE_YES) {
        switch (key) {
            case KEY_LEFT:
                return colourButton(live, "left");
            case KEY_RIGHT:
                return colourButton(live, "right");
            case KEY_UP:
                return colourButton(live, "up");
            case KEY_DOWN:
                return colourButton(live, "down");
            case KEY_ENTER:
                return colourButton(live, "ok");
            case KEY_BACKSPACE:
                return colourButton(live, "cancel");
            case KEY_F(1):
            case KEY_F(2):
            case KEY_F(3):
            case KEY_F(4):
                // The key codes of F1 to F4 are consecutive, so F3 gives press:3.
                return perform(live, "press:" + std::to_string(key - KEY_F(1) + 1));
            // Other function keys do nothing, a resize notice among them; the next draw uses the
            // new size anyway.
            default:
                return;
        }
    }
    switch (key) {
        case '\n':
        // What Enter sends under nonl(), which run() sets.
        case '\r':
            return colourButton(live, "ok");
        case 27:   // Esc
        case 127:  // Backspace, as most terminals send it
        case 8:
            return colourButton(live, "cancel");
        case 'm':
            return colourButton(live, "menu");
        case 'L':
            return perform(live, "hotkey:log");
        case 'C':
            return perform(live, "hotkey:clear");
        case 'A':
            return perform(live, "hotkey:away");
        case 'S':
            return perform(live, "settings");
        case 'T':
            return perform(live, "setting:stay");
        case '\t':
            // current counts from 0 and the step from 1. On the second of two tabs, (1 + 1) % 2 +
            // 1 = 1 wraps to the first.
            return perform(live,
                           "tab:" + std::to_string((live.demo->current + 1) % live.demo->servers.size() + 1));
        case '1':
        case '2':
            return perform(live, std::string("tab:") + static_cast<char>(key));
        case 'u':
            return perform(live, "mutemic");
        case 'o':
            return perform(live, "mutespeakers");
        case 'a':
            return perform(live, "away");
        case 'q':
            live.quit = true;
            return;
        case 't':
        case 'w':
        case 's':
        case 'c':
        case 'p':
        case 'k':
        case 'j':
        case 'l':
        case 'd':
        case 'x':
        case 'K':
        case 'b':
        case 'r':
        case 'R':
        case 'U':
        case 'O':
        case 'G':
            return someoneActs(live, key);
        default:
            return;
    }
}

// Names on the display are UTF-8 on their way to the terminal; a terminal
// started without a locale still most likely speaks it.
void chooseLocale() {
    std::setlocale(LC_ALL, "");
    // nl_langinfo answers for the locale in force, so it has to be asked after setlocale. Should
    // C.UTF-8 not exist, setlocale changes nothing and the earlier choice stands.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

int run(demo::Demo& demo) {
    // Has to come before initscr(), since curses takes its character encoding from the locale.
    chooseLocale();
    Live live;
    live.demo = &demo;
    initscr();
    cbreak();
    noecho();
    nonl();
    // Makes curses deliver arrows and F keys as single KEY_ codes instead of their escape
    // sequences.
    keypad(stdscr, TRUE);
    // Those sequences begin with Esc, so curses holds a lone Esc back to see whether more follows;
    // 25 ms keeps Cancel prompt.
    set_escdelay(25);
    curs_set(0);
    if (has_colors()) {
        // Sets COLORS and COLOR_PAIRS, which terminalColour() and colourOf() rely on.
        start_color();
        use_default_colors();
    }
    // Nothing tells the terminal when the plugin draws, so the display is
    // looked at again whenever no key came for a moment.
    timeout(POLL_MS);
    while (!live.quit) {
        draw(live);
        wint_t key = 0;
        const int kind = get_wch(&key);
        // No key within POLL_MS: go round and draw again.
        if (kind == ERR)
            continue;
        handleKey(live, kind, key);
    }
    // The terminal is restored first, so whatever is printed during the shutdown lands on the
    // normal screen.
    endwin();
    demo.plugin->shutdown();
    return 0;
}

}  // namespace live
