#include "view/channel_client_list.h"

#include <algorithm>
#include <string>

#include "host/host_calls.h"
#include "messages/columns.h"
#include "messages/names.h"
#include "messages/text.h"
#include "view/spacer.h"

namespace {

// The user's own state, read at every drawing: away says the most, and
// muted speakers mute the microphone too, so they say more than it. Empty
// when none is set, or the client cannot tell.
std::string muteMark(const Snapshot& s, const TS3Functions& host) {
    int muted = 0;
    if (host::selfVariable(host, s.handler, host::CLIENT_AWAY, &muted) == host::ERROR_OK && muted != 0)
        return " [away]";
    if (host::selfVariable(host, s.handler, host::CLIENT_OUTPUT_MUTED, &muted) == host::ERROR_OK &&
        muted != 0)
        return " [spk off]";
    if (host::selfVariable(host, s.handler, host::CLIENT_INPUT_MUTED, &muted) == host::ERROR_OK && muted != 0)
        return " [mic off]";
    return "";
}

// The channel's name, its count of clients and the user's mute mark, on
// both displays; blank when the name cannot be read.
void drawHeader(const Snapshot& s, const TS3Functions& host, uint64 channel, int count, ScreenDraw& draw,
                Learnt& learnt) {
    host::ClientMemory<char> channelName(host);
    if (host::channelName(host, s.handler, channel, channelName) != host::ERROR_OK) {
        learnt.incomplete = true;
        return;
    }
    std::string name = channelName.get() ? channelName.get() : "";
    // Only a root-level channel is a spacer; the parent is asked for only
    // when the name looks like one. A channel whose parent cannot be told
    // shows its name as it stands.
    uint64 parent = 1;
    if (isSpacer(name, 0) && host::parentChannel(host, s.handler, channel, &parent) == host::ERROR_OK &&
        parent == 0)
        name = channelDisplayName(name, 0);
    // The count and the mark stay whole on both displays; a long name gives way.
    const std::string tail = " (" + numberText(count) + ")" + muteMark(s, host);
    draw.monoTitle = fitName(cleanName(name), tail, lcd::MONO_LINE_COLUMNS);
    draw.frame.lines[0] = {fitName(cleanName(name), tail, ROW_COLUMNS), colour::headerTeal};
}

}  // namespace

bool withoutServer(const Snapshot& s, const TS3Functions& host) {
    int status = host::STATUS_DISCONNECTED;
    return host::connectionStatus(host, s.handler, &status) == host::ERROR_OK &&
           status == host::STATUS_DISCONNECTED;
}

anyID ownClientIdFor(const Snapshot& s, const TS3Functions& host, Learnt& learnt) {
    // A failed lookup leaves 0, so the next drawing asks again.
    if (learnt.ownClientId == 0 && host::clientID(host, s.handler, &learnt.ownClientId) != host::ERROR_OK)
        learnt.ownClientId = 0;
    return learnt.ownClientId;
}

// Rows stop above a shown message and never reach line 7, but the header
// counts every client of the channel, the user included. Without the user's
// channel the screen is still shown, empty, since the buttons already act on
// it, or with NOT_CONNECTED as its header on a tab without a server; without
// the channel's name the header is blank. Who talks shows in
// white; the monochrome display shows the header as its title and the first
// three clients below it, those who talk marked.
void renderChannelClientList(const Snapshot& s, const TS3Functions& host, int rowLimit, ScreenDraw& draw,
                             Learnt& learnt) {
    draw.title = "--";
    draw.monoTitle = "--";
    draw.claimedLines = 1;

    const anyID own = ownClientIdFor(s, host, learnt);
    uint64 channel = 0;
    host::ClientMemory<anyID> clients(host);
    if (host::channelOfClient(host, s.handler, own, &channel) != host::ERROR_OK ||
        host::channelClientList(host, s.handler, channel, clients) != host::ERROR_OK) {
        if (withoutServer(s, host)) {
            draw.frame.lines[0] = {NOT_CONNECTED, colour::headerTeal};
            draw.monoTitle = NOT_CONNECTED;
            learnt.listWithoutServer = true;
        } else {
            learnt.incomplete = true;
        }
        return;
    }
    // Without its own ID the list would show the user among the others.
    if (own == 0)
        learnt.incomplete = true;

    const int lastRow = std::min(rowLimit, LAST_LINE);
    int count = 0;
    int line = 1;
    // A message shown on the colour display covers the monochrome rows too.
    const int monoRows = draw.mono && rowLimit >= lcd::LINE_COUNT ? MONO_ROWS : 0;
    int monoRow = 0;
    for (const anyID* client = clients.get(); client && *client != 0; ++client) {
        ++count;
        const bool wanted = line < lastRow || monoRow < monoRows;
        if (!wanted || *client == own)
            continue;
        char name[host::DISPLAY_NAME_BUFFER];
        if (host::displayName(host, s.handler, *client, name) != host::ERROR_OK) {
            learnt.incomplete = true;
            continue;
        }
        const bool talking = std::binary_search(s.talkingHere.begin(), s.talkingHere.end(), *client);
        const std::string shown = cleanName(name);
        if (line < lastRow)
            draw.frame.lines[line++] = {fitColumns("   " + shown, ROW_COLUMNS),
                                        talking ? colour::white : colour::listBlue};
        if (monoRow < monoRows)
            draw.monoRows[monoRow++] = markedRow(talking, "* ", shown);
    }

    drawHeader(s, host, channel, count, draw, learnt);
}
