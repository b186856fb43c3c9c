#include "model/talkers.h"

#include <algorithm>

#include "host/host_functions.h"

namespace {

void removeTalker(TalkerList& talkers, uint64 handler, anyID clientId) {
    talkers.erase(std::remove(talkers.begin(), talkers.end(), Talker{handler, clientId}), talkers.end());
}

}  // namespace

void updateTalkers(TalkerList& talkers, uint64 handler, int status, anyID clientId) {
    removeTalker(talkers, handler, clientId);
    if (status == host::TALK_STATUS_TALKING) {
        if (talkers.size() >= TALKERS_KEPT)
            talkers.erase(talkers.begin());
        talkers.push_back(Talker{handler, clientId});
    }
}

bool forgetTalkers(TalkerList& talkers, uint64 handler) {
    const auto before = talkers.size();
    talkers.erase(
        std::remove_if(talkers.begin(), talkers.end(), [&](const Talker& t) { return t.handler == handler; }),
        talkers.end());
    return talkers.size() != before;
}
