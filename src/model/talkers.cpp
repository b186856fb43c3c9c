/*
 * Edits a talker list in place: a status event takes the client's entry out, then appends it again
 * if it talks, so order follows the latest start.
 */
#include "model/talkers.h"

#include <algorithm>

#include "host/host_functions.h"

namespace {

void removeTalker(TalkerList& talkers, uint64 handler, anyID clientId) {
    talkers.erase(std::remove_if(talkers.begin(), talkers.end(),
                                 [&](const Talker& t) { return isClient(t, handler, clientId); }),
                  talkers.end());
}

}  // namespace

void updateTalkers(TalkerList& talkers, uint64 handler, int status, anyID clientId, bool whisper) {
    removeTalker(talkers, handler, clientId);
    if (status == host::TALK_STATUS_TALKING) {
        // After the removal above, a repeated start in a full list finds 1023 entries and pushes
        // nobody out.
        if (talkers.size() >= TALKERS_KEPT)
            talkers.erase(talkers.begin());
        talkers.push_back(Talker{handler, clientId, whisper});
    }
}

bool forgetTalkers(TalkerList& talkers, uint64 handler) {
    const auto before = talkers.size();
    talkers.erase(
        std::remove_if(talkers.begin(), talkers.end(), [&](const Talker& t) { return t.handler == handler; }),
        talkers.end());
    // Nothing is added here, so a changed size means some entry matched.
    return talkers.size() != before;
}
