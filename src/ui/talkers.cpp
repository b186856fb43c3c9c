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
    if (status == host::TALK_STATUS_TALKING)
        p.talkers.push_back(Talker{handler, clientId});
    updateTalkerTitle(p);
}

void updateTalkerTitle(PluginState& p) {
    if (p.talkers.empty()) {
        drawTitle(p, p.ui.storedTitle, colour::titleRed);
    } else {
        const Talker& newest = p.talkers.back();
        char name[host::DISPLAY_NAME_BUFFER];
        if (host::displayName(p.host, newest.handler, newest.clientId, name) == host::ERROR_OK)
            drawTitle(p, name, colour::white);
    }
    lcdUpdate(p.lcd);
}

bool forgetTalkers(TalkerList& talkers, uint64 handler) {
    const auto before = talkers.size();
    talkers.erase(
        std::remove_if(talkers.begin(), talkers.end(), [&](const Talker& t) { return t.handler == handler; }),
        talkers.end());
    return talkers.size() != before;
}
