#include "view/channel_client_list.h"

#include <algorithm>
#include <string>

#include "host/host_calls.h"
#include "messages/columns.h"
#include "messages/names.h"
#include "messages/text.h"
#include "view/client_mark.h"
#include "view/spacer.h"

namespace {

// The channel's name, its count of clients and the user's own mark, on both
// displays; blank when the name cannot be read.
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
    draw.ownMark = markText(ownMark(host, s.handler));
    const std::string tail = " (" + numberText(count) + ")" + draw.ownMark;
    draw.monoTitle = fitName(cleanName(name), tail, lcd::MONO_LINE_COLUMNS);
    draw.frame.lines[0] = {fitName(cleanName(name), tail, ROW_COLUMNS), colour::headerTeal};
}

// What a full list's last row says in place of the next name.
std::string moreClients(int notShown) {
    return "+" + numberText(notShown) + " more";
}

// Rows of one display: names until the last row when more clients are left
// than rows, which then tells how many were not shown.
struct RowRoom {
    int rows;
    int names;
    int shown = 0;

    RowRoom(int available, int others)
        : rows(available), names(others > available ? available - 1 : available) {}
    bool wants() const { return shown < names; }
    bool full(int others) const { return names < others && rows > 0; }
};

// The others of the channel (all but `own`) into the rows of both displays,
// each name with the client's mark, which the name gives way to: who talks
// in white, who is away and does not talk in grey. A client whose name
// cannot be read takes no row, but counts among those not shown; a name or
// a mark that could not be read leaves the frame short.
void drawRows(const Snapshot& s, const TS3Functions& host, const anyID* clients, anyID own, int others,
              RowRoom& colourRoom, RowRoom& monoRoom, ScreenDraw& draw, Learnt& learnt) {
    for (const anyID* client = clients; client && *client != 0; ++client) {
        if (!colourRoom.wants() && !monoRoom.wants())
            break;
        if (*client == own)
            continue;
        char name[host::DISPLAY_NAME_BUFFER];
        if (host::displayName(host, s.handler, *client, name) != host::ERROR_OK) {
            learnt.incomplete = true;
            continue;
        }
        const bool talking = std::binary_search(s.talkingHere.begin(), s.talkingHere.end(), *client);
        bool unanswered = false;
        const ClientMark mark = clientMark(host, s.handler, *client, unanswered);
        learnt.incomplete = learnt.incomplete || unanswered;
        const std::string shown = cleanName(name);
        if (colourRoom.wants()) {
            const Colour colour = talking                    ? colour::white
                                  : mark == ClientMark::Away ? colour::awayGrey
                                                             : colour::listBlue;
            draw.frame.lines[1 + colourRoom.shown++] = {fitName("   " + shown, markText(mark), ROW_COLUMNS),
                                                        colour};
        }
        if (monoRoom.wants())
            draw.monoRows[monoRoom.shown++] =
                markedRow(talking, "* ", fitName(shown, markText(mark), lcd::MONO_LINE_COLUMNS - 2));
    }
    if (colourRoom.full(others))
        draw.frame.lines[colourRoom.rows] = {"   " + moreClients(others - colourRoom.shown),
                                             colour::listBlue};
    if (monoRoom.full(others))
        draw.monoRows[monoRoom.rows - 1] = markedRow(false, "* ", moreClients(others - monoRoom.shown));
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
// the channel's name the header is blank. With more others than rows, the
// last row says how many are not shown. The monochrome display shows the
// header as its title and the first three others below it, those who talk
// marked, its third row likewise giving way to the count of the rest.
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

    int count = 0;
    int others = 0;
    for (const anyID* client = clients.get(); client && *client != 0; ++client) {
        ++count;
        others += *client != own ? 1 : 0;
    }
    RowRoom colourRoom(std::max(std::min(rowLimit, LAST_LINE) - 1, 0), others);
    // A message shown on the colour display covers the monochrome rows too.
    RowRoom monoRoom(draw.mono && rowLimit >= lcd::LINE_COUNT ? MONO_ROWS : 0, others);
    drawRows(s, host, clients.get(), own, others, colourRoom, monoRoom, draw, learnt);

    drawHeader(s, host, channel, count, draw, learnt);
}
