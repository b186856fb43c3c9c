/*
 * Picks the one mark shown beside a name by asking flags in order and stopping at the first one
 * set. clientMark and ownMark share that order through markOf and differ in the host call that
 * answers. markText then gives the words for the result.
 */
#include "view/client_mark.h"

#include "host/host_calls.h"

namespace {

// Asks no further than the first variable set.
template <typename IsSet>
ClientMark markOf(IsSet&& isSet) {
    if (isSet(host::CLIENT_AWAY))
        return ClientMark::Away;
    if (isSet(host::CLIENT_OUTPUT_MUTED))
        return ClientMark::SpeakersOff;
    if (isSet(host::CLIENT_INPUT_MUTED))
        return ClientMark::MicrophoneOff;
    return ClientMark::None;
}

}  // namespace

ClientMark clientMark(const TS3Functions& host, uint64 handler, anyID clientId, bool& unanswered) {
    return markOf([&](std::size_t flag) {
        int value = 0;
        if (host::clientVariable(host, handler, clientId, flag, &value) != host::ERROR_OK) {
            // Set but never cleared here, so the caller starts it at false. The next flag is still
            // asked, and a mark can come back with this set.
            unanswered = true;
            return false;
        }
        return value != 0;
    });
}

ClientMark ownMark(const TS3Functions& host, uint64 handler) {
    return markOf([&](std::size_t flag) {
        int value = 0;
        // A failed read counts as not set, and the caller is not told.
        return host::selfVariable(host, handler, flag, &value) == host::ERROR_OK && value != 0;
    });
}

const char* markText(ClientMark mark) {
    switch (mark) {
        case ClientMark::Away:
            return " [away]";
        case ClientMark::SpeakersOff:
            return " [spk off]";
        case ClientMark::MicrophoneOff:
            return " [mic off]";
        case ClientMark::None:
            break;
    }
    return "";
}
