#include "ui/talkers.h"

#include <algorithm>

#include "host/host_calls.h"
#include "ui/overlay.h"
#include "ui/plugin_state.h"

namespace {

// Removes every entry of the client on that connection.
void removeTalker(TalkerList& talkers, uint64 handler, anyID clientId) {
    talkers.erase(
        std::remove_if(talkers.begin(), talkers.end(),
                       [&](const Talker& t) { return t.handler == handler && t.clientId == clientId; }),
        talkers.end());
}

}  // namespace

void talkStatusChanged(PluginState& p, uint64 handler, int status, anyID clientId) {
    // A repeated start keeps only its newest place: a stop removes every entry
    // of the client anyway, so earlier ones could never be shown, and the list
    // stays bounded by the clients that talk.
    removeTalker(p.talkers, handler, clientId);
    if (status == host::TALK_STATUS_TALKING) {
        if (p.talkers.size() >= TALKERS_KEPT)
            p.talkers.erase(p.talkers.begin());
        p.talkers.push_back(Talker{handler, clientId});
    }
    updateTalkerTitle(p);
}

// The title follows from the list alone: a name that cannot be read shows the
// stored title rather than keeping a name from before, which could be that of
// someone who has stopped talking.
void updateTalkerTitle(PluginState& p) {
    char name[host::DISPLAY_NAME_BUFFER];
    if (!p.talkers.empty() && host::displayName(p.host, p.talkers.back().handler, p.talkers.back().clientId,
                                                name) == host::ERROR_OK)
        drawTitle(p, name, colour::white);
    else
        drawTitle(p, p.ui.storedTitle, colour::titleRed);
    lcdUpdate(p.lcd);
}

bool forgetTalkers(TalkerList& talkers, uint64 handler) {
    const auto before = talkers.size();
    talkers.erase(
        std::remove_if(talkers.begin(), talkers.end(), [&](const Talker& t) { return t.handler == handler; }),
        talkers.end());
    return talkers.size() != before;
}
